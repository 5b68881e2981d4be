// Password functions of the user database: the stored form, its check and the strength rules.
#include "VqRoutines.h"

#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqServerRoutines.h"

#include <QSqlQuery>
#include <atomic>
#include <sodium.h>

namespace {
// Counts checks against stored forms made at the present cost; atomic so that concurrent checks
// lose no increments.
std::atomic<quint64> checksAtFullCost{0};

void ensureSodium() {
    // The static is set on the first call only; if initialisation fails, every later call throws
    // as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw EVqError(QStringLiteral("The password library could not be initialised."));
}

using Dir = TVqParamDirection;

void encryptPassword(TVqRoutineCall& ACall) {
    ACall.Params.ParamByName(QStringLiteral("RETURN_VALUE"))
        .SetValue(EncryptPassword(ACall.Params.ParamByName(QStringLiteral("Password")).AsString()));
}

// An unknown user name yields no row and the result is false without any hash being checked.
void checkPassword(TVqRoutineCall& ACall) {
    QSqlQuery q = ACall.Database.RunSql(
        QStringLiteral("SELECT EncryptedPassword FROM Users WHERE UserName = :UserName"),
        {ACall.Params.ParamByName(QStringLiteral("UserName")).AsString()});
    // The stored form is read only when q.next() finds the user; otherwise the && stops before
    // PasswordMatches.
    const bool valid =
        q.next() &&
        PasswordMatches(q.value(0).toString(),
                        ACall.Params.ParamByName(QStringLiteral("Password")).AsString());
    ACall.Params.ParamByName(QStringLiteral("RETURN_VALUE")).SetValue(valid);
}

void checkPasswordStrength(TVqRoutineCall& ACall) {
    const QString problem =
        PasswordStrengthProblem(ACall.Params.ParamByName(QStringLiteral("UserName")).AsString(),
                                ACall.Params.ParamByName(QStringLiteral("Password")).AsString());
    ACall.Params.ParamByName(QStringLiteral("ErrorMessage")).SetValue(problem);
    // True exactly when PasswordStrengthProblem found nothing; ErrorMessage is set either way,
    // empty on success.
    ACall.Params.ParamByName(QStringLiteral("RETURN_VALUE")).SetValue(problem.isEmpty());
}
} // namespace

QString EncryptPassword(const QString& APassword) {
    ensureSodium();
    const QByteArray password = APassword.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated ASCII string into this buffer, whose size matches
    // the 128-character result parameter.
    char hash[crypto_pwhash_STRBYTES];
    // Each call salts anew, so hashing one password twice gives two different stored forms that
    // both verify.
    if (crypto_pwhash_str(hash, password.constData(), quint64(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EVqError(QStringLiteral("Out of memory while protecting a password."));
    return QString::fromLatin1(hash);
}

bool PasswordMatches(const QString& AStoredForm, const QString& APassword) {
    ensureSodium();
    // The stored form is ASCII, so Latin-1 loses nothing; the password is UTF-8 like in
    // EncryptPassword, or verification would compare other bytes.
    const QByteArray stored = AStoredForm.toLatin1();
    const QByteArray password = APassword.toUtf8();
    // An empty stored form fails at once and is not counted as a check at full cost.
    if (stored.isEmpty())
        return false;
    // A result of 0 means the stored form already uses the present algorithm and limits; it is
    // counted before verifying, so wrong passwords count too.
    if (crypto_pwhash_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0)
        ++checksAtFullCost;
    return crypto_pwhash_str_verify(stored.constData(), password.constData(),
                                    quint64(password.size())) == 0;
}

quint64 PasswordChecksAtFullCost() {
    return checksAtFullCost.load();
}

// Returns a reference to one static string built on first use.
const QString& DummyPasswordHash() {
    // The stored form of a random password that was thrown away, made like every stored form.
    static const QString hash =
        QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$1MhA6JtW1mWMJO1kVThijQ$"
                       "KTtfnmyJwMEHxHyOXGtBFHJNjwCe71o2Srnl2obr1bI");
    return hash;
}

QString PasswordStrengthProblem(const QString& AUserName, const QString& APassword) {
    // Length is counted in UTF-16 units; 15 matches the declared size of the Password parameters.
    if (APassword.size() < 8 || APassword.size() > 15)
        return QStringLiteral("The password must be 8 to 15 characters long.");
    bool letter = false, digit = false;
    // Any one letter and any one digit anywhere suffice: "abcdefg1" passes both.
    for (const QChar c : APassword) {
        letter = letter || c.isLetter();
        digit = digit || c.isDigit();
    }
    // The checks run in this order, so a password of nine digits gets the letter message, not the
    // digit one.
    if (!letter)
        return QStringLiteral("The password must contain at least one letter.");
    if (!digit)
        return QStringLiteral("The password must contain at least one digit.");
    // A blank user name skips this rule; for user "bob", "xBOB1234x" is refused regardless of
    // case.
    if (!AUserName.trimmed().isEmpty() &&
        APassword.contains(AUserName.trimmed(), Qt::CaseInsensitive))
        return QStringLiteral("The password must not contain the user name.");
    return QString();
}

void RegisterPasswordRoutines() {
    TVqServerRoutines::Register(
        {"fnvq_EncryptPassword",
         {TVqParam("RETURN_VALUE", Dir::pdResult, QMetaType::QString, 128),
          TVqParam("Password", Dir::pdInput, QMetaType::QString, 15).SetRequired(true)},
         encryptPassword});
    TVqServerRoutines::Register(
        {"fnvq_CheckPassword",
         {TVqParam("RETURN_VALUE", Dir::pdResult, QMetaType::Bool),
          TVqParam("UserName", Dir::pdInput, QMetaType::QString, 15).SetRequired(true),
          TVqParam("Password", Dir::pdInput, QMetaType::QString, 15)},
         checkPassword});
    TVqServerRoutines::Register(
        {"vqsp_CheckPasswordStrength",
         {TVqParam("RETURN_VALUE", Dir::pdResult, QMetaType::Bool),
          TVqParam("UserName", Dir::pdInput, QMetaType::QString, 15),
          TVqParam("Password", Dir::pdInput, QMetaType::QString, 15),
          TVqParam("ErrorMessage", Dir::pdInputOutput, QMetaType::QString, 300)},
         checkPasswordStrength});
}
