/*
 * Keeps the signed-in user and answers questions about users, employees, agencies and access
 * levels over the configuration, employee and user access connections. Login ends the old session
 * for a primary sign-in, then tries the operating-system identity when enabled, or else asks
 * through FSignIn and the vqsp_Login routine. acceptSignIn or SetUserName record the user, and
 * signedIn fills the crash reporter and runs the after-login events. Logout ends the server
 * session and clears the user's name, password, session and cached details. Access questions go to
 * the helper chosen from the configuration, with keys trimmed and upper-cased.
 */
#include "dmAccess.h"

#include "VqCrashReporter.h"
#include "VqDBLib.h"
#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqPrompts.h"
#include "VqSchema.h"
#include "VqSignIn.h"
#include "VqSystemInfo.h"
#include "VqUniqueID.h"
#include "VqVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>

namespace {
// The suite the juvenile-information permission is looked up under.
const QString Suite = QStringLiteral("RMS");

// The user look-up; the name or number is always a bound parameter.
const QString xsUsersSql =
    QStringLiteral("SELECT /* 000042-000000 */ UserName, PerNo  FROM USERS (readuncommitted)");

// Runs a prepared server routine with the given inputs and returns it for its outputs.
class TRoutineCall {
public:
    // Prepared before any parameter is set, so Set and Get can address the routine's parameters by
    // name.
    TRoutineCall(TVqSQLDatabase& ADatabase, const QString& AName) {
        FProc.SetConnection(&ADatabase);
        FProc.SetStoredProcName(AName);
        FProc.Prepare();
    }
    // Returns the call itself so the inputs and Exec can be chained in one expression.
    TRoutineCall& Set(const char* AName, const QVariant& AValue) {
        FProc.ParamByName(QLatin1String(AName)).SetValue(AValue);
        return *this;
    }
    TRoutineCall& Exec() {
        FProc.ExecProc();
        return *this;
    }
    // Read after Exec for output parameters, RETURN_VALUE among them.
    QVariant Get(const char* AName) { return FProc.ParamByName(QLatin1String(AName)).Value(); }

private:
    TVqMSStoredProc FProc;
};

// A null result becomes an empty string.
QString trimmedScalar(TVqSQLDatabase& ADatabase, const QString& ASql, const QVariantList& AParams) {
    return QueryScalar(ADatabase, ASql, AParams).toString().trimmed();
}
} // namespace

TdtmAccess::TdtmAccess(QObject* AParent) : QObject(AParent) {
    setObjectName(QStringLiteral("dtmAccess"));
    BindConnection(dbCFG, "dbCFG", "Cfg", VqConfigInfo);
    BindConnection(dbEmpMast, "dbEmpMast", "EmpMast", VqConfigInfo);
    BindConnection(dbUserAccess, "dbUserAccess", "UserAccess", VqConfigInfo);
    const struct {
        TVqMSQuery& Query;
        const char* Name;
        const char* Sql;
    } queries[] = {
        {qryFindUserByWindowsUserName, "qryFindUserByWindowsUserName",
         "SELECT * FROM Users WHERE WindowsUserName = :WindowsUserName"},
        {qryFindEmployeeByUserName, "qryFindEmployeeByUserName",
         "SELECT Users.UserName, EmpMast.* FROM Users LEFT JOIN EmpMast ON EmpMast.PerNo = "
         "Users.PerNo WHERE Users.UserName = :UserName"},
        {sqlEmpMast_Select, "sqlEmpMast_Select",
         "SELECT PERNO, SSN, FNAME, MNAME, LNAME, UNIT, RANK, NAME, EMPID, BADGE_NUMBER FROM "
         "EMPMAST WHERE PERNO = :PerNo"},
    };
    // All three queries run on the employee connection, the Users lookups included; they are
    // opened later through reopen.
    for (const auto& q : queries) {
        q.Query.setObjectName(QLatin1String(q.Name));
        q.Query.SetConnection(&dbEmpMast);
        q.Query.SetSQLText(QLatin1String(q.Sql));
    }
    // The executable's file name and the build version go with each sign-in and login history
    // record.
    FModuleName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    FModuleVersion = QStringLiteral(VQ_FILE_VERSION);
    const QString section = QStringLiteral("UserAccess");
    // Agency limits apply only when AllowAllAgencyAccess is off, and Windows sign-in only when
    // UseWindowsAuthentication is on; permission caching is on unless the configuration turns it
    // off.
    FAllowAllAgencyAccess =
        VqConfigInfo.ReadBool(section, QStringLiteral("AllowAllAgencyAccess"), true);
    FUseWindowsAuthentication =
        VqConfigInfo.ReadBool(section, QStringLiteral("UseWindowsAuthentication"), false);
    if (VqConfigInfo.ReadBool(section, QStringLiteral("PermissionCaching"), true))
        FUserAccessHelper = std::make_unique<TUserAccessCachingHelper>(&dbEmpMast, &dbUserAccess);
    else
        FUserAccessHelper = std::make_unique<TUserAccessHelper>(&dbEmpMast, &dbUserAccess);
}

