#pragma once
// The volleyball import/export driver on the core's framework (see
// Korvex/core/exchange/KorvexImportExportFile.h): which tables and rows go
// into a competition file, the packed file with its play-by-play and the
// remapping of its ids, the upload text, and the game XML import. One
// driver is built on the stack for one import or export; user-interface
// thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Lib/GameXmlStats.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"

class CKorvexRecordSet;
class TPlrID;

class CPlixImportExportFile : public CKorvexImportExportFile {
public:
    CPlixImportExportFile();
    ~CPlixImportExportFile() override;

    // ---- competition file and upload text
    // The match as competition text: the core's opening part, then the
    // COMPETITIONS, PERIODS, PERIODTOTALS and SEASON sections. To-file 1
    // writes the file at path (whole or not at all); 0 appends the text to
    // m_strMemoryText. 1 on success, 0 after a message.
    int ExportKorvexCompetitionFile(const std::string& path, TCompID match, int toFile) override;
    // The upload text of a match: the Base64 of its packed file when it is
    // scored play by play, else of its competition text; empty for an
    // invalid match or when the export fails.
    std::string GetCompetitionFileBase64(TCompID match);
    int CheckKxXmlImport(int32_t, int32_t, int32_t) override { return 1; }

    // ---- packed file
    // The match with its rosters and play-by-play file: the core's part,
    // ROSTERS (both teams' active players and everyone with statistics in
    // the match), the match twice, the byte 0x07, the play-by-play file's
    // bytes. To-file 1 writes it at path; 0 leaves it in m_pPackedBuffer.
    int ExportKorvexPackedCompetitionFile(const std::string& path, TCompID match, int toFile) override;
    // After a packed file's sections are stored: gives the imported
    // play-by-play's match, events, plays and player slots the season's ids
    // and saves it as the new match's play-by-play file when the import
    // commits (removed again when it rolls back). Its games keep the scores
    // the file brought (PlixKeepStoredScores; the user is told of a game
    // whose plays give it under neither scoring), and the season records the
    // file as saved with its statistics. 1 on success.
    int RemapPbpFileIds() override;
    // A match scored play by play (modes 2 and 3) whose file brings its
    // figures without its play-by-play comes in as a box score by game (1):
    // its statistics rows are by game, and the box-score screen shows and
    // edits them, where the play-by-play screen would start the match
    // afresh and write its plays over them.
    int EntryModeWithoutPlayByPlay(int mode) const override { return mode >= 2 ? 1 : mode; }

    // ---- MaxPreps
    // The team's players of the match as a MaxPreps text file: a heading
    // line ("Jersey" and the MaxPreps names, "|" between) and one line per
    // player of the team's roster with statistics in the match (the team
    // player left out): jersey number and sixteen per-match sums. 1 once the
    // whole file is in place; 0 after a message (the old file unchanged).
    int ExportMaxPrepsCompetitionFile(const std::string& path, TCompID match, TTmID team) override;
    // "|" and each of the player's sixteen values in the match; empty when
    // the query fails (the user has been told).
    std::string BuildMaxPrepsPlayerValues(TPlrID player, TCompID match);

    // ---- season to date
    // The team's matches so far as a season-to-date file (the competition
    // file's sections, SEASON summed per player and match, the opponents'
    // per-match totals as "Opponents.SEASON"), or with asXml 1 the season
    // statistics XML. Once the whole file is in place the user is asked
    // whether to view it (opened through the UI service); quiet leaves the
    // question out. 1 on success; 0 after a message saying what failed.
    int ExportTeamSeasonToDate(const std::string& path, TTmID team, int asXml, int quiet);
    // The same for every team of a conference (the opponents being the
    // non-conference players); success is only reported. No XML form.
    int ExportConfSeasonToDate(const std::string& path, uint32_t conferenceId, int asXml);
    // Adds the per-match sums query to query: own side 1 gives one row per
    // player of the team (or, with no team, of the conference
    // m_dwConferenceId) and match, own side 0 one row per match summing
    // every other player under the first one's id. The matches are the
    // given one, else m_CompIdArray. The caller opens it. 1; 0 after a
    // message.
    int BuildSeasonSumsSection(CKorvexRecordSet& query, TTmID team, int ownSide, TCompID match);

