#include "Korvex/core/db/JetSql.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Platform/TempFolder.h"

namespace {

// One player with two games: K 3, E 1, BS 2, BA 3, SE 0, SA 2, PATT 4, P3 1;
// started game 1 only. His YEAR is missing (NULL).
class JetSqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Open(dir.File("season.sqlite"));
        UpgradeSeasonSchema(db);
        db.ExecuteRaw(
            "INSERT INTO ROSTERS (PLRID, TMID, NUMBER, FIRSTNAME, LASTNAME, YEAR) VALUES (1, 1, '7', 'Ana', 'Smith', "
            "NULL);"
            "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, STARTED, K, E, BS, BA, SA, SE, PATT, P3)"
            " VALUES (1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 0, 3, 1), (1, 2, 1, 1, 0, 1, 0, 1, 2, 0, 0, 1, 0);");
    }

    // The value of a Jet expression over the player's rows.
    CKorvexVariant Eval(const std::string& jetExpr) {
        std::string jet = "SELECT " + jetExpr + " FROM SEASON INNER JOIN ROSTERS ON SEASON.PLRID = ROSTERS.PLRID";
        CKorvexStatement st(db, db.Translate(jet));
        EXPECT_TRUE(st.Step()) << jet;
        return st.Column(0);
    }

    TempFolder dir;
    CKorvexDatabase db;
};

struct SCase {
    const char* jet;
    double number;     // expected when text is null
    const char* text;  // expected text
};

void PrintTo(const SCase& c, std::ostream* os) { *os << c.jet; }

class JetTranslation : public JetSqlTest, public ::testing::WithParamInterface<SCase> {};

