/*
 * Tests the server routines as the program calls them: password hashing and strength rules,
 * sign-in with lockout, expiry and sessions, unknown routine names resolved as database functions,
 * and drawing numbers in turn. The Routine helper installs the server routines, binds a
 * stored-procedure dataset to a connection and routine name, and prepares it. A test then sets
 * parameters by name, executes, and reads outputs, including RETURN_VALUE. The SignIn and
 * Numbering fixtures build the schema and seed a user or a number counter before each test, and
 * read results back through QueryScalar. The concurrency tests run threads with their own
 * connections, or child processes that each wait for a GO line so their attempts overlap.
 */
#include "ErrorOf.h"
#include "TestSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqRoutines.h"

#include <QDateTime>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {
// Calls a routine through a routine dataset, as the data modules do.
class Routine {
public:
    // Constructing a Routine is where an unknown or malformed name fails, which the
    // DatabaseFunctions test relies on by wrapping the constructor alone in ErrorOf.
    // InstallServerRoutines runs before Prepare so the name can be resolved.
    Routine(TVqSQLDatabase& ADb, const char* AName) {
        InstallServerRoutines();
        FProc.SetConnection(&ADb);
        FProc.SetStoredProcName(AName);
        FProc.Prepare();
    }
    // Returns itself so calls chain; the name must be a parameter known once Prepare has run.
    Routine& Set(const char* AName, const QVariant& AValue) {
        FProc.ParamByName(AName).SetValue(AValue);
        return *this;
    }
    Routine& Exec() {
        FProc.ExecProc();
        return *this;
    }
    // Meaningful only after Exec; RETURN_VALUE holds the routine's own result.
    QVariant Get(const char* AName) { return FProc.ParamByName(AName).Value(); }
    TVqParamDirection Direction(const char* AName) { return FProc.ParamByName(AName).Direction(); }

private:
    TVqMSStoredProc FProc;
};

// Hashing the same password again gives a different string because of the salt. PasswordMatches
// answers false, rather than failing, for an empty or malformed stored value, and letter case in
// the password matters.
TEST(PasswordRoutines, StoredFormIsAnArgon2idHashThatOnlyTheRightPasswordMatches) {
    TTestSite site;
    const QString stored = Routine(site.Db(), "fnvq_EncryptPassword")
                               .Set("Password", "WINTER2026")
                               .Exec()
                               .Get("RETURN_VALUE")
                               .toString();
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("WINTER2026"));
    EXPECT_NE(EncryptPassword("WINTER2026"), stored); // salted
    EXPECT_TRUE(PasswordMatches(stored, "WINTER2026"));
    EXPECT_FALSE(PasswordMatches(stored, "winter2026"));
    EXPECT_FALSE(PasswordMatches("", "WINTER2026"));
    EXPECT_FALSE(PasswordMatches("not a hash", "WINTER2026"));
}

// For each case the message is empty exactly when RETURN_VALUE is true. Six characters is too
// short and sixteen too long, while fourteen passes. "XJSMITH99" is refused for holding "jsmith",
// so the name check ignores letter case.
TEST(PasswordRoutines, StrengthRefusalSaysWhichRuleFailed) {
    TTestSite site;
    const struct {
        const char* Password;
        const char* Problem;
    } cases[] = {
        {"SHORT1", "The password must be 8 to 15 characters long."},
        {"A234567890123456", "The password must be 8 to 15 characters long."},
        {"12345678", "The password must contain at least one letter."},
        {"ABCDEFGH", "The password must contain at least one digit."},
        {"XJSMITH99", "The password must not contain the user name."},
        {"GOODPASS1", ""},
        {"A2345678901234", ""},
    };
    for (const auto& c : cases) {
        // A fresh routine per case, so no parameter value carries over from the case before.
        Routine r(site.Db(), "vqsp_CheckPasswordStrength");
        r.Set("UserName", "jsmith").Set("Password", c.Password).Exec();
        EXPECT_EQ(r.Get("ErrorMessage").toString(), QString(c.Problem)) << c.Password;
        EXPECT_EQ(r.Get("RETURN_VALUE").toBool(), QString(c.Problem).isEmpty()) << c.Password;
    }
}
// A site with a user JDOE (password SECRET123, changed today) of the agency VPD.
class SignIn : public testing::Test {
protected:
    // The password is stored hashed and dated now with PwdChangeNow 0, so a sign-in with it is
    // accepted and not expired unless a test changes these columns.
    void SetUp() override {
        Site.CreateSchema();
        Site.Db().ExecSQL("INSERT INTO Users (UniqueKey, UserName, EncryptedPassword, "
                          "PwdLastChanged, PwdChangeNow) VALUES ('U1', 'JDOE', :p, :d, 0)",
                          {EncryptPassword("SECRET123"), QDateTime::currentDateTime()});
    }

