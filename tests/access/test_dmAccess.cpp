/*
 * Tests the access module through the program's real sign-in and password windows against a seeded
 * site database. The fixture's modal driver answers each window, as it opens, with the steps
 * queued through Then. Scripted prompts record each message instead of showing it. Each test
 * checks what Login and the look-up methods return, and the rows left in LoginSessions,
 * LoginHistory and Users. Configure rewrites the site's configuration file, and the tests build a
 * fresh module after each call to read the new setting.
 */
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqRoutines.h"
#include "VqSignInWindows.h"
#include "VqSystemInfo.h"
#include "VqUniqueID.h"
#include "dmAccess.h"
#include "fmChangePassword.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using TStep = TModalDriver::TStep;

// Fills the password change dialog's new boxes and presses OK.
TStep NewPassword(const QString& APassword, const QString& AConfirmation) {
    // The lambda captures the strings by value, so they are still valid when the driver runs the
    // step later. keyClicks types key by key, so the edits react as they would to a user.
    return [=](QWidget* AWindow) {
        QTest::keyClicks(TModalDriver::Find<QLineEdit>(AWindow, "edtNewPassword"), APassword);
        QTest::keyClicks(TModalDriver::Find<QLineEdit>(AWindow, "edtConfirmNewPassword"),
                         AConfirmation);
        TModalDriver::Find<QPushButton>(AWindow, "btnOK")->click();
    };
}

// The access module of a process whose operating-system login name is AName.
class TOsUserAccess : public TdtmAccess {
public:
    // Signs in through the given interface with the invalid-login seconds at zero, the same as
    // Module().
    TOsUserAccess(const QString& AName, IVqSignIn* ASignIn) : FName(AName) {
        SetSignIn(ASignIn);
        SetInvalidLoginSeconds(0);
    }

protected:
    // Lets a test choose the login name that operating-system sign-in compares, without changing
    // the user the test runs as.
    QString OsIdentity() const override { return FName; }

private:
    QString FName;
};

