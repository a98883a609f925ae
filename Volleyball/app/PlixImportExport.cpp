/*
 * File import and export through the core's format factory and the volleyball driver. FormatNames
 * fills the factory from "*.ffc" definition files and appends a roster entry one past the
 * factory's formats. ChosenFormat maps a picked index back to a format, refilling the factory with
 * the roster format alone for the roster entry, so FormatNames must run first. PlixFileImport and
 * PlixFileExport ask through SPlixExchangePickers, which PlixQtPickers builds from Qt dialogs; an
 * empty path or index -1 from any picker ends the operation with 0. PlixOutputSeasonXml writes
 * each team's season statistics file after a match when the registry setting is on.
 */
#include "Volleyball/app/PlixImportExport.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QStringList>
#include <filesystem>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexFF.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace {

// The roster format moves a team's players without a match; its format
// name is the competition file's, so the list names it apart.
const char kRosterEntry[] = "Korvex roster";

// The formats offered: the match formats and definition files, then the
// roster format.
std::vector<std::string> FormatNames(CKorvexFFFactory& factory) {
    // This refills the factory's list, so an index into names matches the factory only until its
    // next CreateFileFormats.
    factory.CreateFileFormats("*.ffc");
    std::vector<std::string> names;
    for (const auto& f : factory.GetFormats()) names.push_back(f->GetFormatName());
    // The roster entry's index equals the number of factory formats; ChosenFormat and
    // FormatForFile rely on that.
    names.push_back(kRosterEntry);
    return names;
}

// The format of a chosen entry (the factory's list is rebuilt for the
// roster format); null when none was chosen.
CKorvexFF* ChosenFormat(CKorvexFFFactory& factory, int choice, bool& roster) {
    roster = false;
    if (choice < 0) return nullptr;
    // Example: with 6 formats, choices 0 to 5 are formats, 6 is the roster entry, and 7 or more
    // give null.
    if (static_cast<size_t>(choice) < factory.GetFormats().size())
        return factory.GetFormat(static_cast<size_t>(choice));
    if (static_cast<size_t>(choice) > factory.GetFormats().size()) return nullptr;
    roster = true;
    // From here on the factory holds only the roster format, so earlier indexes no longer apply.
    factory.CreateFileFormats("");  // the roster format, alone (no definition files match)
    return factory.GetFormat(0);
}

// The entry of the format list that reads a file of the path's type: the
// first built-in format with its extension (MaxPreps only writes), the
// roster format for a roster; the first entry when none does.
int FormatForFile(CKorvexFFFactory& factory, const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // A path without an extension preselects entry 0.
    if (extension.empty()) return 0;
    // extension() keeps the dot, so ".XML" becomes "xml".
    extension = ToLowerAscii(extension.substr(1));
    const auto& formats = factory.GetFormats();
    for (size_t i = 0; i < formats.size(); ++i)
        if (!formats[i]->IsDefinitionFormat() && formats[i]->GetFormatName() != "MaxPreps" &&
            ToLowerAscii(formats[i]->GetFileExtension()) == extension)
            return static_cast<int>(i);
    // A ".ros" file preselects the roster entry at index formats.size(); any other unmatched
    // extension falls back to 0.
    return extension == "ros" ? static_cast<int>(formats.size()) : 0;
}

bool NeedSeason() {
    // Without an open season ReportNoSeason is called and the caller gives up.
    if (GKorvexSeasonDBClient::IsSeasonOpen()) return true;
    GKorvexSeasonDBClient::ReportNoSeason();
    return false;
}

}  // namespace