    struct Result {
        int ReturnValue;
        QString Message;
        bool Expired;
        QString SessionKey;
    };

    // With APrimary false the sign-in is secondary and opens no session, as
    // AcceptsThePasswordAndOpensASession shows.
    Result Login(const char* AUser, const char* APassword, bool APrimary = true) {
        Routine r(Site.Db(), "vqsp_Login");
        r.Set("UserName", AUser).Set("Password", APassword).Set("PrimaryLogin", APrimary);
        r.Set("ModuleName", "Pawn Transactions").Set("ModuleVersion", "1.0").Exec();
        return {r.Get("RETURN_VALUE").toInt(), r.Get("ErrorMessage").toString(),
                r.Get("PasswordExpired").toBool(), r.Get("LoginSessionKey").toString()};
    }

    int Count(const QString& ASql, const QVariantList& AParams = {}) {
        return QueryScalar(Site.Db(), ASql, AParams).toInt();
    }
    // Runs a statement on the count of a name, wherever it is kept (the user's row, or that of
    // a name without a user); :u is the name.
    void OnCount(const QString& AAssignments, const QString& AUser, const QVariantList& AValues) {
        // The name has a row in only one of the two tables, so one update changes nothing. The
        // name is appended after AValues because :u is the last placeholder in the statement.
        for (const char* table : {"Users", "LoginFailures"})
            Site.Db().ExecSQL(
                QStringLiteral("UPDATE %1 SET %2 WHERE UserName = :u").arg(table, AAssignments),
                AValues + QVariantList{AUser});
    }
    // Whether the name is locked now, wherever its count is kept.
    bool Locked(const QString& AUser) {
        // Sums live locks over both tables and asks for exactly one, so a name locked in both
        // tables would read as not locked.
        const QVariantList values{AUser, QDateTime::currentDateTime()};
        return Count("SELECT COUNT(*) FROM Users WHERE UserName = :u AND LockedUntil > :t",
                     values) +
                   Count("SELECT COUNT(*) FROM LoginFailures WHERE UserName = :u AND "
                         "LockedUntil > :t",
                         values) ==
               1;
    }

    TTestSite Site;
};

const QString Refused = "Invalid user name or password.";
const QString LockedOut = "The account is locked for ten minutes after five failed sign-ins.";

// The key is 22 characters long, logout fills LogoutTime, and "JDOE" signs in as the same user as
// "jdoe". The secondary sign-in adds no session row, so the count stays at the one logged-out
// session.
TEST_F(SignIn, AcceptsThePasswordAndOpensASession) {
    const Result ok = Login("jdoe", "SECRET123");
    EXPECT_EQ(ok.ReturnValue, 1);
    EXPECT_EQ(ok.Message, "");
    EXPECT_FALSE(ok.Expired);
    ASSERT_EQ(ok.SessionKey.size(), 22);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginSessions WHERE LogoutTime IS NULL"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginHistory WHERE Success = 1 AND ModuleName = "
                    "'Pawn Transactions' AND ComputerName IS NOT NULL"),
              1);
    Routine(Site.Db(), "vqsp_Logout").Set("LoginSessionKey", ok.SessionKey).Exec();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginSessions WHERE LogoutTime IS NULL"), 0);

    // A secondary sign-in opens no session.
    EXPECT_EQ(Login("JDOE", "SECRET123", false).SessionKey, "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginSessions"), 1);
}

// Both failures give the same code and message, so the answer does not tell whether the name
// exists; both are still written to the history.
TEST_F(SignIn, RefusesUnknownUsersAndWrongPasswordsAlike) {
    const Result unknown = Login("NOBODY", "SECRET123");
    const Result wrong = Login("JDOE", "WRONG1234");
    EXPECT_EQ(unknown.ReturnValue, 0);
    EXPECT_EQ(wrong.ReturnValue, 0);
    EXPECT_EQ(unknown.Message, "Invalid user name or password.");
    EXPECT_EQ(wrong.Message, unknown.Message);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginHistory WHERE Success = 0"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginSessions"), 0);
}

