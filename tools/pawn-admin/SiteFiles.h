#pragma once

#include <QString>

class QDir;
class TVqSQLDatabase;

// Gives every program of the records system a ConnectLib row that reaches the site database
// through the configuration file's own connection string.
void RegisterSitePrograms(TVqSQLDatabase& ADatabase);

// Writes ASite/Velqora.Cfg/Velqora.ini with the site's folders and returns its path. The file is
// readable by every user of the workstation (mode 0644), as every user's program reads it; so it
// never holds a password (PostgreSQL takes one from ~/.pgpass or its own authentication), and a
// connection string with one is refused. The file appears whole or not at all. AUseOsSignIn
// switches the operating-system sign-in on; ALibPath is the library folder (LibPath), absolute or
// relative to the configuration folder, and AHelpPath the folder of the help files (HelpPath).
// Raises EVqError when the file cannot be written.
QString WriteSiteConfiguration(const QDir& ASite, const QString& AConnectString, bool AUseOsSignIn,
                               const QString& ALibPath = QStringLiteral("../Lib"),
                               const QString& AHelpPath = QStringLiteral("../Help"));

// The library folder that init gives a new site: where the run-time libraries of the pawn-admin
// in AProgramFolder are. A pawn-admin of the build tree names the build's library folder; an
// installed one the library folder of its own installation (PREFIX/lib/pawn-transactions for
// PREFIX/bin), wherever that installation was unpacked.
QString SiteLibraryFolder(const QString& AProgramFolder);
// The help folder that init gives a new site, found the same way: the build's help folder, where
// the build compiles the user guide, or PREFIX/share/pawn-transactions/help for PREFIX/bin.
QString SiteHelpFolder(const QString& AProgramFolder);

// AConnectString as written, except that the value of every entry the connection layer reads as
// the password is shown as "****".
QString MaskedConnectionString(const QString& AConnectString);
// Whether an entry of AConnectString gives a password.
bool ConnectionStringHasPassword(const QString& AConnectString);