SPlixExchangePickers PlixQtPickers(QWidget* parent) {
    SPlixExchangePickers p;
    p.openFile = [parent](const std::string& title) {
        return QFileDialog::getOpenFileName(parent, QString::fromStdString(title)).toStdString();
    };
    p.saveFile = [parent](const std::string& title, const std::string& extension) {
        // An empty or "*" extension offers all files only; "xml" gives "*.xml;;All files (*)",
        // with the extension's filter listed first.
        const QString filter = extension.empty() || extension == "*"
                                   ? QString("All files (*)")
                                   : QString("*.%1;;All files (*)").arg(QString::fromStdString(extension));
        return QFileDialog::getSaveFileName(parent, QString::fromStdString(title), QString(), filter).toStdString();
    };
    p.pick = [parent](const std::string& title, const std::vector<std::string>& items, int current) {
        QStringList list;
        for (const auto& i : items) list << QString::fromStdString(i);
        bool ok = false;
        const QString chosen = QInputDialog::getItem(parent, QString::fromStdString(title),
                                                     QString::fromStdString(title), list, current, false, &ok);
        // Cancel gives -1; otherwise the index of the chosen text, so of two identical texts the
        // first is returned.
        return ok ? static_cast<int>(list.indexOf(chosen)) : -1;
    };
    return p;
}

int PlixFileImport(CKorvexFFFactory& factory, const SPlixExchangePickers& pickers) {
    if (!NeedSeason()) return 0;
    const std::string path = pickers.openFile("Import");
    if (path.empty()) return 0;
    bool roster = false;
    // FormatNames must fill the factory before FormatForFile and ChosenFormat read its list.
    const std::vector<std::string> formats = FormatNames(factory);
    CKorvexFF* format =
        ChosenFormat(factory, pickers.pick("File format", formats, FormatForFile(factory, path)), roster);
    if (!format) return 0;
    std::vector<unsigned long> matches;
    std::vector<SKorvexImportTeam> teams;
    if (format->IsDefinitionFormat()) {
        if (!format->ImportFromFile(path, GKorvexSeasonDBClient::GetOpenSeasonName())) return 0;
        // A definition format imports one match and reports its id.
        matches.push_back(format->GetImportedCompId());
    } else {
        const std::string& name = format->GetFormatName();
        // MaxPreps is in the list, so choosing it for an import is turned away here.
        if (name == "MaxPreps") {
            GetUIService().MessageBox("The MaxPreps format can only be exported.", "", MB_OK);
            return 0;
        }
        CPlixImportExportFile driver;
        // The competition text, a roster and the packed file are told apart
        // by their signature and sections.
        if (!(name == "KX XML" ? driver.ImportVbgameFileAtPath(path, 0) : driver.ImportCompetitionFile(path))) return 0;
        matches = driver.m_CompIdArray;
        teams = driver.m_TeamList;
    }
    // One match is named, several are counted, and none means a roster import naming the driver's
    // teams, or the path when none are listed.
    if (matches.size() == 1) {
        GetUIService().ShowStatus("Imported " + CKorvexSeasonCatalog::NameMatch(matches.front()));
    } else if (!matches.empty()) {
        GetUIService().ShowStatus(Format("Imported %zu matches from %s", matches.size(), path.c_str()));
    } else {
        std::string names;
        for (const auto& t : teams) names += (names.empty() ? "" : ", ") + t.team.GetName();
        GetUIService().ShowStatus("Imported the roster of " + (names.empty() ? path : names));
    }
    return 1;
}

