#pragma once

#include <QString>

class QDir;
class TVqSQLDatabase;

// Gives every program of the records system a ConnectLib row that reaches the site database
// through the configuration file's own connection string.
void RegisterSitePrograms(TVqSQLDatabase& ADatabase);

// Writes ASite/Velqora.Cfg/Velqora.ini (readable by its owner only, as the connection string
// may hold a password) with the site's folders and returns its path. AUseOsSignIn switches the
// operating-system sign-in on. Raises EVqError when the file cannot be written.
QString WriteSiteConfiguration(const QDir& ASite, const QString& AConnectString, bool AUseOsSignIn);
