#include "VqConfigInfo.h"

#include "VqErrors.h"
#include "VqField.h"
#include "VqMSAccess.h"
#include "VqSQLDatabase.h"
#include "VqSqlText.h"

#include <QHash>
#include <QMutex>
#include <memory>

namespace {
// A connection of its own to the configuration database, used for one read and freed.
std::unique_ptr<TVqSQLDatabase> configDatabase(const QString& AConnectString) {
    auto db = std::make_unique<TVqSQLDatabase>();
    db->SetProgramName(QStringLiteral("ConnectLib"));
    db->SetConnectString(AConnectString);
    return db;
}

// The ConnectLib table of one configuration database: each program's row as text, its columns
// by name in small letters.
struct TConnectLibRow {
    bool UseInitial = false;
    QStringList Values;
};

struct TConnectLib {
    QStringList Columns;
    QHash<QString, TConnectLibRow> Rows; // by ProgramID in small letters
};

// ConnectLib is read once per run and configuration database: every connection of every data
// module resolves its string through it, and a read costs a server session of its own.
struct TConnectLibs {
    QMutex Lock;
    QHash<QString, TConnectLib> Tables;
};

TConnectLibs& connectLibs() {
    static TConnectLibs libs;
    return libs;
}

TConnectLib readConnectLib(const QString& AConnectString) {
    TConnectLibs& libs = connectLibs();
    const QMutexLocker locker(&libs.Lock);
    const auto found = libs.Tables.constFind(AConnectString);
    if (found != libs.Tables.cend())
        return *found;
    auto db = configDatabase(AConnectString);
    TVqMSQuery q;
    q.SetConnection(db.get());
    q.SetReadOnly(true);
    q.SetSQLText(QStringLiteral("SELECT * FROM ConnectLib (readuncommitted)"));
    q.Open();
    TConnectLib table;
    for (int i = 0; i < q.FieldCount(); ++i)
        table.Columns.append(q.Fields(i)->FieldName().toLower());
    TVqField* program = q.FieldByName(QStringLiteral("ProgramID"));
    TVqField* useInitial = q.FieldByName(QStringLiteral("UseInitial"));
    for (q.First(); !q.Eof(); q.Next()) {
        TConnectLibRow row;
        row.UseInitial = useInitial->AsBoolean();
        for (int i = 0; i < q.FieldCount(); ++i)
            row.Values.append(q.Fields(i)->AsString());
        // ProgramID is matched without regard to case, as the server compares text; the first
        // of two rows that differ only in case wins.
        const QString key = program->AsString().trimmed().toLower();
        if (!table.Rows.contains(key))
            table.Rows.insert(key, row);
    }
    libs.Tables.insert(AConnectString, table);
    return table;
}
} // namespace

QString TVqConfigInfo::LookupProgramValue(const QString& AProgramID, const QString& AColumnName,
                                          const QString& ADefault) {
    CheckSqlName(AColumnName);
    const TConnectLib table = readConnectLib(ConnectionString());
    const int column = int(table.Columns.indexOf(AColumnName.toLower()));
    if (column < 0)
        throw EDatabaseError(QStringLiteral("ConnectLib has no column %1.").arg(AColumnName));
    const auto row = table.Rows.constFind(AProgramID.trimmed().toLower());
    if (row == table.Rows.cend())
        return QString();
    if (row->UseInitial)
        return ADefault;
    return row->Values.at(column);
}

void TVqConfigInfo::ForgetConnectLib() {
    TConnectLibs& libs = connectLibs();
    const QMutexLocker locker(&libs.Lock);
    libs.Tables.clear();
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
