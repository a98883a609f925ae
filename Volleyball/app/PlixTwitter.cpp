/*
 * Fills the volleyball tweet bar and keeps the four templates in the season settings file.
 * UpdateTweetText lets the core check the situation first. For a reopened match it may switch the
 * opening situation to match over or to the last finished game, and it picks the tied template
 * when games won are level. ReplaceMarkups writes the game-count markups itself before the core
 * fills the rest. LoadTemplates, SaveTemplates and WriteDefaultTemplates map Situations() onto the
 * section's keys, reading with defaults and writing in one update of the file.
 */
#include "Volleyball/app/PlixTwitter.h"

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEditableObject.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/UIService.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"

namespace {

// An empty season gives an empty path, which every file operation below treats as nothing to do.
std::string SeasonFile(const std::string& season) {
    return season.empty() ? std::string() : GKorvexNameGenerator::GetConfigIniSeasonPath(season);
}

// Writes the section as one write of the file; a failure is told. 1 when
// written.
int WriteSection(const std::string& path, const std::function<bool(CKorvexIniFile&)>& change) {
    std::string error;
    if (CKorvexIniFile::Update(path, change, &error)) return 1;
    GetUIService().MessageBox("The tweet templates could not be saved to \"" + path + "\": " + error, "",
                              MB_OK | MB_ICONERROR);
    return 0;
}

// The end-of-game play of the open match's last finished game, or null
// when none is finished.
const IKorvexEditableObject* LastGameEnd() {
    // Walks every game and every event in order, so the last end-of-period event with a tail
    // segment wins; a match with no finished game gives null.
    const IKorvexEditableObject* last = nullptr;
    CKorvexPlaybyPlayMediator* mediator = GKorvexPlaybyPlayMediatorClient::GetMediator();
    const CKorvexPbpDoc* doc = mediator ? mediator->GetDocument() : nullptr;
    if (!doc || !doc->GetCompetition()) return last;
    for (CKorvexPeriod* g = doc->GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod())
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
            if (e->IsEndOfPeriod() && e->GetTailSegment()) last = e->GetTailSegment();
    return last;
}

}  // namespace

const std::vector<CPlixTwitter::SSituation>& CPlixTwitter::Situations() {
    static const std::vector<SSituation> situations = {
        {kPlixTweetMatchOpened, "OnOpen", "OnOpenEnabled", "On Open",
         "Match starting at <<StartTime>>.  Follow live stats of <<AbbrHome>> vs <<AbbrVisitor>> at "
         "<<LinkSchedule>>. #<<League>> #<<Sport>>"},
        {kPlixTweetMatchOver, "OnGameover", "OnGameoverEnabled", "On Gameover",
         "<<AbbrWinning>> over <<AbbrLosing>> <<ScoreWinning>> - <<ScoreLosing>>. Final Boxscore at "
         "<<LinkSchedule>>. #<<League>> #<<Sport>>"},
        {kPlixTweetEndOfGame, "OnEndPeriod", "OnEndPeriodEnabled", "On End of Period",
         "End of <<CurGameText>> game, <<AbbrWinning>> leads <<ScoreWinning>> - <<ScoreLosing>>."},
        {kPlixTweetEndOfGameTied, "OnEndPeriodTied", "OnEndPeriodTiedEnabled", "On End of Period Tied",
         "End of <<CurGameText>> game, <<AbbrHome>> and <<AbbrVisitor>> tied at <<ScoreHome>>."},
    };
    return situations;
}

// Registers the CurGameText markup that ReplaceMarkups fills with the game's ordinal.
CPlixTwitter::CPlixTwitter() { AddMarkup("CurGameText", 19, "CurGameText"); }

int CPlixTwitter::UpdateTweetText(const IKorvexEditableObject* object, int situation) {
    // The core's check decides first; a 0 there ends the call before any situation is changed.
    if (!CKorvexTwitter::UpdateTweetText(object, situation)) return 0;
    CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp();
    if (!active) return 0;
    // A match opened again once play has begun is told where it stands:
    // finished, or after its last finished game. In the first game nothing
    // has been decided yet, so the bar keeps the opening text (its start time
    // and where to follow it), which is still true, rather than going blank.
    if (situation == kPlixTweetMatchOpened && !object) {
        if (GKorvexActiveCompClient::IsCompFinished()) {
            situation = kPlixTweetMatchOver;
        } else if (const IKorvexEditableObject* gameEnd = LastGameEnd()) {
            // The end play stands in as the object, so CurGameText and the tie check below
            // describe that game.
            situation = kPlixTweetEndOfGame;
            object = gameEnd;
        }
    }
    // While play by play is open, games won come from PlixGamesWon over NUMPERIODS games;
    // otherwise they come from the stored record's win and loss for the home team.
    int won = 0, lost = 0;
    if (GKorvexPlaybyPlayMediatorClient::GetMediator()) {
        won = PlixGamesWon(GActiveTeam::GetHomeTMID(), active->GetComp().NUMPERIODS);
        lost = PlixGamesWon(GActiveTeam::GetVisitorTMID(), active->GetComp().NUMPERIODS);
    } else {
        active->GetComp().GetScoreWinLoss(GActiveTeam::GetHomeTMID().GetValue(), &won, &lost);
    }
    // Example: at an end of game with home 1 game and visitor 1 game, the tied template is used;
    // at 2 to 1 the plain one stays.
    if (situation == kPlixTweetEndOfGame && won == lost) situation = kPlixTweetEndOfGameTied;
    const SKorvexTwitterTemplate* tweet = GetTwitterTemplate(situation);
    // A missing or disabled template leaves the bar as it was and returns 0.
    if (!tweet || !tweet->enabled) return 0;
    std::string text = tweet->text;
    ReplaceMarkups(text, object);
    if (IKorvexTweetBar* bar = GetTwitterBar()) bar->SetTweetText(text);
    return 1;
}

