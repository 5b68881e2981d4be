/*
 * Runs each dialect case on a live site of the test engine: it builds the fixture tables, compares
 * the engine's rewrite of the case text with the text expected for SQLite or PostgreSQL, then runs
 * the case and expects no error. The other tests query the server-side functions through
 * QueryScalar and check each result: LIKE that ignores case, the key made from a GUID, NEWID, date
 * and time parts, and SOUNDEX. Every test builds its own TTestSite, so no state passes from one
 * test to the next.
 */
#include "DialectCases.h"
#include "TestSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqServerFunctions.h"
#include "VqSqlTokenizer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <memory>

namespace {

// The tables and columns the dialect cases name, one row each; reserved words are bracketed so
// each engine quotes them its own way.
const char* const FixtureSql[] = {
    "CREATE TABLE PAWN_FRM (UniqueKey VARCHAR(22), PAWNTICKNO VARCHAR(20), LName VARCHAR(40), "
    "FName VARCHAR(40), TRANSDATE TIMESTAMP)",
    "CREATE TABLE PAWN_PRP (UniqueKey VARCHAR(22), PAWNTICKNO VARCHAR(20), DESCRIPT VARCHAR(40))",
    "CREATE TABLE PAWN_HIT (UniqueKey VARCHAR(22), PAWNREPNO VARCHAR(20), HITSTATUS INTEGER)",
    "CREATE TABLE EmpMast (PerNo VARCHAR(10), [Name] VARCHAR(40), Office_No VARCHAR(10))",
    "CREATE TABLE Users (PerNo VARCHAR(10), UserName VARCHAR(30))",
    "CREATE TABLE CfgIPCamera (CameraName VARCHAR(40), AgencyFKey VARCHAR(22), "
    "CameraURL VARCHAR(200), [Password] VARCHAR(100))",
    "CREATE TABLE CfgPropertyType (Description VARCHAR(40))",
    "CREATE TABLE CfgAgncy (UniqueKey VARCHAR(22), [Primary] INTEGER)",
    "CREATE TABLE IMPCFGBUSINESS (StoreId VARCHAR(20), MBINo VARCHAR(20))",
    "CREATE TABLE MBI (ORSKBID VARCHAR(20), Business VARCHAR(60))",
    "CREATE TABLE ErrorPwn ([Date] TIMESTAMP, [time] VARCHAR(5), [user] VARCHAR(30), "
    "errortype VARCHAR(30), errormess TEXT, uniquekey VARCHAR(22))",
    "INSERT INTO PAWN_FRM VALUES ('F1', '1', 'ABCDEF', 'JOHN', '2024-05-06 10:11:12')",
    "INSERT INTO PAWN_PRP VALUES ('P1', '1', 'RING GOLD')",
    "INSERT INTO PAWN_HIT VALUES ('H1', '1', 108002)",
    "INSERT INTO EmpMast VALUES ('7', 'SMITH', '12')",
    "INSERT INTO Users VALUES ('7', 'ADMIN')",
    "INSERT INTO CfgIPCamera VALUES ('1', '1', 'http://camera', 'secret')",
    "INSERT INTO CfgPropertyType VALUES ('JEWELRY')",
    "INSERT INTO CfgAgncy VALUES ('A1', 1)",
    "INSERT INTO IMPCFGBUSINESS VALUES ('S1', '1')",
    "INSERT INTO MBI VALUES ('1', 'CORNER SHOP')",
};

// Chooses between Open and ExecSQL from the first word token alone and skips any non-word tokens
// before it. For "INSERT INTO T ..." the first word is INSERT, so the result is false. Text with
// no word at all is also false.
bool IsSelect(const QString& ASql) {
    for (const auto& token : TokenizeSql(ASql))
        if (token.kind == TVqSqlToken::Word)
            return token.text.compare(u"SELECT", Qt::CaseInsensitive) == 0;
    return false;
}

// gtest builds a new fixture for every parameter, so each case gets its own TTestSite and creates
// the fixture tables afresh.
class DialectOnDatabase : public testing::TestWithParam<TDialectCase> {
protected:
    TTestSite Site;
};

// Each case as the connection's engine receives it, and run there on the fixture.
TEST_P(DialectOnDatabase, RewritesAndRuns) {
    const TDialectCase& c = GetParam();
    for (const char* sql : FixtureSql)
        Site.Exec(sql);
    // Only SQLite takes the SQLite column; any other engine is held to the PostgreSQL text.
    const char* expected = Site.Engine() == TVqEngine::SQLite ? c.SQLite : c.PostgreSQL;
    EXPECT_EQ(Site.Db().Dialect().Rewrite(c.Input), QString(expected));

    std::unique_ptr<TVqMSQuery> q(Site.Db().CreateDataSet());
    q->SetSQLText(c.Input);
    // Every parameter gets "1", the value the fixture rows hold in their ticket, report, store and
    // key columns.
    for (int i = 0; i < q->Params().Count(); ++i)
        q->Params()[i].SetValue(QStringLiteral("1"));
    try {
        // A SELECT only has to open; any other statement must also change exactly one fixture row.
        if (IsSelect(c.Input)) {
            q->Open();
        } else {
            q->ExecSQL();
            // The fixture has the one row each write case names.
            EXPECT_EQ(q->RowsAffected(), 1);
        }
    } catch (const EVqError& e) {
        // An engine error becomes a failure of this case, carrying the engine's message, and the
        // suite goes on to the next case.
        ADD_FAILURE() << e.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DialectOnDatabase, testing::ValuesIn(DialectCases),
                         [](const testing::TestParamInfo<TDialectCase>& AInfo) {
                             // Each case's Name becomes its test name, so gtest needs every name
                             // to be unique and made only of letters, digits and underscores.
                             return std::string(AInfo.param.Name);
                         });

// LIKE ignores letter case on both engines, escapes and parameters included (fixture row:
// LName 'ABCDEF', FName 'JOHN').
TEST(DialectLike, IgnoresCase) {
    TTestSite site;
    for (const char* sql : FixtureSql)
        site.Exec(sql);
    // Values are bound to :p in order. Count is how many fixture rows should match, here 1 or 0,
    // since PAWN_FRM holds one row.
    const struct {
        const char* Where;
        QVariantList Values;
        int Count;
    } cases[] = {
        {"LName LIKE 'abc%'", {}, 1},
        {"LName NOT LIKE 'abc%'", {}, 0},
        {"LName LIKE 'Ab_dEf'", {}, 1},
        {"LName LIKE :p", {"abcd%"}, 1},
        {":p LIKE FName", {"john"}, 1},
        {"FName LIKE 'joxhn' ESCAPE 'x'", {}, 1},
        {"FName LIKE 'jo!%' ESCAPE '!'", {}, 0},
        {"LName LIKE 'abd%'", {}, 0},
    };
    // With ESCAPE 'x', the pattern 'joxhn' stands for the literal text 'john', which matches JOHN
    // when case is ignored. With ESCAPE '!', 'jo!%' needs a literal percent sign, so JOHN does not
    // match.
    for (const auto& c : cases)
        EXPECT_EQ(QueryScalar(site.Db(),
                              QStringLiteral("SELECT COUNT(*) FROM PAWN_FRM WHERE ") + c.Where,
                              c.Values)
                      .toInt(),
                  c.Count)
            << c.Where;
}

// Braces and lower-case hex give the same key as the bare upper-case form, so neither changes the
// result.
TEST(ServerFunctions, KeyOfAGuid) {
    TTestSite site;
    const struct {
        const char* Guid;
        QString Key;
    } cases[] = {
        {"12345678-9ABC-DEF0-1234-56789ABCDEF0", "0ID5PuchpUy18qLdYQlDxm"},
        {"{12345678-9abc-def0-1234-56789abcdef0}", "0ID5PuchpUy18qLdYQlDxm"},
        {"00000000-0000-0000-0000-000000000000", QString(22, QLatin1Char('0'))},
        {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "3" + QString(21, QLatin1Char('|'))},
        // A shorter group at the left, as HexToBase64Key cuts it.
        {"1234", "018q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueryScalar(site.Db(), "SELECT fnvq_GetUniqueID(:g)", {c.Guid}).toString(), c.Key)
            << c.Guid;
}

// NEWID runs once per row for Id and once more inside fnvq_GetUniqueID. The three rows should
// therefore give three different ids and three different keys.
TEST(ServerFunctions, NewIdsAndTheirKeysAreDistinct) {
    TTestSite site;
    site.Exec("CREATE TABLE Rows3 (N INTEGER)");
    site.Exec("INSERT INTO Rows3 VALUES (1), (2), (3)");
    std::unique_ptr<TVqMSQuery> q(site.Db().CreateDataSet());
    q->SetSQLText("SELECT NEWID() AS Id, fnvq_GetUniqueID(NEWID()) AS KeyText FROM Rows3");
    q->Open();
    ASSERT_EQ(q->RecordCount(), 3);
    static const QRegularExpression guid(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    // A key is 22 characters. The first is 0 to 3 and carries 2 bits; each of the other 21 comes
    // from a 64-character alphabet and carries 6 bits. That makes 2 + 21 × 6 = 128 bits, the size
    // of a GUID.
    static const QRegularExpression key("^[0-3][0-9A-Za-z{|]{21}$");
    QSet<QString> ids, keys;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString id = q->FieldByName("Id")->AsString();
        const QString k = q->FieldByName("KeyText")->AsString();
        EXPECT_TRUE(guid.match(id).hasMatch()) << id.toStdString();
        EXPECT_TRUE(key.match(k).hasMatch()) << k.toStdString();
        ids << id;
        keys << k;
    }
    // Set sizes of 3 show that no value repeats across the rows.
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(keys.size(), 3);
}

// JustTheDate keeps the day at midnight. JustTheTime keeps the time of day on the fixed day
// 1899-12-30, so "2024-05-06 07:08" becomes "1899-12-30 07:08:00".
TEST(ServerFunctions, DateAndTimeParts) {
    TTestSite site;
    const struct {
        const char* Value;
        const char* Date;
        const char* Time;
    } cases[] = {
        {"2024-05-06 10:11:12", "2024-05-06", "1899-12-30 10:11:12"},
        {"2024-05-06", "2024-05-06", "1899-12-30 00:00:00"},
        {"2024-05-06 07:08", "2024-05-06", "1899-12-30 07:08:00"},
        // Fractions of a second are cut off, not rounded.
        {"2024-12-31T23:59:59.750", "2024-12-31", "1899-12-30 23:59:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueryScalar(site.Db(),
                              "SELECT CASE WHEN JustTheDate(:v) = :d AND JustTheTime(:v) = :t "
                              "THEN 1 ELSE 0 END",
                              {c.Value, c.Date, c.Time})
                      .toInt(),
                  1)
            << c.Value;

    // Time parts compare by the time of day alone, whatever the day.
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT CASE WHEN JustTheTime('2024-05-06 09:00:00') < "
                                     "JustTheTime('2020-01-01 10:00:00') THEN 1 ELSE 0 END")
                  .toInt(),
              1);
    // The time part of now lies on the base day, so it comes before 1899-12-31. The date part is
    // midnight of today, so it is never after now.
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT CASE WHEN JustTheDate(GetDate()) <= GetDate() AND "
                                     "JustTheTime(GetDate()) < '1899-12-31' THEN 1 ELSE 0 END")
                  .toInt(),
              1);
    // A NULL argument gives NULL from each function, not an error.
    for (const char* sql :
         {"SELECT JustTheDate(NULL)", "SELECT JustTheTime(NULL)", "SELECT fnvq_GetUniqueID(NULL)"})
        EXPECT_TRUE(QueryScalar(site.Db(), sql).isNull()) << sql;
}

