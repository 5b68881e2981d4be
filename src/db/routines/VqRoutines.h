#pragma once

#include <QString>

// Registers every server routine of the site with the routine registry (once per process).
void InstallServerRoutines();

// The stored form of a password: an Argon2id hash string; the password itself is kept nowhere.
QString EncryptPassword(const QString& APassword);
// Whether the password is the one whose stored form is given.
bool PasswordMatches(const QString& AStoredForm, const QString& APassword);
// Why a new password for the user is refused; empty when it is acceptable.
QString PasswordStrengthProblem(const QString& AUserName, const QString& APassword);

// The groups of routines that InstallServerRoutines registers.
void RegisterPasswordRoutines();
void RegisterLoginRoutines();
void RegisterNumberingRoutines();
