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
// Failures older than this no longer count towards a lockout.
constexpr int FailureMemoryHours = 24;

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

// Where the failures of a name are counted: the user's own row, or for a name that belongs to
// no user a row of LoginFailures, so that every name gets the same answers in the same order.
struct TFailureCount {
    QString Table;
    QString KeyColumn;
    QVariant Key;
    int Failures = 0;
    QDateTime LockedUntil;
    QDateTime LastFailed;

    bool Locked(const QDateTime& ANow) const { return LockedUntil.isValid() && LockedUntil > ANow; }
    // Failures are forgotten a while after the last one; a count without that time (kept from
    // before it was recorded) stands.
    int Recent(const QDateTime& ANow) const {
        return LastFailed.isValid() && LastFailed.addSecs(FailureMemoryHours * 3600) <= ANow
                   ? 0
                   : Failures;
    }
    void Write(TVqSQLDatabase& ADatabase, int AFailures, const QVariant& ALockedUntil,
               const QDateTime& ANow) const {
        ADatabase.ExecSQL(QStringLiteral("UPDATE %1 SET FailedLogins = :f, LockedUntil = :l, "
                                         "LastFailedLogin = :t WHERE %2 = :k")
                              .arg(Table, KeyColumn),
                          {AFailures, ALockedUntil, ANow, Key});
    }
};

// The count of a name without a user, inserted when missing and locked in one statement, so
// that two first failures of the same name at once count twice.
TFailureCount lockUnknownName(TVqSQLDatabase& ADatabase, const QVariant& AUserName) {
    ADatabase.ExecSQL(QStringLiteral("INSERT INTO LoginFailures (UserName, FailedLogins) VALUES "
                                     "(:u, 0) ON CONFLICT (UserName) DO UPDATE SET FailedLogins "
                                     "= LoginFailures.FailedLogins"),
                      {AUserName});
    QSqlQuery q = ADatabase.RunSql(QStringLiteral("SELECT FailedLogins, LockedUntil, "
                                                  "LastFailedLogin FROM LoginFailures WHERE "
                                                  "UserName = :u"),
                                   {AUserName});
    TFailureCount count;
    count.Table = QStringLiteral("LoginFailures");
    count.KeyColumn = QStringLiteral("UserName");
    count.Key = AUserName;
    if (q.next()) {
        count.Failures = q.value(0).toInt();
        count.LockedUntil = q.value(1).toDateTime();
        count.LastFailed = q.value(2).toDateTime();
    }
    return count;
}

// Keeps LoginFailures small: every sign-in of a name without a user removes one row that no
// longer counts (the oldest), so the table holds little more than the names that failed within
// the memory of failures. One row at a time, outside the sign-in's transaction: a statement that
// holds no other row while it waits cannot be part of a deadlock. The condition is repeated
// outside the sub-select, so that a row a sign-in has just renewed is left alone.
void forgetOneStaleCount(TVqSQLDatabase& ADatabase, const QDateTime& ANow) {
    const QDateTime forgotten = ANow.addSecs(-FailureMemoryHours * 3600);
    ADatabase.ExecSQL(
        QStringLiteral("DELETE FROM LoginFailures WHERE UserName = (SELECT TOP 1 UserName FROM "
                       "LoginFailures WHERE LastFailedLogin < :f1 AND (LockedUntil IS NULL OR "
                       "LockedUntil < :n1) ORDER BY LastFailedLogin) AND LastFailedLogin < :f2 "
                       "AND (LockedUntil IS NULL OR LockedUntil < :n2)"),
        {forgotten, ANow, forgotten, ANow});
}

void login(TVqRoutineCall& ACall) {
    TVqSQLDatabase& db = ACall.Database;
    const QVariant userName = param(ACall, "UserName");
    const bool ownTransaction = !db.InTransaction();
    bool unknown = false;
    inTransaction(db, [&] {
        // The user's row is locked first, by a write that changes nothing: a second sign-in of
        // the same name waits here until the first one ends, and then reads the count it left.
        db.ExecSQL(
            QStringLiteral("UPDATE Users SET FailedLogins = FailedLogins WHERE UserName = :u"),
            {userName});
        QSqlQuery q = db.RunSql(
            QStringLiteral("SELECT UniqueKey, EncryptedPassword, PwdLastChanged, PwdChangeNow, "
                           "FailedLogins, LockedUntil, LastFailedLogin FROM Users WHERE "
                           "UserName = :u"),
            {userName});
        const bool known = q.next();
        unknown = !known;
        const QString stored = known ? q.value(1).toString() : QString();
        const QDateTime changed = known ? q.value(2).toDateTime() : QDateTime();
        const bool changeNow = known && q.value(3).toInt() != 0;
        TFailureCount count;
        if (known)
            count = {QStringLiteral("Users"), QStringLiteral("UniqueKey"), q.value(0),
                     q.value(4).toInt(),      q.value(5).toDateTime(),     q.value(6).toDateTime()};
        q = QSqlQuery();
        if (!known)
            count = lockUnknownName(db, userName);
        // Read once the row is held: waiting for another sign-in may have taken a while.
        const QDateTime now = QDateTime::currentDateTime();

        QString refusal;
        if (count.Locked(now)) {
            refusal = LockedOut;
        } else {
            // A name without a password is checked against a stand-in of the same cost: the
            // answer then takes as long, and says as much, as for a user's wrong password.
            const bool hasPassword = !stored.isEmpty();
            const bool matches = PasswordMatches(hasPassword ? stored : DummyPasswordHash(),
                                                 param(ACall, "Password").toString()) &&
                                 hasPassword;
            if (!matches) {
                const int failures = count.Recent(now) + 1;
                const bool lock = failures >= FailuresBeforeLockout;
                count.Write(db, lock ? 0 : failures,
                            lock ? QVariant(now.addSecs(LockoutMinutes * 60)) : QVariant(), now);
                refusal = lock ? LockedOut : Refused;
            }
        }
        if (!refusal.isEmpty()) {
            writeHistory(ACall, false, QString());
            setParam(ACall, "ErrorMessage", refusal);
            setParam(ACall, "PasswordExpired", false);
            setParam(ACall, "LoginSessionKey", QString());
            setParam(ACall, "RETURN_VALUE", 0);
            return;
        }
        db.ExecSQL(QStringLiteral("UPDATE Users SET FailedLogins = 0, LockedUntil = NULL WHERE "
                                  "UniqueKey = :k"),
                   {count.Key});
        const int expiryDays = passwordExpiryDays(db);
        const bool expired = changeNow || !changed.isValid() ||
                             (expiryDays > 0 && changed.addDays(expiryDays) < now);
        // With an expired password the sign-in is not complete: the program records it
        // (vqsp_WriteLoginHistory) once the password has been changed, so giving up leaves no
        // session open and no successful sign-in behind.
        const QString sessionKey = expired ? QString() : openSession(ACall);
        writeHistory(ACall, !expired, sessionKey);
        setParam(ACall, "ErrorMessage", QString());
        setParam(ACall, "PasswordExpired", expired);
        setParam(ACall, "LoginSessionKey", sessionKey);
        setParam(ACall, "RETURN_VALUE", 1);
    });
    if (unknown && ownTransaction)
        forgetOneStaleCount(db, QDateTime::currentDateTime());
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
