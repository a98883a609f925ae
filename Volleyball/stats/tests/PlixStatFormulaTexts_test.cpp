// The formula texts, character for character: readers match column names
// with the keys and embed the texts in the SQL they generate.

#include <gtest/gtest.h>
#include <locale.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// One formula key with its exact expected text.
struct SExpected {
    const char* key;
    const char* text;
};

// Every stat formula with its exact text, and the first test also requires the library to hold no
// key beyond these. The IIf forms give 0 when the divisor is 0, so KillsPerGame with SUM(PLAYED)=0
// yields 0 rather than a division by zero. The trailing spaces after "* 100" and the "?" in
// PctRallyPoints are part of the pinned text.
const SExpected kKeyed[] = {
    {"TotAttacks", "SUM(OA) + SUM(K) + SUM(E)"},
    {"AttacksPct", "IIf((SUM(OA) + SUM(K) + SUM(E))=0,0,((SUM(K) - SUM(E))/(SUM(OA) + SUM(K) + SUM(E))))"},
    {"KillsPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(K))/(SUM(PLAYED))))"},
    {"AttPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(OA) + SUM(K) + SUM(E))/(SUM(PLAYED))))"},
    {"GoodAttacks", "SUM(K) + SUM(OA)"},
    {"TotAtmptPeriod", "fstTEAM_KILLS + fstTEAM_ERRORS + fstTEAM_ATTEMPTS"},
    {"AtckPctPeriod",
     "IIf((fstTEAM_ATTEMPTS + fstTEAM_KILLS + fstTEAM_ERRORS)=0,0,((fstTEAM_KILLS - fstTEAM_ERRORS)/"
     "(fstTEAM_ATTEMPTS + fstTEAM_KILLS + fstTEAM_ERRORS)))"},
    {"TotAssAtt", "SUM(OASSIST) + SUM(EASSIST) + SUM(ASSIST)"},
    {"AssPct",
     "IIf((SUM(OASSIST) + SUM(EASSIST) + SUM(ASSIST))=0,0,((SUM(ASSIST))/(SUM(OASSIST) + SUM(EASSIST) + "
     "SUM(ASSIST))))"},
    {"AssPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(ASSIST))/(SUM(PLAYED))))"},
    {"GoodAssists", "SUM(ASSIST) + SUM(OASSIST)"},
    {"GoodAssistPct",
     "IIf((SUM(OASSIST) + SUM(EASSIST) + SUM(ASSIST))=0,0,((SUM(ASSIST) + SUM(OASSIST))/(SUM(OASSIST) + SUM(EASSIST) + "
     "SUM(ASSIST)))) * 100 "},
    {"TotServes", "SUM(SO) + SUM(SE) + SUM(SA)"},
    {"TotServesPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(SO) + SUM(SE) + SUM(SA))/(SUM(PLAYED))))"},
    {"AcesPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(SA))/(SUM(PLAYED))))"},
    {"SerrPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(SE))/(SUM(PLAYED))))"},
    {"AcesPerErr", "IIf((SUM(SE))=0,0,((SUM(SA))/(SUM(SE))))"},
    {"ServePct", "IIf((SUM(SO) + SUM(SE) + SUM(SA))=0,0,((SUM(SA) + SUM(SO))/(SUM(SO) + SUM(SE) + SUM(SA))))"},
    {"GoodServes", "SUM(SA) + SUM(SO)"},
    {"GoodServePct",
     "IIf((SUM(SO) + SUM(SE) + SUM(SA))=0,0,((SUM(SA) + SUM(SO))/(SUM(SO) + SUM(SE) + SUM(SA)))) * 100 "},
    {"TotReceptions", "SUM(REC) + SUM(RE)"},
    {"RecPct", "IIf((SUM(REC) + SUM(RE))=0,0,((SUM(REC))/(SUM(REC) + SUM(RE))))"},
    {"RecPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(REC))/(SUM(PLAYED))))"},
    {"RecErrPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(RE))/(SUM(PLAYED))))"},
    {"TotReceptCalc", "SUM(IIf(PATT>RE,PATT-RE,0))"},
    {"PassRateAvg", "IIf((SUM(PATT))=0,0,((SUM(PTOT))/(SUM(PATT))))"},
    {"PefectPass", "100*IIf((SUM(PATT))=0,0,((SUM(P3))/(SUM(PATT))))"},
    {"DigsPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(DIG))/(SUM(PLAYED))))"},
    {"TotBlocksInd", "SUM(BS) + SUM(BA)"},
    {"BlockIndPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(BS) + SUM(BA))/(SUM(PLAYED))))"},
    {"TotBlocksTeam", "SUM(BS) + SUM(BA) / 2"},
    {"BlocksTeamPerGame", "IIf((SUM(PLAYED))=0,0,((SUM(BS) + SUM(BA) / 2)/(SUM(PLAYED))))"},
    {"TotRallyPoints", "SUM(K) + SUM(SA) + SUM(BS) + SUM(BA) / 2"},
    {"PctRallyPoints", "(((SUM(K) + SUM(SA) + SUM(BS) + SUM(BA) / 2) / ?) * 100)"},
    {"StartedGame", "SUM(IIf(STARTED>0 AND SEASON.PERIODNUM=1,1,0))"},
    {"FullName", "fstLASTNAME & \", \" & fstFIRSTNAME"},
    {"NameFirstLast", "FIRST(ROSTERS.FIRSTNAME) + \" \" + (FIRST(ROSTERS.LASTNAME))"},
    {"NameLastFirst", "(FIRST(ROSTERS.LASTNAME) + \", \" + FIRST(ROSTERS.FIRSTNAME))"},
    {"ConfTotAttacks", "OA + K + E"},
    {"ConfKillsPerGame", "IIf((PLAYED)=0,0,((K)/(PLAYED)))"},
    {"ConfAttPerGame", "IIf((PLAYED)=0,0,((OA + K + E)/(PLAYED)))"},
    {"ConfAttacksPct", "IIf((OA + K + E)=0,0,((K - E)/(OA + K + E)))"},
    {"ConfAssPerGame", "IIf((PLAYED)=0,0,((ASSIST)/(PLAYED)))"},
    {"ConfAcesPerGame", "IIf((PLAYED)=0,0,((SA)/(PLAYED)))"},
    {"ConfDigsPerGame", "IIf((PLAYED)=0,0,((DIG)/(PLAYED)))"},
    {"ConfTotBlocksTeam", "BS + BA / 2"},
    {"ConfBlocksTeamPerGame", "IIf((PLAYED)=0,0,((BS + BA / 2)/(PLAYED)))"},
    {"ConfOppTotAttacks", "OPP_OA + OPP_K + OPP_E"},
    {"ConfOppKillsPerGame", "IIf((PLAYED)=0,0,((OPP_K)/(PLAYED)))"},
    {"ConfOppAttPerGame", "IIf((PLAYED)=0,0,((OPP_OA + OPP_K + OPP_E)/(PLAYED)))"},
    {"ConfOppAttacksPct", "IIf((OPP_OA + OPP_K + OPP_E)=0,0,((OPP_K - OPP_E)/(OPP_OA + OPP_K + OPP_E)))"},
    {"ConfOppAssPerGame", "IIf((PLAYED)=0,0,((OPP_ASSIST)/(PLAYED)))"},
    {"ConfOppAcesPerGame", "IIf((PLAYED)=0,0,((OPP_SA)/(PLAYED)))"},
    {"ConfOppDigsPerGame", "IIf((PLAYED)=0,0,((OPP_DIG)/(PLAYED)))"},
    {"ConfOppTotBlocksTeam", "OPP_BS + OPP_BA / 2"},
    {"ConfOppBlocksTeamPerGame", "IIf((PLAYED)=0,0,((OPP_BS + OPP_BA / 2)/(PLAYED)))"},
    {"ConfAvgMWins", "IIf(((CONFMWINS + CONFMLOSSES))=0,0,((CONFMWINS)/((CONFMWINS + CONFMLOSSES))))"},
    {"OverAvgMWins", "IIf(((OVERMWINS + OVERMLOSSES))=0,0,((OVERMWINS)/((OVERMWINS + OVERMLOSSES))))"},
};