class Access : public ::testing::Test {
protected:
    // Sets a key of the [UserAccess] section, the last one of the configuration file.
    void Configure(const QString& AKey, const QString& AValue) {
        QFile ini(Site.ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList lines = QString::fromUtf8(ini.readAll()).split(u'\n');
        ini.close();
        // Drops any earlier line for the key, so the file never holds it twice.
        lines.removeIf([&](const QString& ALine) { return ALine.startsWith(AKey + u'='); });
        // The new line lands in [UserAccess] only because that section is the last one in the
        // file.
        lines.append(AKey + u'=' + AValue);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
        ini.write(lines.join(u'\n').toUtf8() + '\n');
    }
    // Each call gives a new module, which reads the configuration afresh. The module signs in
    // through SignInWindows, so queued driver steps answer it.
    std::unique_ptr<TdtmAccess> Module() {
        auto module = std::make_unique<TdtmAccess>();
        module->SetSignIn(&SignInWindows);
        module->SetInvalidLoginSeconds(0);
        return module;
    }
    void AddUser(const QString& AUser, const QString& APerNo, const QString& APassword,
                 const QVariantList& AEmployee = {}) {
        // The user starts with no operating-system identity, operating-system sign-in off and no
        // forced password change.
        Site.Db().ExecSQL("INSERT INTO Users (UniqueKey, UserName, PerNo, WindowsUserName, "
                          "UseWindowsAuthentication, EncryptedPassword, PwdLastChanged, "
                          "PwdChangeNow) VALUES (:k, :u, :p, :w, 0, :pw, :t, 0)",
                          {NewUniqueKey(), AUser, APerNo, QVariant(), EncryptPassword(APassword),
                           QDateTime::currentDateTime()});
        QVariantList employee{NewUniqueKey(), APerNo};
        // AEmployee fills FNAME, MNAME, LNAME, EMPID, BADGE_NUMBER, Office_No, PrimaryAgency and
        // NAME in that order. With none given, all eight are blank. For example, "555-0100" in the
        // sixth place is what Telephone() later returns.
        employee += AEmployee.isEmpty() ? QVariantList{"", "", "", "", "", "", "", ""} : AEmployee;
        Site.Db().ExecSQL("INSERT INTO EmpMast (UNIQUEKEY, PERNO, FNAME, MNAME, LNAME, EMPID, "
                          "BADGE_NUMBER, Office_No, PrimaryAgency, NAME) VALUES (:k, :p, :f, :m, "
                          ":l, :e, :b, :o, :a, :n)",
                          employee);
    }
    QVariant Scalar(const QString& ASql, const QVariantList& AParams = {}) {
        return QueryScalar(Site.Db(), ASql, AParams);
    }

    TSeededSite Site;
    TScriptedPrompts Prompts;
    TModalDriver Driver;
    // The sign-in asks through the program's windows, which the driver fills in.
    TVqSignInWindows SignInWindows;
};

TEST_F(Access, DialogSignInRetriesAfterAWrongPasswordAndHoldsTheSession) {
    auto module = Module();
    int afterLogin = 0;
    module->AddAfterLoginEvent([&](TdtmAccess* ASender) {
        EXPECT_EQ(ASender, module.get());
        ++afterLogin;
    });
    Driver
        .Then([](QWidget* AWindow) {
            // Login was asked with its second argument true, so the window offers the panel to
            // request a password change.
            EXPECT_EQ(AWindow->windowTitle(), "Korvantis Login: Pawn Transactions");
            EXPECT_TRUE(TModalDriver::Find<QWidget>(AWindow, "pnlRequestChangePassword")
                            ->isVisibleTo(AWindow));
            SignInStep("ADMIN", "WRONG2026")(AWindow);
        })
        .Then(SignInStep("ADMIN", TSeededSite::AdminPassword()));
    EXPECT_EQ(module->Login("Pawn Transactions", true), "ADMIN");
    ASSERT_EQ(Prompts.Shown().size(), 1);
    EXPECT_EQ(Prompts.Shown()[0].Kind, "timedMessage");
    EXPECT_EQ(Prompts.Shown()[0].Title, "Invalid Login Attempt");
    // Only the wrong password produces a message. The second attempt succeeds without one.
    EXPECT_EQ(Prompts.Shown()[0].Text, "Invalid user name or password.");
    EXPECT_EQ(afterLogin, 1);
    EXPECT_EQ(module->UserName(), "ADMIN");
    EXPECT_EQ(module->AgencyAbbrev(), TSeededSite::Agency());
    EXPECT_TRUE(module->CanViewJuvenileInfo());
    const QString key = module->LoginSessionKey();
    ASSERT_EQ(key.size(), 22);
    EXPECT_TRUE(
        Scalar("SELECT LogoutTime FROM LoginSessions WHERE UniqueKey = :k", {key}).isNull());
    // Two history rows: the failed attempt and the successful one.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LoginHistory WHERE UserName = 'ADMIN'").toInt(), 2);

    // Logging out clears the user, the session key and the juvenile right, and stamps LogoutTime
    // on the session row.
    module->Logout();
    EXPECT_TRUE(module->UserName().isEmpty());
    EXPECT_TRUE(module->LoginSessionKey().isEmpty());
    EXPECT_FALSE(module->CanViewJuvenileInfo());
    EXPECT_FALSE(
        Scalar("SELECT LogoutTime FROM LoginSessions WHERE UniqueKey = :k", {key}).isNull());
}

TEST_F(Access, TooLongUserNamesAreCutAndCancelGivesNobody) {
    AddUser("LONGNAMEUSER015", "P15", "LONGPASS15");
    auto module = Module();
    // The typed name is 20 characters long. It signs in as its first 15, "LONGNAMEUSER015", which
    // matches the stored user.
    Driver.Then(SignInStep("LONGNAMEUSER015EXTRA", "LONGPASS15"));
    EXPECT_EQ(module->Login("Pawn Transactions", true), "LONGNAMEUSER015");

    // A wrong password keeps the dialog open for the next step, and the cancel then makes Login
    // return empty.
    Driver.Then(SignInStep("ADMIN", "WRONG2026")).Then(PressStep("btnCancel"));
    EXPECT_EQ(module->Login("Pawn Transactions", true), "");
    EXPECT_TRUE(module->UserName().isEmpty());
    EXPECT_EQ(Prompts.Shown().size(), 1);
    // Both queued steps were used, so the dialog stayed open after the refusal.
    EXPECT_EQ(Driver.Pending(), 0);
}

TEST_F(Access, OperatingSystemSignInNeedsTheSwitchAndTheUsersConsent) {
    AddUser("DESKTOP", "P77", "DESKTOP2026");
    Site.Db().ExecSQL("UPDATE Users SET WindowsUserName = :w, UseWindowsAuthentication = 1 WHERE "
                      "UserName = 'DESKTOP'",
                      {OsUserName()});
    {
        // Switch off: the dialog asks.
        auto module = Module();
        // The configuration switch is still off, so the matching identity alone does not sign in
        // and the dialog opens.
        Driver.Then(PressStep("btnCancel"));
        EXPECT_EQ(module->Login("Pawn Transactions", true), "");
        EXPECT_EQ(Driver.Pending(), 0);
    }
    Configure("UseWindowsAuthentication", "1");
    {
        auto module = Module();
        // No step is queued, so this sign-in has to finish without any window.
        EXPECT_EQ(module->Login("Pawn Transactions", true), "DESKTOP");
        EXPECT_EQ(module->UserName(), "DESKTOP");
        // Not a primary sign-in on the server: no session to end.
        EXPECT_TRUE(module->LoginSessionKey().isEmpty());
        EXPECT_EQ(
            Scalar("SELECT PrimaryLogin FROM LoginHistory WHERE UserName = 'DESKTOP'").toInt(), 0);
    }
    // The user's row does not allow it: the dialog asks.
    Site.Db().ExecSQL("UPDATE Users SET UseWindowsAuthentication = 0 WHERE UserName = 'DESKTOP'");
    // With the switch on but the user's own flag cleared, the dialog opens again.
    auto module = Module();
    Driver.Then(PressStep("btnCancel"));
    EXPECT_EQ(module->Login("Pawn Transactions", true), "");
    EXPECT_EQ(Driver.Pending(), 0);
}

// Only the whole login name, letter for letter, signs its user in; any other gets the dialog.
TEST_F(Access, OperatingSystemSignInNeedsTheIdentityExactly) {
    AddUser("DESKTOP", "P77", "DESKTOP2026");
    AddUser("OTHER", "P78", "OTHER2026");
    Configure("UseWindowsAuthentication", "1");
    // This name is 33 characters long, more than the 30 a stored identity keeps.
    const QString longName = "j.smith.of.the.records.department";
    const struct {
        QString Os;
        QVariant Desktop; // the stored identities of the two users
        QVariant Other;
        QString SignedIn; // empty: the dialog asks
    } cases[] = {
        {"jsmith", "jsmith", QVariant(), "DESKTOP"}, {"JSMITH", "jsmith", QVariant(), ""},
        {"jsmith", "JSMITH", QVariant(), ""},        {"jsmith", "JSMITH", "jsmith", "OTHER"},
        {"jsmith", "jsmith", "JSMITH", "DESKTOP"},   {longName, longName.left(30), QVariant(), ""},
        {longName, longName, QVariant(), ""}, // longer than a stored identity can be
    };
    // Each case rewrites both users' stored identities, cut to 30 characters, before it signs in.
    // A null identity stays null.
    for (const auto& c : cases) {
        for (const auto& [user, identity] :
             {std::pair{"DESKTOP", c.Desktop}, std::pair{"OTHER", c.Other}})
            Site.Db().ExecSQL(
                "UPDATE Users SET WindowsUserName = :w, UseWindowsAuthentication = "
                "1 WHERE UserName = :u",
                {identity.isNull() ? QVariant() : QVariant(identity.toString().left(30)), user});
        TOsUserAccess module(c.Os, &SignInWindows);
        // The reported name is cut to 30 characters. The last two cases still fail, so the
        // comparison uses the whole login name.
        EXPECT_EQ(module.GetWindowsUserName(), c.Os.left(30));
        // A cancel is queued only when the dialog is expected. Pending() of zero then shows that
        // the dialog opened exactly in those cases.
        if (c.SignedIn.isEmpty())
            Driver.Then(PressStep("btnCancel"));
        // Matching is case-sensitive. For example, "jsmith" against DESKTOP's "JSMITH" and OTHER's
        // "jsmith" signs in OTHER.
        EXPECT_EQ(module.Login("Pawn Transactions", true), c.SignedIn)
            << c.Os.toStdString() << " / " << c.Desktop.toString().toStdString();
        EXPECT_EQ(Driver.Pending(), 0) << c.Os.toStdString();
    }
}

TEST_F(Access, ExpiredPasswordMustBeChangedForTheSignInToStand) {
    Site.Db().ExecSQL("UPDATE Users SET PwdChangeNow = 1 WHERE UserName = 'ADMIN'");
    auto module = Module();
    Driver.Then(SignInStep("ADMIN", TSeededSite::AdminPassword())).Then([](QWidget* AWindow) {
        EXPECT_EQ(TModalDriver::Find<QLabel>(AWindow, "lblMessage")->text(),
                  "Your password has expired and must be changed.");
        // The forced change does not ask for the old password again.
        EXPECT_FALSE(TModalDriver::Find<QWidget>(AWindow, "pnlOldPassword")->isVisibleTo(AWindow));
        PressStep("btnCancel")(AWindow);
    });
    EXPECT_EQ(module->Login("Pawn Transactions", true), "");
    EXPECT_TRUE(module->LoginSessionKey().isEmpty());
    // Given up: no session and no successful sign-in on record.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LoginSessions WHERE UserName = 'ADMIN'").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LoginHistory WHERE UserName = 'ADMIN' AND Success = 1")
                  .toInt(),
              0);
    // The stored form is kept so the test can show that a later change rewrites it.
    const QString before =
        Scalar("SELECT EncryptedPassword FROM Users WHERE UserName = 'ADMIN'").toString();

