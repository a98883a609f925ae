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
    // One of the items; -1 when cancelled.
    std::function<int(const std::string& title, const std::vector<std::string>& items)> pick;
};

// The pickers on Qt's file and item dialogs.
SPlixExchangePickers PlixQtPickers(QWidget* parent);

// File > Import: a file, then a format; built-in formats run the driver's
// imports, definition formats ImportFromFile. 1 when something was imported.
int PlixFileImport(CKorvexFFFactory& factory, const SPlixExchangePickers& pickers);
// File > Export: a match of the open season, a format (and for MaxPreps a
// team), then a file. 1 when written.
int PlixFileExport(CKorvexFFFactory& factory, const SPlixExchangePickers& pickers);
// Game > Export as XML file: the open match as a game XML file. 1 when written.
int PlixExportOpenMatchXml(const SPlixExchangePickers& pickers);
