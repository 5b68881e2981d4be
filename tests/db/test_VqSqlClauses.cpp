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

TEST(SqlClauses, BareTableNameDropsDatabaseOwnerAndBrackets) {
    EXPECT_EQ(BareTableName("RMS.dbo.PawnImportStaging"), "PawnImportStaging");
    EXPECT_EQ(BareTableName("Cfg..CfgIPCamera"), "CfgIPCamera");
    EXPECT_EQ(BareTableName("[CFG].[dbo].[IMPCFGBUSINESS]"), "IMPCFGBUSINESS");
    EXPECT_EQ(BareTableName("PAWN_FRM"), "PAWN_FRM");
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