    Driver.Then(SignInStep("ADMIN", TSeededSite::AdminPassword()))
        .Then(NewPassword("NEWPASS2027", "NEWPASS2027"));
    // After the change, the sign-in stands and opens one session, recorded as a successful history
    // row with the same key.
    EXPECT_EQ(module->Login("Pawn Transactions", true), "ADMIN");
    const QString key = module->LoginSessionKey();
    ASSERT_EQ(key.size(), 22);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LoginSessions WHERE UserName = 'ADMIN' AND LogoutTime "
                     "IS NULL AND UniqueKey = :k",
                     {key})
                  .toInt(),
              1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LoginHistory WHERE UserName = 'ADMIN' AND Success = 1 "
                     "AND LoginSessionKey = :k",
                     {key})
                  .toInt(),
              1);
    // The change clears the forced-change flag and stores the new password in a form
    // PasswordMatches accepts.
    EXPECT_EQ(Scalar("SELECT PwdChangeNow FROM Users WHERE UserName = 'ADMIN'").toInt(), 0);
    const QString after =
        Scalar("SELECT EncryptedPassword FROM Users WHERE UserName = 'ADMIN'").toString();
    EXPECT_NE(after, before);
    EXPECT_TRUE(PasswordMatches(after, "NEWPASS2027"));
}

