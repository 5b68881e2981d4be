/*
 * Builds the pawn data module on two connections, PAWN and CFG. It declares the ticket, property,
 * user, hit, purge, export and business-registration queries with their SQL and data-source names,
 * then sets up labels, masks, lookups and read-only fields. Once both databases are connected,
 * DataModuleCreate sets the time formats and sort orders and opens the user, property-type and
 * hit-status lists. Moving through the ticket list reopens the property query for the current
 * ticket. The hit list's condition line switches between unarchived hits and all hits, and
 * ReopenWithParameter is the shared close, set parameter and open step.
 */
#include "dmPawn.h"

#include "VqCrashReporter.h"
#include "VqErrors.h"
#include "VqField.h"
#include "VqFormat.h"
#include "VqSqlClauses.h"

namespace {
// The ticket columns of the list and of one ticket.
const QString TicketColumns = QStringLiteral(
    "PAWNTICKNO, BORSKBID, BBUSINESS, CONTROLNO, TRANSDATE, TRANSTIME, TRANSTYPE, ORSKID, "
    "LNAME, FNAME, MNAME, TITLE, DOB, RACE, SEX, ENTERD, ENTERT, ENTERBY, UNIQUEKEY");

// The registrations of pawn shops with their business-index names.
const QString RegisteredShops =
    QStringLiteral("FROM CFG.dbo.IMPCFGBUSINESS Business LEFT JOIN MBI.dbo.MBI MBI ON "
                   "MBI.ORSKBID = Business.MBINo");

// The hit list's condition line: unarchived hits, or all of them. Archived hits pile up with
// the years, so they are left on the server unless asked for.
const QString UnarchivedHits = QStringLiteral("WHERE ARCHIVE IS NULL");
// The condition is always true, so the line stays a valid WHERE clause that filters nothing and
// can take the same place as UnarchivedHits.
const QString AllHits = QStringLiteral("WHERE 1=1");
// The hit query's text has three lines, SELECT, FROM and then the condition. This is the
// condition's index with SELECT counted as 0, so adding a line above the condition would make
// SetHitsShowArchived replace the wrong line.
constexpr int HitConditionLine = 2;

// Display labels for tblPawn's columns; setUpDataSets applies them by field name.
const struct {
    const char* Field;
    const char* Label;
} TicketLabels[] = {{"PAWNTICKNO", "Pawn Tracking #"},
                    {"BBUSINESS", "Pawn Shop"},
                    {"CONTROLNO", "Ticket Control #"},
                    {"TRANSDATE", "Date"},
                    {"TRANSTIME", "Time"},
                    {"ORSKID", "MNI Number"},
                    {"LNAME", "Last Name"},
                    {"FNAME", "First Name"},
                    {"MNAME", "Middle Name"},
                    {"TITLE", "Title"},
                    {"RACE", "Race"},
                    {"SEX", "Sex"}};
} // namespace

// Each ds member is bound to its query here. DataModuleCreate runs after both connects in the same
// block, so the lists it opens already have their connections, and a failure in the block is
// reported rather than passed to the caller.
TdtmPawn::TdtmPawn(QObject* AParent)
    : QObject(AParent), dsPawn(&tblPawn), dsPawnView(&tblPawnView), dsPawnProp(&tblPawnProp),
      dsPawnUsr(&tblPawnUsr), dsCfgPropertyType(&tblCfgPropertyType), dsPawnHitRep(&tblPawnHitRep),
      dsHitStatus(&qryHitStatus), dsPurge(&qryPurgablePawnRecord), dsExporter(&qryExporter),
      dsExportBiz(&qryExportBiz), dsBusiness(&qryBusiness) {
    setObjectName(QStringLiteral("dtmPawn"));
    BindConnection(dbPawn, "dbPawn", "PAWN", VqConfigInfo);
    BindConnection(dbCfg, "dbCfg", "CFG", VqConfigInfo);
    setUpDataSets();
    RunReported([this] {
        dbPawn.Connect();
        dbCfg.Connect();
        DataModuleCreate();
    });
}