// The standard American Soundex, the same on both engines.
TEST(ServerFunctions, Soundex) {
    // Blanks around a word are ignored ("  smith " gives S530). Text with no letters gives an
    // empty string, while NULL stays NULL.
    TTestSite site;
    const struct {
        const char* Word;
        const char* Code;
    } cases[] = {
        {"Robert", "R163"},   {"Rupert", "R163"},    {"Rubin", "R150"},
        {"Tymczak", "T522"},  {"Pfister", "P236"},   {"Honeyman", "H555"},
        {"Lee", "L000"},      {"O'Hara", "O600"},    {"washington", "W252"},
        {"Jackson", "J250"},  {"Gutierrez", "G362"}, {"Ashcraft", "A261"},
        {"Ashcroft", "A261"}, {"Burroughs", "B620"}, {"  smith ", "S530"},
        {"Zo\u00e9", "Z000"}, {"123", ""},           {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            QueryScalar(site.Db(), "SELECT SOUNDEX(:w)", {QString::fromUtf8(c.Word)}).toString(),
            QString(c.Code))
            << c.Word;
    EXPECT_TRUE(QueryScalar(site.Db(), "SELECT SOUNDEX(NULL)").isNull());
    // SMYTHE and smith share one code. The one-row subquery makes the count 1 when they match and
    // 0 when they do not.
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT COUNT(*) FROM (SELECT 1 AS x) t WHERE "
                                     "SOUNDEX('SMYTHE') = SOUNDEX('smith')")
                  .toInt(),
              1);
}

} // namespace
