#include "QtPrinters.h"
#include "TestSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqSchema.h"
#include "VqSchemaManager.h"

#include <QDate>
#include <QFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {
QString GoldenPath(TVqEngine AEngine) {
    return QStringLiteral(SCHEMA_GOLDEN_DIR "/%1.sql")
        .arg(AEngine == TVqEngine::SQLite ? "sqlite" : "postgres");
}

// The statements that create a site, compared with the reviewed copy kept beside the tests
// (PAWN_UPDATE_GOLDEN=1 writes it anew after a deliberate change).
TEST(SchemaGolden, StatementsMatchTheReviewedCopy) {
    for (const TVqEngine engine : {TVqEngine::SQLite, TVqEngine::PostgreSQL}) {
        const QString text =
            TVqSchema::Current().CreateStatements(engine).join(QStringLiteral(";\n\n")) + ";\n";
        QFile golden(GoldenPath(engine));
        if (qEnvironmentVariableIsSet("PAWN_UPDATE_GOLDEN")) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
            golden.write(text.toUtf8());
            continue;
        }
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << GoldenPath(engine).toStdString();
        EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), text.toStdString());
    }
}

TEST(Schema, EveryDeclaredTableIsCreatedWithItsColumns) {
    TTestSite site;
    site.CreateSchema();
    EXPECT_EQ(SiteSchemaVersion(site.Db()), TVqSchema::Version());
    for (const auto& table : TVqSchema::Current().Tables()) {
        const QSqlRecord record = site.Db().TableRecord(table.Name);
        ASSERT_FALSE(record.isEmpty()) << table.Name.toStdString();
        EXPECT_EQ(record.count(), table.Columns.size()) << table.Name.toStdString();
        for (const auto& column : table.Columns)
            EXPECT_GE(record.indexOf(column.Name), 0)
                << table.Name.toStdString() << "." << column.Name.toStdString();
    }
    for (const auto& view : TVqSchema::Current().Views())
        EXPECT_NO_THROW(QueryScalar(site.Db(), "SELECT COUNT(*) FROM " + view.Name))
            << view.Name.toStdString();
    EXPECT_THROW(CreateSiteSchema(site.Db()), EDatabaseError);
}

TEST(Schema, TextComparesWithoutLetterCaseAndKeysWithIt) {
    TTestSite site;
    site.CreateSchema();
    site.Exec("INSERT INTO PAWN_FRM (UNIQUEKEY, PAWNTICKNO, LNAME) VALUES ('aB', 'P-1', 'SMITH'), "
              "('Ab', 'P-2', 'Smithers')");
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT COUNT(*) FROM PAWN_FRM WHERE LNAME = 'smith'").toInt(),
              1);
    EXPECT_EQ(
        QueryScalar(site.Db(), "SELECT COUNT(*) FROM PAWN_FRM WHERE UNIQUEKEY = 'ab'").toInt(), 0);
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT COUNT(*) FROM PAWN_FRM WHERE "
                                     "SOUNDEX(LNAME) = SOUNDEX('smyth')")
                  .toInt(),
              1);
}

// Gun items qualify once their date lies more than 60 days back, unless they are retained.
TEST(Schema, PurgeViewTakesOldGunsThatAreNotRetained) {
    TTestSite site;
    site.CreateSchema();
    site.Exec("INSERT INTO PAWN_FRM (UNIQUEKEY, PAWNTICKNO, LNAME) VALUES ('T1', 'P-1', 'DOE')");
    const QDate today = QDate::currentDate();
    struct Item {
        const char* Key;
        const char* Code;
        int DaysAgo;
        QVariant HoldFlag;
        bool Purgable;
    } items[] = {
        {"G59", "G", 59, 0, false},
        {"G60", "G", 60, 0, true},
        {"G61", "G", 61, 0, true},
        {"G61HOLD", "G", 61, 1, false},
        {"G61NULL", "G", 61, QVariant(), true},
        {"J90", "J", 90, 0, false},
    };
    for (const auto& item : items)
        site.Db().ExecSQL("INSERT INTO PAWN_PRP (UNIQUEKEY, PAWNTICKNO, CODE, TRANSDATE, HOLDFLAG) "
                          "VALUES (?, 'P-1', ?, ?, ?)",
                          {item.Key, item.Code,
                           QDateTime(today.addDays(-item.DaysAgo), QTime(0, 0)), item.HoldFlag});
    for (const auto& item : items)
        EXPECT_EQ(QueryScalar(site.Db(),
                              "SELECT COUNT(*) FROM vwvq_PurgablePawnRecords WHERE UniqueKey = :k",
                              {item.Key})
                      .toInt(),
                  item.Purgable ? 1 : 0)
            << item.Key;
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT LName FROM vwvq_PurgablePawnRecords WHERE "
                                     "UniqueKey = 'G60'")
                  .toString(),
              "DOE");
}

