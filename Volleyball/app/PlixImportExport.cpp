#include "Volleyball/app/PlixImportExport.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QStringList>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexFF.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Platform/UIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"

namespace {

std::vector<std::string> FormatNames(const CKorvexFFFactory& factory) {
    std::vector<std::string> names;
    for (const auto& f : factory.GetFormats()) names.push_back(f->GetFormatName());
    return names;
}

bool NeedSeason() {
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
        const QString filter = extension.empty() || extension == "*"
                                   ? QString("All files (*)")
                                   : QString("*.%1;;All files (*)").arg(QString::fromStdString(extension));
        return QFileDialog::getSaveFileName(parent, QString::fromStdString(title), QString(), filter).toStdString();
    };
    p.pick = [parent](const std::string& title, const std::vector<std::string>& items) {
        QStringList list;
        for (const auto& i : items) list << QString::fromStdString(i);
        bool ok = false;
        const QString chosen = QInputDialog::getItem(parent, QString::fromStdString(title),
                                                     QString::fromStdString(title), list, 0, false, &ok);
        return ok ? static_cast<int>(list.indexOf(chosen)) : -1;
    };
    return p;
}

int PlixFileImport(CKorvexFFFactory& factory, const SPlixExchangePickers& pickers) {
    if (!NeedSeason()) return 0;
    const std::string path = pickers.openFile("Import");
    if (path.empty()) return 0;
    factory.CreateFileFormats("*.ffc");
    const int choice = pickers.pick("File format", FormatNames(factory));
    CKorvexFF* format = choice < 0 ? nullptr : factory.GetFormat(static_cast<size_t>(choice));
    if (!format) return 0;
    if (format->IsDefinitionFormat()) return format->ImportFromFile(path, GKorvexSeasonDBClient::GetOpenSeasonName());
    const std::string& name = format->GetFormatName();
    CPlixImportExportFile driver;
    if (name == "KX XML") return driver.ImportVbgameFileAtPath(path, 0);
    if (name == "MaxPreps") {
        GetUIService().MessageBox("The MaxPreps format can only be exported.", "", MB_OK);
        return 0;
    }
    // The competition text and the packed file are told apart by their signature.
    return driver.ImportCompetitionFile(path);
}

int PlixFileExport(CKorvexFFFactory& factory, const SPlixExchangePickers& pickers) {
    if (!NeedSeason()) return 0;
    const std::vector<SKorvexMatchRow> matches = CKorvexSeasonCatalog::ListMatches();
    if (matches.empty()) {
        GetUIService().MessageBox("The season has no match to export.", "", MB_OK);
        return 0;
    }
    std::vector<std::string> lines;
    for (const auto& m : matches) lines.push_back(CKorvexSeasonCatalog::Describe(m));
    const int m = pickers.pick("Match", lines);
    if (m < 0 || m >= static_cast<int>(matches.size())) return 0;
    const SKorvexMatchRow& match = matches[static_cast<size_t>(m)];
    factory.CreateFileFormats("*.ffc");
    const int choice = pickers.pick("File format", FormatNames(factory));
    CKorvexFF* format = choice < 0 ? nullptr : factory.GetFormat(static_cast<size_t>(choice));
    if (!format) return 0;
    unsigned long team = 0;
    if (!format->IsDefinitionFormat() && format->GetFormatName() == "MaxPreps") {
        const int t = pickers.pick("Team", {match.visitor, match.home});
        if (t < 0) return 0;
        team = t == 0 ? match.visitorTeam : match.homeTeam;
    }
    const std::string path = pickers.saveFile("Export", format->GetFileExtension());
    if (path.empty()) return 0;
    return format->ExportToFile(path, match.compId, GKorvexSeasonDBClient::GetOpenSeasonName(), team);
}

int PlixExportOpenMatchXml(const SPlixExchangePickers& pickers) {
    const unsigned long comp = GKorvexActiveCompClient::GetOpenCompIDValue();
    if (!comp) return 0;
    const std::string path = pickers.saveFile("Export as XML file", "xml");
    if (path.empty()) return 0;
    CPlixImportExportFile driver;
    return driver.ExportKorvexCompetitionFileXML(path, GKorvexSeasonDBClient::GetOpenSeasonName(), comp);
}
