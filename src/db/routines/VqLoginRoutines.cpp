// Sign-in routines of the user database: the password check with its lockout, the sign-in
// history and the open sessions.
#include "VqRoutines.h"

#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqServerRoutines.h"
#include "VqSystemInfo.h"
#include "VqUniqueID.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {
using Dir = TVqParamDirection;

const QString Refused = QStringLiteral("Invalid user name or password.");
const QString LockedOut = QStringLiteral("The account is locked for ten minutes after five "
                                         "failed sign-ins.");
constexpr int FailuresBeforeLockout = 5;
constexpr int LockoutMinutes = 10;

QVariant param(TVqRoutineCall& ACall, const char* AName) {
    return ACall.Params.ParamByName(QLatin1String(AName)).Value();
}

void setParam(TVqRoutineCall& ACall, const char* AName, const QVariant& AValue) {
    ACall.Params.ParamByName(QLatin1String(AName)).SetValue(AValue);
}

// Runs the body in a transaction of its own unless the caller has one open.
template <typename Body> void inTransaction(TVqSQLDatabase& ADatabase, Body ABody) {
    if (ADatabase.InTransaction()) {
        ABody();
        return;
    }
    TVqTransaction t(ADatabase);
    ABody();
    t.Commit();
}

// Every sign-in attempt, accepted or not, is recorded.
void writeHistory(TVqRoutineCall& ACall, bool ASuccess, const QString& ASessionKey) {
    ACall.Database.ExecSQL(
        QStringLiteral("INSERT INTO LoginHistory (UniqueKey, LoginTime, UserName, Success, "
                       "PrimaryLogin, ModuleName, ModuleVersion, ComputerName, LoginSessionKey) "
                       "VALUES (:k, :t, :u, :s, :p, :m, :v, :c, :sk)"),
        {NewUniqueKey(), QDateTime::currentDateTime(), param(ACall, "UserName"), int(ASuccess),
         int(param(ACall, "PrimaryLogin").toBool()), param(ACall, "ModuleName"),
         param(ACall, "ModuleVersion"), ComputerName().left(30),
         ASessionKey.isEmpty() ? QVariant() : QVariant(ASessionKey)});
}

// A primary sign-in opens a session whose key the program gives back when it signs out.
QString openSession(TVqRoutineCall& ACall) {
    if (!param(ACall, "PrimaryLogin").toBool())
        return QString();
    const QString key = NewUniqueKey();
    ACall.Database.ExecSQL(QStringLiteral("INSERT INTO LoginSessions (UniqueKey, UserName, "
                                          "LoginTime, ModuleName, ModuleVersion, ComputerName) "
                                          "VALUES (:k, :u, :t, :m, :v, :c)"),
                           {key, param(ACall, "UserName"), QDateTime::currentDateTime(),
                            param(ACall, "ModuleName"), param(ACall, "ModuleVersion"),
                            ComputerName().left(30)});
    return key;
}

int passwordExpiryDays(TVqSQLDatabase& ADatabase) {
    QSqlQuery q = ADatabase.RunSql(
        QStringLiteral("SELECT VariableValue FROM SHAREDINI WHERE VariableGroup = 'Security' AND "
                       "VariableId = 'PasswordExpiryDays'"));
    bool ok = false;
    const int days = q.next() ? q.value(0).toString().trimmed().toInt(&ok) : 0;
    return ok ? days : 90;
}

