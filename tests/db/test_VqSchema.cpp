/*
 * Exercises the site schema against real test databases on each engine the test site runs. The
 * statements that create a site are compared with a stored copy, and a created site is checked
 * against TVqSchema's declared tables, views and version. Text collation, the purge view, the
 * juvenile function and the staging sequence are probed through plain SQL. Upgrades are tested by
 * taking a new site back to an earlier version with UndoneSteps, running UpgradeSiteSchema, and
 * comparing SiteShape of the result with that of a new site. Every test except the last calls
 * CreateSchema on its own TTestSite before querying it.
 */
#include "QtPrinters.h"
#include "TestSite.h"
#include "VqBlobStream.h"
#include "VqDBLib.h"
#include "VqEngineTraits.h"
#include "VqErrors.h"
#include "VqSchema.h"
#include "VqSchemaManager.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Only SQLite maps to the sqlite file; any other engine maps to the postgres file.
// SCHEMA_GOLDEN_DIR is a string macro joined to the literal at compile time.
QString GoldenPath(TVqEngine AEngine) {
    return QStringLiteral(SCHEMA_GOLDEN_DIR "/%1.sql")
        .arg(AEngine == TVqEngine::SQLite ? "sqlite" : "postgres");
}

// The statements that create a site, compared with the reviewed copy kept beside the tests
// (PAWN_UPDATE_GOLDEN=1 writes it anew after a deliberate change).
TEST(SchemaGolden, StatementsMatchTheReviewedCopy) {
    for (const TVqEngine engine : {TVqEngine::SQLite, TVqEngine::PostgreSQL}) {
        // The stored text must match this exact layout: statements A and B become "A;\n\nB;\n", a
        // blank line between them and a semicolon after the last.
        const QString text =
            TVqSchema::Current().CreateStatements(engine).join(QStringLiteral(";\n\n")) + ";\n";
        QFile golden(GoldenPath(engine));
        // With the variable set, each engine's file is rewritten and never compared, so the test
        // passes whatever the schema now produces.
        if (qEnvironmentVariableIsSet("PAWN_UPDATE_GOLDEN")) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
            golden.write(text.toUtf8());
            continue;
        }
        // The path goes into the failure message, so a missing file shows which one to create.
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << GoldenPath(engine).toStdString();
        EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), text.toStdString());
    }
}

// The column count must equal the declared count, so an extra column fails as surely as a missing
// one; views are only checked to be queryable.
TEST(Schema, EveryDeclaredTableIsCreatedWithItsColumns) {
    TTestSite site;
    site.CreateSchema();
    // Creation records TVqSchema::Version() as the site's version.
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
    // Creating a schema where one already exists must raise EDatabaseError.
    EXPECT_THROW(CreateSiteSchema(site.Db()), EDatabaseError);
}

// LNAME compares without case, so 'smith' matches 'SMITH' but not 'Smithers'. UNIQUEKEY compares
// with case, so 'ab' matches neither 'aB' nor 'Ab', and both rows can be inserted.
TEST(Schema, TextComparesWithoutLetterCaseAndKeysWithIt) {
    TTestSite site;
    site.CreateSchema();
    site.Exec("INSERT INTO PAWN_FRM (UNIQUEKEY, PAWNTICKNO, LNAME) VALUES ('aB', 'P-1', 'SMITH'), "
              "('Ab', 'P-2', 'Smithers')");
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT COUNT(*) FROM PAWN_FRM WHERE LNAME = 'smith'").toInt(),
              1);
    EXPECT_EQ(
        QueryScalar(site.Db(), "SELECT COUNT(*) FROM PAWN_FRM WHERE UNIQUEKEY = 'ab'").toInt(), 0);
    // SOUNDEX('smyth') equals the code of SMITH but not of SMITHERS, whose extra letters change
    // the code, so the count is 1.
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT COUNT(*) FROM PAWN_FRM WHERE "
                                     "SOUNDEX(LNAME) = SOUNDEX('smyth')")
                  .toInt(),
              1);
}

