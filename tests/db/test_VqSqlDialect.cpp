/*
 * Tests the SQL dialect rewriter, the tokenizer and the name and literal helpers. DialectTable
 * runs every case from DialectCases through both engines and then runs each expected output
 * through again, which must leave it unchanged. Single tests cover LIKE on PostgreSQL, statements
 * split at semicolons, words that look like hints, casts and TOP forms that stay as written. The
 * tokenizer tests check each token kind and its position, and that joining the tokens gives the
 * text back.
 */
#include "DialectCases.h"
#include "QtPrinters.h"
#include "VqErrors.h"
#include "VqSqlDialect.h"
#include "VqSqlText.h"
#include "VqSqlTokenizer.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// The table keys the key-first cases rely on: PAWN_FRM, with its one-column key, as the site
// declares it.
TVqTableKey CaseTableKeys(const QString& ATable) {
    // Only PAWN_FRM, in any letter case, has a key here; any other table gets an empty result.
    if (ATable.compare(u"PAWN_FRM", Qt::CaseInsensitive) != 0)
        return {};
    return {QStringLiteral("UNIQUEKEY"),
            {"UNIQUEKEY", "PAWNTICKNO", "TRANSDATE", "LNAME", "FNAME"},
            {}};
}

TVqSqlDialect CaseDialect(TVqEngine AEngine) {
    // The dialect is given the key lookup, so these cases see PAWN_FRM's key and columns.
    return TVqSqlDialect(AEngine, CaseTableKeys);
}

class DialectTable : public testing::TestWithParam<TDialectCase> {};

TEST_P(DialectTable, RewritesForEachEngine) {
    const TDialectCase& c = GetParam();
    EXPECT_EQ(CaseDialect(TVqEngine::SQLite).Rewrite(c.Input), QString(c.SQLite));
    // Both engines rewrite the same input, and each has its own expected text.
    EXPECT_EQ(CaseDialect(TVqEngine::PostgreSQL).Rewrite(c.Input), QString(c.PostgreSQL));
}