void login(TVqRoutineCall& ACall) {
    TVqSQLDatabase& db = ACall.Database;
    inTransaction(db, [&] {
        const QDateTime now = QDateTime::currentDateTime();
        QSqlQuery q = db.RunSql(
            QStringLiteral("SELECT UniqueKey, EncryptedPassword, PwdLastChanged, PwdChangeNow, "
                           "FailedLogins, LockedUntil FROM Users WHERE UserName = :u"),
            {param(ACall, "UserName")});
        const bool known = q.next();
        const QString userKey = known ? q.value(0).toString() : QString();
        const QString stored = known ? q.value(1).toString() : QString();
        const QDateTime changed = known ? q.value(2).toDateTime() : QDateTime();
        const bool changeNow = known && q.value(3).toInt() != 0;
        const int failures = known ? q.value(4).toInt() : 0;
        const QDateTime lockedUntil = known ? q.value(5).toDateTime() : QDateTime();
        q = QSqlQuery();

        QString refusal;
        if (lockedUntil.isValid() && lockedUntil > now) {
            refusal = LockedOut;
        } else if (!known || !PasswordMatches(stored, param(ACall, "Password").toString())) {
            refusal = Refused;
            if (known) {
                const bool lock = failures + 1 >= FailuresBeforeLockout;
                db.ExecSQL(QStringLiteral("UPDATE Users SET FailedLogins = :f, LockedUntil = :l "
                                          "WHERE UniqueKey = :k"),
                           {lock ? 0 : failures + 1,
                            lock ? QVariant(now.addSecs(LockoutMinutes * 60)) : QVariant(),
                            userKey});
                if (lock)
                    refusal = LockedOut;
            }
        }
        if (!refusal.isEmpty()) {
            writeHistory(ACall, false, QString());
            setParam(ACall, "ErrorMessage", refusal);
            setParam(ACall, "PasswordExpired", false);
            setParam(ACall, "RETURN_VALUE", 0);
            return;
        }
        db.ExecSQL(
            QStringLiteral(
                "UPDATE Users SET FailedLogins = 0, LockedUntil = NULL WHERE UniqueKey = :k"),
            {userKey});
        const int expiryDays = passwordExpiryDays(db);
        const bool expired = changeNow || !changed.isValid() ||
                             (expiryDays > 0 && changed.addDays(expiryDays) < now);
        const QString sessionKey = openSession(ACall);
        writeHistory(ACall, true, sessionKey);
        setParam(ACall, "ErrorMessage", QString());
        setParam(ACall, "PasswordExpired", expired);
        setParam(ACall, "LoginSessionKey", sessionKey);
        setParam(ACall, "RETURN_VALUE", 1);
    });
}

void logout(TVqRoutineCall& ACall) {
    ACall.Database.ExecSQL(QStringLiteral("UPDATE LoginSessions SET LogoutTime = :t WHERE "
                                          "UniqueKey = :k AND LogoutTime IS NULL"),
                           {QDateTime::currentDateTime(), param(ACall, "LoginSessionKey")});
    setParam(ACall, "RETURN_VALUE", 0);
}

// A sign-in made without the dialog (the operating-system path).
void writeLoginHistory(TVqRoutineCall& ACall) {
    inTransaction(ACall.Database, [&] {
        const bool success = param(ACall, "Success").toBool();
        const QString sessionKey = success ? openSession(ACall) : QString();
        writeHistory(ACall, success, sessionKey);
        setParam(ACall, "LoginSessionKey", sessionKey);
        setParam(ACall, "RETURN_VALUE", 0);
    });
}
} // namespace

void RegisterLoginRoutines() {
    TVqServerRoutines::Register(
        {"vqsp_Login",
         {TVqParam("RETURN_VALUE", Dir::pdResult, QMetaType::Int),
          TVqParam("UserName", Dir::pdInput, QMetaType::QString, 15).SetRequired(true),
          TVqParam("Password", Dir::pdInput, QMetaType::QString, 15),
          TVqParam("PasswordExpired", Dir::pdInputOutput, QMetaType::Bool),
          TVqParam("ErrorMessage", Dir::pdInputOutput, QMetaType::QString, 300),
          TVqParam("PrimaryLogin", Dir::pdInput, QMetaType::Bool),
          TVqParam("ModuleName", Dir::pdInput, QMetaType::QString, 128),
          TVqParam("ModuleVersion", Dir::pdInput, QMetaType::QString, 128),
          TVqParam("LoginSessionKey", Dir::pdInputOutput, QMetaType::QString, 22)},
         login});
    TVqServerRoutines::Register(
        {"vqsp_Logout",
         {TVqParam("RETURN_VALUE", Dir::pdResult, QMetaType::Int),
          TVqParam("LoginSessionKey", Dir::pdInput, QMetaType::QString, 22)},
         logout});
    TVqServerRoutines::Register(
        {"vqsp_WriteLoginHistory",
         {TVqParam("RETURN_VALUE", Dir::pdResult, QMetaType::Int),
          TVqParam("UserName", Dir::pdInput, QMetaType::QString, 15).SetRequired(true),
          TVqParam("Success", Dir::pdInput, QMetaType::Bool),
          TVqParam("PrimaryLogin", Dir::pdInput, QMetaType::Bool),
          TVqParam("ModuleName", Dir::pdInput, QMetaType::QString, 128),
          TVqParam("ModuleVersion", Dir::pdInput, QMetaType::QString, 128),
          TVqParam("LoginSessionKey", Dir::pdInputOutput, QMetaType::QString, 22)},
         writeLoginHistory});
}