// Gun items qualify once their date lies more than 60 days back, unless they are retained.
TEST(Schema, PurgeViewTakesOldGunsThatAreNotRetained) {
    // The ticket P-1 is inserted first because the view takes LName from the ticket row, as the
    // last check of this test shows.
    TTestSite site;
    site.CreateSchema();
    site.Exec("INSERT INTO PAWN_FRM (UNIQUEKEY, PAWNTICKNO, LNAME) VALUES ('T1', 'P-1', 'DOE')");
    const QDate today = QDate::currentDate();
    // The 59 and 60 day rows pin the boundary: a date at midnight 60 days back qualifies and one
    // at 59 does not. A NULL HOLDFLAG counts as not retained, and code J is excluded even at 90
    // days.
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
    // Each key is counted separately, so a row that is wrongly included and a row that is wrongly
    // left out are reported under their own keys.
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
    // The birth date is bound while GetDate() fills both the other dates. 'General' is the
    // VariableId looked up under the JuvenileAges group of SHAREDINI.
    const auto juvenile = [&](const QVariant& ABorn) {
        return QueryScalar(site.Db(),
                           "SELECT fnvq_IsJuvenile2(:dob, GetDate(), GetDate(), "
                           "'General')",
                           {ABorn})
            .toInt();
    };
    const QVariant seventeen = QDateTime(today.addYears(-17), QTime(0, 0));
    const QVariant eighteen = QDateTime(today.addYears(-18), QTime(0, 0));
    // One day short of the eighteenth birthday is still juvenile; a person born exactly 18 years
    // ago is not.
    const QVariant almostEighteen = QDateTime(today.addYears(-18).addDays(1), QTime(0, 0));
    EXPECT_EQ(juvenile(seventeen), 1);
    EXPECT_EQ(juvenile(almostEighteen), 1);
    EXPECT_EQ(juvenile(eighteen), 0);
    // A NULL date of birth yields 0, not NULL.
    EXPECT_EQ(juvenile(QVariant(QMetaType::fromType<QDateTime>())), 0);
    // The value ' 21 ' has spaces around the number and is still read as 21. That raises the age,
    // so the 18-year-old becomes juvenile and only someone born 21 years ago is not.
    site.Exec("INSERT INTO SHAREDINI (UniqueKey, VariableGroup, VariableId, VariableValue) "
              "VALUES ('J1', 'JuvenileAges', 'General', ' 21 ')");
    EXPECT_EQ(juvenile(eighteen), 1);
    EXPECT_EQ(juvenile(QDateTime(today.addYears(-21), QTime(0, 0))), 0);
}

// UpgradeSiteSchema takes the steps and a target version, runs each step above the site's version
// up to the target, and returns how many it ran.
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
    // From base, target base+1 runs only the first step; base+2 then runs only the second, and a
    // repeat runs none and returns 0.
    EXPECT_EQ(UpgradeSiteSchema(site.Db(), steps, base + 1), 1);
    EXPECT_EQ(SiteSchemaVersion(site.Db()), base + 1);
    EXPECT_EQ(UpgradeSiteSchema(site.Db(), steps, base + 2), 1);
    EXPECT_EQ(UpgradeSiteSchema(site.Db(), steps, base + 2), 0);
    // The order of ran shows that each step ran exactly once and in version order.
    EXPECT_EQ(ran, QStringList({"2", "3"}));
    EXPECT_GE(site.Db().TableRecord("PAWN_FRM").indexOf("NOTE"), 0);
    // A target below the site's current version raises EDatabaseError.
    EXPECT_THROW(UpgradeSiteSchema(site.Db(), steps, base), EDatabaseError);

    // A step that fails leaves the site at the version before it.
    const QList<TVqMigration> failing{{base + 3, "Breaks", [](TVqSQLDatabase& ADb) {
                                           ADb.ExecSQL("ALTER TABLE PAWN_FRM ADD NOTE2 INTEGER");
                                           // This statement fails after the column was added. The
                                           // checks below show that the site stays at base+2 and
                                           // NOTE2 is gone, so the step's changes are undone along
                                           // with its version.
                                           ADb.ExecSQL("SELECT NO_SUCH_COLUMN FROM PAWN_FRM");
                                       }}};
    EXPECT_THROW(UpgradeSiteSchema(site.Db(), failing, base + 3), EDatabaseError);
    EXPECT_EQ(SiteSchemaVersion(site.Db()), base + 2);
    EXPECT_LT(site.Db().TableRecord("PAWN_FRM").indexOf("NOTE2"), 0);
}