TdtmAccess::~TdtmAccess() {
    // Logout calls the server and may throw; the error is reported instead of leaving the
    // destructor.
    try {
        Logout();
    } catch (const std::exception& e) {
        TVqCrashReporter::Instance().Notify(e);
    }
    FAfterLoginEvents.clear();
}

// Closed first so the new parameter value takes effect when the query is opened again.
void TdtmAccess::reopen(TVqMSQuery& AQuery, const QString& AParam, const QVariant& AValue) {
    AQuery.Close();
    AQuery.ParamByName(AParam).SetValue(AValue);
    AQuery.Open();
}

QString TdtmAccess::OsIdentity() const {
    return OsUserName();
}

QString TdtmAccess::GetWindowsUserName() const {
    // Cut to 30 characters before it is used as a query value; signInByOs still compares against
    // the uncut identity.
    return OsIdentity().left(30);
}

// Events run after each successful sign-in, in the order added, each given this module.
void TdtmAccess::AddAfterLoginEvent(const TAfterLoginEvent& AAfterLoginEvent) {
    FAfterLoginEvents.append(AAfterLoginEvent);
}

// Returns the declared size of the USERNAME column, found without regard to case, or 0 when the
// Users table declares none.
int TdtmAccess::userNameLength() const {
    // The site's tables are made from the program's own declaration, which therefore knows the
    // column's width on every engine.
    for (const TVqColumnDecl& column :
         TVqSchema::Current().FindTable(QStringLiteral("Users"))->Columns)
        if (column.Name.compare(QStringLiteral("USERNAME"), Qt::CaseInsensitive) == 0)
            return column.Size;
    return 0;
}

QString TdtmAccess::Login(const QString& ADialogCaption, bool APrimaryLogin) {
    QString result;
    try {
        // A primary sign-in first ends the previous user's session and clears their state.
        if (APrimaryLogin)
            Logout();
        // The operating-system identity is tried only for a primary sign-in; a secondary one goes
        // through the dialog.
        if (APrimaryLogin && signInByOs())
            result = FUserName;
        else
            result = signInByDialog(ADialogCaption, APrimaryLogin);
        // signedIn runs only when someone signed in; a cancelled dialog gives an empty name.
        if (!result.isEmpty())
            signedIn();
    } catch (const std::exception& e) {
        // A failure is reported and comes back as an empty name, the same as a cancel.
        result.clear();
        TVqCrashReporter::Instance().Notify(e);
    }
    return result;
}

bool TdtmAccess::signInByOs() {
    const QString windowsUser = GetWindowsUserName();
    // Turned off by configuration or no identity available: the dialog is used instead.
    if (!FUseWindowsAuthentication || windowsUser.isEmpty())
        return false;
    reopen(qryFindUserByWindowsUserName, QStringLiteral("WindowsUserName"), windowsUser);
    // The query ignores letter case, as every comparison of text does, and is given the name cut
    // to the column's width: only a row that holds the whole identity, letter for letter, vouches
    // for it.
    const QString identity = OsIdentity();
    TVqMSQuery& users = qryFindUserByWindowsUserName;
    for (users.First(); !users.Eof(); users.Next()) {
        if (users.FieldByName(QStringLiteral("WindowsUserName"))->AsString() != identity)
            continue;
        // The first exact match decides; if that user is not allowed Windows sign-in, the identity
        // is refused and the dialog follows.
        if (!users.FieldByName(QStringLiteral("UseWindowsAuthentication"))->AsBoolean())
            return false;
        // Recorded as a secondary sign-in, so no session key is kept here.
        SetUserName(users.FieldByName(QStringLiteral("UserName"))->AsString(), false);
        return true;
    }
    return false;
}

