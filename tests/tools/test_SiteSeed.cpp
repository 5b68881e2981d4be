/*
 * Checks what seeding a newly created site writes and how demonstration data fits around it. The
 * fixture's SetUp installs the server routines and creates the schema. Each test then calls Seed,
 * and sometimes SeedDemo, before reading tables back. Rows flattens a result into one "|"-joined
 * string per row so whole results compare as string vectors, Scalar reads single values, and Call
 * runs a stored routine and hands it back for its output parameters. RowCounts snapshots the
 * seeded tables so the failure test can show that a failed or refused seed leaves each of them
 * unchanged.
 */
#include "DemoData.h"
#include "SiteSeed.h"
#include "TestSite.h"
#include "VqDBLib.h"
#include "VqMSAccess.h"
#include "VqRoutines.h"
#include "VqSchema.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {
// The thirteen tables whose row counts RowCounts compares before and after a seed; a table not
// listed here is not checked for stray writes when a seed fails.
const char* const SeededTables[] = {
    "CFGAGNCY", "CfgNextNumber", "cfgchoices", "CfgPropertyType", "CfgState", "cfghair",  "cfgeyes",
    "cfgrace",  "UAMODULES",     "EmpMast",    "Users",           "ACCESSv4", "SHAREDINI"};

using Strings = std::vector<std::string>;

// Compares the whole converted text exactly, so letter case and surrounding spaces must match the
// stored value.
bool contains(const Strings& AList, const QString& AValue) {
    return std::ranges::find(AList, AValue.toStdString()) != AList.end();
}

// A new site of the current schema, seeded for the agency VPD with ADMIN's password ADMIN2026.
class SiteSeed : public testing::Test {
protected:
    // Runs before every test, so each test starts from a fresh schema with the routines that Call
    // relies on already installed.
    void SetUp() override {
        InstallServerRoutines();
        Site.CreateSchema();
    }

    // The password goes in already hashed by EncryptPassword; the login test later sends the plain
    // text and expects it to be accepted.
    void Seed() {
        SeedSite(Site.Db(), {QStringLiteral("VPD"), QStringLiteral("Velqora Police Department"),
                             EncryptPassword(QStringLiteral("ADMIN2026"))});
    }

    // Demonstration data of ATickets tickets, entered by the desktop user "clerk".
    void SeedDemo(int ATickets) {
        // The demo data is written for the agency VPD, so every test that uses SeedDemo calls Seed
        // first.
        TDemoOptions options;
        options.Tickets = ATickets;
        options.AgencyAbbrev = QStringLiteral("VPD");
        options.OsUserName = QStringLiteral("clerk");
        options.LimitedPasswordHash = EncryptPassword(QStringLiteral("LIMITED2026"));
        GenerateDemoData(Site.Db(), options);
    }

    QVariant Scalar(const QString& ASql, const QVariantList& AParams = {}) {
        return QueryScalar(Site.Db(), ASql, AParams);
    }

    // Each row of the statement as its columns joined by "|".
    Strings Rows(const QString& ASql) {
        // Rows are read forward once; a NULL column becomes an empty string through toString, so
        // it shows as nothing between two "|" separators.
        QSqlQuery q = Site.Db().RunSql(ASql);
        Strings rows;
        while (q.next()) {
            QStringList columns;
            for (int i = 0; i < q.record().count(); ++i)
                columns.append(q.value(i).toString());
            rows.push_back(columns.join(u'|').toStdString());
        }
        return rows;
    }

    // Each table name is put unquoted into the SQL text, so a name the engine cannot take bare
    // would make the count throw.
    std::map<std::string, int> RowCounts() {
        std::map<std::string, int> counts;
        for (const char* table : SeededTables)
            counts[table] = Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        return counts;
    }