// Every declared table as the engine reports it: its columns in order, then its index (and
// SQLite's trigger) definitions sorted.
QMap<QString, QStringList> SiteShape(TTestSite& ASite) {
    const bool sqlite = ASite.Engine() == TVqEngine::SQLite;
    QMap<QString, QStringList> shape;
    for (const auto& table : TVqSchema::Current().Tables()) {
        QStringList& described = shape[table.Name];
        QSqlQuery columns = ASite.Db().RunSql(
            sqlite ? QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM "
                                    "pragma_table_info(:t) ORDER BY cid")
                   : QStringLiteral("SELECT column_name, data_type, character_maximum_length, "
                                    "collation_name, is_nullable, column_default, is_identity, "
                                    "identity_generation FROM information_schema.columns WHERE "
                                    "table_name = lower(:t) ORDER BY ordinal_position"),
            {table.Name});
        while (columns.next()) {
            QStringList column;
            // Every field of a column row is joined with spaces into one line, and a NULL field
            // becomes an empty string.
            for (int i = 0; i < columns.record().count(); ++i)
                column.append(columns.value(i).toString());
            described.append(column.join(u' '));
        }
        QSqlQuery indexes = ASite.Db().RunSql(
            sqlite ? QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', "
                                    "'trigger') AND sql IS NOT NULL AND tbl_name = :t")
                   : QStringLiteral("SELECT indexdef FROM pg_indexes WHERE tablename = lower(:t)"),
            {table.Name});
        QStringList definitions;
        while (indexes.next())
            definitions.append(indexes.value(0).toString());
        definitions.sort();
        described += definitions;
    }
    return shape;
}