QString TdtmAccess::signInByDialog(const QString& ADialogCaption, bool APrimaryLogin) {
    // Without a sign-in window there is no way to ask for a name, so the attempt throws.
    if (!FSignIn)
        throw EVqError(QStringLiteral("There is no sign-in window to ask for a user name."));
    const int length = userNameLength();
    // Asks again after each refused attempt until the user signs in or cancels.
    for (;;) {
        const std::optional<TVqCredentials> given = FSignIn->askCredentials(ADialogCaption, true);
        if (!given)
            return QString();
        // The typed name is cut to the column's width, so an over-long entry is checked as the
        // stored name would be.
        const QString userName = given->UserName.left(length);
        TRoutineCall login(dbEmpMast, QStringLiteral("vqsp_Login"));
        login.Set("UserName", userName)
            .Set("Password", given->Password)
            .Set("PrimaryLogin", APrimaryLogin)
            .Set("ModuleName", FModuleName)
            .Set("ModuleVersion", FModuleVersion)
            .Exec();
        // A zero return means refused: the server's reason is shown for FInvalidLoginSeconds and
        // the dialog comes back.
        if (login.Get("RETURN_VALUE").toInt() == 0) {
            Prompts().timedMessage(QStringLiteral("Invalid Login Attempt"),
                                   login.Get("ErrorMessage").toString(), FInvalidLoginSeconds);
            continue;
        }
        const QString sessionKey = login.Get("LoginSessionKey").toString();
        // The server holds a sign-in with an expired password back (no session, no success
        // recorded) until the password has been changed.
        const bool heldBack = login.Get("PasswordExpired").toBool();
        // An expired password must be changed first; declining ends the attempt with nobody signed
        // in.
        if (heldBack) {
            if (!FSignIn->changePassword(
                    userName, false,
                    QStringLiteral("Your password has expired and must be changed.")))
                return QString();
        } else if (given->RequestChangePassword &&
                   !FSignIn->changePassword(userName, false, QString())) {
            // The sign-in does not stand: the session it opened ends.
            if (!sessionKey.isEmpty())
                TRoutineCall(dbEmpMast, QStringLiteral("vqsp_Logout"))
                    .Set("LoginSessionKey", sessionKey)
                    .Exec();
            return QString();
        }
        // Reached after an accepted sign-in, or after an expired password was changed.
        acceptSignIn(userName, given->Password, sessionKey, heldBack, APrimaryLogin);
        return userName;
    }
}

void TdtmAccess::acceptSignIn(const QString& AUserName, const QString& APassword,
                              QString ASessionKey, bool AHeldBack, bool APrimaryLogin) {
    // A held-back sign-in got no session from vqsp_Login, so the success is recorded now and that
    // record's key becomes the session.
    if (AHeldBack)
        ASessionKey = writeLoginHistory(AUserName, APrimaryLogin);
    // A secondary sign-in checks the user but leaves the current user, password and session as
    // they were.
    if (APrimaryLogin) {
        FUserName = AUserName;
        FPassword = APassword;
        FLoginSessionKey = ASessionKey;
    }
}

QString TdtmAccess::writeLoginHistory(const QString& AUserName, bool APrimaryLogin) {
    // Records a successful sign-in for AUserName and returns the session key the routine gives
    // back.
    return TRoutineCall(dbEmpMast, QStringLiteral("vqsp_WriteLoginHistory"))
        .Set("UserName", AUserName)
        .Set("Success", true)
        .Set("PrimaryLogin", APrimaryLogin)
        .Set("ModuleName", FModuleName)
        .Set("ModuleVersion", FModuleVersion)
        .Exec()
        .Get("LoginSessionKey")
        .toString();
}

