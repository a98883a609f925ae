#pragma once
// The import and export framework: the base of the program's import/export
// driver. One object is built on the stack for one import or export and
// destroyed when it returns; user-interface thread.
//
// Exports. An export entry checks the match, starts the output and writes
// the opening part of its file kind (the driver's override calls it first
// and stops on 0, then adds its own sections):
//   - competition text: signature, TEAMS, ROSTERS (the match's team players
//     and every player with a SEASON row in the match);
//   - packed file: signature, TEAMS, PERIODS, PERIODTOTALS, SEASON (the
//     driver adds ROSTERS, the match and the play-by-play);
//   - KX XML: the whole game file, written here.
// With to-file 1 the text goes to m_OutputFile, which lands on the disk
// whole or not at all when the export closes it (CloseOutputFile); with 0
// it is appended to m_strMemoryText. Every export answers 1 only once its
// text is complete and, for a file, written; a failure is shown to the user
// (naming the file and the reason) and answers 0.
//
// Imports. ImportCompetitionFile reads a competition or packed file and
// ImportKorvexCompetitionFile a competition text. The whole text is read
// and checked first (grammar, tables and columns, values against their
// columns, ids that refer to rows of the file, duplicate keys); a text that
// fails is refused with a message naming the file, the line and the reason,
// and nothing is written. Then everything is written in one transaction:
// a match the season seems to hold already is asked about first (see
// CKorvexImportMatcher::AskWhenAlreadyThere), each team of the file is
// matched with the season's or settled by the user, each player likewise,
// each match becomes a new match, and the games' scores, attack totals and
// statistics follow with the new ids. A packed file's play-by-play is
// loaded from memory, its ids remapped by the driver (RemapPbpFileIds) and
// saved as the new match's play-by-play file in the same action. A failure
// or a "stop" anywhere leaves the season and its files as they were.

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/exchange/KorvexImportExportFileSections.h"
#include "Korvex/core/exchange/KorvexOutputFile.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"

class CKorvexDatabase;
class CKorvexDBGenericRecordset;
class CKorvexPbpDoc;
class CKorvexPOColumnArray;
class CKorvexRecordSet;

// One season of a career export: its label (the row's year) and its name.
struct SKorvexCareerSeason {
    std::string label;
    std::string season;
};

// A team of an import as the season knows it.
struct SKorvexImportTeam {
    TTmID team;
    bool isNew = false;  // added to the season by this import
};

class CKorvexImportExportFile {
public:
    // Files larger than this are not read.
    static constexpr size_t kMaxImportBytes = 256u * 1024 * 1024;

    CKorvexImportExportFile();
    virtual ~CKorvexImportExportFile();
    CKorvexImportExportFile(const CKorvexImportExportFile&) = delete;
    CKorvexImportExportFile& operator=(const CKorvexImportExportFile&) = delete;

    // ---- exports (the opening parts; see above)
    virtual int ExportKorvexCompetitionFile(const std::string& path, TCompID match, int toFile);
    virtual int ExportKorvexPackedCompetitionFile(const std::string& path, TCompID match, int toFile);
    // A team's roster without a match: competition text of the team's TEAMS
    // row and every ROSTERS row of it (its team player included), written
    // whole at path; the competition import reads it back as a roster. 1; 0
    // after a message.
    int ExportKorvexRosterFile(const std::string& path, TTmID team);
    // The match of a season (the open season when empty) as a game XML file
    // that the game XML import reads back.
    virtual int ExportKorvexCompetitionFileXML(const std::string& path, const std::string& season,
                                               unsigned long compId);
    // Several matches of a season, each as its game XML file (path, match):
    // every file is built first, then all are written with one sync for
    // them all (WriteFilesAtomic), each whole or as it was. 1; 0 after a
    // message, with no file written when a match cannot be exported.
    int ExportKorvexCompetitionFilesXML(const std::vector<std::pair<std::string, unsigned long>>& files,
                                        const std::string& season);
    // One team's players in one match in the MaxPreps layout: checks the
    // match and the team (one of its two) and opens m_OutputFile on path;
    // writes nothing. 1; 0 after a message.
    virtual int ExportMaxPrepsCompetitionFile(const std::string& path, TCompID match, TTmID team);
    // A team's (or a conference's teams') season so far: puts the finished
    // matches (CKorvexDBCompRec::IsFinished) of the team, or of any conference team, into
    // m_CompIdArray by DATE then COMPID, opens m_OutputFile on path and
    // writes the signature, TEAMS (every team of those matches and the own
    // side) and ROSTERS (own-side players with statistics in them, every
    // team player). The conference part sets m_dwConferenceId. 1; 0 after a
    // message (unknown team or conference, a failed query).
    virtual int ExportKorvexTeamSeasonToDateFile(const std::string& path, TTmID team);
    virtual int ExportKorvexConfSeasonToDateFile(const std::string& path, uint32_t conferenceId);
    // The season statistics XML of a team: m_CompIdArray as for the text
    // file, m_TeamIdArray = {team}, and m_pGameDocument made with the root
    // "vbseason" and, at GetNcaaSeasonXmlRootText() ("/vbseason/team"), the
    // team's element (id, name, code) holding "totals", "opponent" and a
    // "player" template. 1; 0 after a message unless quiet.
    virtual int ExportKorvexTeamSeasonToDateFileXml(TTmID team, int quiet);
    std::string GetNcaaSeasonXmlRootText() const { return "/vbseason/team"; }
    // Writes the record set's row as attributes named by the columns'
    // headings (INNER_ONLY columns left out): on the element itself for an
    // empty group, else on its child of that name (made when missing).
    // Numbers in the C locale with the column's decimals, the leading zero
    // kept ("0.333"); a sum of nothing is 0, a first of nothing empty. Names
    // are checked before anything is made. 1; 0 for a name that is not an
    // XML name or a missing element.
    int AddRecordToXml(xmlNode* element, const CKorvexRecordSet& rs, const CKorvexPOColumnArray& columns,
                       const std::string& group, int reserved);
    // Writes m_pGameDocument (UTF-8) as a whole file. 1; 0 after a message.
    int SaveXmlToFile(const std::string& path);