// Four failures are refused and the fifth locks. The right password is then refused while the lock
// lasts. Seven history rows: 5 failures, 1 refused while locked, 1 success.
TEST_F(SignIn, FiveFailuresLockTheAccountForTenMinutes) {
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Login("JDOE", "WRONG1234").Message, Refused);
    const QString locked = LockedOut;
    EXPECT_EQ(Login("JDOE", "WRONG1234").Message, locked);
    const Result refused = Login("JDOE", "SECRET123");
    EXPECT_EQ(refused.ReturnValue, 0);
    EXPECT_EQ(refused.Message, locked);
    // Ten minutes later the right password works again.
    Site.Db().ExecSQL("UPDATE Users SET LockedUntil = :t WHERE UserName = 'JDOE'",
                      {QDateTime::currentDateTime().addSecs(-1)});
    EXPECT_EQ(Login("JDOE", "SECRET123").ReturnValue, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginHistory"), 7);
}

// Every name, a user's or not, gets the same answers in the same order, and each answer that
// is not "locked" costs a full password check.
TEST_F(SignIn, NamesWithoutAUserAreAnsweredLikeUsers) {
    // NOPASS has a NULL hash, so its attempts go through the same path as a wrong password for a
    // real user.
    Site.Exec("INSERT INTO Users (UniqueKey, UserName, EncryptedPassword, PwdLastChanged) VALUES "
              "('U2', 'NOPASS', NULL, '2026-01-01')");
    const auto answers = [&](const QString& AUser) {
        QStringList seen;
        const auto attempt = [&] {
            // The difference in the counter gives the full-cost checks made by this one sign-in.
            const quint64 before = PasswordChecksAtFullCost();
            const Result r = Login(AUser.toUtf8().constData(), "WRONG1234");
            seen.append(QStringLiteral("%1 %2 checks=%3")
                            .arg(r.ReturnValue)
                            .arg(r.Message)
                            .arg(PasswordChecksAtFullCost() - before));
        };
        for (int i = 0; i < 3; ++i)
            attempt();
        // Failures a day old no longer count.
        OnCount("LastFailedLogin = :t", AUser, {QDateTime::currentDateTime().addSecs(-25 * 3600)});
        for (int i = 0; i < 6; ++i)
            attempt();
        EXPECT_TRUE(Locked(AUser)) << AUser.toStdString();
        // Ten minutes later the count starts again.
        OnCount("LockedUntil = :t", AUser, {QDateTime::currentDateTime().addSecs(-1)});
        // After the lock ends, the count restarts at one failure, so the name is no longer locked.
        attempt();
        EXPECT_FALSE(Locked(AUser)) << AUser.toStdString();
        return seen;
    };
    // Ten answers: 3 refused, 4 refused, locked with a check, locked without, and refused after
    // the lock ends.
    const QString refused = "0 " + Refused + " checks=1";
    const QString locked = "0 " + LockedOut;
    const QStringList expected{refused,
                               refused,
                               refused,
                               refused,
                               refused,
                               refused,
                               refused,
                               locked + " checks=1",
                               locked + " checks=0",
                               refused};
    // The same list for a user, an unknown name and a user without a hash shows that neither the
    // wording, the order, nor the check count reveals which kind a name is.
    EXPECT_EQ(answers("JDOE"), expected);
    EXPECT_EQ(answers("nobody"), expected);
    EXPECT_EQ(answers("NOPASS"), expected);
    // The name's letter case does not make it another name.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginFailures"), 1);
    EXPECT_EQ(Login("NOBODY", "WRONG1234").Message, Refused);
    EXPECT_EQ(Count("SELECT FailedLogins FROM LoginFailures"), 2);
    // What the stand-in is checked against costs as much as a stored password.
    const quint64 before = PasswordChecksAtFullCost();
    // Checking against the dummy hash never matches and counts as one full-cost check.
    EXPECT_FALSE(PasswordMatches(DummyPasswordHash(), "SECRET123"));
    EXPECT_EQ(PasswordChecksAtFullCost() - before, 1u);
}

