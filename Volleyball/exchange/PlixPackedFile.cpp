// The packed file: a match with its rosters and its play-by-play, and the
// remapping of an imported play-by-play's ids to the season's.

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexDBImportExportRecordset.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/records/KorvexMatchFiles.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/exchange/PlixPlayedScores.h"
#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixSegment.h"

namespace fs = std::filesystem;

namespace {

// Every class a volleyball play-by-play holds, named so that their records
// are linked in and a packed file's play-by-play can be read.
[[maybe_unused]] const CRuntimeClass* const kPlixDocumentClasses[] = {
    RUNTIME_CLASS(CPlixGame), RUNTIME_CLASS(CPlixEvent), RUNTIME_CLASS(CPlixSegment), RUNTIME_CLASS(GIPRec)};

// The import ids of a table's rows mapped to the season's (their master values).
std::map<unsigned long, unsigned long> MasterMap(const CKorvexImportExportFileSections& s, const char* table,
                                                 const char* field) {
    std::map<unsigned long, unsigned long> map;
    for (int sec : s.GetSectionNums(table)) {
        for (int r = 0; r < s.GetNumDataRecords(sec); ++r) {
            int64_t id = 0;
            if (KorvexParseWhole(s.GetSectionData(sec, field, r), id) && id > 0)
                map[static_cast<unsigned long>(id)] = s.GetMasterValue(sec, r);
        }
    }
    return map;
}

// The players of the match's teams that the play-by-play names, as a
// further choice of the roster section's query (empty when it names none):
// a card to a bench player made inactive since has no other row that brings
// her along, and without her the import gave her card to the team. A
// starter's position slot holds a rotation position, not a player.
std::string NamedInPlays(CKorvexPbpDoc& doc, const std::string& bytes, unsigned long visitor, unsigned long home) {
    if (!doc.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr)) return {};
    std::set<unsigned long> named;
    UKorvexDocIterator it(&doc);
    for (IKorvexEditableObject* obj = it.GetCurrentObject(); obj; obj = it.NextObject()) {
        auto* play = dynamic_cast<CPlixSegment*>(obj);
        TPbpPlayerArray slots;
        if (!play || !play->GetPlridArray(slots)) continue;
        const bool starter =
            play->GetPlayType() == CPlixSegment::kSubOrStarter && play->GetSubPlayType() == CPlixSegment::kSubStarter;
        for (size_t slot = 0; slot < slots.size(); ++slot)
            if (IsValidPbpID(slots[slot]) && !(starter && slot == CPlixSegment::kSlotPosition))
                named.insert(slots[slot]);
    }
    std::string list;
    for (unsigned long p : named) list += (list.empty() ? "" : ",") + std::to_string(p);
    return list.empty()
               ? std::string()
               : Format(" OR ([%s] IN (%s) AND [%s] IN (%lu, %lu))", "PLRID", list.c_str(), "TMID", visitor, home);
}

}  // namespace

