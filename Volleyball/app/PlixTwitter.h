#pragma once
// The volleyball tweet templates: four situations (match opened, match over,
// end of a game, end of a game with the match tied), their default texts,
// their keys in the "TWITTER" section of the season's settings file
// (GKorvexNameGenerator::GetConfigIniSeasonPath), the markup "CurGameText"
// (the game as "1st" to "5th") and no clock. Crediting the end of a game or
// of the match asks it for its text through GPlixTweetSink; the main window
// installs it there. User-interface thread.

#include <string>
#include <vector>

#include "Korvex/core/shell/KorvexTwitter.h"
#include "Volleyball/model/PlixTweetSink.h"

class CPlixTwitter : public CKorvexTwitter, public IPlixTweetSink {
public:
    static constexpr const char* kSection = "TWITTER";

    struct SSituation {
        int situation;
        const char* textKey;
        const char* enabledKey;
        const char* caption;  // also the key the caption is kept under
        const char* defaultText;
    };
    // Situations 1, 2, 6, 7 in this order.
    static const std::vector<SSituation>& Situations();

    CPlixTwitter();
    ~CPlixTwitter() override = default;

    // Puts the situation's text into the tweet bar; the end of a game with
    // the match level in games uses the tied template. 1 when it did.
    int UpdateTweetText(const IKorvexEditableObject* object, int situation) override;
    // Each file operation does nothing for an empty season name. Writing
    // puts the whole section in one write of the file.
    void WriteDefaultTemplates(const std::string& season) override;
    void LoadTemplates(const std::string& season) override;
    int SaveTemplates(const std::string& season) override;
    void ReplaceMarkups(std::string& text, const IKorvexEditableObject* object) override;

    // "1st" to "5th"; "" for any other game.
    static std::string Ordinal(int game);
};
