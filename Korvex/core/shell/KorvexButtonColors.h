#pragma once
// The colours of the buttons scorers press during a match: the play-entry
// buttons, and the home and visiting team buttons. Kept in the settings
// (section "Button Colors", values "#RRGGBB"); a missing or malformed value
// reads as the default.

#include <string>

struct SKorvexColorPair {
    unsigned back = 0;  // 0xRRGGBB
    unsigned text = 0;
    bool operator==(const SKorvexColorPair&) const = default;
};

class CKorvexButtonColors {
public:
    enum EWhich { PlayEntry, HomeTeam, VisitorTeam };

    static SKorvexColorPair GetDefault(EWhich which);
    static SKorvexColorPair Get(EWhich which);
    // 1 when written; 0 after the settings object told the user why.
    static int Set(EWhich which, const SKorvexColorPair& colors);

    // "#RRGGBB"; and back, false for any other text.
    static std::string FormatColor(unsigned rgb);
    static bool ParseColor(const std::string& text, unsigned& rgb);
};