// 1 while the person is younger than the shared juvenile age (18 unless set) on the date.
TEST(Schema, JuvenileFunctionFollowsTheSharedAge) {
    TTestSite site;
    site.CreateSchema();
    const QDate today = QDate::currentDate();
    const auto juvenile = [&](const QVariant& ABorn) {
        return QueryScalar(site.Db(),
                           "SELECT fnvq_IsJuvenile2(:dob, GetDate(), GetDate(), "
                           "'General')",
                           {ABorn})
            .toInt();
    };
    const QVariant seventeen = QDateTime(today.addYears(-17), QTime(0, 0));
    const QVariant eighteen = QDateTime(today.addYears(-18), QTime(0, 0));
    const QVariant almostEighteen = QDateTime(today.addYears(-18).addDays(1), QTime(0, 0));
    EXPECT_EQ(juvenile(seventeen), 1);
    EXPECT_EQ(juvenile(almostEighteen), 1);
    EXPECT_EQ(juvenile(eighteen), 0);
    EXPECT_EQ(juvenile(QVariant(QMetaType::fromType<QDateTime>())), 0);
    site.Exec("INSERT INTO SHAREDINI (UniqueKey, VariableGroup, VariableId, VariableValue) "
              "VALUES ('J1', 'JuvenileAges', 'General', ' 21 ')");
    EXPECT_EQ(juvenile(eighteen), 1);
    EXPECT_EQ(juvenile(QDateTime(today.addYears(-21), QTime(0, 0))), 0);
}

TEST(Schema, UpgradeStepsRunOnceInOrder) {
    TTestSite site;
    site.CreateSchema();
    const int base = TVqSchema::Version();
    QStringList ran;
    const QList<TVqMigration> steps{{base + 1, "Adds a note to tickets",
                                     [&](TVqSQLDatabase& ADb) {
                                         ran << "2";
                                         ADb.ExecSQL("ALTER TABLE PAWN_FRM ADD NOTE VARCHAR(40)");
                                     }},
                                    {base + 2, "Fills the note", [&](TVqSQLDatabase& ADb) {
                                         ran << "3";
                                         ADb.ExecSQL("UPDATE PAWN_FRM SET NOTE = 'x'");
                                     }}};
    EXPECT_EQ(UpgradeSiteSchema(site.Db(), steps, base + 1), 1);
    EXPECT_EQ(SiteSchemaVersion(site.Db()), base + 1);
    EXPECT_EQ(UpgradeSiteSchema(site.Db(), steps, base + 2), 1);
    EXPECT_EQ(UpgradeSiteSchema(site.Db(), steps, base + 2), 0);
    EXPECT_EQ(ran, QStringList({"2", "3"}));
    EXPECT_GE(site.Db().TableRecord("PAWN_FRM").indexOf("NOTE"), 0);
    EXPECT_THROW(UpgradeSiteSchema(site.Db(), steps, base), EDatabaseError);

    // A step that fails leaves the site at the version before it.
    const QList<TVqMigration> failing{{base + 3, "Breaks", [](TVqSQLDatabase& ADb) {
                                           ADb.ExecSQL("ALTER TABLE PAWN_FRM ADD NOTE2 INTEGER");
                                           ADb.ExecSQL("SELECT NO_SUCH_COLUMN FROM PAWN_FRM");
                                       }}};
    EXPECT_THROW(UpgradeSiteSchema(site.Db(), failing, base + 3), EDatabaseError);
    EXPECT_EQ(SiteSchemaVersion(site.Db()), base + 2);
    EXPECT_LT(site.Db().TableRecord("PAWN_FRM").indexOf("NOTE2"), 0);
}

// The index definitions of a table as the engine reports them, sorted.
QStringList IndexDefinitions(TTestSite& ASite, const QString& ATable) {
    QSqlQuery q = ASite.Db().RunSql(
        ASite.Engine() == TVqEngine::SQLite
            ? QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                             "NULL AND tbl_name = :t")
            : QStringLiteral("SELECT indexdef FROM pg_indexes WHERE tablename = lower(:t)"),
        {ATable});
    QStringList definitions;
    while (q.next())
        definitions.append(q.value(0).toString());
    definitions.sort();
    return definitions;
}

// A site of the first version (ticket search indexes without the list's sort keys) becomes the
// same as a new one.
TEST(Schema, UpgradeFromTheFirstVersion) {
    TTestSite fresh;
    fresh.CreateSchema();
    TTestSite old;
    old.CreateSchema();
    TVqTableDecl first = *TVqSchema::Current().FindTable("PAWN_FRM");
    for (TVqIndexDecl& index : first.Indexes)
        index.Covering.clear();
    for (const QString& statement : TVqSchema::DropIndexStatements(first, old.Engine()) +
                                        TVqSchema::CreateIndexStatements(first, old.Engine()))
        old.Db().ExecNative(statement);
    old.Exec("UPDATE SchemaVersion SET Version = 1");
    ASSERT_NE(IndexDefinitions(old, "PAWN_FRM"), IndexDefinitions(fresh, "PAWN_FRM"));
    EXPECT_EQ(UpgradeSiteSchema(old.Db()), 1);
    EXPECT_EQ(SiteSchemaVersion(old.Db()), TVqSchema::Version());
    EXPECT_EQ(IndexDefinitions(old, "PAWN_FRM"), IndexDefinitions(fresh, "PAWN_FRM"));
}

TEST(Schema, AnEmptyDatabaseHasNoSiteToUpgrade) {
    TTestSite site;
    EXPECT_EQ(SiteSchemaVersion(site.Db()), 0);
    EXPECT_THROW(UpgradeSiteSchema(site.Db()), EDatabaseError);
}
} // namespace
