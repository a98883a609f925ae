#pragma once
// Short messages about the open match, made from templates: one template per
// situation (match opened, match over, end of a game, ...), its text holding
// markups written "<<Name>>" that are replaced by the match's facts when the
// message is made. The finished text goes into the tweet bar, where the user
// edits and copies it; this program posts nothing itself.
//
// The core knows the markups every sport shares, taken from the open match:
// "AbbrHome", "AbbrVisitor", "NameHome", "NameVisitor", "StartTime", the games
// won as "ScoreHome", "ScoreVisitor", "ScoreWinning", "ScoreLosing" with
// "AbbrWinning" and "AbbrLosing" (the home team counts as winning while the
// teams are level), "Sport", and "League" and "LinkSchedule" from the
// settings (section "Twitter"; empty when not set). A sport derives from this
// class for its situations, its own markups and where its templates are kept.
// User-interface thread.

#include <string>
#include <vector>

class IKorvexEditableObject;
class IKorvexTweetBar;

struct SKorvexTwitterTemplate {
    int situation = 0;
    std::string caption;
    std::string text;  // with markups
    std::string defaultText;
    int enabled = 1;
    // A further text and switch that every template carries; not used here.
    std::string extraText;
    int extraFlag = 1;
};

struct SKorvexTwitterMarkup {
    std::string name;
    int number = 0;
    std::string description;
};

class CKorvexTwitter {
public:
    CKorvexTwitter();
    virtual ~CKorvexTwitter() = default;
    CKorvexTwitter(const CKorvexTwitter&) = delete;
    CKorvexTwitter& operator=(const CKorvexTwitter&) = delete;

    // Whether there is a match to tell of: 1 while a match is open. A sport's
    // override puts its text into the tweet bar after this check.
    virtual int UpdateTweetText(const IKorvexEditableObject* object, int situation);
    // The season's template store; the core keeps none of its own. Saving
    // gives 1 when the templates are in the file (or there is no file to
    // write), 0 when the write failed (after telling the user).
    virtual void WriteDefaultTemplates(const std::string& season) { (void)season; }
    virtual void LoadTemplates(const std::string& season) { (void)season; }
    virtual int SaveTemplates(const std::string& season) {
        (void)season;
        return 1;
    }
    // Replaces the core's markups (see above) with the open match's facts.
    virtual void ReplaceMarkups(std::string& text, const IKorvexEditableObject* object);

    // Adds a markup to the list the template editor offers.
    void AddMarkup(const std::string& name, int number, const std::string& description);
    const std::vector<SKorvexTwitterMarkup>& GetMarkups() const { return m_markups; }
    // Replaces every "<<markup>>" in text with value.
    static void Replace(std::string& text, const std::string& markup, const std::string& value);

    // The template of a situation, or nullptr.
    SKorvexTwitterTemplate* GetTwitterTemplate(int situation);
    void AddTemplate(SKorvexTwitterTemplate tweet) { m_templates.push_back(std::move(tweet)); }
    const std::vector<SKorvexTwitterTemplate>& GetTemplates() const { return m_templates; }

    // The bar finished texts go to (not owned; may be null).
    void SetTwitterBar(IKorvexTweetBar* bar) { m_bar = bar; }
    IKorvexTweetBar* GetTwitterBar() const { return m_bar; }

    // "19:30:00" as "7:30 PM"; empty for a time that cannot be read.
    static std::string FormatStartTime(const std::string& time);

private:
    std::vector<SKorvexTwitterTemplate> m_templates;
    std::vector<SKorvexTwitterMarkup> m_markups;
    IKorvexTweetBar* m_bar = nullptr;
};
