#pragma once

#include "VelqoraCfg.h"

class TVqSQLDatabase;

// The configuration file whose per-program values come from the ConnectLib table of the
// configuration database that the file's own connection string reaches.
class TVqConfigInfo : public TVqCustomConfigInfo {
public:
    using TVqCustomConfigInfo::TVqCustomConfigInfo;

    static QString VqVersion() { return QStringLiteral("2.1"); }
    // Every ProgramID of ConnectLib, in order.
    void GetProgramList(QStringList& APrograms) override;
    // ConnectLib is read once per run and configuration database; after a change to it in
    // this process, this makes the next lookup read it again.
    static void ForgetConnectLib();

protected:
    // No ConnectLib row: empty. A row with UseInitial set: ADefault. Otherwise the row's column.
    // Errors (server unreachable, missing table or column) reach the caller; the table is read
    // again at the next lookup after an error.
    QString LookupProgramValue(const QString& AProgramID, const QString& AColumnName,
                               const QString& ADefault) override;
};

// Names a data module's connection (its objectName) and ties it to the module's configuration
// component under AProgramName, which resolves its connection string.
void BindConnection(TVqSQLDatabase& ADatabase, const char* AObjectName, const char* AProgramName,
                    TVqConfigInfo& AConfigInfo);
