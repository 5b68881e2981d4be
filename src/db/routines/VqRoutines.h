#pragma once

#include <QDate>
#include <QString>
#include <optional>

class TVqSQLDatabase;

// Registers every server routine of the site with the routine registry (once per process).
void InstallServerRoutines();

// The stored form of a password: an Argon2id hash string; the password itself is kept nowhere.
QString EncryptPassword(const QString& APassword);
// Whether the password is the one whose stored form is given.
bool PasswordMatches(const QString& AStoredForm, const QString& APassword);
// How many checks this process has made against stored forms of the present cost: a sign-in
// refused for a name without a user must cost as much as one refused for a wrong password.
quint64 PasswordChecksAtFullCost();
// A stored form that no password is known to match, as costly to check as a real one: names
// without a user (or without a password) are checked against it.
const QString& DummyPasswordHash();
// Why a new password for the user is refused; empty when it is acceptable.
QString PasswordStrengthProblem(const QString& AUserName, const QString& APassword);

// The groups of routines that InstallServerRoutines registers.
void RegisterPasswordRoutines();
void RegisterLoginRoutines();
void RegisterNumberingRoutines();
void RegisterImportRoutines();

// The counter of a number type for an agency, a year and a server installation.
struct TVqNumberCounter {
    QString Type;
    QString Agency;
    QString ServerKey;
    int Year = QDate::currentDate().year();
};

// Locks the counter until the transaction ends (making it where the type is set up but the
// year has none yet), so that work that looks for a row and draws a number only when there is
// none runs one at a time. False when the number type is not set up: there is no counter then.
bool LockNumberCounter(TVqSQLDatabase& ADatabase, const TVqNumberCounter& ACounter);
// The counter's next number ("AGYYTTT000001"), drawn in one statement; none when the counter
// is missing or its numbers are used up. The agency is the caller's to check.
std::optional<QString> DrawCounterNumber(TVqSQLDatabase& ADatabase,
                                         const TVqNumberCounter& ACounter);
// Why no number could be drawn, as the numbering routine says it.
QString NumberTypeMissingText(const TVqNumberCounter& ACounter);
QString NumbersUsedUpText(const TVqNumberCounter& ACounter);