// Each row of the table gives a query its object name, connection and SQL, and, where the query
// has a data source, that source's name. qryPawnUser and qryImportStoreBiz have no data source.
void TdtmPawn::setUpDataSets() {
    const struct {
        TVqMSQuery& Query;
        const char* Name;
        TVqDataSetModel* Source;
        const char* SourceName;
        TVqSQLDatabase& Db;
        QString Sql;
    } dataSets[] = {
        {tblPawn, "tblPawn", &dsPawn, "dsPawn", dbPawn,
         QStringLiteral("SELECT %1,\n(SELECT MIN(HITSTATUS) FROM PAWN_HIT (readuncommitted) "
                        "WHERE PAWN_HIT.PAWNREPNO = PAWN_FRM.PAWNTICKNO) - 108001 AS "
                        "STATUS_INDEX\nFROM PAWN_FRM (readuncommitted)\nWHERE\n  1=1")
             .arg(TicketColumns)},
        {tblPawnView, "tblPawnView", &dsPawnView, "dsPawnView", dbPawn,
         QStringLiteral("SELECT %1\nFROM PAWN_FRM (readuncommitted)\nwhere pawntickno = :ptnum")
             .arg(TicketColumns)},
        {tblPawnProp, "tblPawnProp", &dsPawnProp, "dsPawnProp", dbPawn,
         QStringLiteral(
             "SELECT PAWNTICKNO, TRANSDATE, TRANSTIME, CODE, UCRSTATUS, DESCRIPT, SERNO, OAN, "
             "MODELNO, BRAND, VALUE, NCICTYPE, NCICCODE, VALRECOVER, RECOVERED, PRICE, UNIQUEKEY, "
             "HOLDFLAG, FK_PropertyType,\n(SELECT MIN(HITSTATUS) FROM PAWN_HIT WHERE "
             "PAWN_HIT.PROPERTYKEY = PAWN_PRP.UNIQUEKEY AND PAWN_HIT.PAWNREPNO = "
             "PAWN_PRP.PAWNTICKNO) - 108001 AS STATUS_INDEX\nFROM PAWN_PRP (readuncommitted)\n"
             "WHERE PAWNTICKNO = :PAWNTICKNO")},
        {tblPawnUsr, "tblPawnUsr", &dsPawnUsr, "dsPawnUsr", dbPawn,
         QStringLiteral("SELECT * FROM PAWN_USR (readuncommitted)")},
        {qryPawnUser, "qryPawnUser", nullptr, nullptr, dbPawn,
         QStringLiteral("SELECT * FROM PAWN_USR WHERE USERNAME = :UserName")},
        {tblCfgPropertyType, "tblCfgPropertyType", &dsCfgPropertyType, "dsCfgPropertyType", dbCfg,
         QStringLiteral("SELECT * FROM CFGPropertyType (readuncommitted)\nWHERE Include = 1 AND "
                        "Vehicle = 0")},
        {tblPawnHitRep, "tblPawnHitRep", &dsPawnHitRep, "dsPawnHitRep", dbPawn,
         QStringLiteral("SELECT ARCHIVE, [DATE], [TIME], DESCRIPT, HITSTATUS, HITSTATUS - 108001 "
                        "AS STATUS_INDEX, HITTEXT, UNIQUEKEY, PROPERTYKEY, REPORTNO, OFFPROPKEY, "
                        "PAWNREPNO\nFROM PAWN_HIT (readuncommitted)\n%1")
             .arg(UnarchivedHits)},
        {qryHitStatus, "qryHitStatus", &dsHitStatus, "dsHitStatus", dbCfg,
         QStringLiteral("SELECT ID, choiceid, LongDescr, choiceid - 108001 AS status_index, "
                        "priority, CAST(choiceid AS VARCHAR(10)) AS hitstatus\nFROM cfgchoices "
                        "(readuncommitted)\nWHERE groupid = 108\nUNION\nSELECT 1, 1, 'Any "
                        "Status', -1, 0, '108001, 108002, 108003, 108004'\nORDER BY priority")},
        {qryPurgablePawnRecord, "qryPurgablePawnRecord", &dsPurge, "dsPurge", dbPawn,
         QStringLiteral("SELECT LName, FName, MName, DOB, Race, Sex, Article, Descript, Brand, "
                        "ModelNo, UniqueKey, PawnTickNo from vwvq_PurgablePawnRecords")},
        {qryExporter, "qryExporter", &dsExporter, "dsExporter", dbCfg,
         QStringLiteral("SELECT EXPORTINGDESCRIPTION, uniquekey, FileFormat FROM impcfgFormat "
                        "WHERE application = 'Pawn'")},
        {qryExportBiz, "qryExportBiz", &dsExportBiz, "dsExportBiz", dbCfg,
         QStringLiteral("SELECT 'Leads Online' AS BusinessName, '' AS MBIno, (SELECT TOP 1 "
                        "UniqueKey FROM CFG.dbo.ImpCfgFormat WHERE ExportingDescription = 'Leads "
                        "Online') AS fkFormat, '' AS UniqueKey, '' AS StoreId, '' AS StoreName\n"
                        "UNION ALL\nSELECT MBI.Business AS BusinessName, Business.MBINo, "
                        "Business.fkFormat, Business.UniqueKey, Business.StoreId, "
                        "Business.StoreName\n%1\nWHERE Business.FKFormat = (SELECT TOP 1 "
                        "UniqueKey FROM CFG.dbo.ImpCfgFormat WHERE ExportingDescription = "
                        "'PawnMaster')")
             .arg(RegisteredShops)},
        {qryBusiness, "qryBusiness", &dsBusiness, "dsBusiness", dbCfg,
         QStringLiteral("SELECT Business.MBINo, Business.fkFormat, Business.UniqueKey, "
                        "Business.Businessname, MBI.Business\n%1")
             .arg(RegisteredShops)},
        {qryImportStoreBiz, "qryImportStoreBiz", nullptr, nullptr, dbCfg,
         QStringLiteral("SELECT MBI.Business AS BusinessName, Business.MBINo, Business.fkFormat, "
                        "Business.UniqueKey, Business.StoreId, Business.StoreName\n%1\nWHERE "
                        "StoreId IS NULL\nAND FKFormat = :FKFormat")
             .arg(RegisteredShops)},
    };
    // The connection is set before the SQL text, and data sources get their object names only when
    // the row names one.
    for (const auto& d : dataSets) {
        d.Query.setObjectName(QLatin1String(d.Name));
        d.Query.SetConnection(&d.Db);
        d.Query.SetSQLText(d.Sql);
        if (d.Source)
            d.Source->setObjectName(QLatin1String(d.SourceName));
    }

    for (const auto& label : TicketLabels)
        tblPawn.DeclareField(QLatin1String(label.Field))
            ->SetDisplayLabel(QLatin1String(label.Label));
    // The list is read and appended to without record locks.
    tblPawn.SetRecordLocksMake(false);
    tblPawn.SetRecordLocksCheck(false);
    tblPawnView.DeclareField(QStringLiteral("TRANSTIME"))
        ->SetEditMask(QStringLiteral("!99:99;1; "));
    // STATUS_INDEX is computed by the SQL from the hit status minus 108001 (for tickets and
    // properties, from the lowest status of their hits), so status 108001 gives 0 and 108003 gives
    // 2. A ticket with no hits gets null, because MIN over no rows is null. No column stores it,
    // so it is read-only.
    for (TVqMSQuery* q : {&tblPawn, &tblPawnProp, &tblPawnHitRep})
        q->DeclareField(QStringLiteral("STATUS_INDEX"))->SetReadOnly(true);
    // ARTICLE shows the Description of the property type whose UniqueKey equals the row's
    // FK_PropertyType. The lookup only covers what tblCfgPropertyType reads, which is types with
    // Include = 1 and Vehicle = 0.
    tblPawnProp.AddLookupField(QStringLiteral("ARTICLE"), QStringLiteral("FK_PropertyType"),
                               &tblCfgPropertyType, QStringLiteral("UniqueKey"),
                               QStringLiteral("Description"));
    // New property rows start unheld.
    tblPawnProp.DeclareField(QStringLiteral("HOLDFLAG"))->SetDefaultValue(false);
    qryPurgablePawnRecord.DeclareField(QStringLiteral("DOB"))
        ->SetDisplayFormat(QStringLiteral("mm/dd/yyyy"));
    qryExporter.DeclareField(QStringLiteral("uniquekey"))->SetVisible(false);
    qryExportBiz.DeclareField(QStringLiteral("mbino"))->SetVisible(false);
    // Only StoreId and StoreName are written back, to the registration whose key the row had when
    // it was read.
    qryExportBiz.SetSQLUpdate(QStringLiteral("UPDATE impcfgbusiness SET StoreId = :StoreId, "
                                             "StoreName = :StoreName WHERE UNIQUEKEY = "
                                             ":Old_UNIQUEKEY"));
    // Every move in the ticket list brings the properties into line with the current ticket.
    tblPawn.SetAfterScroll([this](TVqDataSet&) { tblPawnAfterScroll(); });
}