    // ---- season statistics XML
    // The team's season so far as NCAA-style season statistics: a totals,
    // an opponent and one player record per player with statistics, each
    // with its six groups. Once the file is in place the user is asked
    // whether to view it unless quiet. 1; 0 when a step failed (the query
    // or the file write is reported; other steps too unless quiet).
    int ExportTeamSeasonToDateXml(const std::string& path, TTmID team, int quiet);
    int AddSeasonXmlTeamRecord(int isTeam);
    int AddSeasonXmlPlayers();
    virtual int AddSeasonXmlPlayerRecords(CKorvexRecordSet* rs);
    int AddSeasonXmlRecordGroups(xmlNode* node, CKorvexRecordSet* rs);
    // Fills the seven column lists and builds and opens the two-level
    // query (one inner row per match, or per player and match) in outer.
    int BuildSeasonXmlColumns(CKorvexRecordSet& outer, int isTeam, int isPlayer);

    // The season XML's groups, in order (with m_ColumnArray first).
    CKorvexPOColumnArray m_AttackColumns, m_SetColumns, m_ServeColumns, m_DefenseColumns, m_BlockColumns, m_MiscColumns;

    // ---- career
    // The team's career over every season that has it: the core's two
    // career steps ("VB_career.xml" in the season's folder), then the
    // report pages rendered beside it and the index opened through the UI
    // service. 1 when the career file is written (a page that fails is
    // reported); 0 after a message.
    int ExportKorvexTeamCareerFile(const std::string& season, TTmID team) override;
    // One block of career rows: the players' (isPlayer) or the team's sums
    // of the entry's season, or the career total row (isTotal).
    int ExportCareerXml(const SKorvexCareerSeason& entry, int unused, int isPlayer, const std::string& criteria,
                        int isTotal) override;

    // ---- cross-database statistics queries
    // text holds "TEAMID LIST" (the list with the blank before it, whole
    // numbers separated by commas) and receives the Jet text of one query
    // over those matches: type 2 the team per game, 3 its players per match,
    // 4 its opponents per game, 5 the opponents' players per match. Tables of
    // the open season are named through its file; the rest are read from the
    // database the caller runs it on. 1; 0 with empty text for another type
    // or a request that is not a team id and a list of ids.
    int BuildCareerAggregateSql(int type, std::string& text);

    // ---- game XML
    // Imports the game file at path when it comes from an accepted source.
    // 1 when its match was imported; 0 after a message.
    int ImportVbgameFileAtPath(const std::string& path, int unused);
    int IsKnownVbgameFile();
    // Builds the competition text of the game file at m_strFilePath and
    // imports it.
    int ImportVbgameFile();
    // The competition text of the game file at m_strFilePath; empty when the
    // file is refused (the user has been told) or the user cancelled.
    std::string BuildVbgameText();
    std::string BuildVbgameCompetitionRow();
    std::string BuildVbgamePeriodTotalsRows(int side);
    std::string BuildVbgamePlayerRows(int side);
    // "\t" and a value for each of a group's three columns; empty (and the
    // import aborted) when a value is not a count.
    std::string BuildVbgameGroupValues(xmlNode* player, const SGameXmlGroup& group);
    int ReadVbgameGameCount();

    // Games of the game file being imported.
    int32_t m_nGameCount = 0;
    // Whether the career export's report pages could be shown (a program
    // of the desktop was started for them).
    bool m_bPagesShown = false;
    // The packed file built in memory, and its length in bytes.
    std::unique_ptr<uint8_t[]> m_pPackedBuffer;
    int32_t m_nPackedLength = 0;

private:
    // The seven column lists of the season and career XML, in order.
    std::array<CKorvexPOColumnArray*, 7> SeasonColumnLists();
    // Empties them and derives each from its inner list.
    void RebuildSeasonColumnLists(const CKorvexPOColumnArray* const inner[7]);
    // The sections after the core's opening; closes the output file. 1 once
    // the file is in place.
    int FinishSeasonToDate(TTmID team);
};

// The city and the state of a game file's location (the rule is beside it).
void PlixSplitVbgameLocation(const std::string& location, std::string& city, std::string& state);
