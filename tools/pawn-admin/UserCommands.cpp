/*
 * Carries out the "user" subcommands of pawn-admin on a site's database. RunUserCommand sends the
 * first argument to one helper per verb. Each helper reads its trimmed, upper-cased arguments,
 * checks them against Users, EmpMast, UAMODULES or ACCESSv4, then writes, and returns a line to
 * print or throws EVqError with the reason. add and passwd pass the caller's password through
 * SignInPasswordHash before storing it. add, grant and unlock call Commit on their TVqTransaction
 * only after every check has passed.
 */
#include "UserCommands.h"

#include "VqErrors.h"
#include "VqRoutines.h"
#include "VqSQLDatabase.h"
#include "VqUniqueID.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Returns the trimmed argument at AIndex and throws when it is absent or blank, naming the verb
// and what is missing; for example, "grant" with only five entries gives "user grant needs a
// level.".
QString argument(const QStringList& AArguments, int AIndex, const char* AWhat) {
    if (AIndex >= AArguments.size() || AArguments[AIndex].trimmed().isEmpty())
        throw EVqError(QStringLiteral("user %1 needs %2.").arg(AArguments.value(0), AWhat));
    return AArguments[AIndex].trimmed();
}

// The personnel number of a user; raises when there is no such user.
QString perNo(TVqSQLDatabase& ADatabase, const QString& AUserName) {
    QSqlQuery q = ADatabase.RunSql(QStringLiteral("SELECT PerNo FROM Users WHERE UserName = :u"),
                                   {AUserName});
    if (!q.next())
        throw EVqError(QStringLiteral("There is no user %1.").arg(AUserName));
    return q.value(0).toString();
}

// The 15-character limit is checked on the upper-cased name. Personnel numbers already in EmpMast
// are reused, and only unknown ones get a new employee row.
QString addUser(TVqSQLDatabase& ADatabase, const QStringList& AArgs, const QString& APassword) {
    const QString name = argument(AArgs, 1, "a user name").toUpper();
    const QString perno = argument(AArgs, 2, "a personnel number").toUpper();
    if (name.size() > 15)
        throw EVqError(QStringLiteral("A user name has at most 15 characters."));
    // Hashing before the transaction opens means a weak password is refused before any query runs.
    const QString hash = SignInPasswordHash(name, APassword);
    TVqTransaction t(ADatabase);
    if (ADatabase.RunSql(QStringLiteral("SELECT 1 FROM Users WHERE UserName = :u"), {name}).next())
        throw EVqError(QStringLiteral("The user %1 exists already.").arg(name));
    if (!ADatabase.RunSql(QStringLiteral("SELECT 1 FROM EmpMast WHERE PERNO = :p"), {perno})
             .next()) {
        // LAST and FIRST are optional: value() yields empty strings when they are absent, so NAME
        // is ", " then. With SMITH and JOHN it is "SMITH, JOHN", cut to 50 characters.
        const QString last = AArgs.value(3).toUpper(), first = AArgs.value(4).toUpper();
        ADatabase.ExecSQL(
            QStringLiteral("INSERT INTO EmpMast (UNIQUEKEY, PERNO, LNAME, FNAME, "
                           "NAME) VALUES (:k, :p, :l, :f, :n)"),
            {NewUniqueKey(), perno, last, first, (last + QStringLiteral(", ") + first).left(50)});
    }
    ADatabase.ExecSQL(QStringLiteral("INSERT INTO Users (UniqueKey, UserName, PerNo, "
                                     "EncryptedPassword, PwdLastChanged, PwdChangeNow) VALUES "
                                     "(:k, :u, :p, :h, :d, 1)"),
                      {NewUniqueKey(), name, perno, hash, QDateTime::currentDateTime()});
    t.Commit();
    return QStringLiteral("Added the user %1 (%2).").arg(name, perno);
}