// Each step undone, newest first: applied to a new site down to a version, they give a site of
// that version.
const struct {
    // The entry is applied when the target version is below this number.
    int Version;
    std::function<void(TTestSite&)> Undo;
} UndoneSteps[] = {
    {9,
     [](TTestSite& ASite) {
         // Attachment bytes kept in the row (on PostgreSQL as bytea), with no count beside them.
         ASite.Exec("ALTER TABLE PawnAttachments DROP COLUMN AttachmentSize");
         // On PostgreSQL the trigger is dropped before its column. The old bytea column is then
         // added in PostgreSQL's own syntax through ExecNative.
         if (ASite.Engine() == TVqEngine::PostgreSQL) {
             ASite.Exec("DROP TRIGGER tr_pawnattachments_attachment ON pawnattachments");
             ASite.Exec("ALTER TABLE PawnAttachments DROP COLUMN Attachment");
             ASite.Db().ExecNative("ALTER TABLE pawnattachments ADD COLUMN attachment BYTEA");
         }
     }},
    {8,
     [](TTestSite& ASite) {
         // No indexes for an import's look-ups.
         ASite.Exec("DROP INDEX ix_pawn_frm_borskbid_controlno_transdate");
         // This is needed because a new site has these indexes and a version-7 site must not.
         ASite.Exec("DROP INDEX ix_mni_lname_fname");
     }},
    {6,
     [](TTestSite& ASite) {
         // Staged rows without format and number, ordered by an index of Created alone.
         if (ASite.Engine() == TVqEngine::SQLite)
             ASite.Db().ExecNative("DROP TRIGGER tr_pawnimportstaging_stageseq");
         ASite.Exec("DROP INDEX ix_pawnimportstaging_created_stageseq");
         ASite.Exec("DROP INDEX ux_pawnimportstaging_stageseq");
         ASite.Exec("ALTER TABLE PawnImportStaging DROP COLUMN StageSeq");
         ASite.Exec("ALTER TABLE PawnImportStaging DROP COLUMN FKFormat");
         // A copy of the declaration whose only index is on Created lets CreateIndexStatements
         // rebuild the old index without touching the current declaration.
         TVqTableDecl staging = *TVqSchema::Current().FindTable("PawnImportStaging");
         staging.Indexes = {Index("Created")};
         for (const QString& statement : TVqSchema::CreateIndexStatements(staging, ASite.Engine()))
             ASite.Db().ExecNative(statement);
     }},
    {5,
     [](TTestSite& ASite) {
         // No count of names without a user, and users without the time of the last failure.
         ASite.Exec("DROP TABLE LoginFailures");
         ASite.Exec("ALTER TABLE Users DROP COLUMN LastFailedLogin");
     }},
    {4,
     [](TTestSite& ASite) {
         // The ticket-number index without the names, the soundex index with the names before
         // the ticket keys, and on PostgreSQL the carried columns in an INCLUDE list.
         const bool pg = ASite.Engine() == TVqEngine::PostgreSQL;
         // Each index is a by-value copy, so setting its Covering list leaves the current
         // declaration unchanged. The soundex index is rebuilt by hand. Indexes with no carried
         // columns are skipped. On SQLite only the ticket-number index is rebuilt; on PostgreSQL
         // every index with carried columns is rebuilt.
         const TVqTableDecl& tickets = *TVqSchema::Current().FindTable("PAWN_FRM");
         for (TVqIndexDecl index : tickets.Indexes) {
             if (index.Kind == TVqIndexKind::Soundex) {
                 ASite.Exec("DROP INDEX snx_pawn_frm_lname");
                 ASite.Exec(pg ? "CREATE INDEX snx_pawn_frm_lname ON PAWN_FRM ((SOUNDEX(lname))) "
                                 "INCLUDE (lname, fname, mname, pawntickno, transdate, transtime, "
                                 "uniquekey)"
                               : "CREATE INDEX snx_pawn_frm_lname ON PAWN_FRM ((SOUNDEX(LNAME)), "
                                 "LNAME, FNAME, MNAME, PAWNTICKNO, TRANSDATE, TRANSTIME, "
                                 "UNIQUEKEY)");
                 continue;
             }
             const bool ticketNumbers =
                 index.Kind == TVqIndexKind::Search && index.Columns == QStringList{"PAWNTICKNO"};
             if (ticketNumbers)
                 index.Covering = QStringList{"TRANSDATE", "TRANSTIME", "UNIQUEKEY"};
             if (index.Covering.isEmpty() || (!pg && !ticketNumbers))
                 continue;
             // A one-index copy of the table makes the Drop and Create statements act on that
             // index alone.
             TVqTableDecl one = tickets;
             one.Indexes = {index};
             // The index is dropped before it is created again under the same name. On PostgreSQL
             // the created text then changes, for example from "ON t (a, b, c)" to "ON t (a)
             // INCLUDE (b, c)".
             for (const QString& statement : TVqSchema::DropIndexStatements(one, ASite.Engine()))
                 ASite.Db().ExecNative(statement);
             // The key is a single column or expression, so its end is the first comma.
             for (QString statement : TVqSchema::CreateIndexStatements(one, ASite.Engine()))
                 ASite.Db().ExecNative(
                     pg ? statement.replace(statement.indexOf(QStringLiteral(", ")), 2,
                                            ") INCLUDE (")
                        : statement);
         }
     }},
    {3,
     [](TTestSite& ASite) {
         // Businesses without address, city, state, zip and phone.
         const QStringList added{"ADDRESS", "CITY", "STATE", "ZIP", "PHONE"};
         // Indexes are removed when their first column is one of the five, and the table is then
         // dropped and recreated from the reduced copy.
         TVqTableDecl businesses = *TVqSchema::Current().FindTable("MBI");
         businesses.Columns.removeIf(
             [&](const TVqColumnDecl& AColumn) { return added.contains(AColumn.Name); });
         businesses.Indexes.removeIf(
             [&](const TVqIndexDecl& AIndex) { return added.contains(AIndex.Columns.first()); });
         ASite.Exec("DROP TABLE MBI");
         for (const QString& statement :
              TVqSchema::CreateTableStatements(businesses, ASite.Engine()))
             ASite.Db().ExecNative(statement);
     }},
    {2,
     [](TTestSite& ASite) {
         // Ticket search indexes without the ticket list's sort keys, and without the index
         // that version 8 added.
         TVqTableDecl tickets = *TVqSchema::Current().FindTable("PAWN_FRM");
         // The version-8 index is left out because the version-8 entry, applied earlier in this
         // list, has already dropped it; recreating it here would undo that.
         tickets.Indexes.removeIf([](const TVqIndexDecl& AIndex) {
             return AIndex.Columns == QStringList{"BORSKBID", "CONTROLNO", "TRANSDATE"};
         });
         for (TVqIndexDecl& index : tickets.Indexes)
             index.Covering.clear();
         // All drop statements run before any create statement, and both are built from the same
         // reduced declaration.
         for (const QString& statement :
              TVqSchema::DropIndexStatements(tickets, ASite.Engine()) +
                  TVqSchema::CreateIndexStatements(tickets, ASite.Engine()))
             ASite.Db().ExecNative(statement);
     }},
};