void TdtmAccess::signedIn() {
    TVqCrashReporter& reporter = TVqCrashReporter::Instance();
    // The user's own primary agency, or the site's primary agency when the user has none.
    xsAgencyAbbrev = GetUserPrimaryAgency(FUserName).trimmed();
    if (xsAgencyAbbrev.isEmpty())
        xsAgencyAbbrev = GetPrimaryAgency();
    const QString agencyName = GetAgencyNameFromAbrev(xsAgencyAbbrev);
    reporter.SetUser(FUserName, agencyName);
    reporter.SetCustomField(QStringLiteral("PerNo"), GetLoginPERNO(FUserName));
    reporter.SetCustomField(QStringLiteral("UserName"), FUserName);
    reporter.SetCustomField(QStringLiteral("FullName"), GetUserLongName(FUserName, false));
    reporter.SetCustomField(QStringLiteral("AgencyName"), agencyName);
    reporter.SetCustomField(QStringLiteral("AgencyAbbrev"), xsAgencyAbbrev);
    reporter.SetCustomField(QStringLiteral("AgencyState"), GetPrimaryAgencyState(xsAgencyAbbrev));
    // Juvenile information is open only with full access at the ALL_APPS, VIEWJUV level of the
    // suite.
    FCanViewJuvenileInfo = GetAccessLevel(FUserName, Suite, QStringLiteral("ALL_APPS"),
                                          QStringLiteral("VIEWJUV")) == AccessFull;
    // Run last, so the events see the user, agency and juvenile right already set.
    for (const TAfterLoginEvent& event : FAfterLoginEvents)
        event(this);
}

void TdtmAccess::SetUserName(const QString& ACommandLineLoginName, bool APrimaryLogin) {
    // A primary name set from outside replaces the current user and session.
    if (APrimaryLogin)
        Logout();
    // An empty name leaves nobody signed in and writes no history record.
    if (ACommandLineLoginName.isEmpty())
        return;
    // No password is checked here: the name is taken as given and recorded as a success.
    const QString sessionKey = writeLoginHistory(ACommandLineLoginName, APrimaryLogin);
    if (APrimaryLogin)
        FLoginSessionKey = sessionKey;
    FUserName = ACommandLineLoginName;
    // The password is not known for a name given this way.
    FPassword.clear();
    signedIn();
}

void TdtmAccess::Logout() {
    // Only a sign-in that holds a session is logged out on the server.
    if (!FLoginSessionKey.isEmpty())
        TRoutineCall(dbEmpMast, QStringLiteral("vqsp_Logout"))
            .Set("LoginSessionKey", FLoginSessionKey)
            .Exec();
    FLoginSessionKey.clear();
    FUserName.clear();
    FPassword.clear();
    // The telephone is cached per user, so it is read afresh for the next one.
    FTelephone.clear();
    FTelephoneRead = false;
    FCanViewJuvenileInfo = false;
    TVqCrashReporter::Instance().ClearUser();
}

QString TdtmAccess::Telephone() {
    // Read once per sign-in; ISNULL turns a missing employee or number into an empty string, which
    // is cached too.
    if (!FTelephoneRead) {
        FTelephone = QueryScalar(dbEmpMast,
                                 QStringLiteral("SELECT ISNULL((SELECT Office_No FROM EmpMast JOIN "
                                                "Users ON Users.PerNo = EmpMast.PerNo WHERE "
                                                "UserName = :UserName), '')"),
                                 {FUserName})
                         .toString();
        FTelephoneRead = true;
    }
    return FTelephone;
}

QHash<QString, QString> TdtmAccess::employeeRow(const QString& ALoginName) {
    // Users gives the person number, then EMPMAST gives the employee's row for it.
    QSqlQuery user =
        dbEmpMast.RunSql(xsUsersSql + QStringLiteral("\nwhere USERNAME = :UserName"), {ALoginName});
    // Unknown user: an empty row, so each value read from it is empty.
    if (!user.next())
        return {};
    const QString perNo = user.value(QStringLiteral("PerNo")).toString().trimmed();
    // Finishes the first query before the second runs on the same connection.
    user.finish();
    reopen(sqlEmpMast_Select, QStringLiteral("PerNo"), perNo);
    QHash<QString, QString> row;
    // Keys are upper-cased field names, so callers look up NAME, RANK and the rest whatever case
    // the server returns.
    if (!sqlEmpMast_Select.IsEmpty())
        for (int i = 0; i < sqlEmpMast_Select.FieldCount(); ++i)
            row.insert(sqlEmpMast_Select.Fields(i)->FieldName().toUpper(),
                       sqlEmpMast_Select.Fields(i)->AsString());
    return row;
}