    // A section's heading line ("{TABLE<TAB>COLUMN...}" and a line end) from
    // the columns of an open record set.
    std::string BuildExportTableHeader(const CKorvexDBGenericRecordset& rs, const std::string& table) const;
    // One line per row of the record set, from where it stands to its end.
    std::string BuildExportRecordsetData(CKorvexDBGenericRecordset& rs) const;
    // The same from a query built in parts: each field is headed by its own
    // name without its table ("SEASON.PLRID" → "PLRID", SUM(K) → "K").
    std::string BuildExportTableHeader(const CKorvexRecordSet& rs, const std::string& table) const;
    // The rows of such a query from where it stands to its end.
    std::string BuildExportRecordsetData(CKorvexRecordSet& rs) const;
    std::string BuildExportRosterHeader(const CKorvexDBGenericRecordset& rs) const {
        return BuildExportTableHeader(rs, "ROSTERS");
    }

    // ---- imports (see above); 1 on success, 0 otherwise.
    int ImportCompetitionFile(const std::string& path);
    // showMessages 0 keeps a refusal to the caller (the reason is still kept
    // for GetLastError); the questions of the import are asked either way.
    int ImportKorvexCompetitionFile(int showMessages, const std::string& text);
    // Why the last import was refused (empty when it was not).
    const std::string& GetLastError() const { return m_lastError; }
    // Whether the user cancelled the last import at its progress (it was
    // rolled back whole, and the user told so).
    bool WasImportCancelled() const { return m_bImportCancelled; }

    // Has the user retype a date (what "date") or a time (what ending in
    // "time") that could not be read; value comes in as given and goes out
    // in ISO form ("2026-09-05", "19:30:00"). Asks again while the answer
    // cannot be read either. 1, or 0 when the user cancelled.
    int PromptForNewDate(std::string& value, const std::string& what);

    // ---- the sport's part
    // After a packed file's sections are stored: maps the ids of its
    // play-by-play (m_pImportedPbp) to the season's and saves it as the new
    // match's play-by-play file when the import commits. 1 on success. The
    // core cannot read a sport's play-by-play: 0.
    virtual int RemapPbpFileIds();
    // The entry mode a match of the given mode comes in with when the file
    // brings its figures but not its play-by-play (every file but a packed
    // one): a sport whose play-by-play matches would open on an empty
    // play-by-play, where the plays entered would write over the figures,
    // gives the mode whose screen shows the figures by game. The core keeps
    // the mode.
    virtual int EntryModeWithoutPlayByPlay(int mode) const { return mode; }
    // The root element of the game XML.
    virtual std::string GetKxXmlRootText() const { return "vbgame"; }
    virtual int CheckKxXmlImport(int32_t, int32_t, int32_t) { return 1; }