int CPlixImportExportFile::ExportKorvexPackedCompetitionFile(const std::string& path, TCompID match, int toFile) {
    m_pPackedBuffer.reset();
    m_nPackedLength = 0;
    const size_t before = m_strMemoryText.size();
    if (!CKorvexImportExportFile::ExportKorvexPackedCompetitionFile(path, match, toFile)) return 0;
    // A failed export leaves no part of its text behind.
    auto fail = [&] {
        m_strMemoryText.resize(before);
        return 0;
    };
    CKorvexDBCompRec comp(match.GetValue());
    if (!comp.GetRecord()) return fail();
    const unsigned long id = match.GetValue();

    const std::string pbpPath = GKorvexNameGenerator::GetPbpFilePath(GKorvexSeasonDBClient::GetOpenSeasonName(), id);
    CKorvexOutputFile pbp;
    std::string error;
    std::error_code missing;
    if (comp.ENTRYMODE < 2 || (!fs::exists(pbpPath, missing) && !missing)) {
        // Not a file that cannot be read: a match that has no play-by-play.
        if (toFile)
            GetUIService().MessageBox(
                Format("The match %lu has no play-by-play to export: %s. Export it in another format (\"Korvex\" "
                       "keeps every figure).",
                       id,
                       comp.ENTRYMODE < 2 ? "its statistics are entered as a box score"
                                          : "no play of it has been entered yet"),
                "", MB_OK | MB_ICONERROR);
        return fail();
    }
    if (!pbp.OpenForRead(pbpPath, kMaxImportBytes, &error)) {
        if (toFile)
            GetUIService().MessageBox(Format("The match %lu cannot be exported with its play-by-play: its "
                                             "play-by-play file \"%s\" cannot be read (%s).",
                                             id, pbpPath.c_str(), error.c_str()),
                                      "", MB_OK | MB_ICONERROR);
        return fail();
    }

    std::string text;
    CKorvexDBGenericRecordset rosters;
    if (!rosters.Open(Format(
            "SELECT * FROM %s WHERE (([%s] = %lu OR [%s] = %lu) AND [%s] = YES) OR [%s] IN(SELECT "
            "%s FROM [%s] WHERE [%s]=%lu)%s ORDER BY %s",
            "ROSTERS", "TMID", comp.V_TMID, "TMID", comp.H_TMID, "PLRACTIVE", "PLRID", "PLRID", "SEASON", "COMPID", id,
            NamedInPlays(*CreatePbpDocument(), pbp.GetContents(), comp.V_TMID, comp.H_TMID).c_str(), "TMID")))
        return fail();
    text += BuildExportRosterHeader(rosters);
    text += BuildExportRecordsetData(rosters);
    std::string matchSection;
    if (!AppendTableSection(matchSection, TCompID::GetDBTable(), TCompID::GetDBField(), id)) return fail();
    // The match goes in twice: readers of older packed files expect it so.
    text += matchSection + matchSection;
    text += kKorvexPackedSeparator;
    m_strMemoryText += text;

    // The text part of this export (the driver's memory text may hold more).
    const std::string packedText = m_strMemoryText.substr(before);
    const size_t total = packedText.size() + pbp.GetContents().size();
    if (total > kMaxImportBytes) {
        if (toFile) ReportExportFailure(path, "the match is larger than a packed file can be");
        return fail();
    }
    m_nPackedLength = static_cast<int32_t>(total);
    m_pPackedBuffer = std::make_unique<uint8_t[]>(total + 1);
    std::memcpy(m_pPackedBuffer.get(), packedText.data(), packedText.size());
    std::memcpy(m_pPackedBuffer.get() + packedText.size(), pbp.GetContents().data(), pbp.GetContents().size());
    if (!toFile) return 1;
    std::string bytes(reinterpret_cast<const char*>(m_pPackedBuffer.get()), total);
    m_pPackedBuffer.reset();
    m_nPackedLength = 0;
    return WriteWholeFile(path, bytes);
}