// Short and long time formats are both hh:mm, so times show without seconds, like the TRANSTIME
// mask.
void TdtmPawn::DataModuleCreate() {
    TVqFormatSettings::SetShortTimeFormat(QStringLiteral("hh:mm"));
    TVqFormatSettings::SetLongTimeFormat(QStringLiteral("hh:mm"));
    SetOrder(tblPawnProp, QStringLiteral("PawnTickNo, Article"));
    SetOrder(tblPawnView, QStringLiteral("PawnTickNo"));
    SetOrder(tblCfgPropertyType, QStringLiteral("DESCRIPTION"));
    SetOrder(tblPawnProp, QStringLiteral("PAWNTICKNO"));
    SetOrder(tblPawnUsr, QStringLiteral("USERNAME"));
    // Oldest hit first, by date and then by time within a date.
    SetOrder(tblPawnHitRep, QStringLiteral("[Date] ASC, [Time] ASC"));
    SetOrder(tblPawn, QStringLiteral("PAWNTICKNO"));
    // The hit list is read when the hit tab is first shown.
    for (TVqMSQuery* q : {&tblPawnUsr, &tblCfgPropertyType, &qryHitStatus})
        q->Open();
}

// The same value returns at once, so the list is not read again needlessly. Whether the list was
// open is recorded before the condition line changes, and only an open list is read again; a
// closed one waits until the hit tab reads it.
void TdtmPawn::SetHitsShowArchived(bool AValue) {
    if (AValue == FHitsShowArchived)
        return;
    FHitsShowArchived = AValue;
    const bool wasActive = tblPawnHitRep.Active();
    tblPawnHitRep.SetSQLLine(HitConditionLine, AValue ? AllHits : UnarchivedHits);
    if (wasActive)
        tblPawnHitRep.Open();
}

