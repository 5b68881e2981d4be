#pragma once

#include "VqConfigInfo.h"
#include "VqMSAccess.h"
#include "VqProcessWide.h"
#include "VqSQLDatabase.h"
#include "VqSignedInUser.h"
#include "utUserAccess.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

class IVqSignIn;

// The user-access data module: signs the user in against the employee database, holds the
// signed-in user's name and server login key for the run, tells other modules when somebody
// signed in, answers questions about users, their agency and access levels, and changes
// passwords through the server's routines. It asks the user for credentials through the sign-in
// interface that the program installs.
class TdtmAccess : public QObject, public IVqSignedInUser, public TVqProcessWide<TdtmAccess> {
    Q_OBJECT
public:
    using TAfterLoginEvent = std::function<void(TdtmAccess* ASender)>;

    explicit TdtmAccess(QObject* AParent = nullptr);
    ~TdtmAccess() override;

    // Signs a user in and returns the user name, or empty when nobody signed in.
    QString Login(const QString& ADialogCaption, bool APrimaryLogin);
    // Installs what asks the user to sign in (not owned); without it a sign-in that has to ask
    // fails with a message.
    void SetSignIn(IVqSignIn* AValue) { FSignIn = AValue; }
    // Ends the primary sign-in on the server.
    void Logout();
    // Makes ACommandLineLoginName the signed-in user without the dialog.
    void SetUserName(const QString& ACommandLineLoginName, bool APrimaryLogin);
    void AddAfterLoginEvent(const TAfterLoginEvent& AAfterLoginEvent);
    // The process's login name, at most 30 characters.
    QString GetWindowsUserName() const;

    QString UserName() const override { return FUserName; }
    const QString& Password() const { return FPassword; }
    const QString& LoginSessionKey() const { return FLoginSessionKey; }
    // The signed-in user's office telephone, cached until Logout.
    QString Telephone();
    bool CanViewJuvenileInfo() const { return FCanViewJuvenileInfo; }
    bool AllowAllAgencyAccess() const { return FAllowAllAgencyAccess; }
    bool UseWindowsAuthentication() const { return FUseWindowsAuthentication; }
    // The signed-in user's agency abbreviation.
    const QString& AgencyAbbrev() const { return xsAgencyAbbrev; }
    QString LibPath() const { return VqConfigInfo.LibPath(); }
    // Seconds the "Invalid Login Attempt" message stays up.
    int InvalidLoginSeconds() const { return FInvalidLoginSeconds; }
    void SetInvalidLoginSeconds(int AValue) { FInvalidLoginSeconds = AValue; }

    // Identity look-ups; texts trimmed, empty when nothing is found.
    QString GetLoginName(const QString& APerNo);
    QString GetLoginOFFNAME(const QString& ALoginName);
    QString GetLoginOFFRANK(const QString& ALoginName);
    QString GetLoginRank(const QString& ALoginName);
    QString GetLoginOFFBADGE(const QString& ALoginName);
    QString GetLoginSSN(const QString& ALoginName);
    QString GetUserUnit(const QString& ALoginName);
    QString GetUserLongName(const QString& ALoginName, bool bLastNameFirst);
    QString GetEmployeeNameByPerNo(const QString& APerNo);
    QString GetUserPrimaryAgency(const QString& AUserName) override;
    QString GetPrimaryAgency();
    QString GetAgencyNameFromAbrev(const QString& AAgencyAbbrev);
    QString GetPrimaryAgencyState(const QString& AAgencyAbbrev);
    bool CheckUserExists(const QString& ALoginName);