    // ---- game XML: the core's side (see KorvexGameXml.cpp)
    // Reads on in m_OutputFile (opened for reading) up to the next stop
    // character, leaving out the characters of skip.
    bool ReadUntilChar(std::string& text, char stop, const std::string& skip) {
        return m_OutputFile.ReadUntilChar(text, stop, skip);
    }
    // Loads the file at m_strFilePath into m_pGameDocument and gives the
    // opening part of its competition text (signature, TEAMS with the
    // visitors as 1 and the home team as 2, ROSTERS with every player
    // element and a team player per side). Empty, with m_bImportAborted set,
    // when the file is refused (the user has been told).
    std::string ImportKorvexXMLCompetitionFile1();
    // "{TABLE<TAB>FIELD...}" from a list whose first entry is the table.
    static std::string BuildKxXmlHeader(const std::vector<std::string>& list);
    // The PERIODS section (heading, line end, rows) from both line scores.
    std::string BuildKxXmlPeriodString();
    // The match's original values OC, OFT, OE: the root's "oc", "of", "oe".
    std::vector<std::string> BuildKxXmlOriginalValues();
    // The value of an attribute of the node, or the default when it has none.
    // An attribute written empty (or blank) is one the file does not carry.
    static std::string KvGetAttributeFromMap(const xmlNode* node, const std::string& name,
                                             const std::string& defaultValue);
    // Whether the node has the attribute with a value that is not blank.
    static bool KvHasAttribute(const xmlNode* node, const std::string& name);
    // A count attribute: a whole number of at least 0, the default when
    // missing or blank. Anything else refuses the file (message naming the
    // element and line; m_bImportAborted set) and answers false.
    bool KvGetCountAttribute(const xmlNode* node, const std::string& name, long long defaultValue, long long& value);
    // A player element that stands for the team itself (its team player):
    // named "TEAM" in any letter case, or numbered "TM". Such an element is
    // known to GetPlayerId by the name "TEAM" whatever it is called.
    static bool IsXmlTeamPlayer(const xmlNode* player);
    // The name GetPlayerId knows a player element by.
    static std::string XmlPlayerKey(const xmlNode* player);
    // The text of the first node an XPath selects (an attribute's value or an
    // element's text), or the default, after showing message when not empty.
    std::string KvGetTextFromNode(const std::string& xpath, const std::string& defaultValue,
                                  const std::string& message);
    // The nodes an XPath selects on m_pGameDocument, in document order.
    std::vector<xmlNode*> SelectNodes(const std::string& xpath) const;
    // Whole numbers separated by the separator, appended to list; false
    // (list as it was) when one is not a whole number of at least 0.
    static bool LoadDWordIdArrayFromString(std::vector<uint32_t>& list, const std::string& text,
                                           const std::string& separator);
    // The import id of a player of a side (1 visitors, 2 home) by name; -1
    // when there is none.
    long GetPlayerId(int side, const std::string& name) const;
    // Refuses the game file being imported: shows the message with the file,
    // the element and its line, and sets m_bImportAborted.
    void RefuseXml(const xmlNode* node, const std::string& reason);
    // A game file's date ("MM/DD/YYYY") or time ("8:00 PM") in ISO form,
    // asking the user to retype one that cannot be read (PromptForNewDate).
    // False, with m_bImportAborted set, when the user cancelled.
    bool XmlDateToIso(std::string& value);
    bool XmlTimeToIso(std::string& value, const std::string& what);

    // Writes bytes as a whole file (temporary file, sync, rename). 1; 0
    // after telling the user which file failed and why.
    static int WriteWholeFile(const std::string& path, const std::string& bytes);

    // ---- career
    // The first career step: the seasons are every season whose database
    // has the team of the given season (the same TEAMCODE when both have
    // one, else the same LOCATION and NICKNAME, ASCII case folded), in name
    // order, labelled by name; for each, the driver's ExportCareerXml gives
    // the players' and the team's rows (criteria "ROSTERS.TMID = " the
    // team's id there). A season that cannot be read stops it with a
    // message naming the season. 1; 0 after a message.
    virtual int ExportKorvexTeamCareerFile(const std::string& season, TTmID team);
    // The second: the total rows (the season rows summed, the "@" formulas
    // evaluated) and "VB_career.xml" in the season's folder, written whole.
    virtual int ExportKorvexTeamCareerFile2(const std::string& season, TTmID team);
    // One block of career rows: season rows of the entry's season, or the
    // career total (isTotal). The core has no rows of its own: 1.
    virtual int ExportCareerXml(const SKorvexCareerSeason& entry, int unused, int isPlayer, const std::string& criteria,
                                int isTotal);
    // Place the rows of the record set (season rows) or the total rows
    // (isTotal: the record set is not read) of the players (one per
    // NameLastFirst) or of the team. lists are the seven column lists with
    // the groups' names and flags (0 for the season element itself).
    int AddSeasonToCareerXml(CKorvexRecordSet* const rs[7], const CKorvexPOColumnArray* const lists[7],
                             const std::vector<std::string>& groups, const std::vector<uint8_t>& flags, int isTotal);
    int AddSeasonTotalsToCareerXml(CKorvexRecordSet* const rs[7], const CKorvexPOColumnArray* const lists[7],
                                   const std::vector<std::string>& groups, const std::vector<uint8_t>& flags,
                                   int isTotal);
    // The career as the last export built it: player keys in order.
    struct SCareerCell {
        std::string group;   // empty: the season element itself
        std::string header;  // "atk.k", "pct", "main.gp"
        std::string value;
    };
    using CareerRow = std::vector<SCareerCell>;
    struct SCareerPlayer {
        std::string number, lastName, firstName;
        std::vector<CareerRow> rows;
    };
    // Evaluates a total row's formula: "@" and a heading stands for that
    // cell's value in the row; + - * / and parentheses; division by 0 gives
    // 0; anything it cannot read gives 0.
    static double EvaluateCareerFormula(const std::string& formula, const CareerRow& row);

