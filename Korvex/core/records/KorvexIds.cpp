/*
 * Answers the id types' questions with one cached single-parameter query each against the open
 * season's database, taking the first column of the first row. Lookup returns an empty variant
 * when no database is open, the key is 0, no row matches or the query throws, so a caller cannot
 * tell a failure from a missing row. TPlrIDArray keeps up to 32 ids in fixed slots: Add fills the
 * first empty slot and Remove blanks one in place, so valid ids can sit between gaps and every
 * query scans all slots.
 */
#include "Korvex/core/records/KorvexIds.h"

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Platform/Format.h"

namespace {

// One column of one row of the open season, "" or 0 when anything is missing.
CKorvexVariant Lookup(const char* sql, unsigned long key) {
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    // Key 0 is "none", so no query runs for it.
    if (!db || key == 0) return {};
    try {
        CKorvexStatement& st = db->Cached(sql);
        st.Bind(1, static_cast<int64_t>(key));
        CKorvexVariant v = st.Step() ? st.Column(0) : CKorvexVariant();
        // Resets the cached statement so the next call with the same SQL starts a fresh run.
        st.Reset();
        return v;
    } catch (const std::exception& e) {
        // The error is shown to the user here and then swallowed.
        GKorvexSeasonDBClient::ReportError(e);
        return {};
    }
}

}  // namespace

TTmID TCompID::GetHomeTeam() const {
    return TTmID(Lookup("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = ?", m_value).AsInt64());
}

TTmID TCompID::GetVisitorTeam() const {
    return TTmID(Lookup("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = ?", m_value).AsInt64());
}

int TCompID::GetEntryMode() const {
    return Lookup("SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = ?", m_value).AsInt();
}

int TCompID::NumberOfPeriods() const {
    return Lookup("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = ?", m_value).AsInt();
}

std::string TTmID::GetName() const {
    // NULLIF turns an empty LOCATION into NULL, so COALESCE falls back to NICKNAME: LOCATION ""
    // with NICKNAME "Hawks" gives "Hawks".
    return Lookup("SELECT COALESCE(NULLIF(LOCATION, ''), NICKNAME) FROM TEAMS WHERE TMID = ?", m_value).AsString();
}

std::string TTmID::GetAbbr() const { return Lookup("SELECT ABBREV FROM TEAMS WHERE TMID = ?", m_value).AsString(); }

std::string TTmID::GetShortName() const {
    return Lookup("SELECT COALESCE(NULLIF(TEAMSHORT, ''), ABBREV) FROM TEAMS WHERE TMID = ?", m_value).AsString();
}

// TRIM lets a stored " TM " match; when several rows match, the lowest PLRID is taken.
TPlrID TTmID::GetTeamPlayer() const {
    return TPlrID(
        Lookup("SELECT PLRID FROM ROSTERS WHERE TMID = ? AND TRIM(NUMBER) = 'TM' ORDER BY PLRID LIMIT 1", m_value)
            .AsInt64());
}

TTmID TPlrID::GetTeam() const { return TTmID(Lookup("SELECT TMID FROM ROSTERS WHERE PLRID = ?", m_value).AsInt64()); }

std::string TPlrID::GetFirstName() const {
    return Lookup("SELECT FIRSTNAME FROM ROSTERS WHERE PLRID = ?", m_value).AsString();
}

std::string TPlrID::GetLastName() const {
    return Lookup("SELECT LASTNAME FROM ROSTERS WHERE PLRID = ?", m_value).AsString();
}

std::string TPlrID::GetFullName() const {
    // Two separate lookups; an absent player gives "".
    std::string first = GetFirstName(), last = GetLastName();
    if (first.empty()) return last;
    if (last.empty()) return first;
    return first + " " + last;
}

std::string TPlrID::GetJerseyNumber() const {
    return Lookup("SELECT NUMBER FROM ROSTERS WHERE PLRID = ?", m_value).AsString();
}

std::string TPlrID::GetTrimmedJerseyNumber() const { return Trim(GetJerseyNumber()); }

std::string TPlrID::GetTeamAbbrev() const { return GetTeam().GetAbbr(); }

// The comparison ignores case, so "tm" also counts.
bool TPlrID::IsTeamPlayer() const { return IsValid() && EqualsNoCase(GetTrimmedJerseyNumber(), "TM"); }

// ---------------------------------------------------------------- TPlrIDArray

bool TPlrIDArray::IsEmpty() const { return GetCount() == 0; }

int TPlrIDArray::GetCount() const {
    int n = 0;
    // Counted each time rather than stored, since Remove leaves gaps anywhere.
    for (const auto& id : m_ids) n += id.IsValid() ? 1 : 0;
    return n;
}

int TPlrIDArray::Find(const TPlrID& id) const {
    if (!id.IsValid()) return -1;
    // Every slot is checked because a valid id may follow an empty slot.
    for (size_t i = 0; i < kSize; ++i)
        if (m_ids[i] == id) return static_cast<int>(i);
    return -1;
}

bool TPlrIDArray::Contains(const TPlrID& id) const { return Find(id) >= 0; }

bool TPlrIDArray::Add(const TPlrID& id) {
    // A duplicate is refused, so each valid id is held at most once through Add.
    if (!id.IsValid() || Contains(id)) return false;
    for (auto& slot : m_ids)
        if (!slot.IsValid()) {
            slot = id;
            return true;
        }
    // All 32 slots hold ids.
    return false;
}

bool TPlrIDArray::Remove(const TPlrID& id) {
    int i = Find(id);
    if (i < 0) return false;
    // Other ids keep their slot indices.
    m_ids[static_cast<size_t>(i)] = TPlrID();
    return true;
}

void TPlrIDArray::RemoveAll() { m_ids.fill(TPlrID()); }

TPlrIDArray TPlrIDArray::Union(const TPlrIDArray& o) const {
    TPlrIDArray r = *this;
    // Ids from o that find no free slot are dropped without notice.
    for (const auto& id : o.m_ids) r.Add(id);
    return r;
}

TPlrIDArray TPlrIDArray::Intersection(const TPlrIDArray& o) const {
    TPlrIDArray r;
    // Invalid slots are skipped, because Find returns -1 for an invalid id.
    for (const auto& id : m_ids)
        if (o.Contains(id)) r.Add(id);
    return r;
}

TPlrIDArray TPlrIDArray::Difference(const TPlrIDArray& o) const {
    TPlrIDArray r;
    for (const auto& id : m_ids)
        if (id.IsValid() && !o.Contains(id)) r.Add(id);
    return r;
}

bool TPlrIDArray::SameSet(const TPlrIDArray& o) const {
    // {1,2} and {2,1}: both counts are 2 and the intersection holds 2, so true.
    return GetCount() == o.GetCount() && Intersection(o).GetCount() == GetCount();
}