// Counts of names without a user are forgotten once they no longer count: every such sign-in
// removes the oldest of them.
TEST_F(SignIn, StaleCountsOfNamesWithoutAUserAreRemoved) {
    // Seeds four counts of three failures at various ages; a LockedMinutes of 0 stores NULL, and a
    // negative value is a lock that has already ended.
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* Name;
        int HoursAgo;
        int LockedMinutes; // from now; 0 for none
    } counts[] = {
        {"OLDEST", 30, 0},
        {"OLD", 26, -60},
        {"RECENT", 2, 0},
        {"OLDLOCKED", 30, 5},
    };
    for (const auto& c : counts)
        Site.Db().ExecSQL("INSERT INTO LoginFailures (UserName, FailedLogins, LockedUntil, "
                          "LastFailedLogin) VALUES (:u, 3, :l, :t)",
                          {c.Name,
                           c.LockedMinutes ? QVariant(now.addSecs(c.LockedMinutes * 60))
                                           : QVariant(QMetaType::fromType<QDateTime>()),
                           now.addSecs(-c.HoursAgo * 3600)});
    const auto names = [&] {
        QStringList found;
        QSqlQuery q = Site.Db().RunSql("SELECT UserName FROM LoginFailures ORDER BY UserName");
        while (q.next())
            found.append(q.value(0).toString());
        return found;
    };
    // The first sign-in removes OLDEST (30 h, unlocked) and the second removes OLD (26 h, lock
    // ended). The third removes nothing, because OLDLOCKED is still locked and RECENT is 2 h old,
    // and STRANGER keeps a single row.
    Login("STRANGER", "WRONG1234");
    EXPECT_EQ(names(), QStringList({"OLD", "OLDLOCKED", "RECENT", "STRANGER"}));
    Login("STRANGER", "WRONG1234");
    EXPECT_EQ(names(), QStringList({"OLDLOCKED", "RECENT", "STRANGER"}));
    Login("STRANGER", "WRONG1234");
    EXPECT_EQ(names(), QStringList({"OLDLOCKED", "RECENT", "STRANGER"}));
    // A user's failures are kept with the user.
    Login("JDOE", "WRONG1234");
    EXPECT_EQ(names().size(), 3);
    EXPECT_EQ(Count("SELECT FailedLogins FROM Users WHERE UserName = 'JDOE'"), 1);
}

// Sign-ins of one name from several processes at once count every failure: no more password
// checks are made than the lockout allows, and the name ends locked.
TEST_F(SignIn, ParallelSignInsFromOtherProcessesCountEveryFailure) {
    // Each child process takes the connect string, name and password, prints READY once connected
    // and prepared, waits for GO, then prints code, message and check count separated by tabs.
    constexpr int Processes = 8;
    for (const char* name : {"JDOE", "NOBODY"}) {
        std::vector<std::unique_ptr<QProcess>> attempts;
        for (int i = 0; i < Processes; ++i) {
            attempts.push_back(std::make_unique<QProcess>());
            attempts.back()->start(LOGIN_ATTEMPT_PATH, {Site.ConnectString(), name, "WRONG1234"});
        }
        for (auto& p : attempts) {
            // Loops until a whole line is in, failing with the child's error output if 30 seconds
            // pass without data.
            while (!p->canReadLine())
                ASSERT_TRUE(p->waitForReadyRead(30000)) << p->readAllStandardError().toStdString();
            ASSERT_EQ(p->readLine().trimmed(), "READY");
        }
        // All connected and prepared: they go together.
        for (auto& p : attempts) {
            p->write("GO\n");
            ASSERT_TRUE(p->waitForBytesWritten(30000));
        }
        quint64 checks = 0;
        QStringList messages;
        for (auto& p : attempts) {
            ASSERT_TRUE(p->waitForFinished(120000));
            ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            const QStringList fields =
                QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(u'\t');
            ASSERT_EQ(fields.size(), 3) << fields.join(u'|').toStdString();
            // Every attempt fails, because the password is wrong for both names.
            EXPECT_EQ(fields[0], "0");
            messages.append(fields[1]);

            checks += fields[2].toULongLong();
        }
        // Eight attempts at once still cost exactly five checks. That is four refused and four
        // locked, one of the locked answers having made the fifth check.
        EXPECT_EQ(checks, 5u) << name;
        EXPECT_EQ(messages.count(Refused), 4) << name;
        EXPECT_EQ(messages.count(LockedOut), Processes - 4) << name;
        EXPECT_TRUE(Locked(name)) << name;
    }
}

TEST_F(SignIn, PasswordExpiresWhenAskedForOrTooOld) {
    // PwdChangeNow forces expiry; a password 100 days old is expired under the default limit. A
    // PasswordExpiryDays setting of 200 in the Security group of SHAREDINI raises the limit, so
    // the same password is no longer expired.
    Site.Exec("UPDATE Users SET PwdChangeNow = 1");
    EXPECT_TRUE(Login("JDOE", "SECRET123").Expired);
    Site.Db().ExecSQL("UPDATE Users SET PwdChangeNow = 0, PwdLastChanged = :d",
                      {QDateTime::currentDateTime().addDays(-100)});
    EXPECT_TRUE(Login("JDOE", "SECRET123").Expired);
    Site.Exec("INSERT INTO SHAREDINI (UniqueKey, VariableGroup, VariableId, VariableValue) "
              "VALUES ('S1', 'Security', 'PasswordExpiryDays', '200')");
    EXPECT_FALSE(Login("JDOE", "SECRET123").Expired);
}

