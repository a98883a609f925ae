#pragma once
// The File menu's Import and Export commands and the game menu's XML
// export: the user picks a file, a format of the factory's list and (for an
// export) a match, and the import or export runs through the format. The
// pickers are replaceable so tests can answer them. User-interface thread.

#include <functional>
#include <string>
#include <vector>

class CKorvexFFFactory;
class QWidget;

struct SPlixExchangePickers {
    // A file to read; empty when cancelled.
    std::function<std::string(const std::string& title)> openFile;
    // A file to write; empty when cancelled.
    std::function<std::string(const std::string& title, const std::string& extension)> saveFile;
    // One of the items, the one at `current` offered first; -1 when cancelled.
    std::function<int(const std::string& title, const std::vector<std::string>& items, int current)> pick;
};

// The pickers on Qt's file and item dialogs.
SPlixExchangePickers PlixQtPickers(QWidget* parent);

// File > Import: a file, then a format (the match formats, the definition
// files, the roster format; the one that reads the file's type offered
// first: its extension, "pbx" a packed file); built-in formats run the driver's imports,
// definition formats ImportFromFile. 1 when something was imported, which
// the status bar then names.
int PlixFileImport(CKorvexFFFactory& factory, const SPlixExchangePickers& pickers);
// File > Export: a format, then a match of the open season (and for
// MaxPreps its team) or for the roster format a team, then a file. 1 when
// written, which the status bar then says.
int PlixFileExport(CKorvexFFFactory& factory, const SPlixExchangePickers& pickers);
// While Configure > Output Season Xml is on: each team of the match gets
// its season statistics XML, quietly, as "vbseason_<team id>.xml" in the
// season's folder (after the games played are counted), and the status bar
// says so. Nothing for no match, or while the setting is off.
void PlixOutputSeasonXml(unsigned long compId);
// The file it writes for a team of the open season.
std::string PlixSeasonXmlPath(unsigned long team);
// Game > Export as XML file: the open match as a game XML file. 1 when written.
int PlixExportOpenMatchXml(const SPlixExchangePickers& pickers);