// A site of every earlier version becomes the same as a new one.
TEST(Schema, UpgradeFromEachEarlierVersion) {
    // The new site is the target shape that every upgraded site must reach.
    TTestSite fresh;
    fresh.CreateSchema();
    const QMap<QString, QStringList> wanted = SiteShape(fresh);
    // Each earlier version is rebuilt on its own new site, from the newest earlier version down to
    // 1.
    for (int version = TVqSchema::Version() - 1; version >= 1; --version) {
        TTestSite old;
        old.CreateSchema();
        // Every entry above the target runs in list order, newest first, so later changes are
        // undone before earlier ones.
        for (const auto& step : UndoneSteps)
            if (step.Version > version)
                step.Undo(old);
        // The version must be stamped by hand, since the undo steps change only structure.
        old.Db().ExecSQL("UPDATE SchemaVersion SET Version = :v", {version});
        // Two agencies number tickets; one already numbers persons.
        for (const char* counter : {"PWN|AAA|7", "PWN|BBB|1", "MNI|BBB|5"}) {
            // Each entry splits into type, agency and next number; the key is type plus agency, so
            // "PWN|AAA|7" is stored under "PWNAAA" with 7.
            const QStringList v = QString(counter).split('|');
            old.Db().ExecSQL("INSERT INTO CfgNextNumber (TYPE, AGENCY, YEAR, ServerKey, "
                             "NextNumber, UniqueKey) VALUES (:t, :a, 2026, '', :n, :k)",
                             {v[0], v[1], v[2].toInt(), v[0] + v[1]});
        }
        // Rows staged before the staging number, two of them at the same time.
        for (const char* row : {"S1|10:02", "S3|10:01", "S2|10:00", "S4|10:01"}) {
            // The staging times are out of key order, and S3 and S4 share 10:01, so any numbering
            // by time has a tie to resolve.
            const QStringList v = QString(row).split('|');
            old.Db().ExecSQL("INSERT INTO PawnImportStaging (UniqueKey, Created, MBINo) VALUES "
                             "(:k, :c, 'M1')",
                             {v[0], QDateTime(QDate(2026, 3, 1), QTime::fromString(v[1]))});
        }
        // This proves that the undo steps changed the site, so a version that no entry reaches
        // cannot pass unnoticed.
        ASSERT_TRUE(SiteShape(old) != wanted) << version;
        // An attachment kept the old way.
        old.Db().ExecSQL("INSERT INTO PawnAttachments (UniqueKey, PawnTickNo, FileName, "
                         "Attachment) VALUES ('OLDATT', 'T1', 'old.txt', :b)",
                         {QByteArray("old bytes")});
        // A site that has one of the import packages and code categories keeps them.
        old.Db().ExecSQL("INSERT INTO ImpCfgFormat (UniqueKey, ExportingDescription, "
                         "Application, FileFormat) VALUES ('OLDFORMAT', 'Leads Online', 'Pawn', "
                         "'TXT')");
        // These rows sit where the version-7 step adds its packages, so the checks below can tell
        // whether they were kept or copied.
        old.Db().ExecSQL("INSERT INTO ImpCfgCategory (Uniquekey, Category, DBTableName, "
                         "ValueField) VALUES ('OLDRACE', 'RACE', 'cfgrace', 'race')");
        // One step runs for each version from version+1 through the current one.
        EXPECT_EQ(UpgradeSiteSchema(old.Db()), TVqSchema::Version() - version) << version;
        EXPECT_EQ(SiteSchemaVersion(old.Db()), TVqSchema::Version());
        const QMap<QString, QStringList> upgraded = SiteShape(old);
        // It is streamed now, and goes with its row.
        const auto bytes =
            EngineTraits(old.Engine())
                .MakeBlobStream(old.Db(), "PawnAttachments", "Attachment", "AttachmentSize");
        // "old bytes" is 9 bytes long; the value is -1 when Size reports nothing.
        EXPECT_EQ(bytes->Size("OLDATT").value_or(-1), 9) << version;
        QByteArray read;
        // With 4 as the read's size argument, the pieces passed to the callback must still join
        // back to the whole value.
        EXPECT_TRUE(bytes->Read("OLDATT", 4, [&](const QByteArray& AChunk) { read += AChunk; }));
        EXPECT_EQ(read, "old bytes") << version;
        old.Db().ExecSQL("DELETE FROM PawnAttachments");
        // Deleting the rows must leave no PostgreSQL large objects behind.
        if (old.Engine() == TVqEngine::PostgreSQL) {
            EXPECT_EQ(QueryScalar(old.Db(), "SELECT COUNT(*) FROM pg_largeobject_metadata").toInt(),
                      0)
                << version;
        }
        for (auto table = wanted.cbegin(); table != wanted.cend(); ++table)
            EXPECT_EQ(upgraded.value(table.key()).join('\n').toStdString(),
                      table.value().join('\n').toStdString())
                << table.key().toStdString() << " from version " << version;
        // Rows are ordered by agency and then type, which fixes the order of the lists compared
        // below.
        QSqlQuery counters = old.Db().RunSql("SELECT TYPE, AGENCY, NextNumber FROM CfgNextNumber "
                                             "ORDER BY AGENCY, TYPE");
        QStringList found;
        while (counters.next())
            found.append(counters.value(0).toString() + "|" + counters.value(1).toString() + "|" +
                         counters.value(2).toString());
        // Version 3 added the missing person and business counters.
        const QStringList wantedCounters = version < 3
                                               ? QStringList{"MBI|AAA|1", "MNI|AAA|1", "PWN|AAA|7",
                                                             "MBI|BBB|1", "MNI|BBB|5", "PWN|BBB|1"}
                                               : QStringList{"PWN|AAA|7", "MNI|BBB|5", "PWN|BBB|1"};
        EXPECT_EQ(found, wantedCounters) << version;
        // Version 6 numbered them in the order of their time, gave them no format, and numbers
        // rows staged after them higher.
        old.Db().ExecSQL("INSERT INTO PawnImportStaging (UniqueKey, Created) VALUES ('S5', :c)",
                         {QDateTime(QDate(2026, 3, 1), QTime(9, 0))});
        // Below 6, the upgrade numbers the old rows by Created: S2 (10:00) gets 1, S3 and S4
        // (10:01) get 2 and 3, and S1 (10:02) gets 4. S5 comes later and gets 5 even though its
        // 09:00 is the earliest time. From 6 on, the numbers follow the order of insertion. No row
        // gets a format.
        QSqlQuery staged = old.Db().RunSql(
            "SELECT UniqueKey, StageSeq, FKFormat FROM PawnImportStaging ORDER BY StageSeq");
        QStringList numbered;
        while (staged.next())
            numbered.append(staged.value(0).toString() + "|" + staged.value(1).toString() + "|" +
                            (staged.value(2).isNull() ? "null" : staged.value(2).toString()));
        // A site of version 6 numbered them as they were staged.
        EXPECT_EQ(
            numbered,
            version < 6
                ? QStringList({"S2|1|null", "S3|2|null", "S4|3|null", "S1|4|null", "S5|5|null"})
                : QStringList({"S1|1|null", "S3|2|null", "S2|3|null", "S4|4|null", "S5|5|null"}))
            << version;
        // Version 7 gave it the missing packages and their configuration.
        if (version >= 7)
            continue;
        QSqlQuery formats = old.Db().RunSql(
            "SELECT f.ExportingDescription, COUNT(DISTINCT e.Uniquekey), COUNT(DISTINCT "
            "x.Uniquekey) FROM ImpCfgFormat f LEFT JOIN ImpCfgElement e ON e.FKFormat = "
            "f.UniqueKey LEFT JOIN ImpCfgSpElementXref x ON x.fkFormat = f.UniqueKey GROUP BY "
            "f.ExportingDescription ORDER BY f.ExportingDescription");
        QStringList packages;
        while (formats.next())
            packages.append(QStringList{formats.value(0).toString(), formats.value(1).toString(),
                                        formats.value(2).toString()}
                                .join('|'));
        // Each format's description is listed with its count of distinct elements and of distinct
        // cross-references.
        EXPECT_EQ(packages,
                  QStringList({"Leads Online|36|21", "Leads Online FL|37|21", "PawnMaster|34|21"}))
            << version;
        // The existing format row keeps its own key.
        EXPECT_EQ(QueryScalar(old.Db(), "SELECT UniqueKey FROM ImpCfgFormat WHERE "
                                        "ExportingDescription = 'Leads Online'")
                      .toString(),
                  "OLDFORMAT");
        // The existing RACE category is not added a second time.
        EXPECT_EQ(QueryScalar(old.Db(), "SELECT COUNT(*) FROM ImpCfgCategory WHERE Category = "
                                        "'RACE'")
                      .toInt(),
                  1);
        // The added elements refer to the site's existing category key, OLDRACE.
        EXPECT_EQ(QueryScalar(old.Db(), "SELECT COUNT(*) FROM ImpCfgElement WHERE FkCategory = "
                                        "'OLDRACE'")
                      .toInt(),
                  3);
    }
    // Only declared columns are added.
    EXPECT_THROW(TVqSchema::AddColumnStatements(*TVqSchema::Current().FindTable("MBI"),
                                                {"NO_SUCH_COLUMN"}, fresh.Engine()),
                 EVqError);
}