    // ---- two-level statistics queries (the reports and the season exports)
    // Appends to outer one column for each inner column not headed
    // "INNER_ONLY": named by the inner result name ("sumSA" for SA summed,
    // "noTotServes" for a formula, "fstDATE" for a first value), with the
    // outer aggregate and expression the inner column carries
    // (AddColumnSubQry), else the aggregate that totals it: a sum or a
    // formula is summed, a first value stays first, a maximum stays the
    // maximum. Headings, justification, decimals and the rest are kept.
    static void AddPoColumnsToOuter(CKorvexPOColumnArray& outer, const CKorvexPOColumnArray& inner);
    // Whether the list holds the name (ASCII case folded).
    static bool ContainsValue(const std::vector<std::string>& names, const std::string& name);

    // ---- what the driver reads and writes
    CKorvexOutputFile m_OutputFile;
    std::string m_strMemoryText;
    std::string m_strFilePath;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> m_pGameDocument;
    CKorvexImportExportFileSections m_Sections;
    std::vector<SKorvexImportTeam> m_TeamList;
    std::vector<unsigned long> m_CompIdArray;
    uint32_t m_dwConferenceId = 0;
    std::vector<uint32_t> m_TeamIdArray;
    bool m_bImportAborted = false;
    bool m_bImportCancelled = false;
    // The columns of a season XML record's own attributes (the driver keeps
    // those of its groups).
    CKorvexPOColumnArray m_ColumnArray;
    // The play-by-play of a packed file being imported, loaded from its bytes.
    std::unique_ptr<CKorvexPbpDoc> m_pImportedPbp;

protected:
    // Starts an export: the match must exist; with to-file 1 the output
    // file is opened on path. 1; 0 after a message.
    int BeginExport(const std::string& path, TCompID match, int toFile);
    // Ends an export with to-file 1: writes the gathered text as the file.
    // 1; 0 after a message, the old file untouched.
    int CloseOutputFile();
    // Appends export text to the file or to m_strMemoryText.
    void EmitExportText(const std::string& text, int toFile);
    // A section of rows: heading and rows of one query.
    int AppendTableSection(std::string& out, const std::string& table, const std::string& key, unsigned long id);
    int AppendQuerySection(std::string& out, const std::string& table, const std::string& jetSql);

    // A new, empty play-by-play document of the program's kind, for a
    // packed file's play-by-play part.
    virtual std::unique_ptr<CKorvexPbpDoc> CreatePbpDocument();
    // The kinds of competition text this driver reads.
    virtual bool IsAcceptedKind(const std::string& kind) const;
    // The season-to-date opening for the own-side teams (see above).
    int BeginSeasonToDate(const std::string& path, const char* kind, const std::vector<unsigned long>& ownTeams);
    // Shows an export failure: "The file X could not be written: reason."
    static void ReportExportFailure(const std::string& path, const std::string& reason);
    // The game XML of one match of the season in bytes; 0 after a message
    // naming path.
    class CExportSeason;
    int BuildKorvexCompetitionXML(const std::string& path, CKorvexDatabase& db, unsigned long compId,
                                  std::string& bytes);

private:
    int AddCareerRows(bool players, CKorvexRecordSet* rs, const CKorvexPOColumnArray* const lists[7],
                      const std::vector<std::string>& groups, int isTotal);
    std::vector<std::pair<SKorvexCareerSeason, unsigned long>> m_careerSeasons;  // with the team's id there
    const std::pair<SKorvexCareerSeason, unsigned long>* m_careerCurrent = nullptr;
    std::vector<std::string> m_careerOrder;
    std::map<std::string, SCareerPlayer> m_careerPlayers;
    std::vector<CareerRow> m_careerTeam;
    std::string m_careerTeamName;

    // Reads the game file's sides: their team elements and player names.
    bool LoadXmlSides();

    std::string m_lastError;
    // The game file's players: side (1, 2) and name to import id.
    std::map<std::pair<int, std::string>, long> m_xmlPlayerIds;
};
