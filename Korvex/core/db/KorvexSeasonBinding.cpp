/*
 * Makes one season's database the one that season lookups answer with for as long as a binding
 * object lives. The constructor checks the season's path. It opens and upgrades the season's file
 * on its own connection unless that season is the one really open, and it pushes itself on a
 * static stack only when valid. The destructor takes itself off the stack, and the static
 * accessors read the innermost binding. Unbound empties the stack for the length of one call, so
 * the season client reports the season that is actually open.
 */
#include "Korvex/core/db/KorvexSeasonBinding.h"

#include <filesystem>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexSeasonUpgradeCopy.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"

namespace {

// The bindings in force, innermost last.
std::vector<CKorvexSeasonBinding*>& Stack() {
    static std::vector<CKorvexSeasonBinding*> stack;
    return stack;
}

// Asks the season client as if no binding were in force: the season that is
// really open.
template <class Question>
auto Unbound(Question question) {
    // The stack is swapped out, not copied, so the client sees no binding during the call; the
    // second swap puts it back.
    std::vector<CKorvexSeasonBinding*> saved;
    saved.swap(Stack());
    auto answer = question();
    saved.swap(Stack());
    return answer;
}

bool IsReallyOpen(const std::string& season) {
    return Unbound(
        [&] { return GKorvexSeasonDBClient::IsSeasonOpen() && GKorvexSeasonDBClient::GetOpenSeasonName() == season; });
}

}  // namespace

CKorvexSeasonBinding::CKorvexSeasonBinding(const std::string& season) : m_season(season) {
    const std::string path = GKorvexNameGenerator::GetSeasonDBPath(season);
    if (path.empty()) {
        m_error = "\"" + season + "\" is not a valid season name.";
        return;
    }
    // The open season needs no connection of its own; CurrentDatabase then borrows the client's.
    if (!IsReallyOpen(season)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            m_error = "The season \"" + season + "\" has no database (" + path + ").";
            return;
        }
        try {
            auto db = std::make_unique<CKorvexDatabase>();
            db->Open(path, false);
            // The upgrade runs between the copy's construction and Landed, the same order the
            // season client uses when opening a season.
            CKorvexSeasonUpgradeCopy kept(*db);
            UpgradeSeasonSchema(*db);
            kept.Landed();
            m_own = std::move(db);
        } catch (const std::exception& e) {
            m_error = "The database of the season \"" + season + "\" could not be opened: " + e.what();
            return;
        }
    }
    // Only a valid binding is pushed, so an invalid one changes nothing and its destructor finds
    // nothing to remove.
    m_valid = true;
    Stack().push_back(this);
}

CKorvexSeasonBinding::~CKorvexSeasonBinding() {
    auto& stack = Stack();
    // Searched from the innermost end; std::next(it).base() is the forward iterator to the same
    // element.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it == this) {
            stack.erase(std::next(it).base());
            break;
        }
}

CKorvexDatabase* CKorvexSeasonBinding::CurrentDatabase() {
    if (Stack().empty()) return nullptr;
    const CKorvexSeasonBinding* b = Stack().back();
    if (b->m_own) return b->m_own.get();
    // Checked afresh on each call: the open season may have been closed or switched since the
    // binding was made, giving nullptr.
    return Unbound([&]() -> CKorvexDatabase* {
        return IsReallyOpen(b->m_season) ? GKorvexSeasonDBClient::GetDatabase() : nullptr;
    });
}

const std::string* CKorvexSeasonBinding::CurrentSeason() {
    return Stack().empty() ? nullptr : &Stack().back()->m_season;
}