// Staged rows get their numbers from the database, in the order they were inserted, from any
// connection, so that rows of one Created time are read back in the order they were staged.
TEST(Schema, StagedRowsAreNumberedInTheOrderTheyAreInserted) {
    TTestSite site;
    site.CreateSchema();
    // Two separate connections insert alternately, which shows that the numbering is done by the
    // database and not by one connection.
    auto first = site.Connect(), second = site.Connect();
    const QDateTime created(QDate(2026, 3, 1), QTime(10, 0));
    QStringList inserted;
    const auto stage = [&](TVqSQLDatabase& ADb, const QString& AKey) {
        ADb.ExecSQL("INSERT INTO PawnImportStaging (UniqueKey, Created, MBINo) VALUES (:k, :c, "
                    "'M1')",
                    {AKey, created});
        inserted.append(AKey);
    };
    // All rows share one Created time, so reading by Created and then StageSeq gives the StageSeq
    // order.
    const auto readBack = [&] {
        QStringList keys;
        QSqlQuery q =
            site.Db().RunSql("SELECT UniqueKey FROM PawnImportStaging ORDER BY Created, StageSeq");
        while (q.next())
            keys.append(q.value(0).toString());
        return keys;
    };
    stage(*first, "Z1");
    stage(*second, "A2");
    stage(*first, "M3");
    stage(*second, "B4");
    // Several rows in one statement are numbered one by one.
    second->ExecSQL("INSERT INTO PawnImportStaging (UniqueKey, Created) VALUES ('K5', :c), "
                    "('C6', :c2)",
                    {created, created});
    inserted << "K5"
             << "C6";
    EXPECT_EQ(readBack(), inserted);
    // The count of distinct numbers equals the row count, so no number was given twice.
    EXPECT_EQ(
        QueryScalar(site.Db(), "SELECT COUNT(DISTINCT StageSeq) FROM PawnImportStaging").toInt(),
        inserted.size());

    // Once rows are processed and deleted, later rows still come after the rows left.
    site.Exec("DELETE FROM PawnImportStaging WHERE UniqueKey IN ('Z1', 'C6')");
    // The deleted keys are dropped from the expectation, and D7 must still sort after the
    // remaining rows B4 and K5.
    inserted.removeAll("Z1");
    inserted.removeAll("C6");
    stage(*first, "D7");
    EXPECT_EQ(readBack(), inserted);

    // A row copied with its number keeps it; the number stays unique.
    site.Exec("INSERT INTO PawnImportStaging (UniqueKey, StageSeq) VALUES ('X8', 1000)");
    // A number supplied explicitly is stored as given and not replaced.
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT StageSeq FROM PawnImportStaging WHERE UniqueKey = "
                                     "'X8'")
                  .toInt(),
              1000);
    // A second row with StageSeq 1000 breaks the uniqueness of the numbers and raises
    // EDatabaseError.
    EXPECT_THROW(
        site.Exec("INSERT INTO PawnImportStaging (UniqueKey, StageSeq) VALUES ('X9', 1000)"),
        EDatabaseError);
}

// A database without a schema reports version 0, and an upgrade raises EDatabaseError instead of
// creating the site.
TEST(Schema, AnEmptyDatabaseHasNoSiteToUpgrade) {
    TTestSite site;
    EXPECT_EQ(SiteSchemaVersion(site.Db()), 0);
    EXPECT_THROW(UpgradeSiteSchema(site.Db()), EDatabaseError);
}
} // namespace