// The right but expired password is accepted without a session and without a successful
// sign-in on record: the program records the sign-in once the password has been changed.
TEST_F(SignIn, AnExpiredPasswordOpensNoSession) {
    // The right but expired password returns 1 and resets FailedLogins from 3 to 0. It gives no
    // session key and writes one history row with Success 0 and no key.
    Site.Exec("UPDATE Users SET PwdChangeNow = 1, FailedLogins = 3");
    const Result r = Login("JDOE", "SECRET123");
    EXPECT_EQ(r.ReturnValue, 1);
    EXPECT_TRUE(r.Expired);
    EXPECT_EQ(r.SessionKey, "");
    EXPECT_EQ(Count("SELECT FailedLogins FROM Users"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginSessions"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginHistory WHERE Success = 0 AND LoginSessionKey IS "
                    "NULL"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginHistory"), 1);
}

TEST_F(SignIn, HistoryOfASignInWithoutTheDialog) {
    // Writing a primary successful sign-in directly opens a session and returns its 22-character
    // key.
    Routine r(Site.Db(), "vqsp_WriteLoginHistory");
    r.Set("UserName", "JDOE").Set("Success", true).Set("PrimaryLogin", true).Exec();
    EXPECT_EQ(r.Get("LoginSessionKey").toString().size(), 22);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginHistory WHERE Success = 1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginSessions"), 1);
}

// A name the program has no routine for is a function of the site's database where the engine
// keeps functions, and unknown where it does not.
TEST(DatabaseFunctions, UnknownRoutinesAreFunctionsOfTheDatabaseWhereTheEngineHasThem) {
    // An unknown name fails with the same message on every engine unless the engine calls database
    // functions. In that case the test creates functions and a table in native SQL and calls them
    // through Routine.
    TTestSite site;
    const auto unknown = [&](const char* AName) {
        return ErrorOf([&] { Routine(site.Db(), AName); });
    };
    EXPECT_EQ(unknown("no_such_routine"), "Could not find stored procedure 'no_such_routine'.");
    if (!site.Db().Traits().CallsDatabaseFunctions()) {
        EXPECT_EQ(unknown("site_ticket_note"),
                  "Could not find stored procedure 'site_ticket_note'.");
        return;
    }
    site.Db().ExecNative(
        "CREATE FUNCTION site_ticket_note(ticket integer, INOUT note text, OUT doubled bigint, "
        "OUT noted date) AS $$ SELECT note || '!', ticket * 2::bigint, DATE '2026-01-02' $$ "
        "LANGUAGE sql");
    site.Db().ExecNative(
        "CREATE FUNCTION site_twice(n numeric) RETURNS numeric AS $$ SELECT n * 2 $$ LANGUAGE sql");
    site.Db().ExecNative("CREATE TABLE site_kept (n integer)");

    // Qualifiers, a ";1" suffix and letter case name the same function.
    Routine note(site.Db(), "dbo.Site_Ticket_Note;1");
    const struct {
        const char* Name;
        TVqParamDirection Direction;
    } directions[] = {{"ticket", TVqParamDirection::pdInput},
                      {"note", TVqParamDirection::pdInputOutput},
                      {"doubled", TVqParamDirection::pdOutput},
                      {"noted", TVqParamDirection::pdOutput}};
    for (const auto& d : directions)
        EXPECT_EQ(note.Direction(d.Name), d.Direction) << d.Name;
    // "21" is converted to a whole number, so doubled is 42 and note gets "!" appended. A value
    // that cannot be converted fails, with an error naming the routine as it was written.
    note.Set("ticket", "21").Set("note", "seen").Exec();
    EXPECT_EQ(note.Get("note").toString(), "seen!");
    EXPECT_EQ(note.Get("doubled").toLongLong(), 42);
    EXPECT_EQ(note.Get("noted").toDate(), QDate(2026, 1, 2));
    EXPECT_EQ(ErrorOf([&] { note.Set("ticket", "many").Exec(); }),
              "Routine 'dbo.Site_Ticket_Note;1': parameter 'ticket' must be a whole number, not "
              "'many'.");

    // Without outputs the first column of the result is the return value.
    EXPECT_EQ(Routine(site.Db(), "site_twice").Set("n", 3.25).Exec().Get("RETURN_VALUE").toDouble(),
              6.5);

    // The name goes into the statement only as a plain name.
    EXPECT_EQ(unknown("site_twice(1); DROP TABLE site_kept; --"),
              "Invalid name in SQL: site_twice(1)");
    EXPECT_EQ(unknown("x.[site twice]"), "Invalid name in SQL: x.[site twice]");
    EXPECT_EQ(QueryScalar(site.Db(), "SELECT COUNT(*) FROM site_kept").toInt(), 0);
}

// Numbers of one type, agency and year count up from 000001.
class Numbering : public testing::Test {
protected:
    // One primary agency VPD and a PWN counter for the current year that starts at 1, with an
    // empty ServerKey that Draw passes as well.
    void SetUp() override {
        Site.CreateSchema();
        Site.Exec("INSERT INTO CFGAGNCY (UNIQUEKEY, ORG_ABBREV, ORG, [PRIMARY]) VALUES ('A1', "
                  "'VPD', 'Velqora Police Department', 1)");
        Site.Db().ExecSQL("INSERT INTO CfgNextNumber (UniqueKey, TYPE, AGENCY, YEAR, ServerKey, "
                          "NextNumber) VALUES ('N1', 'PWN', 'VPD', :y, '', 1)",
                          {QDate::currentDate().year()});
    }

    // Returns the routine's code and the drawn number; codes 1 to 3 come with a message instead of
    // a number.
    static std::pair<int, QString> Draw(TVqSQLDatabase& ADb, const char* AType,
                                        const char* AAgency) {
        Routine r(ADb, "vqsp_GetNextNumber");
        r.Set("NumberType", AType).Set("Agency", AAgency).Set("ServerKey", "").Exec();
        return {r.Get("RETURN_VALUE").toInt(), r.Get("NextNumber").toString()};
    }

    TTestSite Site;
};

TEST_F(Numbering, DrawsNumbersInTurnAndRefusesWhatItCannotDraw) {
    // The prefix is agency, two-digit year and type; a year ending in 7 gives "VPD07PWN". Type and
    // agency match in any letter case. Code 1 is an unknown agency and code 2 an unknown type.
    // After 999999 is drawn, code 3 shows that six digits have run out.
    const QString prefix =
        QStringLiteral("VPD%1PWN").arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(Draw(Site.Db(), "PWN", "VPD"), std::make_pair(0, prefix + "000001"));
    EXPECT_EQ(Draw(Site.Db(), "pwn", "vpd"), std::make_pair(0, prefix + "000002"));
    EXPECT_EQ(Draw(Site.Db(), "PWN", "XYZ"),
              std::make_pair(1, QString("Agency 'XYZ' does not exist in table CfgAgncy.")));
    EXPECT_EQ(Draw(Site.Db(), "ZZZ", "VPD"),
              std::make_pair(2, QString("Number type 'ZZZ' is not set up.")));
    Site.Exec("UPDATE CfgNextNumber SET NextNumber = 999999");
    EXPECT_EQ(Draw(Site.Db(), "PWN", "VPD"), std::make_pair(0, prefix + "999999"));
    EXPECT_EQ(Draw(Site.Db(), "PWN", "VPD").first, 3);
}

TEST_F(Numbering, ConnectionsDrawingAtOnceNeverShareANumber) {
    // Eight threads, each with its own connection, draw 1000 numbers apiece into their own list,
    // so no list is shared. Every draw must succeed, and 8000 distinct numbers proves no two
    // connections got the same one.
    constexpr int Connections = 8, Draws = 1000;
    QVector<QStringList> drawn(Connections);
    std::vector<std::thread> workers;
    for (int c = 0; c < Connections; ++c)
        workers.emplace_back([&, c] {
            auto db = Site.Connect();
            for (int i = 0; i < Draws; ++i) {
                const auto [code, number] = Draw(*db, "PWN", "VPD");
                if (code == 0)
                    drawn[c].append(number);
            }
        });
    for (auto& w : workers)
        w.join();
    QSet<QString> distinct;
    for (const auto& list : drawn) {
        EXPECT_EQ(list.size(), Draws);
        for (const auto& n : list)
            distinct.insert(n);
    }
    EXPECT_EQ(distinct.size(), Connections * Draws);
}
} // namespace
