#pragma once

#include "VqConfigInfo.h"
#include "VqMSAccess.h"
#include "VqProcessWide.h"
#include "VqSQLDatabase.h"

#include <QObject>

// The name-index module: the person and business index connections and the two datasets that
// read a linked person or business back for the ticket.
class TdtmMNI : public QObject, public TVqProcessWide<TdtmMNI> {
    Q_OBJECT
public:
    // Connects both databases and sets up the datasets; a failure is reported and the module
    // stays as far as it got. Every later sign-in hands the user's juvenile-record right on.
    explicit TdtmMNI(QObject* AParent = nullptr);

    // The signed-in user's juvenile-record right, the parameter of the arrest lookup of the
    // person's details; that lookup reads it from here.
    bool CanViewJuvenileInfo() const { return FCanViewJuvenileInfo; }

    TVqConfigInfo VqConfigInfo;
    TVqSQLDatabase dbMNI;
    TVqSQLDatabase dbMBI;

    TVqMSQuery tblMNI; // one person by ORSKID (:MniNo), with Juv
    TVqMSQuery tblMBI; // one business by ORSKBID (:MbiNo)

private:
    void setUpDataSets();

    bool FCanViewJuvenileInfo = false;
};

inline TdtmMNI* dtmMNI() {
    return TdtmMNI::Instance();
}