    // Runs a server routine with the given inputs and gives back the routine dataset.
    std::unique_ptr<TVqMSStoredProc>
    Call(const char* ARoutine, const std::initializer_list<std::pair<const char*, QVariant>>& AIn) {
        // A new routine object for each call; the caller owns it and reads output parameters such
        // as RETURN_VALUE and NextNumber after ExecProc.
        auto proc = std::make_unique<TVqMSStoredProc>();
        proc->SetConnection(&Site.Db());
        proc->SetStoredProcName(ARoutine);
        // Inputs are assigned only after Prepare, and each name in AIn has to match one of the
        // routine's parameters.
        proc->Prepare();
        for (const auto& [name, value] : AIn)
            proc->ParamByName(name).SetValue(value);
        proc->ExecProc();
        return proc;
    }

    // The site under test; every query and routine call of the fixture goes through Site.Db().
    TTestSite Site;
};

TEST_F(SiteSeed, GivesThePrimaryAgencyItsNumberCountersAndTheChoiceLists) {
    Seed();
    EXPECT_EQ(Rows("SELECT ORG_ABBREV, ORG FROM CFGAGNCY WHERE [PRIMARY] = 1"),
              Strings{"VPD|Velqora Police Department"});
    // Exactly one agency row exists, so the seed adds no agency besides the primary one.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CFGAGNCY").toInt(), 1);

    // The first pawn ticket, person and business numbers come from the seeded counters.
    for (const char* type : {"PWN", "MNI", "MBI"}) {
        // Each draw takes the next number of one type. For a year ending in 07 the expected PWN
        // value is VPD07PWN000001: the agency, the year in two digits padded with a zero, the
        // type, and a six-digit counter starting at 1.
        const auto draw = Call("vqsp_GetNextNumber",
                               {{"NumberType", type}, {"Agency", "VPD"}, {"ServerKey", ""}});
        // The routine must report 0 for every type; streaming the type names the one that failed.
        EXPECT_EQ(draw->ParamByName("RETURN_VALUE").AsInteger(), 0) << type;
        EXPECT_EQ(draw->ParamByName("NextNumber").AsString(),
                  QStringLiteral("VPD%1%2")
                          .arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0'))
                          .arg(QLatin1String(type)) +
                      QStringLiteral("000001"));
    }

    // In this group each choice's ID equals its choiceid, and priority puts the four entries in
    // the order 1 to 4.
    EXPECT_EQ(Rows("SELECT ID, choiceid, LongDescr, priority FROM cfgchoices WHERE groupid = 108 "
                   "ORDER BY priority"),
              (Strings{"108001|108001|Confirmed|1", "108002|108002|Pending|2",
                       "108003|108003|Not Confirmed|3", "108004|108004|Unrelated|4"}));
    // Ordering by priority yields alphabetical order, so the seeded priorities in this group
    // follow the alphabet.
    EXPECT_EQ(Rows("SELECT LongDescr FROM cfgchoices WHERE groupid = 109 ORDER BY priority"),
              (Strings{"BUY", "CONSIGN", "LOAN", "OTHER", "PAWN", "SELL", "TRADE"}));
}

// A load large enough to build the big tables' indexes once at the end leaves every index in
// place and the site as it works day to day (on SQLite, its write-ahead log).
TEST_F(SiteSeed, ALargeDemoLoadLeavesEveryIndexAndTheJournalAsTheyWere) {
    Seed();
    SeedDemo(20000);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PAWN_FRM").toInt(), 20000);
    // The index query differs by engine: any engine other than SQLite is read through the
    // PostgreSQL catalogue pg_indexes.
    const bool sqlite = Site.Engine() == TVqEngine::SQLite;
    for (const char* table : {"PAWN_FRM", "PAWN_PRP", "PAWN_HIT", "MNI"}) {
        // The expected count comes from the schema's own index statements for the engine, so the
        // test follows changes to the schema.
        const TVqTableDecl* decl = TVqSchema::Current().FindTable(QLatin1String(table));
        ASSERT_NE(decl, nullptr) << table;
        // SQLite's indexes with NULL sql are the ones it builds itself for keys, and PostgreSQL's
        // _pkey indexes belong to primary keys. Both are excluded because neither comes from
        // CreateIndexStatements. Names are upper-cased so the lookup ignores the letter case the
        // engine stored.
        const QString count =
            sqlite ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                    "sql IS NOT NULL AND UPPER(tbl_name) = '%1'")
                   : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE UPPER(tablename) = "
                                    "'%1' AND indexname NOT LIKE '%%_pkey'");
        // size() is the number of index statements the schema declares for this table on this
        // engine, and the count of indexes found must equal it.
        EXPECT_EQ(Scalar(count.arg(QLatin1String(table))).toInt(),
                  TVqSchema::CreateIndexStatements(*decl, Site.Engine()).size())
            << table;
    }
    if (sqlite) {
        EXPECT_EQ(Scalar("PRAGMA journal_mode").toString(), "wal");
    }
}