TEST_P(JetTranslation, GivesJetsResult) {
    const SCase& c = GetParam();
    CKorvexVariant v = Eval(c.jet);
    if (c.text) {
        EXPECT_TRUE(v.IsString()) << v.AsString();
        EXPECT_EQ(v.AsString(), c.text);
    } else {
        EXPECT_FALSE(v.IsString()) << v.AsString();
        EXPECT_NEAR(v.AsDouble(), c.number, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, JetTranslation,
    ::testing::Values(
        // "/" divides as real numbers, with Jet's precedence and left to right.
        SCase{"SUM(BS) + SUM(BA) / 2", 3.5, nullptr}, SCase{"SUM(BS) + SUM(BA)", 5, nullptr},
        SCase{"1 / 4 / 2", 0.125, nullptr},
        SCase{"(((SUM(K) + SUM(SA) + SUM(BS) + SUM(BA) / 2) / 10.000000) * 100)", 85, nullptr},
        SCase{"IIf((SUM(OA) + SUM(K) + SUM(E))=0,0,((SUM(K) - SUM(E))/(SUM(OA) + SUM(K) + SUM(E))))", 0.5, nullptr},
        SCase{"100*IIf((SUM(PATT))=0,0,((SUM(P3))/(SUM(PATT))))", 25, nullptr},
        SCase{"IIf((SUM(SE))=0,0,((SUM(SA))/(SUM(SE))))", 0, nullptr},
        SCase{"SUM(IIf(STARTED>0 AND SEASON.PERIODNUM=1,1,0))", 1, nullptr},
        // FIRST is the value of the group's first row.
        SCase{"FIRST(ROSTERS.LASTNAME)", 0, "Smith"}, SCase{"FIRST(SEASON.K)", 2, nullptr},
        // "+" with a text literal and "&" join texts; "&" reads a missing value as empty.
        SCase{"FIRST(ROSTERS.FIRSTNAME) + \" \" + (FIRST(ROSTERS.LASTNAME))", 0, "Ana Smith"},
        SCase{"(FIRST(ROSTERS.LASTNAME) + \", \" + FIRST(ROSTERS.FIRSTNAME))", 0, "Smith, Ana"},
        SCase{"FIRST(ROSTERS.LASTNAME) & \", \" & FIRST(ROSTERS.FIRSTNAME)", 0, "Smith, Ana"},
        SCase{"FIRST(ROSTERS.LASTNAME) & FIRST(ROSTERS.YEAR)", 0, "Smith"}, SCase{"SUM(K) + SUM(E) & \"!\"", 0, "4!"},
        SCase{"SUM(K) + SUM(E)", 4, nullptr},
        // Double quotes make text; quotes inside survive; "/" inside text is text.
        SCase{"IIf(FIRST(ROSTERS.NUMBER) = \"7\", \"seven\", \"other\")", 0, "seven"},
        SCase{"\"it's \"\"ours\"\"\"", 0, "it's \"ours\""}, SCase{"\"a/b\" & 'c'", 0, "a/bc"},
        // Jet's truth words.
        SCase{"IIf(TRUE, 1, 2) + IIf(YES, 10, 20)", 11, nullptr},
        SCase{"IIf(FALSE, 1, 2) + IIf(NO, 10, 20)", 22, nullptr},
        // Names in brackets, also table and column in one pair.
        SCase{"SUM([K])", 3, nullptr}, SCase{"SUM([SEASON].[K])", 3, nullptr}, SCase{"SUM([SEASON.K])", 3, nullptr},
        // Val reads the number a text starts with: jersey numbers sort as numbers.
        SCase{"Val(FIRST(ROSTERS.NUMBER)) + Val(\" 10x\") + Val(\"TM\") + Val(\"-2.5.1\")", 14.5, nullptr},
        SCase{"IIf(Val(\"10\") > Val(\"9\"), 1, 0) + IIf(\"10\" > \"9\", 10, 0)", 1, nullptr},
        // Texts compare without regard to case, as in Jet.
        SCase{"SUM(IIf(ROSTERS.LASTNAME = 'SMITH', 1, 0))", 2, nullptr}));

TEST_F(JetSqlTest, IIfIsSqlitesOwn) {
    // iif() came with SQLite 3.32; nothing of ours stands in for it.
    EXPECT_GE(sqlite3_libversion_number(), 3032000);
}

TEST_F(JetSqlTest, DeleteStarRemovesTheRows) {
    db.Execute("DELETE * FROM SEASON WHERE PERIODNUM = 2;");
    CKorvexStatement st(db, "SELECT COUNT(*) FROM SEASON");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt(0), 1);
}

TEST_F(JetSqlTest, FirstOverNoRowsIsNull) {
    CKorvexStatement st(db, db.Translate("SELECT FIRST(K), SUM(K) FROM SEASON WHERE PLRID = 99"));
    ASSERT_TRUE(st.Step());
    EXPECT_TRUE(st.ColumnIsNull(0));
    EXPECT_TRUE(st.ColumnIsNull(1));
}

TEST_F(JetSqlTest, CrossDatabaseNamesGoThroughTheResolver) {
    std::vector<std::string> asked;
    auto resolver = [&](const std::string& path) {
        asked.push_back(path);
        return std::string("kx1");
    };
    std::string path = "/data/seasons/O'Neil]Cup/season.sqlite";
    std::string jet = "SELECT K FROM " + JetCrossDatabaseName(path, "SEASON") + " AS S";
    std::string sql = TranslateJetSql(jet, resolver);
    EXPECT_EQ(sql, "SELECT K FROM \"kx1\".SEASON AS S");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], path);  // the path is handed over whole, never pasted
    EXPECT_THROW(TranslateJetSql(jet, nullptr), CKorvexSqlError);
}

TEST_F(JetSqlTest, UnreadableTextThrowsWithTheJetText) {
    for (const char* bad : {"SELECT \"open", "SELECT [open", "SELECT [; nothing].T"}) {
        try {
            TranslateJetSql(bad, nullptr);
            ADD_FAILURE() << bad;
        } catch (const CKorvexSqlError& e) {
            EXPECT_EQ(e.Sql(), bad);
        }
    }
}

TEST(JetNames, RewritesReferencesOnly) {
    std::vector<std::string> seen;
    std::string out = RewriteJetNames("SUM(K) AS sumK, [T.F] + T.G - [a b] & \"K\" & fstK", [&](const std::string& n) {
        seen.push_back(n);
        return n == "fstK" ? std::optional<std::string>("(FIRST(K))") : std::nullopt;
    });
    EXPECT_EQ(out, "SUM(K) AS sumK, [T.F] + T.G - [a b] & \"K\" & (FIRST(K))");
    EXPECT_EQ(seen, (std::vector<std::string>{"K", "T.F", "T.G", "a b", "fstK"}));  // not SUM, not the alias
}

TEST(JetNames, SelectAliases) {
    EXPECT_EQ(
        JetSelectAliases("SELECT SUM(K) AS [sumK], ROSTERS.PLRID, IIf(a, (SELECT x AS y FROM z), 0) AS noX FROM T"),
        (std::vector<std::string>{"sumK", "PLRID", "noX"}));
}

}  // namespace
