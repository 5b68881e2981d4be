#pragma once

#include "VqConfigInfo.h"
#include "VqProcessWide.h"
#include "VqSQLDatabase.h"

#include <QObject>

// The pawn data module: the pawn and configuration connections and the datasets of the ticket
// list, the ticket window and the import.
class TdtmPawn : public QObject, public TVqProcessWide<TdtmPawn> {
    Q_OBJECT
public:
    // Connects both databases; a failure is reported and the module stays without them.
    explicit TdtmPawn(QObject* AParent = nullptr);

    TVqConfigInfo VqConfigInfo;
    TVqSQLDatabase dbPawn;
    TVqSQLDatabase dbCfg;
};

inline TdtmPawn* dtmPawn() {
    return TdtmPawn::Instance();
}