INSTANTIATE_TEST_SUITE_P(Cases, DialectTable, testing::ValuesIn(DialectCases),
                         [](const testing::TestParamInfo<TDialectCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// Statements may pass the dialect twice (a rewritten text run through a connection); the
// second pass must find nothing left to change.
TEST_P(DialectTable, RewrittenTextStaysAsItIs) {
    const TDialectCase& c = GetParam();
    // Each expected output is fed back in, so a rewrite that still changes on a second pass fails
    // here.
    EXPECT_EQ(CaseDialect(TVqEngine::SQLite).Rewrite(c.SQLite), QString(c.SQLite));
    EXPECT_EQ(CaseDialect(TVqEngine::PostgreSQL).Rewrite(c.PostgreSQL), QString(c.PostgreSQL));
}

// LIKE forms the database fixture cannot run: positional placeholders, and operands that an
// operator binding more tightly than LIKE joins to more, or that are cut off.
TEST(Dialect, LikeOperandsOnPostgreSQL) {
    // On PostgreSQL both operands are wrapped in upper() and the left one gets COLLATE "C", as
    // does the ESCAPE operand. A null entry means the text must stay as written: a collation
    // already present, a cast, a tighter operator, a unary minus, a comment, or a missing or
    // unbalanced operand.
    const struct {
        const char* Input;
        const char* PostgreSQL; // null: as written
    } cases[] = {
        {"a LIKE ? OR ? NOT LIKE b",
         "upper(a) COLLATE \"C\" LIKE upper(?) OR upper(?) COLLATE \"C\" NOT LIKE upper(b)"},
        {"x.y.a LIKE dbo.f(b, (c)) ESCAPE :e", // the schema "dbo." goes, the alias stays
         "upper(x.y.a) COLLATE \"C\" LIKE upper(f(b, (c))) ESCAPE upper(:e)"},
        {"a COLLATE \"C\" LIKE b", nullptr},
        {"a LIKE :p::text", nullptr},
        {"a LIKE b /* why */ || 'x'", nullptr},
        {"-a LIKE b", nullptr},
        {"a LIKE b ESCAPE", nullptr},
        {"a LIKE (b", nullptr},
        {"a) LIKE b", nullptr},
        {"LIKE b", nullptr},
        {"a LIKE", nullptr},
        {"a /* why */ LIKE b", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TVqSqlDialect(TVqEngine::PostgreSQL).Rewrite(c.Input),
                  QString(c.PostgreSQL ? c.PostgreSQL : c.Input))
            << c.Input;
}

TEST(Dialect, ReportsItsEngine) {
    EXPECT_EQ(TVqSqlDialect(TVqEngine::SQLite).Engine(), TVqEngine::SQLite);
    EXPECT_EQ(TVqSqlDialect(TVqEngine::PostgreSQL).Engine(), TVqEngine::PostgreSQL);
}

// A UNION in one statement does not make the next statement's SELECT a compound member.
TEST(Dialect, StatementsAfterSemicolonStandAlone) {
    const QString sql = QStringLiteral("SELECT LName FROM PAWN_FRM UNION SELECT FName FROM "
                                       "PAWN_FRM; SELECT TOP 1 LName FROM PAWN_FRM");
    // TOP 1 becomes LIMIT 1 in the second statement only, because the UNION ends at the semicolon.
    EXPECT_EQ(TVqSqlDialect(TVqEngine::SQLite).Rewrite(sql),
              QStringLiteral("SELECT LName FROM PAWN_FRM UNION SELECT FName FROM PAWN_FRM; "
                             "SELECT LName FROM PAWN_FRM LIMIT 1"));
}

// Hints follow a table name or alias; a column that happens to be named like one stays.
TEST(Dialect, HintWordsInExpressionsStay) {
    // Nowait and Rowlock here follow "=" and WHERE, not a table name or alias, so they are left
    // unchanged.
    const QString sql = QStringLiteral("UPDATE Jobs SET Mode = (Nowait), Flag = 1 WHERE (Rowlock)");
    EXPECT_EQ(TVqSqlDialect(TVqEngine::SQLite).Rewrite(sql), sql);
}

TEST(Dialect, CastIsNotAParameter) {
    // The "::timestamp" cast stays attached, and ":timestamp" is not read as a second parameter.
    const QString sql =
        QStringLiteral("SELECT LName FROM PAWN_FRM WHERE TRANSDATE >= :FromDate::timestamp");
    EXPECT_EQ(TVqSqlDialect(TVqEngine::PostgreSQL).Rewrite(sql), sql);
}

// No LIMIT means what these do; the database reports them instead of getting other rows.
TEST(Dialect, TopFormsWithoutLimitEquivalentStayAsWritten) {
    // A percentage, WITH TIES and a count that is not a number have no LIMIT form, so they are
    // left for the database to report.
    for (const char* sql : {"SELECT TOP 10 PERCENT LName FROM PAWN_FRM",
                            "SELECT TOP 10 WITH TIES LName FROM PAWN_FRM ORDER BY LName",
                            "SELECT TOP x LName FROM PAWN_FRM"})
        EXPECT_EQ(TVqSqlDialect(TVqEngine::SQLite).Rewrite(sql), QString(sql));
}

TEST(Tokenizer, SplitsEveryKind) {
    // Some cases to note: "]]" inside brackets and doubled quotes do not end the token; N is a
    // separate Word before its string; ":Par" is followed by the Symbol "::"; and "#t@v$1" is a
    // single Word.
    const QString sql =
        QStringLiteral("SELECT [a]]b], \"q\"\"x\", N'it''s' -- c\n/* d */:Par::int<>1.5e3 #t@v$1");
    using K = TVqSqlToken;
    const QList<QPair<K::Kind, QString>> expected = {
        {K::Word, "SELECT"},    {K::Space, " "},         {K::BracketIdent, "[a]]b]"},
        {K::Symbol, ","},       {K::Space, " "},         {K::QuotedIdent, "\"q\"\"x\""},
        {K::Symbol, ","},       {K::Space, " "},         {K::Word, "N"},
        {K::String, "'it''s'"}, {K::Space, " "},         {K::Comment, "-- c"},
        {K::Space, "\n"},       {K::Comment, "/* d */"}, {K::Param, ":Par"},
        {K::Symbol, "::"},      {K::Word, "int"},        {K::Symbol, "<>"},
        {K::Number, "1.5e3"},   {K::Space, " "},         {K::Word, "#t@v$1"}};
    const QList<TVqSqlToken> tokens = TokenizeSql(sql);
    ASSERT_EQ(tokens.size(), expected.size());
    for (int i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, expected[i].first) << i;
        EXPECT_EQ(tokens[i].text, expected[i].second) << i;
        // Each token's pos must point at its own text within the input.
        EXPECT_EQ(sql.mid(tokens[i].pos, tokens[i].text.size()), tokens[i].text) << i;
    }
}

TEST(Tokenizer, MultiCharacterOperators) {
    // Each two-character operator between a and b must be one Symbol token, so three tokens in
    // all.
    for (const char* op : {"<>", "<=", ">=", "!=", "::", "||"}) {
        const QList<TVqSqlToken> tokens = TokenizeSql(QStringLiteral("a%1b").arg(op));
        ASSERT_EQ(tokens.size(), 3) << op;
        EXPECT_EQ(tokens[1].kind, TVqSqlToken::Symbol) << op;
        EXPECT_EQ(tokens[1].text, QString(op));
    }
}

TEST(Tokenizer, UnterminatedPiecesRunToTheEnd) {
    const struct {
        const char* Text;
        TVqSqlToken::Kind Kind;
    } cases[] = {{"'it''s", TVqSqlToken::String},
                 {"\"name", TVqSqlToken::QuotedIdent},
                 {"[name", TVqSqlToken::BracketIdent},
                 {"/* note\nmore", TVqSqlToken::Comment}};
    // An unterminated literal, quoted name or comment takes the rest of the text as one token, and
    // joining still gives the input back.
    for (const auto& c : cases) {
        const QString sql = QStringLiteral("x = ") + c.Text;
        const QList<TVqSqlToken> tokens = TokenizeSql(sql);
        ASSERT_FALSE(tokens.isEmpty());
        EXPECT_EQ(tokens.last().kind, c.Kind) << c.Text;
        EXPECT_EQ(tokens.last().text, QString(c.Text));
        EXPECT_EQ(JoinSqlTokens(tokens), sql);
    }
}

TEST(Tokenizer, JoinGivesTheTextBack) {
    const QString sql = QStringLiteral(
        "SELECT TOP 5 a.[b c], 'x''y' -- z\r\nFROM t (nolock)\tWHERE d <= :p AND e = 'é' /* f");
    // A "\r\n" break, a tab, a hint, a non-ASCII letter and an unterminated comment all come back
    // unchanged; empty text gives no tokens and joins back to empty text.
    EXPECT_EQ(JoinSqlTokens(TokenizeSql(sql)), sql);
    EXPECT_EQ(JoinSqlTokens(TokenizeSql(QString())), QString());
}

TEST(SqlText, QuotedStrDoublesQuotes) {
    // Each quote is doubled and the whole is wrapped in quotes, so "''" becomes six quotes and
    // empty text becomes "''".
    EXPECT_EQ(QuotedStr(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(QuotedStr(QStringLiteral("''")), QStringLiteral("''''''"));
    EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
}

TEST(SqlText, SqlNames) {
    // Dotted parts, an empty middle part, bracketed parts and a digit after a dot are valid.
    // Spaces, semicolons, quotes, unbalanced brackets, comment marks, a newline and a non-ASCII
    // letter are not.
    for (const char* name : {"PAWN_FRM", "_x1", "CFG.dbo.CfgPropertyType", "Cfg..CfgIPCamera",
                             "[CFG].[dbo].[IMPCFGBUSINESS]", "t.[Primary]", "t.1"})
        EXPECT_TRUE(IsValidSqlName(name)) << name;
    for (const char* name : {"", "1abc", "a b", "a;DROP TABLE x", "[a b]", "[a]]", "a'", "[a].b]",
                             "a\n", "x--", "\"a\"", "é"})
        EXPECT_FALSE(IsValidSqlName(QString::fromUtf8(name))) << name;
}

TEST(SqlText, CheckSqlNameRaisesDatabaseError) {
    EXPECT_NO_THROW(CheckSqlName(QStringLiteral("Cfg..CfgIPCamera")));
    try {
        CheckSqlName(QStringLiteral("x; DROP"));
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        // The message is "Invalid name in SQL: " followed by the rejected name.
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid name in SQL: x; DROP"));
    }
}

TEST(SqlText, NumberLists) {
    // A list is integers separated by commas, each with an optional minus sign and with spaces or
    // tabs around it. An empty item, another separator, a decimal, a hexadecimal number or a
    // newline makes it invalid.
    for (const char* list : {"1", "108002", "1,2,3", " -4 , 5\t"})
        EXPECT_TRUE(IsNumberList(list)) << list;
    for (const char* list : {"", " ", "1,", ",1", "1,,2", "1;2", "1 2", "--1", "-", "1.5", "0x1F",
                             "1\n", "1) OR (1=1"})
        EXPECT_FALSE(IsNumberList(list)) << list;
}

} // namespace
