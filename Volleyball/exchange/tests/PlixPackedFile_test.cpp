/*
 * Tests the packed match file. It holds a tab-separated text part with table sections, one 0x07
 * byte, then the match's play-by-play bytes. The tests export a played match and import it into
 * another season. They then compare table rows, play-by-play descriptions and statistics rebuilt
 * from the imported play-by-play. They also edit ids inside the play-by-play to check how import
 * remaps them, and feed damaged files whose import must leave the season untouched. Others check
 * which players the roster section carries. Describe and Objects walk a document in the same
 * order, so an index into one names the same object in the other.
 */
#include <algorithm>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"

namespace {

// In a play that is a sub-or-starter with the starter sub type, slot 2 holds a rotation position
// rather than a player id, and Describe prints it that way.
bool IsStarter(const CKorvexSegment* play) {
    return play->GetPlayType() == CPlixSegment::kSubOrStarter && play->GetSubPlayType() == CPlixSegment::kSubStarter;
}

class PlixPackedFile : public ExchangeFixture {
protected:
    // The document as text with teams and players by name: one line per
    // event and play. A starter's rotation position stays a number.
    std::vector<std::string> Describe(const CKorvexPbpDoc& d) {
        // Each event becomes "event <type> <team>" and each play becomes "play <type>/<sub>
        // <team>" followed by one entry per slot. Team and player ids go through TeamKey and
        // PlayerKey, so documents from seasons with different ids compare equal. A zero slot stays
        // "0", and a starter's slot 2 prints as "position N".
        std::vector<std::string> lines;
        UKorvexDocIterator it(&d);
        for (IKorvexEditableObject* obj = it.GetCurrentObject(); obj; obj = it.NextObject()) {
            if (auto* e = dynamic_cast<CPlixEvent*>(obj)) {
                lines.push_back(Format("event %d ", e->GetEventType()) +
                                (e->GetTeamid() ? TeamKey(e->GetTeamid()) : "-"));
            } else if (auto* p = dynamic_cast<CPlixSegment*>(obj)) {
                std::string line = Format("play %d/%d ", p->GetPlayType(), p->GetSubPlayType()) +
                                   (p->GetTMID() ? TeamKey(p->GetTMID()) : "-");
                const TPbpPlayerArray& slots = p->GetPlridArray();
                for (size_t s = 0; s < slots.size(); ++s)
                    line += " " + (slots[s] == 0            ? std::string("0")
                                   : IsStarter(p) && s == 2 ? "position " + std::to_string(slots[s])
                                                            : PlayerKey(static_cast<int64_t>(slots[s])));
                lines.push_back(line);
            }
        }
        return lines;
    }
    // Every event and play, in document order.
    static std::vector<IKorvexEditableObject*> Objects(const CKorvexPbpDoc& d) {
        // Keeps the same objects that Describe gives lines for, in the same order, so index i
        // matches line i.
        std::vector<IKorvexEditableObject*> out;
        UKorvexDocIterator it(&d);
        for (IKorvexEditableObject* obj = it.GetCurrentObject(); obj; obj = it.NextObject())
            if (dynamic_cast<CPlixEvent*>(obj) || dynamic_cast<CPlixSegment*>(obj)) out.push_back(obj);
        return out;
    }
    // Lines returns exactly what Describe returns.
    std::vector<std::string> Lines(const CKorvexPbpDoc& d) { return Describe(d); }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        // Each search restarts one character after the last hit, so overlapping hits count too.
        // For example, "aaa" holds "aa" twice.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    std::string PbpPath(const std::string& season, unsigned long comp) {
        // Location of a season's play-by-play file for a match; import writes the new match's file
        // here and export reads it.
        return GKorvexNameGenerator::GetPbpFilePath(season, comp);
    }
};