// The properties are reopened with the PAWNTICKNO of the ticket that is now current.
void TdtmPawn::tblPawnAfterScroll() {
    ReopenWithParameter(tblPawnProp, QStringLiteral("PAWNTICKNO"),
                        tblPawn.FieldByName(QStringLiteral("PAWNTICKNO"))->Value());
}

// The dataset is closed first so that the new parameter value takes effect when it opens. A
// database error is rethrown with the dataset's name added, for example its message followed by a
// line reading "DataSet: tblPawnProp". Other exceptions pass through unchanged.
void TdtmPawn::ReopenWithParameter(TVqCustomMSDataSet& ADataSet, const QString& AParam,
                                   const QVariant& AValue) {
    ADataSet.Close();
    ADataSet.ParamByName(AParam).SetValue(AValue);
    try {
        ADataSet.Open();
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(e.Message() + QStringLiteral("\nDataSet: ") + ADataSet.objectName());
    }
}

// The order is set only when SameOrderBy finds it differs, so repeating the current order leaves
// the query untouched.
void TdtmPawn::SetOrder(TVqMSQuery& AQuery, const QString& AOrderBy) {
    if (!SameOrderBy(AQuery.GetOrderBy(), AOrderBy))
        AQuery.SetOrderBy(AOrderBy);
}