TEST_F(Access, RequestedChangeShowsTheDialogWithoutAMessage) {
    auto module = Module();
    // The third argument of SignInStep requests a change from the sign-in window. The change
    // dialog then hides its message panel.
    Driver.Then(SignInStep("ADMIN", TSeededSite::AdminPassword(), true)).Then([](QWidget* AWindow) {
        EXPECT_FALSE(TModalDriver::Find<QWidget>(AWindow, "pnlMessage")->isVisibleTo(AWindow));
        PressStep("btnCancel")(AWindow);
    });
    EXPECT_EQ(module->Login("Pawn Transactions", true), "");
    // The sign-in does not stand: the session it opened is closed again.
    EXPECT_TRUE(module->LoginSessionKey().isEmpty());
    const auto sessions = [&](const char* ACondition, const QVariantList& AParams = {}) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM LoginSessions WHERE UserName = "
                                     "'ADMIN' AND %1")
                          .arg(ACondition),
                      AParams)
            .toInt();
    };
    // The session opened by the correct password is closed again when the change is cancelled.
    EXPECT_EQ(sessions("LogoutTime IS NOT NULL"), 1);
    EXPECT_EQ(sessions("LogoutTime IS NULL"), 0);

    Driver.Then(SignInStep("ADMIN", TSeededSite::AdminPassword(), true))
        .Then(NewPassword("NEWPASS2027", "NEWPASS2027"));
    EXPECT_EQ(module->Login("Pawn Transactions", true), "ADMIN");
    ASSERT_EQ(module->LoginSessionKey().size(), 22);
    EXPECT_EQ(sessions("LogoutTime IS NULL AND UniqueKey = :k", {module->LoginSessionKey()}), 1);
    // Only one session is open, so the closed session from the first attempt is not reopened.
    EXPECT_EQ(sessions("LogoutTime IS NULL"), 1);
}