TEST_F(PlixPackedFile, CarriesThePlayByPlayWithNewIdsAndRebuildsToTheSameStatistics) {
    PlayRandomMatch(21, 3);
    const std::string path = dir.File("match.pbx");
    CPlixImportExportFile out;
    // With a path and 1 as the last argument, the export writes the file and keeps no packed
    // buffer. The tests that pass an empty path and 0 read the bytes from m_pPackedBuffer instead.
    ASSERT_EQ(out.ExportKorvexPackedCompetitionFile(path, TCompID(ids.compId), 1), 1) << LastMessage();
    EXPECT_FALSE(out.m_pPackedBuffer);
    const std::string bytes = ReadFileText(path);
    const std::string pbp = ReadFileText(PbpPath("Test", ids.compId));
    // Everything after the first 0x07 must equal the saved play-by-play file byte for byte. The
    // text part before it holds two COMPETITIONS sections and one ROSTERS section.
    const size_t separator = bytes.find('\x07');
    ASSERT_NE(separator, std::string::npos);
    EXPECT_EQ(bytes.substr(separator + 1), pbp);
    EXPECT_EQ(Count(bytes.substr(0, separator), "{COMPETITIONS\t"), 2);
    EXPECT_EQ(Count(bytes.substr(0, separator), "{ROSTERS\t"), 1);
    // The descriptions and rows are captured before the season switch, because afterwards the ids
    // belong to another season.
    const std::vector<std::string> plays = Describe(doc);
    const auto rows = MatchRows(ids.compId);

    SwitchSeason("Other");
    // The target season gets both teams, so the import has teams to match the file's teams
    // against.
    AddBothTeams();
    CPlixImportExportFile in;
    ASSERT_EQ(in.ImportCompetitionFile(path), 1) << LastMessage();
    // Id of the match the import created; it can differ from the exported match's id.
    const unsigned long comp = in.m_CompIdArray.at(0);
    EXPECT_EQ(DiffSnapshots(rows, MatchRows(comp)), "");
    // The match opened as the scorer opens it: its record, its rules, its file.
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(comp), 1);
    GPlixRulesClient::GetRules().LoadRules("Other");
    GPlixRulesClient::RebuildRallyModeCache();
    CKorvexPbpDoc imported;
    ASSERT_EQ(imported.OpenDocument(PbpPath("Other", comp)), 1) << LastMessage();
    EXPECT_EQ(imported.GetCompetition()->GetCOMPID(), comp);
    EXPECT_EQ(Describe(imported), plays);

    // Rebuilding the imported match from its play-by-play gives the
    // statistics that the file carried.
    const auto before = SnapshotMatchStats(*db, comp);
    med->SetDocument(&imported);
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_EQ(DiffSnapshots(before, SnapshotMatchStats(*db, comp)), "");
    // The mediator is detached before the local document goes out of scope, so it no longer points
    // at it.
    med->SetDocument(nullptr);
}

