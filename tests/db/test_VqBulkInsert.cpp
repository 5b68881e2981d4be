/*
 * Loads 12345 rows through TVqBulkInsert inside a transaction, then reads them back with plain
 * queries: the count, text with tabs, backslashes and line breaks, NULLs, doubles and dates. A
 * second load checks that a broken key constraint raises EDatabaseError whose message starts with
 * the table name. It also checks that a table name holding a second statement is refused when the
 * inserter is built.
 */
#include "TestSite.h"
#include "VqBulkInsert.h"
#include "VqDBLib.h"
#include "VqErrors.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {
// Many rows in batches, with the characters and values that a text transfer must keep intact.
TEST(BulkInsert, WritesEveryRowWithItsValuesIntact) {
    TTestSite site;
    site.Exec("CREATE TABLE BULK (K VARCHAR(22) PRIMARY KEY, T VARCHAR(40), N DOUBLE PRECISION, "
              "D TIMESTAMP, I INTEGER)");
    constexpr int Rows = 12345;
    {
        TVqTransaction t(site.Db());
        TVqBulkInsert bulk(site.Db(), "BULK", {"K", "T", "N", "D", "I"});
        for (int i = 0; i < Rows; ++i)
            bulk.Add({QStringLiteral("K%1").arg(i),
                      i % 2 ? QVariant("tab\there \\ back\nline") : QVariant(), i * 0.25,
                      QDateTime(QDate(2020, 1, 1).addDays(i % 365), QTime(0, 0)), i});
        bulk.Flush();
        EXPECT_EQ(bulk.Count(), Rows);
        t.Commit();
    }
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT COUNT(*) FROM BULK").toInt(), Rows);
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT T FROM BULK WHERE K = 'K7'").toString(),
              "tab\there \\ back\nline");
    EXPECT_TRUE(QueryScalar(site.Db(), "SELECT T FROM BULK WHERE K = 'K8'").isNull());
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT N FROM BULK WHERE K = 'K9'").toDouble(), 2.25);
    // Dates repeat every 365 rows from 2020-01-01, so 2020-01-02 belongs to each i with i % 365 ==
    // 1: i = 1, 366, … up to 12046. That is 12345 / 365 + 1 = 34 rows.
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT COUNT(*) FROM BULK WHERE D = '2020-01-02'").toInt(),
              Rows / 365 + 1);

    // A row that breaks a constraint fails the load with the table's name.
    TVqTransaction t(site.Db());
    TVqBulkInsert again(site.Db(), "BULK", {"K", "T", "N", "D", "I"});
    try {
        again.Add({"K1", "duplicate", 0, QVariant(), 0});
        again.Flush();
        FAIL() << "a duplicate key was written";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith("BULK")) << e.Message().toStdString();
    }
    EXPECT_THROW(TVqBulkInsert(site.Db(), "BULK; DROP TABLE BULK", {"K"}), EDatabaseError);
}
} // namespace