TEST_F(Access, PasswordDialogReportsEachRefusalAndStaysOpen) {
    auto module = Module();
    Driver.Then([&](QWidget* AWindow) {
        auto* old = TModalDriver::Find<QLineEdit>(AWindow, "edtOldPassword");
        auto* fresh = TModalDriver::Find<QLineEdit>(AWindow, "edtNewPassword");
        auto* confirm = TModalDriver::Find<QLineEdit>(AWindow, "edtConfirmNewPassword");
        auto* ok = TModalDriver::Find<QPushButton>(AWindow, "btnOK");
        EXPECT_EQ(TModalDriver::Find<QLineEdit>(AWindow, "edtUserName")->text(), "ADMIN");
        const auto attempt = [&](const char* AOld, const char* ANew, const char* AConfirm) {
            old->setText(AOld);
            fresh->setText(ANew);
            confirm->setText(AConfirm);
            ok->click();
        };
        // A wrong old password clears the old and new boxes.
        attempt("WRONG", "GOODPASS1", "GOODPASS1");
        EXPECT_TRUE(old->text().isEmpty() && fresh->text().isEmpty());
        // Mismatched confirmation and then a six-character password, below the minimum of 8, are
        // each refused with a message. The window stays open.
        attempt("ADMIN2026", "GOODPASS1", "GOODPASS2");
        attempt("ADMIN2026", "SHORT1", "SHORT1");
        EXPECT_TRUE(AWindow->isVisible());
        attempt("ADMIN2026", "GOODPASS1", "GOODPASS1");
    });
    // The dialog upper-cases the name, showing "ADMIN" for "admin". It returns true once the valid
    // attempt closes it.
    EXPECT_TRUE(ShowChangePasswordDialog("admin", true, ""));
    EXPECT_EQ(Prompts.Texts(),
              (QStringList{"The old password is incorrect.",
                           "The passwords you typed do not match. Type the same \npassword in "
                           "both text boxes.",
                           "The password must be 8 to 15 characters long."}));
    EXPECT_TRUE(module->CheckUserPassWord("ADMIN", "GOODPASS1"));

    try {
        // An unknown user fails before any window opens, and the message names the user in
        // capitals.
        ShowChangePasswordDialog("nobody", false, "");
        ADD_FAILURE() << "dialog shown for an unknown user";
    } catch (const EVqError& e) {
        EXPECT_EQ(e.Message(), "User 'NOBODY' does not exist.");
    }
    Site.Db().ExecSQL("DELETE FROM Users WHERE UserName = 'ADMIN'");
    QString problem;
    // With the user's row gone, the update fails and reports why through the out parameter.
    EXPECT_FALSE(module->UpdateUserPassword("ADMIN", "GOODPASS3", problem));
    EXPECT_EQ(problem, "Unable to update password.");
}