TEST_F(PlixPackedFile, RemapsTeamsAndPlayersTheFileDoesNotName) {
    PlayRandomMatch(5, 2);
    CPlixImportExportFile out;
    // An empty path and 0 keep the packed bytes in memory and write no file.
    ASSERT_EQ(out.ExportKorvexPackedCompetitionFile("", TCompID(ids.compId), 0), 1);
    const std::string bytes(reinterpret_cast<const char*>(out.m_pPackedBuffer.get()),
                            static_cast<size_t>(out.m_nPackedLength));
    const size_t separator = bytes.find('\x07');
    // Ids the file does not name: an event's team, a play's own team and a
    // player in a rally. Each is found again by its place in the document.
    CKorvexPbpDoc changed;
    // Only the play-by-play part after the separator is loaded, so it can be edited and packed
    // again behind the unchanged text part.
    ASSERT_EQ(changed.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()) + separator + 1,
                                    bytes.size() - separator - 1, nullptr),
              1);
    const std::vector<IKorvexEditableObject*> objects = Objects(changed);
    // The test picks the first rally event after index 30, the first kill play and the first serve
    // with a player in slot 1. It also counts starter plays and substitutions that have a slot-2
    // player, so it can require that both kinds occur.
    int event = -1, team = -1, player = -1, starters = 0, subs = 0;
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        auto* e = dynamic_cast<CPlixEvent*>(objects[i]);
        auto* p = dynamic_cast<CPlixSegment*>(objects[i]);
        if (e && e->GetEventType() == eEventRally && event < 0 && i > 30) event = i;
        if (!p) continue;
        starters += IsStarter(p);
        subs += p->GetPlayType() == CPlixSegment::kSubOrStarter &&
                p->GetSubPlayType() == CPlixSegment::kSubSubstitution && p->GetPlayer(2);
        if (p->GetPlayType() == CPlixSegment::kServe && p->GetPlayer(1) && player < 0) player = i;
        if (p->GetPlayType() == CPlixSegment::kKill && team < 0) team = i;
    }
    ASSERT_TRUE(event >= 0 && team >= 0 && player >= 0);
    ASSERT_EQ(starters, 24);
    ASSERT_GT(subs, 0);
    // Each of the three chosen objects gets an id the text part does not contain. These objects
    // are skipped in the line comparison below and checked for remapping instead.
    static_cast<CPlixEvent*>(objects[static_cast<size_t>(event)])->SetTeamid(9998);
    static_cast<CPlixSegment*>(objects[static_cast<size_t>(team)])->SetTMID(9997);
    static_cast<CPlixSegment*>(objects[static_cast<size_t>(player)])->SetPlayer(1, 9999);
    // Lines are taken after the edit, so each unchanged object compares by name with its imported
    // counterpart.
    const std::vector<std::string> before = Lines(changed);
    const std::vector<uint8_t> pbp = changed.SaveToBytes();
    const std::string path = dir.File("changed.pbx");
    // The original text part and separator are kept, and only the play-by-play bytes are replaced.
    WriteFileText(path, bytes.substr(0, separator + 1) + std::string(pbp.begin(), pbp.end()));

    SwitchSeason("Other");
    AddBothTeams();
    CPlixImportExportFile in;
    ASSERT_EQ(in.ImportCompetitionFile(path), 1) << LastMessage();
    const unsigned long comp = in.m_CompIdArray.at(0);
    CKorvexPbpDoc imported;
    ASSERT_EQ(imported.OpenDocument(PbpPath("Other", comp)), 1);
    const std::vector<IKorvexEditableObject*> now = Objects(imported);
    const std::vector<std::string> after = Lines(imported);
    // The import neither adds nor drops events or plays, so the indexes still line up.
    ASSERT_EQ(after.size(), before.size());
    // Everything named in the file keeps its team and players (by name),
    // starters their rotation positions, substitutions their player going out.
    for (size_t i = 0; i < before.size(); ++i)
        if (static_cast<int>(i) != event && static_cast<int>(i) != team && static_cast<int>(i) != player) {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    // An unnamed event team becomes the match's first team (its home team);
    // an unnamed play team, its event's team; an unnamed player, the team
    // player of the play's event's team.
    auto teamOf = [&](unsigned long id) { return TeamKey(static_cast<int64_t>(id)); };
    EXPECT_EQ(teamOf(static_cast<CPlixEvent*>(now[static_cast<size_t>(event)])->GetTeamid()), "Harbor City|Herons|HCH");
    auto* kill = static_cast<CPlixSegment*>(now[static_cast<size_t>(team)]);
    EXPECT_EQ(teamOf(kill->GetTMID()), teamOf(kill->GetEvent()->GetTeamid()));
    auto* serve = static_cast<CPlixSegment*>(now[static_cast<size_t>(player)]);
    EXPECT_EQ(PlayerKey(static_cast<int64_t>(serve->GetPlayer(1))),
              teamOf(serve->GetEvent()->GetTeamid()) + "#TM##TEAM");
}

// One damaged-file case. The name also names the generated test and selects special setup, change
// rewrites the exported bytes, and answers are queued into the scripted UI's resolutions before
// the import.
struct SPackedFault {
    const char* name;
    std::function<std::string(std::string)> change;  // of the packed bytes
    const char* message;                             // expected in the message ("" for a stop)
    std::deque<CScriptedUIService::Resolution> answers;
};

class PlixPackedRefused : public PlixPackedFile, public ::testing::WithParamInterface<SPackedFault> {};

