#include "VqConfigInfo.h"

#include "VqMSAccess.h"
#include "VqSQLDatabase.h"
#include "VqSqlText.h"

#include <memory>

namespace {
// A connection of its own to the configuration database, used for one lookup and freed.
std::unique_ptr<TVqSQLDatabase> configDatabase(const QString& AConnectString) {
    auto db = std::make_unique<TVqSQLDatabase>();
    db->SetProgramName(QStringLiteral("ConnectLib"));
    db->SetConnectString(AConnectString);
    return db;
}
} // namespace

QString TVqConfigInfo::LookupProgramValue(const QString& AProgramID, const QString& AColumnName,
                                          const QString& ADefault) {
    CheckSqlName(AColumnName);
    auto db = configDatabase(ConnectionString());
    TVqMSQuery q;
    q.SetConnection(db.get());
    q.SetReadOnly(true);
    q.SetSQLText(QStringLiteral("SELECT %1, UseInitial FROM ConnectLib (readuncommitted) WHERE "
                                "ProgramID = :ProgramID")
                     .arg(AColumnName));
    q.ParamByName(QStringLiteral("ProgramID")).SetValue(AProgramID);
    q.Open();
    if (q.IsEmpty())
        return QString();
    if (q.FieldByName(QStringLiteral("UseInitial"))->AsBoolean())
        return ADefault;
    return q.Fields(0)->AsString();
}

void TVqConfigInfo::GetProgramList(QStringList& APrograms) {
    APrograms.clear();
    auto db = configDatabase(ConnectionString());
    TVqMSQuery q;
    q.SetConnection(db.get());
    q.SetReadOnly(true);
    q.SetSQLText(
        QStringLiteral("SELECT ProgramID FROM ConnectLib (readuncommitted) ORDER BY ProgramID"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        APrograms.append(q.Fields(0)->AsString());
}

void BindConnection(TVqSQLDatabase& ADatabase, const char* AObjectName, const char* AProgramName,
                    TVqConfigInfo& AConfigInfo) {
    ADatabase.setObjectName(QLatin1String(AObjectName));
    ADatabase.SetVqConfigInfo(&AConfigInfo);
    ADatabase.SetProgramName(QLatin1String(AProgramName));
}
