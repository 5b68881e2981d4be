#include "dmMNI.h"

#include "VqCrashReporter.h"

TdtmMNI::TdtmMNI(QObject* AParent) : QObject(AParent) {
    setObjectName(QStringLiteral("dtmMNI"));
    BindConnection(dbMNI, "dbMNI", "MNI", VqConfigInfo);
    BindConnection(dbMBI, "dbMBI", "MBI", VqConfigInfo);
    RunReported([this] {
        dbMNI.Connect();
        dbMBI.Connect();
    });
}