void CPlixTwitter::ReplaceMarkups(std::string& text, const IKorvexEditableObject* object) {
    // While the match is scored play by play the games won are the decided
    // ones: a game being played counts for nobody yet.
    CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp();
    // Outside play by play these markups are left to the core call below.
    if (active && GKorvexPlaybyPlayMediatorClient::GetMediator()) {
        const TTmID home = GActiveTeam::GetHomeTMID(), visitor = GActiveTeam::GetVisitorTMID();
        const int games = active->GetComp().NUMPERIODS;
        const int homeGames = PlixGamesWon(home, games), visitorGames = PlixGamesWon(visitor, games);
        // A tie goes to home: at 2 games each, home is named as winning and both scores read 2.
        const bool homeLeads = homeGames >= visitorGames;
        Replace(text, "ScoreHome", Format("%d", homeGames));
        Replace(text, "ScoreVisitor", Format("%d", visitorGames));
        Replace(text, "AbbrWinning", (homeLeads ? home : visitor).GetAbbr());
        Replace(text, "AbbrLosing", (homeLeads ? visitor : home).GetAbbr());
        Replace(text, "ScoreWinning", Format("%d", homeLeads ? homeGames : visitorGames));
        Replace(text, "ScoreLosing", Format("%d", homeLeads ? visitorGames : homeGames));
    }
    // Runs after the game counts, so the core finds those markups already replaced. The game
    // number then comes from the object, or from the open period when there is none.
    CKorvexTwitter::ReplaceMarkups(text, object);
    const int game = object ? object->GetPeriodNum() : GKorvexActiveCompClient::GetOpenPeriod();
    Replace(text, "CurGameText", Ordinal(game));
    // Volleyball keeps no clock.
    Replace(text, "Clock", "");
}

std::string CPlixTwitter::Ordinal(int game) {
    static const char* const kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th"};
    // Example: game 3 gives "3rd"; game 0 or 6 gives an empty string, so CurGameText disappears
    // from the text.
    return game >= 1 && game <= 5 ? kOrdinals[game - 1] : std::string();
}

void CPlixTwitter::LoadTemplates(const std::string& season) {
    const std::string path = SeasonFile(season);
    if (path.empty()) return;
    std::string error;
    // A failed load leaves ini null and every template at its default; the error text is not used.
    auto ini = CKorvexIniFile::LoadShared(path, &error);
    for (const SSituation& s : Situations()) {
        // What is missing or cannot be read gives the default.
        int enabled = 1;
        std::string text = s.defaultText, caption = s.caption, value;
        if (ini) {
            long long n = 0;
            // Enabled changes only when the value parses as a whole number: "0" disables it, any
            // other number enables it, and anything else keeps 1.
            if (ini->GetValue(kSection, s.enabledKey, value) && CKorvexIniFile::ParseWholeInt(value, n))
                enabled = n != 0 ? 1 : 0;
            text = ini->GetString(kSection, s.textKey, s.defaultText);
            // The caption is read under the caption itself as its key, with itself as the default.
            caption = ini->GetString(kSection, s.caption, s.caption);
        }
        // Templates the core already holds are updated in place; missing ones are added with their
        // default text.
        if (SKorvexTwitterTemplate* t = GetTwitterTemplate(s.situation)) {
            t->caption = caption;
            t->text = text;
            t->enabled = enabled;
        } else {
            SKorvexTwitterTemplate added;
            added.situation = s.situation;
            added.defaultText = s.defaultText;
            added.caption = caption;
            added.text = text;
            added.enabled = enabled;
            AddTemplate(added);
        }
    }
}

int CPlixTwitter::SaveTemplates(const std::string& season) {
    const std::string path = SeasonFile(season);
    if (path.empty()) return 1;
    return WriteSection(path, [this](CKorvexIniFile& ini) {
        // The first failed SetString makes the change return false and stops the loop; only
        // templates the core holds are written.
        for (const SSituation& s : Situations())
            if (const SKorvexTwitterTemplate* t = GetTwitterTemplate(s.situation))
                if (!ini.SetString(kSection, s.caption, t->caption) || !ini.SetString(kSection, s.textKey, t->text) ||
                    !ini.SetString(kSection, s.enabledKey, Format("%d", t->enabled)))
                    return false;
        return true;
    });
}

void CPlixTwitter::WriteDefaultTemplates(const std::string& season) {
    const std::string path = SeasonFile(season);
    if (path.empty()) return;
    bool any = false;
    // Nothing is written unless at least one situation has a template.
    for (const SSituation& s : Situations()) any = any || GetTwitterTemplate(s.situation);
    if (!any) return;
    // Resets each held template's default text and turns it on, but leaves its current text and
    // caption; the file gets the default texts and "1" for enabled.
    for (const SSituation& s : Situations())
        if (SKorvexTwitterTemplate* t = GetTwitterTemplate(s.situation)) {
            t->defaultText = s.defaultText;
            t->enabled = 1;
        }
    // The caption key is not written here, so a caption saved earlier stays in the file.
    WriteSection(path, [this](CKorvexIniFile& ini) {
        for (const SSituation& s : Situations())
            if (GetTwitterTemplate(s.situation))
                if (!ini.SetString(kSection, s.textKey, s.defaultText) || !ini.SetString(kSection, s.enabledKey, "1"))
                    return false;
        return true;
    });
}
