#include "TestSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqRoutines.h"

#include <QDateTime>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Calls a routine through a routine dataset, as the data modules do.
class Routine {
public:
    Routine(TVqSQLDatabase& ADb, const char* AName) {
        InstallServerRoutines();
        FProc.SetConnection(&ADb);
        FProc.SetStoredProcName(AName);
        FProc.Prepare();
    }
    Routine& Set(const char* AName, const QVariant& AValue) {
        FProc.ParamByName(AName).SetValue(AValue);
        return *this;
    }
    Routine& Exec() {
        FProc.ExecProc();
        return *this;
    }
    QVariant Get(const char* AName) { return FProc.ParamByName(AName).Value(); }

private:
    TVqMSStoredProc FProc;
};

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
        Routine r(site.Db(), "vqsp_CheckPasswordStrength");
        r.Set("UserName", "jsmith").Set("Password", c.Password).Exec();
        EXPECT_EQ(r.Get("ErrorMessage").toString(), QString(c.Problem)) << c.Password;
        EXPECT_EQ(r.Get("RETURN_VALUE").toBool(), QString(c.Problem).isEmpty()) << c.Password;
    }
}
// A site with a user JDOE (password SECRET123, changed today) of the agency VPD.
class SignIn : public testing::Test {
protected:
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

    Result Login(const char* AUser, const char* APassword, bool APrimary = true) {
        Routine r(Site.Db(), "vqsp_Login");
        r.Set("UserName", AUser).Set("Password", APassword).Set("PrimaryLogin", APrimary);
        r.Set("ModuleName", "Pawn Transactions").Set("ModuleVersion", "1.0").Exec();
        return {r.Get("RETURN_VALUE").toInt(), r.Get("ErrorMessage").toString(),
                r.Get("PasswordExpired").toBool(), r.Get("LoginSessionKey").toString()};
    }

    int Count(const QString& ASql) { return QueryScalar(Site.Db(), ASql).toInt(); }

    TTestSite Site;
};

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

TEST_F(SignIn, FiveFailuresLockTheAccountForTenMinutes) {
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Login("JDOE", "WRONG1234").Message, "Invalid user name or password.");
    const QString locked = "The account is locked for ten minutes after five failed sign-ins.";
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

TEST_F(SignIn, PasswordExpiresWhenAskedForOrTooOld) {
    Site.Exec("UPDATE Users SET PwdChangeNow = 1");
    EXPECT_TRUE(Login("JDOE", "SECRET123").Expired);
    Site.Db().ExecSQL("UPDATE Users SET PwdChangeNow = 0, PwdLastChanged = :d",
                      {QDateTime::currentDateTime().addDays(-100)});
    EXPECT_TRUE(Login("JDOE", "SECRET123").Expired);
    Site.Exec("INSERT INTO SHAREDINI (UniqueKey, VariableGroup, VariableId, VariableValue) "
              "VALUES ('S1', 'Security', 'PasswordExpiryDays', '200')");
    EXPECT_FALSE(Login("JDOE", "SECRET123").Expired);
}

TEST_F(SignIn, HistoryOfASignInWithoutTheDialog) {
    Routine r(Site.Db(), "vqsp_WriteLoginHistory");
    r.Set("UserName", "JDOE").Set("Success", true).Set("PrimaryLogin", true).Exec();
    EXPECT_EQ(r.Get("LoginSessionKey").toString().size(), 22);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginHistory WHERE Success = 1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LoginSessions"), 1);
}

// Numbers of one type, agency and year count up from 000001.
class Numbering : public testing::Test {
protected:
    void SetUp() override {
        Site.CreateSchema();
        Site.Exec("INSERT INTO CFGAGNCY (UNIQUEKEY, ORG_ABBREV, ORG, [PRIMARY]) VALUES ('A1', "
                  "'VPD', 'Velqora Police Department', 1)");
        Site.Db().ExecSQL("INSERT INTO CfgNextNumber (UniqueKey, TYPE, AGENCY, YEAR, ServerKey, "
                          "NextNumber) VALUES ('N1', 'PWN', 'VPD', :y, '', 1)",
                          {QDate::currentDate().year()});
    }

    static std::pair<int, QString> Draw(TVqSQLDatabase& ADb, const char* AType,
                                        const char* AAgency) {
        Routine r(ADb, "vqsp_GetNextNumber");
        r.Set("NumberType", AType).Set("Agency", AAgency).Set("ServerKey", "").Exec();
        return {r.Get("RETURN_VALUE").toInt(), r.Get("NextNumber").toString()};
    }

    TTestSite Site;
};

TEST_F(Numbering, DrawsNumbersInTurnAndRefusesWhatItCannotDraw) {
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