// Outer forms sum columns of an inner result (sumSA, sumSE, sumSO, sumPlayed, noPlayed), use a
// lower-case sum, and are looked up apart from the stat keys.
const SExpected kOuter[] = {
    {"ServePctOuter",
     "IIf((sum(sumSA) + sum(sumSE) + sum(sumSO))=0,0,((sum(sumSA) + sum(sumSO))/(sum(sumSA) + sum(sumSE) + "
     "sum(sumSO))))"},
    {"AcesPerErrOuter", "IIf((sum(sumSE))=0,0,((sum(sumSA))/(sum(sumSE))))"},
    {"AcesPerAttOuter",
     "IIf((sum(sumSA) + sum(sumSE) + sum(sumSO))=0,0,((sum(sumSA))/(sum(sumSA) + sum(sumSE) + sum(sumSO))))"},
    {"SerrPerAttOuter",
     "IIf((sum(sumSA) + sum(sumSE) + sum(sumSO))=0,0,((sum(sumSE))/(sum(sumSA) + sum(sumSE) + sum(sumSO))))"},
    {"TotServesPerGameOuterSum", "IIf((sum(sumPlayed))=0,0,((sum(sumSA) + sum(sumSE) + sum(sumSO))/(sum(sumPlayed))))"},
    {"TotServesPerGameOuterNo", "IIf((sum(noPlayed))=0,0,((sum(sumSA) + sum(sumSE) + sum(sumSO))/(sum(noPlayed))))"},
    {"AcesPerGameOuterSum", "IIf((sum(sumPlayed))=0,0,((sum(sumSA))/(sum(sumPlayed))))"},
    {"AcesPerGameOuterNo", "IIf((sum(noPlayed))=0,0,((sum(sumSA))/(sum(noPlayed))))"},
    {"SerrPerGameOuterSum", "IIf((sum(sumPlayed))=0,0,((sum(sumSE))/(sum(sumPlayed))))"},
    {"SerrPerGameOuterNo", "IIf((sum(noPlayed))=0,0,((sum(sumSE))/(sum(noPlayed))))"},
};

}  // namespace

