#pragma once

#include <QStringList>

class TVqSQLDatabase;

// "pawn-admin user ..." on the site of the connection:
//   add NAME PERNO [LAST FIRST]      a user (and employee) who must change the password set
//   passwd NAME                      a new password the user must change at the next sign-in
//   grant NAME SUITE MODULE SECTION LEVEL   an access level (XX, LA or FA) of the catalogue
//   revoke NAME SUITE MODULE SECTION        takes the level away
//   unlock NAME                      clears the failed sign-ins that locked the name
//   list                             users, personnel numbers and levels
// APassword is the password for add and passwd (already read by the caller); it is stored in
// capitals, see SignInPasswordHash. Raises EVqError
// with the reason when a request is refused; returns what to print.
QString RunUserCommand(TVqSQLDatabase& ADatabase, const QStringList& AArguments,
                       const QString& APassword);

// Whether the command needs a password.
bool UserCommandNeedsPassword(const QStringList& AArguments);

// The stored form of a password set for AUserName. The sign-in and password dialogs turn what is
// typed into capitals, so the password is stored in capitals too: the user signs in with it in any
// letter case. Raises EVqError with the reason when the password is too weak.
QString SignInPasswordHash(const QString& AUserName, const QString& APassword);
