#pragma once

#include "VqConfigInfo.h"
#include "VqProcessWide.h"
#include "VqSQLDatabase.h"

#include <QObject>

// The name-index module: the person and business index connections and their datasets.
class TdtmMNI : public QObject, public TVqProcessWide<TdtmMNI> {
    Q_OBJECT
public:
    // Connects both databases; a failure is reported and the module stays without them.
    explicit TdtmMNI(QObject* AParent = nullptr);

    TVqConfigInfo VqConfigInfo;
    TVqSQLDatabase dbMNI;
    TVqSQLDatabase dbMBI;
};

inline TdtmMNI* dtmMNI() {
    return TdtmMNI::Instance();
}