TEST(PlixStatFormulaTexts, EveryKeyedFormulaIsExact) {
    // Each listed key must return its text character for character.
    for (const auto& e : kKeyed) EXPECT_EQ(GetStatFormula(e.key), e.text) << e.key;
    // No formula beyond the list, each key once, letters only.
    std::set<std::string> keys;
    // Walks the whole library, so a duplicate key, or one holding a digit, blank or underscore,
    // fails here.
    for (const auto& f : GetStatFormulas()) {
        EXPECT_TRUE(keys.insert(f.key).second) << "twice: " << f.key;
        // The cast to unsigned char keeps isalpha defined for bytes above 127.
        for (char c : f.key) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << f.key;
    }
    // Every listed key was found above and the library keys are unique, so equal counts mean the
    // library holds exactly the listed keys.
    EXPECT_EQ(keys.size(), std::size(kKeyed));
}

TEST(PlixStatFormulaTexts, EveryOuterFormIsExact) {
    for (const auto& e : kOuter) EXPECT_EQ(GetOuterFormula(e.key), e.text) << e.key;
    // An equal count means there is no outer form beyond the list.
    EXPECT_EQ(GetOuterFormulas().size(), std::size(kOuter));
    // Outer forms are not stat keys, and keys are exact names.
    EXPECT_EQ(GetStatFormula("ServePctOuter"), "");
    EXPECT_EQ(GetOuterFormula("ServePct"), "");
    // Lookup is case-sensitive and does not accept a corrected spelling.
    EXPECT_EQ(GetStatFormula("totattacks"), "");
    EXPECT_EQ(GetStatFormula("PerfectPass"), "");
}

TEST(PlixStatFormulaTexts, NamedKeysMatchTheirTexts) {
    // The named constant carries the key exactly as stored.
    EXPECT_STREQ(PlixStatKey::PefectPass, "PefectPass");
    EXPECT_EQ(GetStatFormula(PlixStatKey::TotAttacks), "SUM(OA) + SUM(K) + SUM(E)");
    EXPECT_EQ(GetOuterFormula(PlixOuterFormula::AcesPerErrOuter), "IIf((sum(sumSE))=0,0,((sum(sumSA))/(sum(sumSE))))");
}

TEST(PlixStatFormulaTexts, RallyPointShareTemplate) {
    // The placeholder "?" becomes the rally count written with six decimals, so 57.5 becomes
    // 57.500000.
    EXPECT_EQ(PctRallyPointsFormula(57.5), "(((SUM(K) + SUM(SA) + SUM(BS) + SUM(BA) / 2) / 57.500000) * 100)");
    // No rally points: divide by 1, never by 0.
    EXPECT_EQ(PctRallyPointsFormula(0), "(((SUM(K) + SUM(SA) + SUM(BS) + SUM(BA) / 2) / 1.000000) * 100)");
    // Only the first "?" is replaced, and only after the first character.
    EXPECT_EQ(ReplaceRallyCountInFormula("a ? b ?", 2), "a 2.000000 b ?");
    // A mark at the very first character is not replaced, so this text comes back unchanged.
    EXPECT_EQ(ReplaceRallyCountInFormula("? b", 2), "? b");
    // Text without a mark is returned as it is.
    EXPECT_EQ(ReplaceRallyCountInFormula("no mark", 2), "no mark");
    // The template itself is never changed.
    EXPECT_NE(GetStatFormula(PlixStatKey::PctRallyPoints).find("/ ?)"), std::string::npos);
}

TEST(PlixStatFormulaTexts, RallyPointShareIgnoresADecimalComma) {
    // Tries common names for a German locale, which writes decimals with a comma, and skips the
    // test if none is installed.
    locale_t comma = locale_t(0);
    for (const char* n : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if ((comma = newlocale(LC_ALL_MASK, n, locale_t(0))) != locale_t(0)) break;
    if (comma == locale_t(0)) GTEST_SKIP() << "no locale with a decimal comma installed";
    // uselocale switches only the calling thread; the previous locale is restored and the new one
    // freed before the check, so a failure leaves no locale behind.
    locale_t previous = uselocale(comma);
    std::string text = PctRallyPointsFormula(12.25);
    uselocale(previous);
    freelocale(comma);
    // 12.25 must be written with a point even under the comma locale, since the text is embedded
    // in SQL.
    EXPECT_EQ(text, "(((SUM(K) + SUM(SA) + SUM(BS) + SUM(BA) / 2) / 12.250000) * 100)");
}
