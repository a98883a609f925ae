/*
 * Keeps an editable copy of the open season's conferences, their member team ids and a list of
 * teams to show. Load reads all three from the season database, and Add, Remove and Row change
 * only the copy. Save checks the copy with Check, then rewrites CONFERENCES and CONFTEAMS inside
 * one KorvexWrite. Ids of saved conferences that were taken out wait in m_removed until Save
 * deletes them. The copy is replaced only after the write reports success, so a failed Save leaves
 * the edits as they were for another try.
 */
#include "Korvex/core/report/KorvexConferenceTable.h"

#include <algorithm>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Platform/Format.h"
#include "Platform/Utf8.h"

int CKorvexConferenceTable::Load() {
    // Everything is reset first, the error and modified flag included, so a Load that fails leaves
    // an empty, unmodified table.
    m_rows.clear();
    m_teams.clear();
    m_removed.clear();
    m_modified = false;
    m_error.clear();
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) {
        GKorvexSeasonDBClient::ReportNoSeason();
        return 0;
    }
    return KorvexGuard([&] {
        CKorvexStatement conferences(*db, "SELECT CONFID, NAME, ABBREV FROM CONFERENCES ORDER BY NAME, CONFID");
        while (conferences.Step()) {
            SKorvexConferenceRow row;
            row.id = static_cast<unsigned long>(conferences.ColumnInt(0));
            row.name = conferences.ColumnText(1);
            row.abbrev = conferences.ColumnText(2);
            m_rows.push_back(std::move(row));
        }
        CKorvexStatement members(*db, "SELECT CONFID, TMID FROM CONFTEAMS ORDER BY TMID");
        // Each membership row is matched to its conference by a scan of every row. A CONFID with
        // no conference is dropped, and each conference's teams come out in TMID order.
        while (members.Step())
            for (SKorvexConferenceRow& row : m_rows)
                if (row.id == static_cast<unsigned long>(members.ColumnInt(0)))
                    row.teams.push_back(static_cast<unsigned long>(members.ColumnInt(1)));
        // NULLIF turns an empty LOCATION or TEAMSHORT into NULL, so COALESCE falls back to
        // NICKNAME or ABBREV. The final '' keeps both columns from being NULL.
        CKorvexStatement teams(*db,
                               "SELECT TMID, COALESCE(NULLIF(LOCATION, ''), NICKNAME, ''), "
                               "COALESCE(NULLIF(TEAMSHORT, ''), ABBREV, '') FROM TEAMS");
        while (teams.Step()) {
            const std::string name = Trim(teams.ColumnText(1)), shortName = Trim(teams.ColumnText(2));
            // Example: name "Harbor City" and short name "HCH" give "Harbor City (HCH)". With no
            // name the short name stands alone, and with neither the entry is "".
            std::string shown = name.empty() ? shortName : name;
            if (!name.empty() && !shortName.empty()) shown += " (" + shortName + ")";
            m_teams.push_back({static_cast<unsigned long>(teams.ColumnInt(0)), shown});
        }
        // Sorted by the shown name, with ties broken by id, so teams that show the same name keep
        // a fixed order.
        std::sort(m_teams.begin(), m_teams.end(), [](const SKorvexConferenceTeam& a, const SKorvexConferenceTeam& b) {
            return a.name != b.name ? a.name < b.name : a.id < b.id;
        });
        return 1;
    });
}

SKorvexConferenceRow* CKorvexConferenceTable::Row(size_t index) {
    return index < m_rows.size() ? &m_rows[index] : nullptr;
}

size_t CKorvexConferenceTable::Add(const std::string& name) {
    SKorvexConferenceRow row;
    row.name = name;
    m_rows.push_back(std::move(row));
    m_modified = true;
    // The new row has id 0 and is inserted at Save. The returned index holds only until a later
    // Remove shifts the rows.
    return m_rows.size() - 1;
}