int CPlixImportExportFile::RemapPbpFileIds() {
    if (!m_pImportedPbp || m_CompIdArray.empty()) return 0;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return 0;
    const std::map<unsigned long, unsigned long> teams = MasterMap(m_Sections, "TEAMS", "TMID");
    const std::map<unsigned long, unsigned long> players = MasterMap(m_Sections, "ROSTERS", "PLRID");
    const unsigned long fallback = m_TeamList.empty() ? 0 : m_TeamList.front().team.GetValue();
    // An id of nobody stays nobody; a team the file does not name becomes
    // the fallback team.
    auto newTeam = [&](unsigned long old, unsigned long otherwise) -> unsigned long {
        if (old == 0) return 0;
        auto it = teams.find(old);
        return it != teams.end() && it->second ? it->second : otherwise;
    };
    // The document belongs to the action from here on: the steps below keep
    // it alive. Its edits are put back when the action rolls back, last
    // first, so the file's removal (registered first) runs after them and
    // holds the document until then.
    std::shared_ptr<CKorvexPbpDoc> doc(std::move(m_pImportedPbp));
    const std::string path =
        GKorvexNameGenerator::GetPbpFilePath(GKorvexSeasonDBClient::GetOpenSeasonName(), m_CompIdArray.front());
    db->OnRollback([path, doc] {
        std::error_code ec;
        fs::remove(path, ec);
    });
    std::map<unsigned long, unsigned long> teamPlayers;
    auto teamPlayer = [&](unsigned long team) {
        auto it = teamPlayers.find(team);
        if (it == teamPlayers.end()) it = teamPlayers.emplace(team, TTmID(team).GetTeamPlayer().GetValue()).first;
        return it->second;
    };

    unsigned long eventTeam = 0;
    UKorvexDocIterator it(doc.get());
    for (IKorvexEditableObject* obj = it.GetCurrentObject(); obj; obj = it.NextObject()) {
        if (auto* event = dynamic_cast<CPlixEvent*>(obj)) {
            eventTeam = newTeam(event->GetTeamid(), fallback);
            event->SetTeamid(eventTeam);
        } else if (auto* play = dynamic_cast<CPlixSegment*>(obj)) {
            const unsigned long ownTeam = newTeam(play->GetTMID(), eventTeam);
            play->SetTMID(ownTeam);
            const unsigned long current = eventTeam ? eventTeam : ownTeam;
            TPbpPlayerArray slots;
            if (!play->GetPlridArray(slots)) continue;
            const bool starter = play->GetPlayType() == CPlixSegment::kSubOrStarter &&
                                 play->GetSubPlayType() == CPlixSegment::kSubStarter;
            for (size_t slot = 0; slot < slots.size(); ++slot) {
                if (!IsValidPbpID(slots[slot]) || (starter && slot == 2)) continue;
                auto found = players.find(slots[slot]);
                unsigned long id = found != players.end() && found->second ? found->second : teamPlayer(current);
                play->SetPlayer(static_cast<int>(slot), id);
            }
        } else if (auto* comp = dynamic_cast<CKorvexCompetition*>(obj)) {
            comp->SetCOMPID(m_CompIdArray.front());
        }
    }

    // The games keep the scores they were played to, whatever rules this
    // season gives them; and the season records the file as saved with the
    // statistics it came with, so that opening the match rebuilds nothing.
    const unsigned long compId = m_CompIdArray.front();
    TTmID home, visitor;
    {
        CKorvexStatement st(*db, "SELECT H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(compId));
        if (!st.Step()) return 0;
        home = TTmID(static_cast<unsigned long>(st.ColumnInt(0)));
        visitor = TTmID(static_cast<unsigned long>(st.ColumnInt(1)));
    }
    const TPlixScoresByGame stored = PlixStoredScores(compId, home, visitor);
    const std::vector<int> notKept = PlixKeepStoredScores(*doc->GetCompetition(), home, visitor, stored);
    if (!SetMatchFileChange(compId, static_cast<int64_t>(doc->GetChangeNumber()))) return 0;
    if (!notKept.empty()) {
        std::string games;
        for (int game : notKept) {
            const auto score = stored.find(game);
            games += Format("%sgame %d (%s %d, %s %d)", games.empty() ? "" : ", ", game, visitor.GetName().c_str(),
                            score->second.visitor, home.GetName().c_str(), score->second.home);
        }
        const std::string text =
            "The play-by-play of the imported match does not give the score of " + games +
            " under either scoring (rally or side-out). The match keeps the scores and statistics of the file; "
            "Rebuild Stats asks before it works them out again from the play-by-play.";
        KorvexAfterCommit([text] { GetUIService().MessageBox(text, "Import", MB_OK | MB_ICONWARNING); });
    }

    // The file lands with the import: saved just before the commit (and
    // removed again, above, if the commit does not happen).
    db->BeforeCommit([doc] {
        if (!doc->SaveDocument())
            throw std::runtime_error(
                "The play-by-play of the imported match could not be saved. Nothing was imported.");
    });
    return 1;
}