QString TdtmAccess::employeeValue(const QString& ALoginName, const QString& AColumn) {
    return employeeRow(ALoginName).value(AColumn).trimmed();
}

QString TdtmAccess::GetLoginName(const QString& APerNo) {
    return trimmedScalar(dbEmpMast, xsUsersSql + QStringLiteral("\nwhere PERNO = :PerNo"),
                         {APerNo});
}

QString TdtmAccess::GetLoginOFFNAME(const QString& ALoginName) {
    return employeeValue(ALoginName, QStringLiteral("NAME"));
}

QString TdtmAccess::GetLoginOFFRANK(const QString& ALoginName) {
    return employeeValue(ALoginName, QStringLiteral("RANK"));
}

QString TdtmAccess::GetLoginRank(const QString& ALoginName) {
    return GetLoginOFFRANK(ALoginName);
}

QString TdtmAccess::GetLoginOFFBADGE(const QString& ALoginName) {
    const QHash<QString, QString> row = employeeRow(ALoginName);
    if (row.isEmpty())
        return QString();
    // Employee id and badge number joined by a slash; for example 1234 and 56 give 1234/56.
    return (row.value(QStringLiteral("EMPID")) + u'/' + row.value(QStringLiteral("BADGE_NUMBER")))
        .trimmed();
}

QString TdtmAccess::GetLoginSSN(const QString& ALoginName) {
    return employeeValue(ALoginName, QStringLiteral("SSN"));
}

QString TdtmAccess::GetUserUnit(const QString& ALoginName) {
    return employeeValue(ALoginName, QStringLiteral("UNIT"));
}

QString TdtmAccess::GetUserLongName(const QString& ALoginName, bool bLastNameFirst) {
    const QHash<QString, QString> row = employeeRow(ALoginName);
    const QString first = row.value(QStringLiteral("FNAME")).trimmed();
    const QString middle = row.value(QStringLiteral("MNAME")).trimmed();
    const QString last = row.value(QStringLiteral("LNAME")).trimmed();
    // Last name first gives Last, First Middle; otherwise First Middle Last. An empty middle name
    // is left out along with its space.
    if (bLastNameFirst)
        return middle.isEmpty() ? last + QStringLiteral(", ") + first
                                : last + QStringLiteral(", ") + first + u' ' + middle;
    return middle.isEmpty() ? first + u' ' + last : first + u' ' + middle + u' ' + last;
}

QString TdtmAccess::GetEmployeeNameByPerNo(const QString& APerNo) {
    // TOP 1 takes one name when several employees share the person number.
    return trimmedScalar(
        dbEmpMast,
        QStringLiteral("SELECT TOP 1 [Name] FROM EmpMast WITH (NOLOCK) WHERE PerNo = :PerNo"),
        {APerNo});
}

QString TdtmAccess::GetUserPrimaryAgency(const QString& AUserName) {
    // A blank name returns empty without a query.
    if (AUserName.trimmed().isEmpty())
        return QString();
    reopen(qryFindEmployeeByUserName, QStringLiteral("UserName"), AUserName);
    if (qryFindEmployeeByUserName.IsEmpty())
        return QString();
    return qryFindEmployeeByUserName.FieldByName(QStringLiteral("PrimaryAgency"))
        ->AsString()
        .trimmed();
}

QString TdtmAccess::GetPrimaryAgency() {
    try {
        return trimmedScalar(
            dbCFG, QStringLiteral("SELECT ORG_ABBREV FROM CFGAGNCY WHERE [PRIMARY] = 1"), {});
    } catch (const std::exception&) {
        return QString();
    }
}