TEST_F(Access, LevelsAreTrimmedCapitalsAndCachedForTheRun) {
    AddUser("JDOE", "P200", "JDOEPASS1");
    Site.Db().ExecSQL("INSERT INTO ACCESSv4 (SUITE, MODULE, SECTION, LEVEL, PERNO, UNIQUEKEY) "
                      "VALUES ('RMS', 'PAWN', 'RUN', ' fa ', 'P200', :k)",
                      {NewUniqueKey()});
    auto caching = Module();
    // The stored level " fa " comes back trimmed and in capitals, and the lower-case arguments
    // still match.
    EXPECT_EQ(caching->GetAccessLevel("jdoe", "rms", "pawn", "run"), "FA");
    // A section with no grant, an empty user or an unknown user each give "XX".
    EXPECT_EQ(caching->GetAccessLevel("JDOE", "RMS", "PAWN", "HITS"), "XX");
    EXPECT_EQ(caching->GetAccessLevel("", "RMS", "PAWN", "RUN"), "XX");
    EXPECT_EQ(caching->GetAccessLevel("NOBODY", "RMS", "PAWN", "RUN"), "XX");
    caching->AddUserAccess("RMS", "PAWN", "HITS", "LA", "P200");
    // A caching module keeps the levels it read at first, so a grant made during the run is not
    // seen.
    EXPECT_EQ(caching->GetAccessLevel("JDOE", "RMS", "PAWN", "HITS"), "XX");
    Configure("PermissionCaching", "0");
    auto plain = Module();
    // With PermissionCaching at 0, a new module reads the grant straight away.
    EXPECT_EQ(plain->GetAccessLevel("JDOE", "RMS", "PAWN", "HITS"), "LA");
    // Granting a level the user has makes it full.
    plain->AddUserAccess("RMS", "PAWN", "HITS", "LA", "P200");
    EXPECT_EQ(plain->GetAccessLevel("JDOE", "RMS", "PAWN", "HITS"), "FA");
}

TEST_F(Access, OtherAgenciesRecordsFollowTheAgencyRuleWhenItIsOn) {
    // The seventh employee field makes JDOE's agency VPD.
    AddUser("JDOE", "P200", "JDOEPASS1", {"JOHN", "", "DOE", "", "", "", "VPD", "DOE, JOHN"});
    Site.Db().ExecSQL("INSERT INTO ACCESSv4 (SUITE, MODULE, SECTION, LEVEL, PERNO, UNIQUEKEY) "
                      "VALUES ('RMS', 'PAWN', 'RUN', 'FA', 'P200', :k)",
                      {NewUniqueKey()});
    const auto level = [](TdtmAccess& AModule, const char* AReport) {
        return AModule.GetAccessLevelByReportNumber("JDOE", "RMS", "PAWN", "RUN", AReport);
    };
    auto open = Module();
    // Under the default setting, another agency's record gets the user's full level.
    EXPECT_EQ(level(*open, "OTH26PWN000001"), "FA");
    Configure("AllowAllAgencyAccess", "0");
    auto restricted = Module();
    // With AllowAllAgencyAccess off, a report number with another agency's prefix drops FA to LA.
    // The user's own prefix, a number without an agency prefix and an empty number keep FA.
    EXPECT_EQ(level(*restricted, "OTH26PWN000001"), "LA");
    EXPECT_EQ(level(*restricted, "VPD26PWN000001"), "FA");
    EXPECT_EQ(level(*restricted, "ABCDE1"), "FA"); // no agency prefix
    EXPECT_EQ(level(*restricted, ""), "FA");
    // No grant for the section gives "XX" whatever the agency.
    EXPECT_EQ(restricted->GetAccessLevelByAgency("JDOE", "RMS", "PAWN", "HITS", "OTH"), "XX");
}