void CKorvexConferenceTable::Remove(size_t index) {
    if (index >= m_rows.size()) return;
    // Only a saved row (nonzero id) needs a delete at Save. A row added and then removed before
    // saving leaves nothing behind.
    if (m_rows[index].id != 0) m_removed.push_back(m_rows[index].id);
    m_rows.erase(m_rows.begin() + static_cast<long>(index));
    m_modified = true;
}

std::string CKorvexConferenceTable::Check() const {
    for (const SKorvexConferenceRow& row : m_rows) {
        if (Trim(row.name).empty()) return "Every conference needs a name.";
        // Lengths are counted in UTF-8 characters, not bytes, against the column limits.
        if (Utf8Length(row.name) > kNameLength)
            return Format("The name of the conference \"%s\" is too long: at most %zu characters fit.",
                          row.name.c_str(), kNameLength);
        if (Utf8Length(row.abbrev) > kAbbrevLength)
            return Format("The abbreviation of the conference \"%s\" is too long: at most %zu characters fit.",
                          row.name.c_str(), kAbbrevLength);
    }
    return std::string();
}

int CKorvexConferenceTable::Save() {
    m_error = Check();
    if (!m_error.empty()) return 0;
    // Save works on a copy, so new ids and trimmed texts reach m_rows only once the whole write
    // has succeeded.
    std::vector<SKorvexConferenceRow> rows = m_rows;
    const int ok = KorvexWrite([&] {
        CKorvexDatabase& db = GKorvexSeasonDBClient::RequireDatabase();
        // A removed conference's memberships are deleted before the conference row itself.
        for (unsigned long id : m_removed) {
            CKorvexStatement members(db, "DELETE FROM CONFTEAMS WHERE CONFID = ?");
            members.Bind(1, static_cast<int64_t>(id));
            members.Run();
            CKorvexStatement conference(db, "DELETE FROM CONFERENCES WHERE CONFID = ?");
            conference.Bind(1, static_cast<int64_t>(id));
            conference.Run();
        }
        for (SKorvexConferenceRow& row : rows) {
            if (row.id == 0) {
                CKorvexStatement add(db, "INSERT INTO CONFERENCES (NAME, ABBREV) VALUES (?, ?)");
                add.Bind(1, Trim(row.name)).Bind(2, Trim(row.abbrev));
                add.Run();
                // The new id is read right after the insert, because the member rows written below
                // need it.
                row.id = static_cast<unsigned long>(db.LastInsertRowId());
            } else {
                CKorvexStatement change(db, "UPDATE CONFERENCES SET NAME = ?, ABBREV = ? WHERE CONFID = ?");
                change.Bind(1, Trim(row.name)).Bind(2, Trim(row.abbrev)).Bind(3, static_cast<int64_t>(row.id));
                change.Run();
            }
            // A conference's memberships are replaced whole: cleared, then rewritten from the
            // sorted and de-duplicated ids. A team listed twice in row.teams therefore writes one
            // row.
            CKorvexStatement clear(db, "DELETE FROM CONFTEAMS WHERE CONFID = ?");
            clear.Bind(1, static_cast<int64_t>(row.id));
            clear.Run();
            std::vector<unsigned long> teams = row.teams;
            std::sort(teams.begin(), teams.end());
            teams.erase(std::unique(teams.begin(), teams.end()), teams.end());
            for (unsigned long team : teams) {
                CKorvexStatement member(db, "INSERT INTO CONFTEAMS (CONFID, TMID) VALUES (?, ?)");
                member.Bind(1, static_cast<int64_t>(row.id)).Bind(2, static_cast<int64_t>(team));
                member.Run();
            }
        }
        return 1;
    });
    // On failure, m_rows, m_removed and the modified flag are left untouched.
    if (!ok) {
        m_error = "The conferences could not be saved.";
        return 0;
    }
    // The copy is trimmed the same way as the written values, so m_rows matches the database.
    for (SKorvexConferenceRow& row : rows) row.name = Trim(row.name), row.abbrev = Trim(row.abbrev);
    m_rows = std::move(rows);
    m_removed.clear();
    m_modified = false;
    return 1;
}