TEST_F(SiteSeed, DemoPersonsAndShopsAreNumberedAsTheSiteNumbersThem) {
    Seed();
    SeedDemo(300);
    // The year in two digits with a leading zero, the same part the routine puts after the agency
    // in new numbers.
    const QString yy = QString::number(QDate::currentDate().year() % 100).rightJustified(2, u'0');
    for (const auto& [type, table, column] :
         {std::tuple{"MNI", "MNI", "ORSKID"}, std::tuple{"MBI", "MBI", "ORSKBID"}}) {
        SCOPED_TRACE(type);
        const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(column, table);
        const Strings numbers = Rows(sql);
        ASSERT_FALSE(numbers.empty());
        // Each demo number must be the agency, two digits, the type and exactly six digits, for
        // example VPD07MNI000042.
        const QRegularExpression form(QStringLiteral("^VPD\\d\\d%1\\d{6}$").arg(type));
        for (const std::string& number : numbers)
            EXPECT_TRUE(form.match(QString::fromStdString(number)).hasMatch()) << number;
        // The next entry added through the link libraries goes on after the demo's.
        const QString next =
            Call("vqsp_GetNextNumber", {{"NumberType", type}, {"Agency", "VPD"}, {"ServerKey", ""}})
                ->ParamByName("NextNumber")
                .AsString();
        // The drawn number must carry the current year's prefix.
        EXPECT_TRUE(next.startsWith(QStringLiteral("VPD") + yy + QLatin1String(type)))
            << next.toStdString();
        // The drawn number must not collide with any demo number.
        EXPECT_FALSE(contains(numbers, next)) << next.toStdString();
        // left(8) is the prefix of agency, year and type, and mid(8) is the six-digit counter. For
        // a drawn VPD07MNI000301, VPD07MNI000300 must be among the demo numbers, so the counter
        // carries on directly after the demo's last number.
        EXPECT_TRUE(
            contains(numbers, next.left(8) +
                                  QString::number(next.mid(8).toInt() - 1).rightJustified(6, u'0')))
            << next.toStdString();
    }
    // Shops write their control numbers in digits.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PAWN_FRM").toInt(), 300);
    // Each control number must be one or more digits and nothing else.
    for (const std::string& control : Rows("SELECT CONTROLNO FROM PAWN_FRM"))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$"))
                        .match(QString::fromStdString(control))
                        .hasMatch())
            << control;
}

