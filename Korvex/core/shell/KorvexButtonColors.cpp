/*
 * Reads and writes three pairs of button colours in the settings file's "Button Colors" section.
 * KeysOf maps each pair to its back and text key names. Read turns a stored "#RRGGBB" string into
 * a value through ParseColor, falling back to GetDefault's value for that pair when the key is
 * absent or malformed. Set writes both keys in one update of the file and shows an error box if
 * the update fails.
 */
#include "Korvex/core/shell/KorvexButtonColors.h"

#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/UIService.h"

namespace {

const char kSection[] = "Button Colors";

struct SKeys {
    const char* back;
    const char* text;
};

// The default branch covers PlayEntry and any other value.
SKeys KeysOf(CKorvexButtonColors::EWhich which) {
    switch (which) {
        case CKorvexButtonColors::HomeTeam:
            return {"Home Team Back", "Home Team Text"};
        case CKorvexButtonColors::VisitorTeam:
            return {"Visitor Team Back", "Visitor Team Text"};
        default:
            return {"Play Entry Back", "Play Entry Text"};
    }
}

unsigned Read(const CKvRegistry& settings, const char* key, unsigned def) {
    std::string text;
    unsigned rgb = 0;
    // ParseColor runs only when the key was found, and any failure falls back to def.
    if (settings.GetIniString(kSection, key, text) && CKorvexButtonColors::ParseColor(text, rgb)) return rgb;
    return def;
}

}  // namespace

SKorvexColorPair CKorvexButtonColors::GetDefault(EWhich which) {
    switch (which) {
        case HomeTeam:
            return {0x1F4E99, 0xFFFFFF};
        case VisitorTeam:
            return {0xB22222, 0xFFFFFF};
        default:
            return {0xD8E4F0, 0x000000};
    }
}

SKorvexColorPair CKorvexButtonColors::Get(EWhich which) {
    CKvRegistry settings;
    SKeys keys = KeysOf(which);
    SKorvexColorPair def = GetDefault(which);
    return {Read(settings, keys.back, def.back), Read(settings, keys.text, def.text)};
}

int CKorvexButtonColors::Set(EWhich which, const SKorvexColorPair& colors) {
    SKeys keys = KeysOf(which);
    std::string error;
    // Both colours of a pair in one write of the file.
    int ok = CKorvexIniFile::Update(
        CKvRegistry::GetSettingsFilePath(),
        [&](CKorvexIniFile& ini) {
            // The && stops at the first failed SetString, so the text key is not written after a
            // failed back key.
            return ini.SetString(kSection, keys.back, FormatColor(colors.back)) &&
                   ini.SetString(kSection, keys.text, FormatColor(colors.text));
        },
        &error);
    // The reason Update reported is appended to the message.
    if (!ok) GetUIService().MessageBox("The button colors could not be saved: " + error, "", MB_OK | MB_ICONERROR);
    return ok;
}

// Masked to 24 bits and padded to six digits: 0xFF gives "#0000FF", and 0x1234567 gives "#234567".
std::string CKorvexButtonColors::FormatColor(unsigned rgb) { return Format("#%06X", rgb & 0xFFFFFF); }

// Trims, then requires '#' followed by exactly six hex digits in either case: " #1a2B3c " gives
// 0x1A2B3C. On failure rgb is left as it was.
bool CKorvexButtonColors::ParseColor(const std::string& text, unsigned& rgb) {
    std::string t = Trim(text);
    if (t.size() != 7 || t[0] != '#') return false;
    unsigned value = 0;
    for (size_t i = 1; i < 7; ++i) {
        char c = t[i];
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return false;
        // Each digit shifts the value four bits left, so six digits never exceed 0xFFFFFF.
        value = value * 16 + static_cast<unsigned>(d);
    }
    rgb = value;
    return true;
}
