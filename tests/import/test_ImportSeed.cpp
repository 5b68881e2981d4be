#include "ExportFiles.h"
#include "SeededSite.h"
#include "TicketSearch.h"
#include "VqDBLib.h"
#include "VqImportSeed.h"
#include "VqUniqueID.h"
#include "utImportRun.h"
#include "utImportValues.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {
// A file record by what it holds; each package names the columns its own way.
struct TRecord {
    const char* Ticket;
    const char* Date;
    const char* Time; // as the text exports write it after the date
    const char* Type;
    const char* Last;
    const char* First;
    const char* Dob;
    const char* Race;
    const char* Sex;
    const char* Property;
    const char* Brand;
    const char* Serial;
    const char* Amount;
};

// Two items of one ticket and a second ticket of another customer; the transaction types,
// races and property types all go through the seeded translations.
constexpr TRecord Records[] = {
    {"T-100", "1/2/2015", "10:30:00 AM", "P", "DOE", "JOHN", "3/4/1980", "WHITE", "M", "RING",
     "ACME", "S1", "120.50"},
    {"T-100", "1/2/2015", "10:30:00 AM", "P", "DOE", "JOHN", "3/4/1980", "WHITE", "M", "TV",
     "VIEWCO", "S2", "80"},
    {"T-101", "1/3/2015", "2:05:00 PM", "BUY", "SMITH", "ANN", "7/8/1990", "B", "F", "PISTOL",
     "ARMCO", "S3", "200"},
};

struct TPackageCase {
    const char* Format;
    bool Dbf;
};

constexpr TPackageCase Packages[] = {
    {"Leads Online", false}, {"Leads Online FL", false}, {"PawnMaster", true}};

class ImportSeed : public ::testing::Test {
protected:
    QVariant Scalar(const QString& ASql, const QVariantList& AValues = {}) {
        return QueryScalar(Site.Db(), ASql, AValues);
    }
    QStringList Rows(const QString& ASql) {
        QStringList rows;
        QSqlQuery q = Site.Db().RunSql(ASql);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                row.append(v.typeId() == QMetaType::QDateTime ? v.toDate().toString(Qt::ISODate)
                                                              : v.toString().trimmed());
            }
            rows.append(row.join('|'));
        }
        return rows;
    }
    void Register(const QString& AMBINo, const QString& AName, const QVariant& AFormat,
                  const QVariant& AStoreId = {}) {
        Site.Db().ExecSQL("INSERT INTO IMPCFGBUSINESS (UNIQUEKEY, MBINO, BUSINESSNAME, FKFormat, "
                          "StoreId) VALUES (:k, :m, :n, :f, :s)",
                          {NewUniqueKey(), AMBINo, AName, AFormat, AStoreId});
    }
    // The package's file on disk: every seeded column, the records' values in theirs; a
    // tab-delimited text file or a dBASE table.
    QString WriteFile(const QVariant& AFormat, bool ADbf) {
        QList<TExportRecord> records;
        for (const TRecord& r : Records) {
            const QString time = QTime::fromString(r.Time, "h:mm:ss AP").toString("hh:mm");
            records.append(ADbf
                               ? TExportRecord{{"TICKETNO", r.Ticket},
                                               {"TRANDATE", r.Date},
                                               {"TRANTIME", time},
                                               {"TRANTYPE", r.Type},
                                               {"LASTNAME", r.Last},
                                               {"FIRSTNAME", r.First},
                                               {"DOB", r.Dob},
                                               {"RACE", r.Race},
                                               {"SEX", r.Sex},
                                               {"PROPTYPE", r.Property},
                                               {"BRAND", r.Brand},
                                               {"SERIALNO", r.Serial},
                                               {"AMOUNT", r.Amount},
                                               {"CITY", "VELQORA"}}
                               : TExportRecord{{"store_id", "S-7"},
                                               {"store_nm", "CORNER PAWN #7"},
                                               {"ticket_no", r.Ticket},
                                               {"transaction_date", QString(r.Date) + ' ' + r.Time},
                                               {"transaction_type", r.Type},
                                               {"last_name", r.Last},
                                               {"first_name", r.First},
                                               {"dob", r.Dob},
                                               {"race", r.Race},
                                               {"sex", r.Sex},
                                               {"property_type", r.Property},
                                               {"brand", r.Brand},
                                               {"serial_no", r.Serial},
                                               {"amount", r.Amount},
                                               {"address", "123 N MAIN ST"}});
        }
        const QString path = Site.Dir() + (ADbf ? "/export.dbf" : "/export.txt");
        WriteExportFile(path, ExportColumns(Site.Db(), AFormat), records, ADbf);
        return path;
    }

    TSeededSite Site;
};