// For every case, the import returns 0 and the season's tables and folder match the snapshots
// taken just before it. The joined messages and exceptions must also contain the case's text.
TEST_P(PlixPackedRefused, LeavesTheSeasonAndItsFolderAsTheyWere) {
    PlayRandomMatch(9, 1);
    const std::string path = dir.File("match.pbx");
    CPlixImportExportFile out;
    ASSERT_EQ(out.ExportKorvexPackedCompetitionFile(path, TCompID(ids.compId), 1), 1);
    WriteFileText(path, GetParam().change(ReadFileText(path)));
    SwitchSeason("Other");
    // The file of the match the import would make cannot be written.
    if (std::string(GetParam().name) == "PlayByPlayNotSaved")
        std::filesystem::create_directories(GKorvexNameGenerator::GetPbpFilePath("Other", 1));
    // The snapshots are taken after that directory exists, so it counts as part of the state to be
    // kept.
    const auto tables = SeasonTablesText(*db);
    const auto files = FolderFiles(GKorvexNameGenerator::GetSeasonPath("Other"));
    ui.resolutions = GetParam().answers;
    ui.messages.clear();
    ui.exceptions.clear();
    CPlixImportExportFile in;
    EXPECT_EQ(in.ImportCompetitionFile(path), 0);
    EXPECT_EQ(SeasonTablesText(*db), tables);
    EXPECT_EQ(FolderFiles(GKorvexNameGenerator::GetSeasonPath("Other")), files);
    std::string said;
    for (const auto& m : ui.messages) said += m.text + "\n";
    for (const auto& e : ui.exceptions) said += e + "\n";
    // An empty expected message always passes, since find("") returns 0; the stop case checks only
    // the returned 0 and the unchanged season.
    EXPECT_NE(said.find(GetParam().message), std::string::npos) << said;
}

// Dropping the last seven bytes cuts the end off the play-by-play part while the separator stays.
std::string Cut(std::string bytes) { return bytes.substr(0, bytes.size() - 7); }

std::string SecondMatchCopyChanged(std::string bytes) {
    // The second "{COMPETITIONS" is searched from one past the first. Only the date text inside
    // the second copy is changed, so the two copies of the match disagree.
    size_t second = bytes.find("{COMPETITIONS", bytes.find("{COMPETITIONS") + 1);
    size_t date = bytes.find("2026-09-05", second);
    return bytes.replace(date, 10, "2026-09-06");
}

// Keeps the text before the first 0x07. If there is none, find gives npos and substr keeps the
// whole string.
std::string NoSeparator(std::string bytes) { return bytes.substr(0, bytes.find('\x07')); }

// Each case becomes its own test, named by the lambda at the end from the case's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlixPackedRefused,
    ::testing::Values(SPackedFault{"PlayByPlayDamaged", Cut, "its play-by-play part cannot be read", {}},
                      SPackedFault{"NotAPlayByPlay",
                                   [](std::string b) { return NoSeparator(b) + "\x07garbage"; },
                                   "its play-by-play part cannot be read",
                                   {}},
                      SPackedFault{"NoSeparator", NoSeparator, "no 0x07 byte", {}},
                      SPackedFault{
                          "MatchCopiesDiffer", SecondMatchCopyChanged, "comes twice with different values", {}},
                      SPackedFault{"StopAtTheSecondTeam",
                                   [](std::string b) { return b; },
                                   "",
                                   {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolveImport::eStop}}},
                      SPackedFault{"PlayByPlayNotSaved",
                                   [](std::string b) { return b; },
                                   "could not be saved",
                                   {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolveImport::eAddNew}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sample match has no saved play-by-play file, so the export refuses. It writes no file and
// leaves no packed buffer.
TEST_F(PlixPackedFile, AMatchWithoutItsPlayByPlayFileIsNotExportedPacked) {
    CPlixImportExportFile out;
    EXPECT_EQ(out.ExportKorvexPackedCompetitionFile(dir.File("x.pbx"), TCompID(ids.compId), 1), 0);
    EXPECT_NE(LastMessage().find("has no play-by-play to export"), std::string::npos) << LastMessage();
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.pbx")));
    EXPECT_FALSE(out.m_pPackedBuffer);
}

// The guest player has two SEASON rows in the sample match (3 and 1 digs), belongs to a team
// outside the match and is inactive. h[11] is made inactive and has no statistics.
TEST_F(PlixPackedFile, RostersHoldActivePlayersAndEveryPlayerWithStatisticsOnce) {
    // An inactive player of another team with statistics in the match is
    // in; an inactive player of a team of the match without them is out.
    const auto other =
        static_cast<unsigned long>(Run("INSERT INTO TEAMS (LOCATION, NICKNAME, ABBREV) VALUES "
                                       "('Elsewhere', 'Owls', 'ELS')"));
    const auto guest =
        Run(Format("INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME, PLRACTIVE) VALUES "
                   "(%lu, '44', 'Gina', 'Guest', 0)",
                   other));
    Run(Format("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, DIG) VALUES (%lu, 1, %lld, 3)", ids.compId,
               static_cast<long long>(guest)));
    Run(Format("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, DIG) VALUES (%lu, 2, %lld, 1)", ids.compId,
               static_cast<long long>(guest)));
    db->ExecuteRaw(Format("UPDATE ROSTERS SET PLRACTIVE = 0 WHERE PLRID = %lu", h[11].GetValue()));
    // Saving a new document gives the match a play-by-play file; without one the export refuses,
    // as the test above shows.
    doc.NewDocument(ids.compId);
    ASSERT_EQ(doc.SaveDocument(), 1);
    CPlixImportExportFile out;
    ASSERT_EQ(out.ExportKorvexPackedCompetitionFile("", TCompID(ids.compId), 0), 1);
    const std::string text = out.m_strMemoryText;
    // The roster section is the text from "{ROSTERS" up to the first "{COMPETITIONS".
    const std::string rosters = text.substr(text.find("{ROSTERS"), text.find("{COMPETITIONS") - text.find("{ROSTERS"));
    EXPECT_EQ(Count(rosters, "\tGuest\t"), 1);
    EXPECT_EQ(Count(rosters, "\t" + TPlrID(h[11]).GetLastName() + "\t"), 0);
    // Roster rows start after "\r\n[". The final 1 is the guest's single row, even though the
    // guest has two SEASON rows.
    EXPECT_EQ(Count(rosters, "\r\n["), 12 + 13 + 1);
    // The team of the guest is among the teams, so the file reads back.
    SwitchSeason("Other");
    // Three add-new answers, one for each question the import may ask about a team: the two match
    // teams and the guest's team.
    ui.resolutions.assign(3, {CKorvexDlgResolveImport::eAddNew});
    CPlixImportExportFile in;
    std::string packed(reinterpret_cast<const char*>(out.m_pPackedBuffer.get()),
                       static_cast<size_t>(out.m_nPackedLength));
    EXPECT_EQ(in.ImportKorvexCompetitionFile(1, packed), 1) << LastMessage();
    // 3 + 1 = 4 digs: both of the guest's rows arrived under the guest's new roster row.
    EXPECT_EQ(Scalar("SELECT SUM(DIG) FROM SEASON S JOIN ROSTERS R ON R.PLRID = S.PLRID WHERE R.LASTNAME = 'Guest'"),
              4);
}

}  // namespace

