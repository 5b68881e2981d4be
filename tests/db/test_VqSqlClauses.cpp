/*
 * Checks the SQL text helpers on small strings: finding the outer ORDER BY, reducing qualified and
 * bracketed names to the bare table name, splitting text into lines, putting text on one line, and
 * telling whether text holds several statements. Each case shows that string literals, quoted or
 * bracketed names, comments and nested subqueries are skipped and not read as clauses, line breaks
 * or separators.
 */
#include "VqSqlClauses.h"

#include <gtest/gtest.h>

namespace {
TEST(SqlClauses, FindsTheOuterOrderByOnly) {
    const QString sql = QStringLiteral(
        "SELECT a FROM t\nWHERE\nb IN (SELECT b FROM u ORDER BY b)\nORDER BY a, c DESC;");
    // The ORDER BY in the parenthesised subquery is skipped. ExprStart to End covers only "a, c
    // DESC", without the keyword or the final semicolon.
    const TVqOrderByClause c = FindOrderBy(sql);
    ASSERT_GE(c.Start, 0);
    EXPECT_EQ(sql.mid(c.ExprStart, c.End - c.ExprStart), "a, c DESC");
    // When the only ORDER BY is inside a string literal, Start is -1.
    EXPECT_EQ(FindOrderBy("SELECT a FROM t WHERE x = 'ORDER BY'").Start, -1);
}

TEST(SqlClauses, BareTableNameDropsDatabaseOwnerAndBrackets) {
    EXPECT_EQ(BareTableName("RMS.dbo.PawnImportStaging"), "PawnImportStaging");
    EXPECT_EQ(BareTableName("Cfg..CfgIPCamera"), "CfgIPCamera");
    EXPECT_EQ(BareTableName("[CFG].[dbo].[IMPCFGBUSINESS]"), "IMPCFGBUSINESS");
    EXPECT_EQ(BareTableName("PAWN_FRM"), "PAWN_FRM");
}

// A parenthesised hint or alias after the name is dropped, the subquery's FROM in the select list
// is skipped, and text with no FROM gives an empty string.
TEST(SqlClauses, FirstFromTableIsTheBareName) {
    struct Case {
        const char* Sql;
        const char* Table;
    } cases[] = {
        {"SELECT * FROM PAWN_FRM (readuncommitted) WHERE 1=1", "PAWN_FRM"},
        {"SELECT * FROM CFG.dbo.CfgPropertyType", "CfgPropertyType"},
        {"SELECT * FROM Cfg..CfgIPCamera", "CfgIPCamera"},
        {"SELECT * FROM [CFG].[dbo].[IMPCFGBUSINESS] b", "IMPCFGBUSINESS"},
        {"SELECT (SELECT MIN(x) FROM PAWN_HIT) AS s, a FROM PAWN_PRP", "PAWN_PRP"},
        {"SELECT 1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstFromTable(QString::fromLatin1(c.Sql)), QString::fromLatin1(c.Table))
            << c.Sql;
}
TEST(SqlClauses, LinesEndOnlyAtBreaksOutsideLiteralsAndComments) {
    struct Case {
        const char* Sql;
        QStringList Lines;
    } cases[] = {
        {"SELECT a\nFROM t\nWHERE\nx = 1", {"SELECT a", "FROM t", "WHERE", "x = 1"}},
        {"WHERE\nx = 'X\n;DROP TABLE t--'\nORDER BY a",
         {"WHERE", "x = 'X\n;DROP TABLE t--'", "ORDER BY a"}},
        {"SELECT [a\nb], \"c\nd\" /* one\ntwo */\nFROM t",
         {"SELECT [a\nb], \"c\nd\" /* one\ntwo */", "FROM t"}},
        {"SELECT a -- note\nFROM t", {"SELECT a -- note", "FROM t"}},
        {"x = 'unterminated\nrest", {"x = 'unterminated\nrest"}},
        {"", {""}},
        {"a\n", {"a", ""}},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.Sql);
        EXPECT_EQ(SqlLines(sql), c.Lines) << c.Sql;
        // Joining the lines with "\n" must give the input back, so splitting never loses text.
        // Empty input gives one empty line, and a final newline gives an empty last line.
        EXPECT_EQ(SqlLines(sql).join(u'\n'), sql) << c.Sql;
    }
}

// A break outside a literal becomes a space, so "\r\n" gives two spaces. A comment becomes one
// space, so "a = 1 -- not b\nAND" becomes "a = 1" followed by three spaces and then "AND".
TEST(SqlClauses, OneLineKeepsLiteralsAndDropsLineComments) {
    struct Case {
        const char* Sql;
        const char* Line;
    } cases[] = {
        {"(a = ANY (SELECT a\nFROM t\r\nWHERE b = 'x\ny'))",
         "(a = ANY (SELECT a FROM t  WHERE b = 'x\ny'))"},
        {"a = 1 -- not b\nAND c = 2", "a = 1   AND c = 2"},
        {"a = 1 /* x\ny */ AND c = 2", "a = 1   AND c = 2"},
        {"a = 'plain'", "a = 'plain'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlOnOneLine(QString::fromUtf8(c.Sql)), QString::fromUtf8(c.Line)) << c.Sql;
}

// Final semicolons, empty statements and trailing comments do not make several statements, and
// neither do semicolons inside literals, quoted names or comments.
TEST(SqlClauses, SeveralStatementsAreToldFromSemicolonsInLiterals) {
    struct Case {
        const char* Sql;
        bool Several;
    } cases[] = {
        {"SELECT 1", false},
        {"SELECT 1;", false},
        {"SELECT 1 ; ; -- done\n", false},
        {"SELECT 'a;b' FROM t WHERE c = \"x;\" /* ; */", false},
        {"SELECT 1; SELECT 2", true},
        {"SELECT 1;DROP TABLE t", true},
        {"x = 'X'\n;CREATE TABLE PWNED();SELECT*FROM PAWN_FRM--", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasSeveralStatements(QString::fromUtf8(c.Sql)), c.Several) << c.Sql;
}
} // namespace