int PlixFileExport(CKorvexFFFactory& factory, const SPlixExchangePickers& pickers) {
    if (!NeedSeason()) return 0;
    bool roster = false;
    // For export the first entry is preselected.
    CKorvexFF* format = ChosenFormat(factory, pickers.pick("File format", FormatNames(factory), 0), roster);
    if (!format) return 0;
    unsigned long compId = 0, team = 0;
    std::string what;
    if (roster) {
        const auto teams = CKorvexSeasonCatalog::ListTeams();
        std::vector<std::string> names;
        for (const auto& t : teams) names.push_back(t.second);
        // A season without teams gives -1 without asking.
        const int t = names.empty() ? -1 : pickers.pick("Team", names, 0);
        if (t < 0 || t >= static_cast<int>(teams.size())) return 0;
        team = teams[static_cast<size_t>(t)].first;
        what = "the roster of " + teams[static_cast<size_t>(t)].second;
    } else {
        const std::vector<SKorvexMatchRow> matches = CKorvexSeasonCatalog::ListMatches();
        if (matches.empty()) {
            GetUIService().MessageBox("The season has no match to export.", "", MB_OK);
            return 0;
        }
        std::vector<std::string> lines;
        for (const auto& m : matches) lines.push_back(CKorvexSeasonCatalog::Describe(m));
        const int m = pickers.pick("Match", lines, 0);
        if (m < 0 || m >= static_cast<int>(matches.size())) return 0;
        const SKorvexMatchRow& match = matches[static_cast<size_t>(m)];
        compId = match.compId;
        what = CKorvexSeasonCatalog::NameMatch(compId);
        if (!format->IsDefinitionFormat() && format->GetFormatName() == "MaxPreps") {
            // MaxPreps exports one team: 0 picks the visitor and 1 the home team.
            const int t = pickers.pick("Team", {match.visitor, match.home}, 0);
            if (t < 0) return 0;
            team = t == 0 ? match.visitorTeam : match.homeTeam;
            what += " (" + TTmID(team).GetAbbr() + ")";
        }
    }
    // The save dialog is filtered on the chosen format's extension.
    const std::string path = pickers.saveFile("Export", format->GetFileExtension());
    if (path.empty()) return 0;
    // A roster export passes compId 0; a match export passes team 0 unless the format is MaxPreps.
    if (!format->ExportToFile(path, compId, GKorvexSeasonDBClient::GetOpenSeasonName(), team)) return 0;
    GetUIService().ShowStatus("Exported " + what + " to " + path);
    return 1;
}

int PlixExportOpenMatchXml(const SPlixExchangePickers& pickers) {
    const unsigned long comp = GKorvexActiveCompClient::GetOpenCompIDValue();
    // With no open match (id 0) nothing is exported.
    if (!comp) return 0;
    const std::string path = pickers.saveFile("Export as XML file", "xml");
    if (path.empty()) return 0;
    CPlixImportExportFile driver;
    if (!driver.ExportKorvexCompetitionFileXML(path, GKorvexSeasonDBClient::GetOpenSeasonName(), comp)) return 0;
    GetUIService().ShowStatus("Exported " + CKorvexSeasonCatalog::NameMatch(comp) + " to " + path);
    return 1;
}

std::string PlixSeasonXmlPath(unsigned long team) {
    // Example: team 12 gives the season's folder followed by "/vbseason_12.xml".
    return GKorvexNameGenerator::GetSeasonPath(GKorvexSeasonDBClient::GetOpenSeasonName()) +
           Format("/vbseason_%lu.xml", team);
}

void PlixOutputSeasonXml(unsigned long compId) {
    int on = 0;
    // Returns without a word when there is no id, the registry setting cannot be read or is off,
    // or no season is open.
    if (!compId || !CKvRegistry().GetOutputSeasonXml(&on) || !on || !GKorvexSeasonDBClient::IsSeasonOpen()) return;
    CPlixCompRec rec;
    rec.SetAutoNumber(compId);
    if (!rec.GetRecord()) return;
    // The teams' games played are part of what the file says.
    if (!rec.UpdateTeamGamesPlayed()) return;  // shown
    std::string written;
    // Visitor first, then home, each in its own file; a failure for one team still leaves the
    // other written.
    for (unsigned long team : {static_cast<unsigned long>(rec.V_TMID), static_cast<unsigned long>(rec.H_TMID)}) {
        CPlixImportExportFile driver;
        if (driver.ExportTeamSeasonToDate(PlixSeasonXmlPath(team), TTmID(team), 1, 1))
            written += (written.empty() ? "" : " and ") + TTmID(team).GetAbbr();
    }
    // The status names only the teams written, e.g. "ABC and XYZ"; nothing is shown when neither
    // file was written.
    if (!written.empty())
        GetUIService().ShowStatus("Wrote the season statistics XML of " + written + " to " +
                                  GKorvexNameGenerator::GetSeasonPath(GKorvexSeasonDBClient::GetOpenSeasonName()));
}
