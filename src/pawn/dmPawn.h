#pragma once

#include "VqConfigInfo.h"
#include "VqDataSetModel.h"
#include "VqMSAccess.h"
#include "VqProcessWide.h"
#include "VqSQLDatabase.h"

#include <QObject>

// The pawn data module, sole owner of the pawn tables: the pawn and configuration connections
// and the shared datasets of the ticket list, the ticket window, the property editor, the
// signed-in user's last-entry record, the hit and purge lists, the lists the search borrows
// (article types, hit statuses) and the import look-ups. Every dataset has a grid adapter of the
// same stem (tblPawn - dsPawn).
class TdtmPawn : public QObject, public TVqProcessWide<TdtmPawn> {
    Q_OBJECT
public:
    // The hit status codes (choice list 108); STATUS_INDEX is a code less Confirmed.
    static constexpr int HitConfirmed = 108001;
    static constexpr int HitPending = 108002;
    static constexpr int HitNotConfirmed = 108003;
    static constexpr int HitUnrelated = 108004;

    // Connects both databases, sets up the datasets and opens the lists every window needs; a
    // failure is reported and the module stays as far as it got.
    explicit TdtmPawn(QObject* AParent = nullptr);

    // Closes ADataSet, gives its parameter AParam the value AValue and opens it again; a failing
    // open names the dataset ("DataSet: " + its name) on a line after the error.
    static void ReopenWithParameter(TVqCustomMSDataSet& ADataSet, const QString& AParam,
                                    const QVariant& AValue);
    // Replaces the ORDER BY of AQuery unless it is the same ignoring blanks and letter case; an
    // open query runs again.
    static void SetOrder(TVqMSQuery& AQuery, const QString& AOrderBy);

    // The hit list (tblPawnHitRep) holds unarchived hits, or all hits while archived ones are
    // shown; an open list is read again when this changes. The list is not opened here: the
    // window opens it when the hit tab is first shown.
    bool HitsShowArchived() const { return FHitsShowArchived; }
    void SetHitsShowArchived(bool AValue);

    TVqConfigInfo VqConfigInfo;
    TVqSQLDatabase dbPawn;
    TVqSQLDatabase dbCfg;

    TVqMSQuery tblPawn;
    TVqMSQuery tblPawnView;
    TVqMSQuery tblPawnProp;
    TVqMSQuery tblPawnUsr;
    // The signed-in user's last-entry record (the PAWN_USR row of parameter UserName).
    TVqMSQuery qryPawnUser;
    TVqMSQuery tblCfgPropertyType;
    TVqMSQuery tblPawnHitRep;
    TVqMSQuery qryHitStatus;
    TVqMSQuery qryPurgablePawnRecord;
    TVqMSQuery qryExporter;
    TVqMSQuery qryExportBiz;
    TVqMSQuery qryBusiness;
    TVqMSQuery qryImportStoreBiz;

    TVqDataSetModel dsPawn;
    TVqDataSetModel dsPawnView;
    TVqDataSetModel dsPawnProp;
    TVqDataSetModel dsPawnUsr;
    TVqDataSetModel dsCfgPropertyType;
    TVqDataSetModel dsPawnHitRep;
    TVqDataSetModel dsHitStatus;
    TVqDataSetModel dsPurge;
    TVqDataSetModel dsExporter;
    TVqDataSetModel dsExportBiz;
    TVqDataSetModel dsBusiness;

private:
    void setUpDataSets();
    void DataModuleCreate();
    void tblPawnAfterScroll();

    bool FHitsShowArchived = false;
};

inline TdtmPawn* dtmPawn() {
    return TdtmPawn::Instance();
}