QString setPassword(TVqSQLDatabase& ADatabase, const QStringList& AArgs, const QString& APassword) {
    const QString name = argument(AArgs, 1, "a user name").toUpper();
    // Called only so that an unknown user name throws; the personnel number it returns is not
    // needed.
    perNo(ADatabase, name);
    // Clearing FailedLogins and LockedUntil lets a locked user sign in with the new password at
    // once; PwdChangeNow = 1 forces a change then.
    ADatabase.ExecSQL(QStringLiteral("UPDATE Users SET EncryptedPassword = :h, PwdLastChanged = "
                                     ":d, PwdChangeNow = 1, FailedLogins = 0, LockedUntil = NULL "
                                     "WHERE UserName = :u"),
                      {SignInPasswordHash(name, APassword), QDateTime::currentDateTime(), name});
    return QStringLiteral("Set a new password for %1; it must be changed at the next sign-in.")
        .arg(name);
}

QString grant(TVqSQLDatabase& ADatabase, const QStringList& AArgs) {
    const QString name = argument(AArgs, 1, "a user name").toUpper();
    const QString suite = argument(AArgs, 2, "a suite").toUpper();
    const QString module = argument(AArgs, 3, "a module").toUpper();
    const QString section = argument(AArgs, 4, "a section").toUpper();
    const QString level = argument(AArgs, 5, "a level").toUpper();
    // The level is checked before any query, so a bad level is refused without touching the
    // database.
    if (level != u"XX" && level != u"LA" && level != u"FA")
        throw EVqError(QStringLiteral("A level is XX, LA or FA, not %1.").arg(level));
    // Throws for an unknown user before the catalogue is consulted.
    const QString perno = perNo(ADatabase, name);
    if (!ADatabase
             .RunSql(QStringLiteral("SELECT 1 FROM UAMODULES WHERE SUITE = :s AND MODULE = :m "
                                    "AND SECTION = :c"),
                     {suite, module, section})
             .next())
        throw EVqError(
            QStringLiteral("%1/%2/%3 is not in the access catalogue.").arg(suite, module, section));
    TVqTransaction t(ADatabase);
    // Deleting first, in the same transaction as the insert, makes a repeated grant replace the
    // level instead of adding a second row for the same section.
    ADatabase.ExecSQL(QStringLiteral("DELETE FROM ACCESSv4 WHERE PERNO = :p AND SUITE = :s AND "
                                     "MODULE = :m AND SECTION = :c"),
                      {perno, suite, module, section});
    ADatabase.ExecSQL(QStringLiteral("INSERT INTO ACCESSv4 (UNIQUEKEY, PERNO, SUITE, MODULE, "
                                     "SECTION, LEVEL) VALUES (:k, :p, :s, :m, :c, :l)"),
                      {NewUniqueKey(), perno, suite, module, section, level});
    t.Commit();
    return QStringLiteral("%1 has %2 for %3/%4/%5.").arg(name, level, suite, module, section);
}

QString revoke(TVqSQLDatabase& ADatabase, const QStringList& AArgs) {
    const QString name = argument(AArgs, 1, "a user name").toUpper();
    const QString suite = argument(AArgs, 2, "a suite").toUpper();
    const QString module = argument(AArgs, 3, "a module").toUpper();
    const QString section = argument(AArgs, 4, "a section").toUpper();
    // perNo runs while the parameter list is built, so an unknown user throws before the delete.
    // Revoking a level the user never had still succeeds with the same message.
    ADatabase.ExecSQL(QStringLiteral("DELETE FROM ACCESSv4 WHERE PERNO = :p AND SUITE = :s AND "
                                     "MODULE = :m AND SECTION = :c"),
                      {perNo(ADatabase, name), suite, module, section});
    return QStringLiteral("%1 has no level for %2/%3/%4.").arg(name, suite, module, section);
}