TEST_F(SiteSeed, FillsThePropertyTypesAndCodeLists) {
    Seed();
    // Exactly three property types are both firearms and in the pawn purge.
    EXPECT_EQ(Rows("SELECT Description FROM CfgPropertyType WHERE Firearm = 1 AND "
                   "IncludePawnPurge = 1 ORDER BY Description"),
              (Strings{"HANDGUN", "RIFLE", "SHOTGUN"}));
    // Only firearms take part in the gun purge, and the article list leaves vehicles out.
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM CfgPropertyType WHERE IncludePawnPurge <> Firearm").toInt(),
        0);
    // Exactly one property type is a vehicle.
    EXPECT_EQ(Rows("SELECT Description FROM CfgPropertyType WHERE Vehicle = 1"),
              Strings{"MOTOR VEHICLE"});
    // Only types included and not vehicles; the loop that follows checks that some expected
    // articles are present, not that the list is complete.
    const Strings articles = Rows("SELECT Description FROM CfgPropertyType WHERE Include = 1 "
                                  "AND Vehicle = 0 ORDER BY Description");
    for (const char* article : {"JEWELRY", "ELECTRONICS", "TOOLS", "MUSICAL INSTRUMENTS", "CAMERAS",
                                "HANDGUN", "RIFLE", "SHOTGUN"})
        EXPECT_TRUE(contains(articles, article)) << article;

    // Count must equal both the row count and the number of distinct codes, so a list with a
    // duplicate code fails.
    const struct {
        const char* Table;
        const char* Column;
        int Count;
        const char* Codes; // some codes the list must hold
    } lists[] = {
        {"CfgState", "CODE", 51, "AL DC NY WY"},
        {"cfghair", "code", 14, "BLK BRO BLN RED GRY WHI BAL SDY XXX"},
        {"cfgeyes", "code", 10, "BLK BLU BRO GRN GRY HAZ MAR PNK MUL XXX"},
        {"cfgrace", "race", 5, "W B I A U"},
    };
    for (const auto& list : lists) {
        const QString from = QStringLiteral(" FROM %1").arg(list.Table);
        EXPECT_EQ(Scalar("SELECT COUNT(*)" + from).toInt(), list.Count) << list.Table;
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT COUNT(DISTINCT %1)").arg(list.Column) + from).toInt(),
            list.Count)
            << list.Table;
        // Codes are compared exactly as stored, letter case included.
        const Strings codes = Rows(QStringLiteral("SELECT %1").arg(list.Column) + from);
        // The sample codes are separated by single spaces and are only checked for presence.
        for (const QString& code : QString(list.Codes).split(u' '))
            EXPECT_TRUE(contains(codes, code)) << list.Table << " " << code.toStdString();
    }
}

// The pawn import's packages, and for every kind of coded value a table and column that the
// site really has.
TEST_F(SiteSeed, ConfiguresThePawnImportFormatsAndCodeCategories) {
    Seed();
    // The three import packages of Application 'Pawn', ordered by description, each with its file
    // format.
    EXPECT_EQ(Rows("SELECT ExportingDescription, FileFormat FROM ImpCfgFormat WHERE "
                   "Application = 'Pawn' ORDER BY ExportingDescription"),
              (Strings{"Leads Online|TXT", "Leads Online FL|TXT", "PawnMaster|DBF"}));
    Strings categories;
    // Each category row names a value column and a table; parts 0, 1 and 2 follow the order of the
    // selected columns.
    for (const std::string& row : Rows("SELECT Category, ValueField, DBTableName FROM "
                                       "ImpCfgCategory")) {
        const QStringList parts = QString::fromStdString(row).split(u'|');
        categories.push_back(parts[0].toStdString());
        // The one-row select must run without throwing, which shows that the named column exists
        // in the named table.
        EXPECT_NO_THROW(
            Site.Db().RunSql(QStringLiteral("SELECT TOP 1 %1 FROM %2").arg(parts[1], parts[2])))
            << row;
    }
    // Sorting makes the comparison independent of the order in which the rows come back.
    std::sort(categories.begin(), categories.end());
    EXPECT_EQ(categories, (Strings{"EYECOLOR", "HAIRCOLOR", "PAWNTRANSACTION", "PROPERTY", "RACE",
                                   "WARRANTSTATUS", "WARRANTTYPE"}));
}