// Each package's file imports end to end from disk with nothing configured but the shop: the
// tickets with their items, each linked to its customer, found by the ticket search.
TEST_F(ImportSeed, EachPackageImportsTicketsWithItemsAndCustomers) {
    for (const TPackageCase& package : Packages) {
        SCOPED_TRACE(package.Format);
        for (const char* table : {"PAWN_PRP", "PAWN_FRM", "IMPCFGBUSINESS"})
            Site.Exec(QString("DELETE FROM %1").arg(table));
        const QVariant format = Scalar("SELECT UniqueKey FROM ImpCfgFormat WHERE "
                                       "ExportingDescription = :d",
                                       {package.Format});
        ASSERT_FALSE(format.isNull());
        // The text exports name their store; its mapping, not the chosen shop, gets the records.
        Register("VPD-SHOP-1", "FIRST PAWN", format);
        const QString shop = package.Dbf ? "VPD-SHOP-1" : "VPD-SHOP-7";
        if (!package.Dbf)
            Register(shop, "CORNER PAWN", format, "S-7");

        // Read from disk as the package reads it; a text file's columns give its format.
        TImportRun run;
        const TImportOutcome outcome =
            run.ImportFile(WriteFile(format, package.Dbf), package.Format, "VPD-SHOP-1");
        EXPECT_EQ(outcome.Failures, QStringList());
        EXPECT_EQ(QList<int>({outcome.Read, outcome.Staged, outcome.Imported}),
                  QList<int>({3, 3, 3}));
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PawnImportStaging").toInt(), 0);

        EXPECT_EQ(
            Rows("SELECT f.CONTROLNO, f.BORSKBID, f.TRANSDATE, f.TRANSTIME, f.TRANSTYPE, "
                 "f.LNAME, f.FNAME, f.DOB, f.RACE, f.SEX, m.LNAME, m.RACE FROM PAWN_FRM f "
                 "JOIN MNI m ON m.ORSKID = f.ORSKID ORDER BY f.CONTROLNO"),
            QStringList(
                {"T-100|" + shop + "|2015-01-02|10:30|PAWN|DOE|JOHN|1980-03-04|W|M|DOE|W",
                 "T-101|" + shop + "|2015-01-03|14:05|BUY|SMITH|ANN|1990-07-08|B|F|SMITH|B"}));
        EXPECT_EQ(Rows("SELECT f.CONTROLNO, p.ARTICLE, p.BRAND, p.SERNO, p.VALUE, p.CODE FROM "
                       "PAWN_PRP p JOIN PAWN_FRM f ON f.PAWNTICKNO = p.PAWNTICKNO ORDER BY "
                       "f.CONTROLNO, p.BRAND"),
                  QStringList({"T-100|JEWELRY|ACME|S1|120.5|", "T-100|TELEVISIONS|VIEWCO|S2|80|",
                               "T-101|HANDGUN|ARMCO|S3|200|G"}));
        // The ticket search finds them.
        EXPECT_EQ(TicketsFoundByLastName("DOE"), QStringList({"T-100"}));
    }
}