QString TdtmAccess::GetAgencyNameFromAbrev(const QString& AAgencyAbbrev) {
    try {
        return trimmedScalar(dbCFG,
                             QStringLiteral("SELECT ORG FROM CFGAGNCY WHERE ORG_ABBREV = :Abbrev"),
                             {AAgencyAbbrev});
    } catch (const std::exception&) {
        return QString();
    }
}

QString TdtmAccess::GetPrimaryAgencyState(const QString& AAgencyAbbrev) {
    if (AAgencyAbbrev.trimmed().isEmpty())
        return QString();
    return trimmedScalar(dbCFG,
                         QStringLiteral("SELECT ORG_STATEA FROM CFGAGNCY WHERE ORG_ABBREV = "
                                        ":AGCY_ABBREVIATION"),
                         {AAgencyAbbrev});
}

bool TdtmAccess::CheckUserExists(const QString& ALoginName) {
    // A non-null value means a Users row was found.
    return !QueryScalar(dbEmpMast, xsUsersSql + QStringLiteral("\nwhere USERNAME = :UserName"),
                        {ALoginName})
                .isNull();
}

QString TdtmAccess::GetAccessLevel(const QString& ALoginName, const QString& ASuite,
                                   const QString& AModule, const QString& ASection) {
    // No name means no access, without a look-up.
    if (ALoginName.isEmpty())
        return AccessNone;
    return GetAccessLevelByPerNo(GetLoginPERNO(ALoginName), ASuite, AModule, ASection);
}

QString TdtmAccess::GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite,
                                          const QString& AModule, const QString& ASection) {
    // Keys are trimmed and upper-cased, so callers may pass any case or padding.
    return FUserAccessHelper->GetAccessLevelByPerNo(
        APerNo.trimmed().toUpper(), ASuite.trimmed().toUpper(), AModule.trimmed().toUpper(),
        ASection.trimmed().toUpper());
}

QString TdtmAccess::GetLoginPERNO(const QString& ALoginName) {
    return FUserAccessHelper->GetLoginPerNo(ALoginName.trimmed().toUpper());
}

QString TdtmAccess::GetAccessLevelByAgency(const QString& sLoginName, const QString& sSuite,
                                           const QString& sModule, const QString& sSection,
                                           const QString& sAgency) {
    const QString userAgency = GetUserPrimaryAgency(sLoginName);
    const QString level = GetAccessLevel(sLoginName, sSuite, sModule, sSection);
    // With all agencies open the user's level stands as it is.
    if (FAllowAllAgencyAccess)
        return level;
    return RestrictedAgencyLevel(level, userAgency, sAgency);
}

QString TdtmAccess::GetAccessLevelByReportNumber(const QString& sLoginName, const QString& sSuite,
                                                 const QString& sModule, const QString& sSection,
                                                 const QString& sReportNumber) {
    // A blank report number has no agency to compare with, so the plain level applies.
    if (sReportNumber.trimmed().isEmpty())
        return GetAccessLevel(sLoginName, sSuite, sModule, sSection);
    return GetAccessLevelByAgency(sLoginName, sSuite, sModule, sSection,
                                  ReportNumberAgency(sReportNumber));
}

void TdtmAccess::AddAccessLevel(const QString& sSuite, const QString& sModule,
                                const QString& sSection, const QString& sLevel,
                                const QString& sModuleDesc, const QString& sSectionDesc,
                                const QString& sLevelDesc) {
    const QVariantList triple{sSuite, sModule, sSection, sLevel};
    // An existing row for the same suite, module, section and level is left alone, descriptions
    // included.
    if (!QueryScalar(dbUserAccess,
                     QStringLiteral("SELECT UNIQUEKEY FROM UAMODULES WHERE SUITE = :s AND MODULE "
                                    "= :m AND SECTION = :sec AND LEVEL = :l"),
                     triple)
             .isNull())
        return;
    // New levels are made available and get a fresh unique key.
    dbUserAccess.ExecSQL(
        QStringLiteral("INSERT INTO UAMODULES (SUITE, MODULE, SECTION, LEVEL, MODULEDESC, "
                       "SECTIONDESC, LEVELDESC, AVAILABLE, UNIQUEKEY) VALUES (:s, :m, :sec, :l, "
                       ":md, :sd, :ld, 1, :k)"),
        triple + QVariantList{sModuleDesc, sSectionDesc, sLevelDesc, NewUniqueKey()});
}