TEST_F(Access, IdentityLookUps) {
    AddUser("JDOE", "P200", "JDOEPASS1",
            {"JOHN", "", "DOE", "E12", "B34", "555-0100", "", "DOE, JOHN"});
    AddUser("MSMITH", "P201", "SMITHPASS1",
            {"MARY", "ANN", "SMITH", "", "", "", "OTH", "SMITH, MARY"});
    auto module = Module();
    // The second argument puts the last name first. A middle name follows the first name in both
    // forms.
    EXPECT_EQ(module->GetUserLongName("JDOE", false), "JOHN DOE");
    EXPECT_EQ(module->GetUserLongName("JDOE", true), "DOE, JOHN");
    EXPECT_EQ(module->GetUserLongName("MSMITH", false), "MARY ANN SMITH");
    EXPECT_EQ(module->GetUserLongName("MSMITH", true), "SMITH, MARY ANN");
    // Gives the employee ID and badge joined by a slash, and empty for an unknown user.
    EXPECT_EQ(module->GetLoginOFFBADGE("JDOE"), "E12/B34");
    EXPECT_EQ(module->GetLoginOFFBADGE("NOBODY"), "");
    EXPECT_EQ(module->GetLoginOFFNAME("JDOE"), "DOE, JOHN");
    EXPECT_EQ(module->GetLoginName("P201"), "MSMITH");
    EXPECT_EQ(module->GetEmployeeNameByPerNo("P201"), "SMITH, MARY");
    // The user name is trimmed and matched in capitals.
    EXPECT_EQ(module->GetLoginPERNO(" jdoe "), "P200");
    EXPECT_TRUE(module->CheckUserExists("JDOE"));
    EXPECT_FALSE(module->CheckUserExists("NOBODY"));
    EXPECT_EQ(module->GetUserPrimaryAgency("MSMITH"), "OTH");
    EXPECT_EQ(module->GetPrimaryAgency(), TSeededSite::Agency());
    EXPECT_EQ(module->GetAgencyNameFromAbrev("VPD"), "Velqora Police Department");
    EXPECT_EQ(module->GetAgencyNameFromAbrev("NONE"), "");

    // Without an agency of their own users belong to the primary agency.
    Driver.Then(SignInStep("JDOE", "JDOEPASS1"));
    ASSERT_EQ(module->Login("Pawn Transactions", true), "JDOE");
    // JDOE's PrimaryAgency is blank, so after sign-in the module takes the site's primary agency.
    // Unlike ADMIN, JDOE cannot view juvenile information.
    EXPECT_EQ(module->AgencyAbbrev(), TSeededSite::Agency());
    EXPECT_EQ(module->Telephone(), "555-0100");
    EXPECT_FALSE(module->CanViewJuvenileInfo());
}

TEST_F(Access, CatalogueMaintenance) {
    auto module = Module();
    const auto count = [&](const char* ATable) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MODULE = 'NEWMOD'").arg(ATable))
            .toInt();
    };
    module->AddAccessLevel("RMS", "NEWMOD", "RUN", "FA", "New module", "Run", "Full access");
    // A second add of the same level leaves one catalogue row and keeps the first description.
    module->AddAccessLevel("RMS", "NEWMOD", "RUN", "FA", "Again", "Again", "Again");
    EXPECT_EQ(count("UAMODULES"), 1);
    EXPECT_EQ(Scalar("SELECT MODULEDESC FROM UAMODULES WHERE MODULE = 'NEWMOD'").toString(),
              "New module");
    module->AddUserAccess("RMS", "NEWMOD", "RUN", "FA", "ADMIN");
    EXPECT_EQ(count("ACCESSv4"), 1);
    // Deleting the level removes both the catalogue row and every grant of it.
    module->DeleteAccessLevel("RMS", "NEWMOD", "RUN", "FA");
    EXPECT_EQ(count("UAMODULES"), 0);
    EXPECT_EQ(count("ACCESSv4"), 0);
}
} // namespace