// Lets a locked name sign in again: the failed sign-ins counted for it are cleared, in the user's
// row or, for a name that belongs to no user, in its own row. Both in one transaction.
QString unlock(TVqSQLDatabase& ADatabase, const QStringList& AArgs) {
    const QString name = argument(AArgs, 1, "a user name").toUpper();
    TVqTransaction t(ADatabase);
    // numRowsAffected tells whether the name belongs to a user: 0 means no Users row matched.
    const int users = ADatabase
                          .RunSql(QStringLiteral("UPDATE Users SET FailedLogins = 0, LockedUntil = "
                                                 "NULL WHERE UserName = :u"),
                                  {name})
                          .numRowsAffected();
    // A site that has not been upgraded yet counts only users' failures.
    const int counts =
        ADatabase.TableRecord(QStringLiteral("LoginFailures")).isEmpty()
            ? 0
            : ADatabase
                  .RunSql(QStringLiteral("DELETE FROM LoginFailures WHERE UserName = :u"), {name})
                  .numRowsAffected();
    // Throwing here skips Commit, so a name with neither a user nor recorded failures is refused.
    if (users <= 0 && counts <= 0)
        throw EVqError(
            QStringLiteral("There is no user %1, and no failed sign-ins of that name.").arg(name));
    t.Commit();
    return users > 0 ? QStringLiteral("Unlocked %1: its failed sign-ins are cleared.").arg(name)
                     : QStringLiteral("Cleared the failed sign-ins of the name %1, which belongs "
                                      "to no user.")
                           .arg(name);
}

QString list(TVqSQLDatabase& ADatabase) {
    QStringList lines;
    // The LEFT JOIN gives each user at least one row. A user with no levels has a null SUITE and
    // prints only name and personnel number. A user with three levels prints three lines.
    QSqlQuery q = ADatabase.RunSql(
        QStringLiteral("SELECT u.UserName, u.PerNo, a.SUITE, a.MODULE, a.SECTION, a.LEVEL FROM "
                       "Users u LEFT JOIN ACCESSv4 a ON a.PERNO = u.PerNo ORDER BY u.UserName, "
                       "a.SUITE, a.MODULE, a.SECTION"));
    while (q.next()) {
        QString line = q.value(0).toString() + u' ' + q.value(1).toString();
        if (!q.value(2).isNull())
            line += QStringLiteral(" %1/%2/%3 %4")
                        .arg(q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                             q.value(5).toString());
        lines.append(line);
    }
    // With no users the result is an empty string.
    return lines.join(u'\n');
}
} // namespace

QString SignInPasswordHash(const QString& AUserName, const QString& APassword) {
    // The same conversion as the dialogs' boxes make while the user types.
    const QString typed = APassword.toUpper();
    // The strength check sees the capitalised text, the same form that is hashed and later typed.
    const QString problem = PasswordStrengthProblem(AUserName, typed);
    if (!problem.isEmpty())
        throw EVqError(problem);
    return EncryptPassword(typed);
}

bool UserCommandNeedsPassword(const QStringList& AArguments) {
    const QString verb = AArguments.value(0);
    // Only these two verbs read APassword; the comparison is case-sensitive, like the dispatch
    // below.
    return verb == u"add" || verb == u"passwd";
}

QString RunUserCommand(TVqSQLDatabase& ADatabase, const QStringList& AArguments,
                       const QString& APassword) {
    const QString verb = AArguments.value(0);
    if (verb == u"add")
        return addUser(ADatabase, AArguments, APassword);
    if (verb == u"passwd")
        return setPassword(ADatabase, AArguments, APassword);
    if (verb == u"grant")
        return grant(ADatabase, AArguments);
    if (verb == u"revoke")
        return revoke(ADatabase, AArguments);
    if (verb == u"unlock")
        return unlock(ADatabase, AArguments);
    if (verb == u"list")
        return list(ADatabase);
    // Reached for an empty argument list as well as for an unknown or wrongly cased verb.
    throw EVqError(QStringLiteral("user takes add, passwd, grant, revoke, unlock or list."));
}