// Every round, the files that have settled in a format's publishing folder are imported and
// moved to its success or failure folder, a failed one with its report beside it.
TEST_F(ImportSeed, TheUnattendedImporterMovesEachFileToItsFolder) {
    const QVariant format = Scalar("SELECT UniqueKey FROM ImpCfgFormat WHERE "
                                   "ExportingDescription = 'Leads Online'");
    Register("VPD-SHOP-7", "CORNER PAWN", format, "S-7");
    const QString inbox = Site.Dir() + "/inbox", done = Site.Dir() + "/done",
                  failed = Site.Dir() + "/failed";
    QDir().mkpath(inbox);
    Site.Db().ExecSQL("UPDATE ImpCfgFormat SET publishlocation = :p, successlocation = :s, "
                      "faillocation = :f, timersetting = 5 WHERE UniqueKey = :k",
                      {inbox, done, failed, format});
    const auto place = [&](const QString& ASource, const QString& AName, int AAgeSeconds) {
        const QString path = inbox + '/' + AName;
        QFile::rename(ASource, path);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-AAgeSeconds),
                         QFileDevice::FileModificationTime);
    };
    place(WriteFile(format, false), "good.txt", 60);
    QFile junk(Site.Dir() + "/junk");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("\x7F"
                          "ELF\x02\x01\0\0",
                          8));
    junk.close();
    place(junk.fileName(), "bad.TXT", 60);
    place(WriteFile(format, false), "young.txt", 0);

    TImportRun run;
    QStringList log;
    TImportWatch watch(run, [&](const QString& ALine) { log.append(ALine); });
    EXPECT_EQ(watch.RunRound(), 300);
    EXPECT_EQ(QDir(inbox).entryList(QDir::Files), QStringList({"young.txt"}));
    EXPECT_EQ(QDir(done).entryList(QDir::Files), QStringList({"good.txt"}));
    EXPECT_EQ(QDir(failed).entryList(QDir::Files), QStringList({"bad.TXT", "bad.TXT.txt"}));
    QFile report(failed + "/bad.TXT.txt");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("NUL byte"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PAWN_FRM WHERE BORSKBID = 'VPD-SHOP-7'").toInt(), 2);
    EXPECT_EQ(log.filter("good.txt: 3 records read, 3 staged, 3 imported, 0 failed.").size(), 1)
        << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("young.txt: still being written").size(), 1);

    // Stopped (SIGTERM) in the middle of a file: nothing of it is staged and it stays to be
    // imported again.
    place(WriteFile(format, false), "stopped.txt", 60);
    int records = 0;
    run.SetStopRequested([&] { return ++records == 2; });
    watch.RunRound();
    EXPECT_TRUE(QFile::exists(inbox + "/stopped.txt"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PawnImportStaging").toInt(), 0);
}

// What the packages read and which translations they share: seeded by name, so seeding again
// (as the upgrade of a seeded site does) adds nothing.
TEST_F(ImportSeed, PackagesAreSeededOnceWithTheirColumns) {
    const QString counts = "SELECT (SELECT COUNT(*) FROM ImpCfgFormat), (SELECT COUNT(*) FROM "
                           "ImpCfgElement), (SELECT COUNT(*) FROM ImpCfgCategory), (SELECT "
                           "COUNT(*) FROM ImpCfgDataMap), (SELECT COUNT(*) FROM "
                           "ImpCfgStoredProcs), (SELECT COUNT(*) FROM ImpCfgSPXref), (SELECT "
                           "COUNT(*) FROM ImpCfgStoredProcParams), (SELECT COUNT(*) FROM "
                           "ImpCfgSpElementXref)";
    const QStringList before = Rows(counts);
    SeedPawnImportConfiguration(Site.Db());
    EXPECT_EQ(Rows(counts), before);
    // 3 packages, 36 + 37 + 34 columns, 7 categories, 40 translations per package,
    // 3 routines run by each package, 28 parameters, 21 fed per package.
    EXPECT_EQ(before, QStringList({"3|107|7|120|3|9|28|63"}));
    EXPECT_EQ(
        Rows("SELECT f.ExportingDescription, p.SpName, x.ProcessOrder FROM ImpCfgSPXref x "
             "JOIN ImpCfgFormat f ON f.UniqueKey = x.FKFormat JOIN ImpCfgStoredProcs p ON "
             "p.Uniquekey = x.FkStoredProcs WHERE f.ExportingDescription = 'PawnMaster' "
             "ORDER BY x.ProcessOrder"),
        QStringList({"PawnMaster|vqsp_ImportPawnCustomer|10", "PawnMaster|vqsp_ImportPawnTicket|20",
                     "PawnMaster|vqsp_ImportPawnItem|30"}));
    // The text exports take the time from their date and time column.
    EXPECT_EQ(
        Rows("SELECT f.ExportingDescription, e.ImportFieldName, x.SpecialProcessing FROM "
             "ImpCfgSpElementXref x JOIN ImpCfgFormat f ON f.UniqueKey = x.fkFormat JOIN "
             "ImpCfgStoredProcParams p ON p.Uniquekey = x.FkSpParam JOIN ImpCfgElement e "
             "ON e.Uniquekey = x.FkImportField WHERE p.ParamName = 'TransTime' ORDER BY "
             "f.ExportingDescription"),
        QStringList({"Leads Online|transaction_date|" + TimeOnlyTag,
                     "Leads Online FL|transaction_date|" + TimeOnlyTag, "PawnMaster|TRANTIME|"}));
    // dBASE field names are upper case, of at most 10 characters.
    const QStringList dbfFields =
        Rows("SELECT e.ImportFieldName FROM ImpCfgElement e JOIN ImpCfgFormat f ON f.UniqueKey = "
             "e.FKFormat WHERE f.FileFormat = 'DBF'");
    ASSERT_EQ(dbfFields.size(), 34);
    for (const QString& field : dbfFields)
        EXPECT_TRUE(field.size() <= 10 && field == field.toUpper()) << field.toStdString();
}
} // namespace