TEST_F(SiteSeed, AdminSignsInWithFullAccessToEveryCatalogueEntry) {
    Seed();
    // The plain password is sent here, while the seed was given its hash.
    const auto login = Call("vqsp_Login", {{"UserName", "ADMIN"},
                                           {"Password", "ADMIN2026"},
                                           {"PrimaryLogin", false},
                                           {"ModuleName", "Pawn Transactions"},
                                           {"ModuleVersion", "1.0"}});
    // This routine must report 1 for the accepted login, unlike the 0 that vqsp_GetNextNumber
    // gives on its draws.
    EXPECT_EQ(login->ParamByName("RETURN_VALUE").AsInteger(), 1);
    EXPECT_FALSE(login->ParamByName("PasswordExpired").AsBoolean());
    // ADMIN's user row must join to a personnel record whose last name is ADMINISTRATOR and whose
    // primary agency is VPD.
    EXPECT_EQ(Rows("SELECT e.LNAME, e.PrimaryAgency FROM Users u JOIN EmpMast e ON e.PERNO = "
                   "u.PerNo WHERE u.UserName = 'ADMIN'"),
              Strings{"ADMINISTRATOR|VPD"});

    // Every section the programs ask about offers the limited and the full level.
    const char* const asked[][2] = {
        {"PAWN", "RUN"},
        {"PAWN", "HITS"},
        {"PAWN", "PURGE"},
        {"PAWN", "IMPORT"},
        {"PAWN", "ATTACHMENTS"},
        {"PAWN", "ATTACHMENTS_DEL"},
        {"OFFENSE", "OFFENSE_REPORTS"},
        {"IMPORTCFG", "RUN"},
        {"ALL_APPS", "VIEWJUV"},
    };
    // Each asked pair must have exactly the levels FA and LA available in suite RMS, and no other
    // level.
    for (const auto& [module, section] : asked)
        EXPECT_EQ(Rows(QStringLiteral("SELECT LEVEL FROM UAMODULES WHERE SUITE = 'RMS' AND "
                                      "MODULE = '%1' AND SECTION = '%2' AND AVAILABLE = 1 ORDER "
                                      "BY LEVEL")
                           .arg(module, section)),
                  (Strings{"FA", "LA"}))
            << module << "/" << section;

    // The level lookup (login name to personnel number, then the triple) answers "FA" for every
    // catalogue entry, and ADMIN holds no level outside the catalogue.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM UAMODULES m WHERE NOT EXISTS (SELECT 1 FROM ACCESSv4 "
                     "a JOIN Users u ON u.PerNo = a.PERNO WHERE u.UserName = 'ADMIN' AND "
                     "a.SUITE = m.SUITE AND a.MODULE = m.MODULE AND a.SECTION = m.SECTION AND "
                     "a.LEVEL = 'FA')")
                  .toInt(),
              0);
    // Exactly one grant per asked pair, nine in all; any extra row for any user would raise the
    // count.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ACCESSv4").toInt(), std::size(asked));

    // The shared settings must hold exactly two rows: juvenile age 18 and password expiry after 90
    // days.
    EXPECT_EQ(Rows("SELECT VariableGroup, VariableId, VariableValue FROM SHAREDINI ORDER BY "
                   "VariableGroup"),
              (Strings{"JuvenileAges|General|18", "Security|PasswordExpiryDays|90"}));
}

TEST_F(SiteSeed, AFailedSeedLeavesTheSiteAsItWas) {
    // A conflict late in the seed takes back everything written before it.
    Site.Exec("INSERT INTO Users (UniqueKey, UserName) VALUES ('U1', 'ADMIN')");
    // The snapshot already includes the conflicting Users row inserted just above.
    auto before = RowCounts();
    // The ADMIN user already in the table makes the seed's own insert collide, which raises a
    // database error rather than a seed error.
    EXPECT_THROW(Seed(), EDatabaseError);
    // Unchanged counts and no open transaction show that the seed ran as one transaction and was
    // rolled back.
    EXPECT_EQ(RowCounts(), before);
    EXPECT_FALSE(Site.Db().InTransaction());

    // With the conflict gone the seed goes through, and a second one is refused up front.
    Site.Exec("DELETE FROM Users");
    // With Users emptied the same seed now succeeds.
    Seed();
    before = RowCounts();
    EXPECT_EQ(before["CFGAGNCY"], 1);
    // A second seed raises ESiteSeedError, and the unchanged counts show it is refused before
    // anything is written.
    EXPECT_THROW(Seed(), ESiteSeedError);
    EXPECT_EQ(RowCounts(), before);
}
} // namespace