    // Access levels.
    QString GetAccessLevel(const QString& ALoginName, const QString& ASuite, const QString& AModule,
                           const QString& ASection);
    QString GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite,
                                  const QString& AModule, const QString& ASection);
    QString GetLoginPERNO(const QString& ALoginName) override;
    QString GetAccessLevelByAgency(const QString& sLoginName, const QString& sSuite,
                                   const QString& sModule, const QString& sSection,
                                   const QString& sAgency);
    QString GetAccessLevelByReportNumber(const QString& sLoginName, const QString& sSuite,
                                         const QString& sModule, const QString& sSection,
                                         const QString& sReportNumber);
    void AddAccessLevel(const QString& sSuite, const QString& sModule, const QString& sSection,
                        const QString& sLevel, const QString& sModuleDesc,
                        const QString& sSectionDesc, const QString& sLevelDesc);
    void DeleteAccessLevel(const QString& sSuite, const QString& sModule, const QString& sSection,
                           const QString& sLevel);
    void AddUserAccess(const QString& sSuite, const QString& sModule, const QString& sSection,
                       const QString& sLevel, const QString& sPerno);

    // Passwords, checked and stored by the server's routines.
    bool CheckUserPassWord(const QString& sLoginName, const QString& sPassWord);
    bool CheckPasswordStrength(const QString& ALoginName, const QString& ANewPassword,
                               QString& AErrorMessage);
    bool UpdateUserPassword(const QString& ALoginName, const QString& ANewPassword,
                            QString& AErrorMessage);

    TUserAccessHelper& UserAccessHelper() const { return *FUserAccessHelper; }

    TVqConfigInfo VqConfigInfo;
    TVqSQLDatabase dbEmpMast;
    TVqSQLDatabase dbUserAccess;
    TVqSQLDatabase dbCFG;
    TVqMSQuery qryFindUserByWindowsUserName;
    TVqMSQuery qryFindEmployeeByUserName;
    TVqMSQuery sqlEmpMast_Select;

protected:
    // The process's login name, in full, as the operating system gives it.
    virtual QString OsIdentity() const;

private:
    // Runs AQuery again with a new value of its one parameter.
    static void reopen(TVqMSQuery& AQuery, const QString& AParam, const QVariant& AValue);
    // The employee row of the user with ALoginName by upper-case column name; empty when the
    // user or the employee is missing.
    QHash<QString, QString> employeeRow(const QString& ALoginName);
    // One column of that row, trimmed.
    QString employeeValue(const QString& ALoginName, const QString& AColumn);
    // The greatest length of a user name.
    int userNameLength() const;
    // The sign-in by the operating-system identity, when the configuration allows it: true when
    // a Users row vouches for the identity, whose user is then signed in.
    bool signInByOs();
    // Asks for credentials until the server accepts them or the user gives up; returns the user
    // name of a sign-in that stands, else empty.
    QString signInByDialog(const QString& ADialogCaption, bool APrimaryLogin);
    // Takes on a sign-in whose credentials the server accepted: one the server held back for a
    // password change (AHeldBack) is recorded now and gets its session; a primary one keeps its
    // user, password and session for the run.
    void acceptSignIn(const QString& AUserName, const QString& APassword, QString ASessionKey,
                      bool AHeldBack, bool APrimaryLogin);
    // Records a successful sign-in that the server's login check did not record; returns the
    // session key the server gave it.
    QString writeLoginHistory(const QString& AUserName, bool APrimaryLogin);
    // What follows every sign-in: the user's agency, the crash reporter's details, the
    // juvenile right, the after-login events.
    void signedIn();

    QString FUserName;
    QString FPassword;
    QString FLoginSessionKey;
    QString FTelephone;
    bool FTelephoneRead = false;
    bool FCanViewJuvenileInfo = false;
    bool FAllowAllAgencyAccess = true;
    bool FUseWindowsAuthentication = false;
    QString xsAgencyAbbrev;
    QList<TAfterLoginEvent> FAfterLoginEvents;
    IVqSignIn* FSignIn = nullptr;
    std::unique_ptr<TUserAccessHelper> FUserAccessHelper;
    QString FModuleName;
    QString FModuleVersion;
    int FInvalidLoginSeconds = 5;
};

// The process-wide access module: the first one created, until it is freed.
inline TdtmAccess* dtmAccess() {
    return TdtmAccess::Instance();
}
