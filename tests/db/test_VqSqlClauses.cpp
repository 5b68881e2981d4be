#include "VqSqlClauses.h"

#include <gtest/gtest.h>

namespace {
TEST(SqlClauses, FindsTheOuterOrderByOnly) {
    const QString sql = QStringLiteral(
        "SELECT a FROM t\nWHERE\nb IN (SELECT b FROM u ORDER BY b)\nORDER BY a, c DESC;");
    const TVqOrderByClause c = FindOrderBy(sql);
    ASSERT_GE(c.Start, 0);
    EXPECT_EQ(sql.mid(c.ExprStart, c.End - c.ExprStart), "a, c DESC");
    EXPECT_EQ(FindOrderBy("SELECT a FROM t WHERE x = 'ORDER BY'").Start, -1);
}

TEST(SqlClauses, RemovesOrderByAndTop) {
    EXPECT_EQ(RemoveOrderBy("SELECT a FROM t\nORDER BY a"), "SELECT a FROM t");
    EXPECT_EQ(RemoveSelectTop("SELECT TOP 1000 a, b\nFROM t"), "SELECT a, b\nFROM t");
    EXPECT_EQ(RemoveSelectTop("SELECT TOP (5) a FROM t"), "SELECT a FROM t");
    EXPECT_EQ(RemoveSelectTop("SELECT a FROM t"), "SELECT a FROM t");
}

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
} // namespace