void TdtmAccess::DeleteAccessLevel(const QString& sSuite, const QString& sModule,
                                   const QString& sSection, const QString& sLevel) {
    const QVariantList triple{sSuite, sModule, sSection, sLevel};
    // Both tables are cleared in one transaction and committed together.
    TVqTransaction t(dbUserAccess);
    for (const char* table : {"UAMODULES", "ACCESSv4"})
        dbUserAccess.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE SUITE = :s AND MODULE = :m AND "
                                            "SECTION = :sec AND LEVEL = :l")
                                 .arg(QLatin1String(table)),
                             triple);
    t.Commit();
}

void TdtmAccess::AddUserAccess(const QString& sSuite, const QString& sModule,
                               const QString& sSection, const QString& sLevel,
                               const QString& sPerno) {
    const QVariantList where{sSuite, sModule, sSection, sPerno};
    const QVariant key =
        QueryScalar(dbUserAccess,
                    QStringLiteral("SELECT UNIQUEKEY FROM ACCESSv4 WHERE SUITE = :s AND MODULE = "
                                   ":m AND SECTION = :sec AND PERNO = :p"),
                    where);
    // A person with no row for this suite, module and section gets a new one holding sLevel.
    if (!key.isNull())
        dbUserAccess.ExecSQL(
            QStringLiteral("UPDATE ACCESSv4 SET LEVEL = 'FA' WHERE UNIQUEKEY = :k"), {key});
    else
        dbUserAccess.ExecSQL(
            QStringLiteral("INSERT INTO ACCESSv4 (SUITE, MODULE, SECTION, LEVEL, PERNO, "
                           "UNIQUEKEY) VALUES (:s, :m, :sec, :l, :p, :k)"),
            {sSuite, sModule, sSection, sLevel, sPerno, NewUniqueKey()});
}

bool TdtmAccess::CheckUserPassWord(const QString& sLoginName, const QString& sPassWord) {
    // The server function's return value decides; the password is only passed as a parameter.
    return TRoutineCall(dbEmpMast, QStringLiteral("fnvq_CheckPassword"))
        .Set("UserName", sLoginName)
        .Set("Password", sPassWord)
        .Exec()
        .Get("RETURN_VALUE")
        .toBool();
}

bool TdtmAccess::CheckPasswordStrength(const QString& ALoginName, const QString& ANewPassword,
                                       QString& AErrorMessage) {
    TRoutineCall check(dbEmpMast, QStringLiteral("vqsp_CheckPasswordStrength"));
    check.Set("UserName", ALoginName).Set("Password", ANewPassword).Exec();
    // On success AErrorMessage is left as it was; on failure it takes the server's reason.
    if (check.Get("RETURN_VALUE").toBool())
        return true;
    AErrorMessage = check.Get("ErrorMessage").toString();
    return false;
}

bool TdtmAccess::UpdateUserPassword(const QString& ALoginName, const QString& ANewPassword,
                                    QString& AErrorMessage) {
    // Cleared first, so a success leaves no earlier message behind.
    AErrorMessage.clear();
    if (!CheckPasswordStrength(ALoginName, ANewPassword, AErrorMessage))
        return false;
    // The stored form is made by the server's routine and bound; the password itself never
    // becomes part of a statement.
    const QString stored = TRoutineCall(dbEmpMast, QStringLiteral("fnvq_EncryptPassword"))
                               .Set("Password", ANewPassword)
                               .Exec()
                               .Get("RETURN_VALUE")
                               .toString();
    // Also stamps the change time and clears the change-now flag.
    QSqlQuery update = dbEmpMast.RunSql(
        QStringLiteral("UPDATE Users SET EncryptedPassword = :Password, PwdLastChanged = "
                       "GetDate(), PwdChangeNow = 0 WHERE UserName = :UserName"),
        {stored, ALoginName});
    // No row changed means no user by that name.
    if (update.numRowsAffected() > 0)
        return true;
    AErrorMessage = QStringLiteral("Unable to update password.");
    return false;
}
