/*
 * Builds the name-index module. It binds the person and business index connections from the
 * configuration and gives each of the two lookup queries its connection, its SQL and a handler run
 * after an insert. It then subscribes to sign-ins so that the juvenile-record right follows the
 * current user, and connects both databases last.
 */
#include "dmMNI.h"

#include "VqCrashReporter.h"
#include "VqField.h"
#include "VqUniqueID.h"
#include "dmAccess.h"

#include <QPointer>

TdtmMNI::TdtmMNI(QObject* AParent) : QObject(AParent) {
    setObjectName(QStringLiteral("dtmMNI"));
    BindConnection(dbMNI, "dbMNI", "MNI", VqConfigInfo);
    BindConnection(dbMBI, "dbMBI", "MBI", VqConfigInfo);
    setUpDataSets();
    if (TdtmAccess* access = dtmAccess())
        // The access module outlives this one in the program, not always in tests.
        access->AddAfterLoginEvent([module = QPointer<TdtmMNI>(this)](TdtmAccess* ASender) {
            if (module)
                module->FCanViewJuvenileInfo = ASender->CanViewJuvenileInfo();
        });
    RunReported([this] {
        dbMNI.Connect();
        dbMBI.Connect();
    });
}

void TdtmMNI::setUpDataSets() {
    const struct {
        TVqMSQuery& Query;
        const char* Name;
        TVqSQLDatabase& Db;
        const char* Sql;
    } dataSets[] = {
        {tblMNI, "tblMNI", dbMNI,
         "SELECT MNI.*, CFG.dbo.fnvq_IsJuvenile2(DOB, GetDate(), GetDate(), 'General') AS Juv\n"
         "FROM MNI (readuncommitted)\nWHERE ORSKID LIKE :MniNo"},
        {tblMBI, "tblMBI", dbMBI, "SELECT * FROM MBI\nWHERE ORSKBID = :MbiNo"},
    };
    for (const auto& d : dataSets) {
        d.Query.setObjectName(QLatin1String(d.Name));
        d.Query.SetConnection(&d.Db);
        d.Query.SetSQLText(QLatin1String(d.Sql));
        d.Query.SetAfterInsert(NewRowUniqueKey);
    }
    // Juv is computed by a server function in the SELECT and matches no stored column, so it is
    // read-only.
    tblMNI.DeclareField(QStringLiteral("Juv"))->SetReadOnly(true);
    tblMBI.SetOrderBy(QStringLiteral("BUSINESS"));
}