namespace {

// The roster section carries the players the play-by-play names and no
// others: a starter's rotation position is a number, not a player, so the
// players whose ids those numbers are stay out once they are inactive.
TEST_F(PlixPackedFile, ARotationPositionBringsNoPlayerAlong) {
    // After the rotation, h[0..5] are the players that were h[6..11]. The loop below files h[0..5]
    // under started, and benches and deactivates the rest.
    std::rotate(h.begin(), h.begin() + 6, h.end());  // the lowest ids on the bench
    BothStarters();
    ASSERT_EQ(doc.SaveDocument(), 1);
    std::vector<std::string> benched, started;
    for (size_t i = 0; i < h.size(); ++i) {
        (i < 6 ? started : benched)
            .push_back(Value(Format("SELECT LASTNAME FROM ROSTERS WHERE PLRID = %lu", h[i].GetValue())));
        // The benched players become inactive only after the document is saved, so the
        // play-by-play is already fixed when their activity changes.
        if (i >= 6) Run(Format("UPDATE ROSTERS SET PLRACTIVE = 0 WHERE PLRID = %lu", h[i].GetValue()));
    }
    CPlixImportExportFile out;
    ASSERT_EQ(out.ExportKorvexPackedCompetitionFile("", TCompID(ids.compId), 0), 1) << LastMessage();
    const std::string bytes(reinterpret_cast<const char*>(out.m_pPackedBuffer.get()),
                            static_cast<size_t>(out.m_nPackedLength));
    // Only the text part is searched, so names are counted in table sections and not in
    // play-by-play bytes.
    const std::string text = bytes.substr(0, bytes.find('\x07'));
    // Each starter's last name appears once in the text part. A benched player appears nowhere,
    // even when a starter's rotation-position number equals that player's id.
    for (const std::string& name : started) EXPECT_EQ(Count(text, "\t" + name + "\t"), 1) << name;
    for (const std::string& name : benched) EXPECT_EQ(Count(text, "\t" + name + "\t"), 0) << name;
}

}  // namespace
