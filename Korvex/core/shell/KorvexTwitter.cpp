/*
 * Fills tweet templates for the open match: a template holds markups written "<<Name>>", and
 * ReplaceMarkups puts in the sport, the league and schedule link from the "Twitter" settings, then
 * the open match's teams, start time and scores. The constructor registers the core's markups, and
 * AddMarkup appends further ones to the same list. Replace does the substitution and, for a value
 * that is empty, also removes the word that leads into the markup, so a tweet never shows a
 * dangling "at" or "#". Templates are found by situation through GetTwitterTemplate.
 */
#include "Korvex/core/shell/KorvexTwitter.h"

#include <cstdio>

#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"

CKorvexTwitter::CKorvexTwitter() {
    // The fourteen markups the core itself fills, with the numbers 1 to 14 and the description
    // each is listed with.
    static const SKorvexTwitterMarkup kCore[] = {
        {"AbbrHome", 1, "Home team abbreviation"},
        {"AbbrVisitor", 2, "Visiting team abbreviation"},
        {"NameHome", 3, "Home team name"},
        {"NameVisitor", 4, "Visiting team name"},
        {"StartTime", 5, "Start time of the match"},
        {"ScoreHome", 6, "Home team score"},
        {"ScoreVisitor", 7, "Visiting team score"},
        {"AbbrWinning", 8, "Abbreviation of the leading team"},
        {"AbbrLosing", 9, "Abbreviation of the trailing team"},
        {"ScoreWinning", 10, "Score of the leading team"},
        {"ScoreLosing", 11, "Score of the trailing team"},
        {"Sport", 12, "The sport"},
        {"League", 13, "The league"},
        {"LinkSchedule", 14, "Link to the schedule"},
    };
    for (const auto& m : kCore) m_markups.push_back(m);
}

int CKorvexTwitter::UpdateTweetText(const IKorvexEditableObject* object, int situation) {
    (void)object, (void)situation;
    // The object and situation play no part; there is text to fill only while a match is open.
    return GKorvexActiveCompClient::IsCompOpen() ? 1 : 0;
}

void CKorvexTwitter::AddMarkup(const std::string& name, int number, const std::string& description) {
    m_markups.push_back({name, number, description});
}

void CKorvexTwitter::Replace(std::string& text, const std::string& markup, const std::string& value) {
    const std::string token = "<<" + markup + ">>";
    // After a value is put in, the search resumes past it, so a value that itself holds the token
    // is not expanded again.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
        if (!value.empty()) {
            text.replace(at, token.size(), value);
            continue;
        }
        // Nothing to say: the part goes, with the word that leads into it
        // ("at <<LinkSchedule>>", "#<<League>>") and the blank before that.
        size_t start = at;
        // A markup glued to a word, as in "#<<League>>", takes that word back to its blank; one
        // that follows a blank takes the blanks and the whole word before them. Either way the
        // blanks before that word go too: "See it at <<LinkSchedule>> now" becomes "See it now".
        if (start > 0 && text[start - 1] != ' ') {
            while (start > 0 && text[start - 1] != ' ') --start;
        } else {
            while (start > 0 && text[start - 1] == ' ') --start;
            while (start > 0 && text[start - 1] != ' ') --start;
        }
        while (start > 0 && text[start - 1] == ' ') --start;
        size_t end = at + token.size();
        // At the start of the text the blanks after the markup go instead, so "<<League>> wins"
        // becomes "wins" with no leading blank.
        if (start == 0)
            while (end < text.size() && text[end] == ' ') ++end;
        text.erase(start, end - start);
        // Searching again from where the cut began finds a second copy of the token that the erase
        // brought forward.
        at = start;
    }
}

SKorvexTwitterTemplate* CKorvexTwitter::GetTwitterTemplate(int situation) {
    // The first template of the situation wins; the pointer is into m_templates, and nullptr means
    // none.
    for (auto& t : m_templates)
        if (t.situation == situation) return &t;
    return nullptr;
}

std::string CKorvexTwitter::FormatStartTime(const std::string& time) {
    // Hours, a colon and minutes; what follows the minutes (seconds) is not read.
    const size_t colon = time.find(':');
    if (colon == std::string::npos) return std::string();
    const std::string_view hours = std::string_view(time).substr(0, colon);
    const std::string_view rest = std::string_view(time).substr(colon + 1);
    size_t digits = 0;
    while (digits < rest.size() && IsAsciiDigit(rest[digits])) ++digits;
    long long h = 0, m = 0;
    // Hours must be 0 to 23 and minutes 0 to 59; anything else, or no digits after the colon,
    // gives "". Minutes cannot be negative, since only digits were taken for them.
    if (!ParseWholeInteger(hours, h) || digits == 0 || !ParseWholeInteger(rest.substr(0, digits), m) || h < 0 ||
        h > 23 || m > 59)
        return std::string();
    // A twelve-hour clock: "19:05:00" gives "7:05 PM", "00:30" gives "12:30 AM" and "12:00" gives
    // "12:00 PM".
    return Format("%d:%02d %s", static_cast<int>(h % 12 == 0 ? 12 : h % 12), static_cast<int>(m), h < 12 ? "AM" : "PM");
}

void CKorvexTwitter::ReplaceMarkups(std::string& text, const IKorvexEditableObject* object) {
    (void)object;
    CKvRegistry settings;
    Replace(text, "Sport", "Volleyball");
    // An unset league or link is empty, and Replace then removes that markup together with the
    // word before it.
    Replace(text, "League", settings.GetString("Twitter", "League", ""));
    Replace(text, "LinkSchedule", settings.GetString("Twitter", "LinkSchedule", ""));
    CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp();
    // With no open match the match markups are left in the text as typed.
    if (!active) return;
    CKorvexDBCompRec& comp = active->GetComp();
    TTmID home(comp.H_TMID), visitor(comp.V_TMID);
    int homeGames = 0, visitorGames = 0;
    comp.GetScoreWinLoss(comp.H_TMID, &homeGames, &visitorGames);
    // A tie counts as the home team leading, so at 2-2 AbbrWinning is the home abbreviation and
    // AbbrLosing the visitor's.
    const bool homeLeads = homeGames >= visitorGames;
    Replace(text, "AbbrHome", home.GetAbbr());
    Replace(text, "AbbrVisitor", visitor.GetAbbr());
    Replace(text, "NameHome", home.GetName());
    Replace(text, "NameVisitor", visitor.GetName());
    // A start time that cannot be read is empty, so its markup and the word before it are removed.
    Replace(text, "StartTime", FormatStartTime(comp.STARTTIME));
    Replace(text, "ScoreHome", Format("%d", homeGames));
    Replace(text, "ScoreVisitor", Format("%d", visitorGames));
    Replace(text, "AbbrWinning", (homeLeads ? home : visitor).GetAbbr());
    Replace(text, "AbbrLosing", (homeLeads ? visitor : home).GetAbbr());
    Replace(text, "ScoreWinning", Format("%d", homeLeads ? homeGames : visitorGames));
    Replace(text, "ScoreLosing", Format("%d", homeLeads ? visitorGames : homeGames));
}
