#pragma once

#include <QString>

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

// Locks this year's counter of a number type for the agency and server until the transaction
// ends (making the counter where the type is set up but the year has none yet), so that work
// that looks for a row and draws a number only when there is none runs one at a time.
void LockNumberCounter(TVqSQLDatabase& ADatabase, const QString& AType, const QString& AAgency,
                       const QString& AServerKey);
