#include "dmPawn.h"

#include "VqCrashReporter.h"

TdtmPawn::TdtmPawn(QObject* AParent) : QObject(AParent) {
    setObjectName(QStringLiteral("dtmPawn"));
    BindConnection(dbPawn, "dbPawn", "PAWN", VqConfigInfo);
    BindConnection(dbCfg, "dbCfg", "CFG", VqConfigInfo);
    RunReported([this] {
        dbPawn.Connect();
        dbCfg.Connect();
    });
}
