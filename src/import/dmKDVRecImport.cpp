#include "dmKDVRecImport.h"

#include "ImportErrors.h"
#include "VqBulkInsert.h"
#include "VqSchema.h"
#include "VqUniqueID.h"
#include "utImportValues.h"

#include <QDateTime>
#include <QScopeGuard>
#include <limits>

namespace {
const QString StagingTable = QStringLiteral("PawnImportStaging");
// Staged rows written at once, and read at once by the second pass: enough to be fast, few
// enough to hold.
constexpr int StagingBatchRows = 1000;
constexpr int PendingPageRows = 500;
// Columns the engine fills itself; no file column feeds them.
const QStringList BookkeepingColumns = {QStringLiteral("UniqueKey"), QStringLiteral("Created"),
                                        QStringLiteral("MBINo"), QStringLiteral("FKFormat"),
                                        QStringLiteral("StageSeq")};

// A parameter named in the configuration, without the "@" the server spells it with.
QString bareParamName(const QString& AName) {
    return AName.startsWith(u'@') ? AName.mid(1) : AName;
}

bool sameName(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The staging table's column named AName (without regard to case); null when there is none.
const TVqColumnDecl* stagingColumn(const QString& AName) {
    const TVqTableDecl* table = TVqSchema::Current().FindTable(StagingTable);
    if (!table)
        return nullptr;
    for (const auto& column : table->Columns)
        if (sameName(column.Name, AName))
            return &column;
    return nullptr;
}
// A dataset's records as the first pass reads them.
class TDataSetRecords final : public IImportRecords {
public:
    explicit TDataSetRecords(TVqDataSet& AData) : FData(AData) {
        for (int i = 0; i < AData.FieldCount(); ++i)
            FNames.append(AData.Fields(i)->FieldName());
    }
    QStringList FieldNames() const override { return FNames; }
    int Count() const override { return FData.RecordCount(); }
    bool Next() override {
        if (std::exchange(FStarted, true))
            FData.Next();
        else
            FData.First();
        return !FData.Eof();
    }
    QString Value(int AField) const override { return FData.Fields(AField)->AsString(); }

private:
    TVqDataSet& FData;
    QStringList FNames;
    bool FStarted = false;
};
} // namespace

TdtmKDVRecImport::TdtmKDVRecImport(QObject* AParent) : QObject(AParent) {
    setObjectName(QStringLiteral("dtmKDVRecImport"));
    // A transaction per staged row: on a session shared with the program's other connections
    // each would need a session of its own.
    dbCFG.Options().OwnSession = true;
    BindConnection(dbCFG, "dbCFG", "CFG", VqConfigInfo);
    setUpDataSets();
    PendingImports.Open();
}

TdtmKDVRecImport::~TdtmKDVRecImport() = default;

void TdtmKDVRecImport::setUpDataSets() {
    for (TVqCustomMSDataSet* dataSet : std::initializer_list<TVqCustomMSDataSet*>{
             &spImport, &PendingImports, &PawnShops, &StoredProcs, &ParamMappings, &DataMappings,
             &LookupValue, &qryConfigInfo}) {
        dataSet->SetConnection(&dbCFG);
        // The engine changes rows only by statements of its own.
        dataSet->SetReadOnly(true);
        dataSet->SetRecordLocksMake(false);
    }
    spImport.setObjectName(QStringLiteral("spImport"));
    PendingImports.setObjectName(QStringLiteral("PendingImports"));
    // Rows staged in the same instant keep the order in which they were staged.
    PendingImports.SetSQL({QStringLiteral("SELECT *"),
                           QStringLiteral("FROM RMS.dbo.PawnImportStaging"),
                           QStringLiteral("ORDER BY Created, StageSeq")});
    PawnShops.setObjectName(QStringLiteral("PawnShops"));
    PawnShops.SetSQL({QStringLiteral("SELECT Business.MBINo, Business.fkFormat, "
                                     "Business.UniqueKey, Business.StoreId, "
                                     "Business.Businessname, MBI.Business"),
                      QStringLiteral("FROM impcfgbusiness Business"),
                      QStringLiteral("LEFT JOIN MBI.dbo.MBI MBI ON MBI.ORSKBID = Business.MBINo")});
    StoredProcs.setObjectName(QStringLiteral("StoredProcs"));
    StoredProcs.SetSQL({QStringLiteral("SELECT FormatProc.FKStoredProcs, SProcs.SPName"),
                        QStringLiteral("FROM ImpCfgSPXref FormatProc"),
                        QStringLiteral("LEFT JOIN ImpCfgStoredProcs SProcs ON SProcs.Uniquekey = "
                                       "FormatProc.FkStoredProcs"),
                        QStringLiteral("WHERE FormatProc.FKFormat = :Format"),
                        QStringLiteral("ORDER BY ProcessOrder")});
    ParamMappings.setObjectName(QStringLiteral("ParamMappings"));
    ParamMappings.SetSQL(
        {QStringLiteral("SELECT Params.InputParam, Params.ParamName, Fields.ImportFieldName, "
                        "Params.DefaultValue, ParamField.LocalVarName, "
                        "ParamField.SpecialProcessing, Params.ParamDataType"),
         QStringLiteral("FROM ImpCfgSpElementXref ParamField"),
         QStringLiteral("LEFT JOIN ImpCfgStoredProcParams Params ON ParamField.FkSpParam = "
                        "Params.Uniquekey"),
         QStringLiteral("LEFT JOIN ImpCfgElement Fields ON ParamField.FkImportField = "
                        "Fields.Uniquekey"),
         QStringLiteral("WHERE ParamField.FKFormat = :Format"),
         QStringLiteral("AND Params.FkStoredProcs = :StoredProc"),
         QStringLiteral("ORDER BY ParamOrder")});
    DataMappings.setObjectName(QStringLiteral("DataMappings"));
    DataMappings.SetSQL(
        {QStringLiteral("SELECT e.ImportFieldName, d.ImportCode, c.Category, c.ValueField, "
                        "c.DBTableName, d.FKKDVCode"),
         QStringLiteral("FROM ImpCfgElement e"),
         QStringLiteral("JOIN ImpCfgDataMap d ON d.FkElement = e.Uniquekey"),
         QStringLiteral("JOIN ImpCfgCategory c ON c.Uniquekey = e.FkCategory"),
         QStringLiteral("WHERE e.FKFormat = :Format"), QStringLiteral("AND IncludeFlag = 1")});
    LookupValue.setObjectName(QStringLiteral("LookupValue"));
    qryConfigInfo.setObjectName(QStringLiteral("qryConfigInfo"));
    qryConfigInfo.SetSQL(
        {QStringLiteral("select uniquekey, publishlocation, agencydownload, successlocation, "
                        "faillocation, fileformat, timersetting"),
         QStringLiteral("from cfg.dbo.impcfgFormat (readuncommitted)"),
         QStringLiteral("where exportingdescription = :sexp")});
}

void TdtmKDVRecImport::DefineErrorFields(TVirtualTable& ATable) {
    ATable.AddFieldDef(QStringLiteral("UniqueKey"), QMetaType::QString, 22);
    ATable.AddFieldDef(QStringLiteral("Format"), QMetaType::QString, 22);
    ATable.AddFieldDef(QStringLiteral("Category"), QMetaType::QString, 50);
    ATable.AddFieldDef(QStringLiteral("Value"), QMetaType::QString, 150);
    ATable.AddFieldDef(QStringLiteral("ErrorMessage"), QMetaType::QString, 200);
}

// --- Configuration ---------------------------------------------------------------------------

void TdtmKDVRecImport::readRegistrations() {
    FRegistrations.clear();
    PawnShops.Close();
    PawnShops.Open();
    auto closing = qScopeGuard([this] { PawnShops.Close(); });
    for (PawnShops.First(); !PawnShops.Eof(); PawnShops.Next())
        FRegistrations.append({PawnShops.FieldByName(QStringLiteral("MBINo"))->AsString(),
                               PawnShops.FieldByName(QStringLiteral("fkFormat"))->AsString(),
                               PawnShops.FieldByName(QStringLiteral("StoreId"))->AsString(),
                               PawnShops.FieldByName(QStringLiteral("Businessname"))->AsString()});
}

const TdtmKDVRecImport::TRegistration*
TdtmKDVRecImport::registrationByMBINo(const QString& AMBINo, const QString& AFormat) const {
    const TRegistration* found = nullptr;
    for (const auto& registration : FRegistrations) {
        if (registration.MBINo != AMBINo)
            continue;
        // A shop registered for several packages: the one of this run's format.
        if (registration.FKFormat == AFormat)
            return &registration;
        if (!found)
            found = &registration;
    }
    return found;
}

const TdtmKDVRecImport::TRegistration*
TdtmKDVRecImport::registrationByStoreId(const QString& AStoreId) const {
    if (AStoreId.isEmpty())
        return nullptr;
    for (const auto& registration : FRegistrations)
        if (registration.StoreId == AStoreId)
            return &registration;
    return nullptr;
}

// The configuration is read once per pass and format: a pass then sees one configuration
// throughout, and a file of thousands of records costs a handful of reads, not thousands.
const TdtmKDVRecImport::TFormatPlan& TdtmKDVRecImport::plan(const QString& AFormat) {
    auto known = FPlans.constFind(AFormat);
    if (known != FPlans.constEnd())
        return *known;
    TFormatPlan result;
    StoredProcs.Close();
    StoredProcs.ParamByName(QStringLiteral("Format")).SetValue(AFormat);
    StoredProcs.Open();
    auto closeProcs = qScopeGuard([this] { StoredProcs.Close(); });
    for (StoredProcs.First(); !StoredProcs.Eof(); StoredProcs.Next()) {
        TProcedure procedure;
        procedure.SPName = StoredProcs.FieldByName(QStringLiteral("SPName"))->AsString();
        ParamMappings.Close();
        ParamMappings.ParamByName(QStringLiteral("Format")).SetValue(AFormat);
        ParamMappings.ParamByName(QStringLiteral("StoredProc"))
            .SetValue(StoredProcs.FieldByName(QStringLiteral("FKStoredProcs"))->Value());
        ParamMappings.Open();
        auto closeFeeds = qScopeGuard([this] { ParamMappings.Close(); });
        const auto field = [this](const char* AName) {
            return ParamMappings.FieldByName(QLatin1String(AName));
        };
        for (ParamMappings.First(); !ParamMappings.Eof(); ParamMappings.Next())
            procedure.Feeds.append(
                {field("InputParam")->AsInteger() != 0, field("ParamName")->AsString(),
                 field("ImportFieldName")->AsString(), field("DefaultValue")->Value(),
                 field("LocalVarName")->AsString(), field("SpecialProcessing")->Value(),
                 field("ParamDataType")->AsString(),
                 stagingColumn(bareParamName(field("ParamName")->AsString()))});
        result.Procedures.append(procedure);
    }
    DataMappings.Close();
    DataMappings.ParamByName(QStringLiteral("Format")).SetValue(AFormat);
    DataMappings.Open();
    auto closeMaps = qScopeGuard([this] { DataMappings.Close(); });
    const auto map = [this](const char* AName) {
        return DataMappings.FieldByName(QLatin1String(AName))->AsString();
    };
    for (DataMappings.First(); !DataMappings.Eof(); DataMappings.Next())
        result.Translations.append({map("ImportFieldName"), map("ImportCode"), map("Category"),
                                    map("ValueField"), map("DBTableName"), map("FKKDVCode")});
    return *FPlans.insert(AFormat, result);
}

// --- First pass ------------------------------------------------------------------------------

bool TdtmKDVRecImport::ProcessImportFile(TVqDataSet& importData) {
    if (!importData.Active() || importData.IsEmpty())
        return true;
    TDataSetRecords records(importData);
    return ProcessImportFile(records);
}

bool TdtmKDVRecImport::ProcessImportFile(IImportRecords& ARecords) {
    FStagedCount = 0;
    if (ARecords.Count() == 0)
        return true;
    fUserCancelledProcess = false;
    readRegistrations();
    FPlans.clear();
    FFieldIndex.clear();
    const QStringList names = ARecords.FieldNames();
    for (int i = 0; i < names.size(); ++i)
        FFieldIndex.insert(names[i].toLower(), i);
    const TRegistration* current = registrationByMBINo(xsMBINO, xsFormatFK);
    if (!current && !FRegistrations.isEmpty())
        current = &FRegistrations.first();
    FStaging.clear();
    auto unwritten = qScopeGuard([this] { FStaging.clear(); });
    try {
        TVqTransaction transaction(dbCFG);
        if (FOnRecordCount)
            FOnRecordCount(*this, ARecords.Count());
        for (int recordNo = 1; ARecords.Next(); ++recordNo) {
            fireProgress();
            if (fUserCancelledProcess) {
                FStagedCount = 0;
                return false;
            }
            stageRecord(ARecords, current, recordNo);
        }
        flushStaging();
        transaction.Commit();
    } catch (const EImportException&) {
        FStagedCount = 0;
        return false;
    } catch (...) {
        FStagedCount = 0;
        throw;
    }
    refreshPendingList();
    return true;
}

int TdtmKDVRecImport::fieldIndex(const QString& AName) const {
    return FFieldIndex.value(AName.toLower(), -1);
}

void TdtmKDVRecImport::stageRecord(IImportRecords& ASource, const TRegistration*& ACurrent,
                                   int ARecordNo) {
    TStagedRecord record;
    record.RecordNo = ARecordNo;
    record.Key = NewUniqueKey();
    record.MBINo = xsMBINO;
    QString unmapped;
    if (const int storeField = fieldIndex(QStringLiteral("store_id")); storeField >= 0) {
        const QString storeId = ASource.Value(storeField);
        if (const TRegistration* store = registrationByStoreId(storeId)) {
            ACurrent = store;
            record.MBINo = store->MBINo;
        } else if (xsMBINO.isEmpty()) {
            // A file of several shops with no shop chosen: the record's store is its only
            // shop, and a row without one would stay staged for good.
            unmapped =
                storeId.isEmpty()
                    ? QStringLiteral("The record names no store (store_id).")
                    : QStringLiteral("Store %1 is not mapped to a pawn business.").arg(storeId);
        }
    }
    record.Format = ACurrent ? ACurrent->FKFormat : QString();
    if (!unmapped.isEmpty())
        return notStaged(record, unmapped);
    // Outside the record's own failure handling: a configuration that cannot be read ends the
    // pass rather than listing every record.
    const TFormatPlan& formatPlan = plan(record.Format);
    // The row carries its format, so that the second pass runs the procedures whose columns
    // were chosen here, whichever format that pass is started for.
    record.Columns = BookkeepingColumns.mid(0, 4);
    record.Values = {record.Key, QDateTime::currentDateTime(), record.MBINo,
                     record.Format.isEmpty() ? QVariant() : QVariant(record.Format)};
    QStringList filled;
    for (const QString& name : BookkeepingColumns)
        filled.append(name.toUpper());
    for (const auto& procedure : formatPlan.Procedures) {
        for (const auto& feed : procedure.Feeds) {
            if (!feed.InputParam || feed.ImportFieldName.isEmpty())
                continue;
            const TVqColumnDecl* column = feed.StagingColumn;
            const int source = fieldIndex(feed.ImportFieldName);
            // The first feed to reach a column fills it.
            if (!column || source < 0 || filled.contains(column->Name.toUpper()))
                continue;
            const QString value = ASource.Value(source);
            if (column->Size > 0 && value.size() > column->Size)
                return notStaged(record, QStringLiteral("The value of %1 has %2 characters; the "
                                                        "staging column %3 holds %4.")
                                             .arg(feed.ImportFieldName)
                                             .arg(value.size())
                                             .arg(column->Name)
                                             .arg(column->Size));
            record.Columns.append(column->Name);
            record.Values.append(value);
            filled.append(column->Name.toUpper());
        }
    }
    if (!FStaging.isEmpty() && FStaging.first().Columns != record.Columns)
        flushStaging();
    FStaging.append(std::move(record));
    if (FStaging.size() >= StagingBatchRows)
        flushStaging();
}

// Rows are written in batches, the engine's fastest way. A batch the database refuses is
// written again a row at a time, so that only the records at fault are listed.
void TdtmKDVRecImport::flushStaging() {
    if (FStaging.isEmpty())
        return;
    const QList<TStagedRecord> batch = std::exchange(FStaging, {});
    QString reason;
    if (writeStaged(batch, reason))
        return;
    if (batch.size() == 1)
        return notStaged(batch.first(), reason);
    for (const TStagedRecord& record : batch)
        if (!writeStaged({record}, reason))
            notStaged(record, reason);
}

bool TdtmKDVRecImport::writeStaged(const QList<TStagedRecord>& ARecords, QString& AReason) {
    // A failed statement must not end the file's transaction (the server abandons a
    // transaction after a failed statement unless it has a savepoint).
    dbCFG.RunPrepared(QStringLiteral("SAVEPOINT StageRecords"));
    try {
        TVqBulkInsert insert(dbCFG, StagingTable, ARecords.first().Columns);
        for (const TStagedRecord& record : ARecords)
            insert.Add(record.Values);
        insert.Flush();
        dbCFG.RunPrepared(QStringLiteral("RELEASE SAVEPOINT StageRecords"));
        FStagedCount += int(ARecords.size());
        return true;
    } catch (const EVqError& e) {
        AReason = e.Message();
    }
    dbCFG.RunPrepared(QStringLiteral("ROLLBACK TO SAVEPOINT StageRecords"));
    dbCFG.RunPrepared(QStringLiteral("RELEASE SAVEPOINT StageRecords"));
    return false;
}

// A record that cannot be staged is listed, never dropped unseen; the rest of the file is
// still staged.
void TdtmKDVRecImport::notStaged(const TStagedRecord& ARecord, const QString& AReason) {
    appendError(
        ARecord.Key, ARecord.Format, QString(),
        QStringLiteral("Record %1 of the file (shop %2)").arg(ARecord.RecordNo).arg(ARecord.MBINo),
        QStringLiteral("The record could not be staged: ") + AReason);
}

// --- Second pass -----------------------------------------------------------------------------

void TdtmKDVRecImport::ProcessPendingImports() {
    FImportedCount = 0;
    readRegistrations();
    FPlans.clear();
    // The rows staged when the pass starts, in the order they were staged (the staging number
    // follows the time of staging), read a page at a time so that memory stays flat however
    // many there are.
    const TVqRows staged = dbCFG.RunPrepared(
        QStringLiteral("SELECT COUNT(*), MAX(StageSeq) FROM RMS.dbo.PawnImportStaging"));
    if (FOnRecordCount)
        FOnRecordCount(*this, staged.Rows[0][0].toInt());
    const qlonglong last = staged.Rows[0][1].toLongLong();
    qlonglong after = std::numeric_limits<int>::min();
    // A run cancelled before it started still reports once, then stops.
    bool cancelled = false;
    while (!cancelled) {
        const TVqRows page = dbCFG.RunPrepared(
            QStringLiteral("SELECT TOP %1 * FROM RMS.dbo.PawnImportStaging WHERE StageSeq > :After "
                           "AND StageSeq <= :Last ORDER BY StageSeq")
                .arg(PendingPageRows),
            {after, last});
        if (page.Rows.isEmpty())
            break;
        for (const QVariantList& values : page.Rows) {
            const TStagedRow row = stagedRow(page.Names, values);
            after = row.StageSeq;
            fireProgress();
            cancelled = fUserCancelledProcess;
            if (cancelled)
                break;
            processPendingRow(row);
        }
    }
    refreshPendingList();
}

TdtmKDVRecImport::TStagedRow TdtmKDVRecImport::stagedRow(const QStringList& ANames,
                                                         const QVariantList& AValues) {
    TStagedRow row;
    for (int i = 0; i < ANames.size(); ++i) {
        const QString& name = ANames[i];
        if (sameName(name, QStringLiteral("UniqueKey")))
            row.UniqueKey = AValues[i].toString();
        else if (sameName(name, QStringLiteral("MBINo")))
            row.MBINo = AValues[i].toString();
        else if (sameName(name, QStringLiteral("FKFormat")))
            row.FKFormat = AValues[i].toString();
        else if (sameName(name, QStringLiteral("StageSeq")))
            row.StageSeq = AValues[i].toLongLong();
        row.Columns.append({name, AValues[i]});
    }
    return row;
}

void TdtmKDVRecImport::processPendingRow(const TStagedRow& ARow) {
    // Rows staged before formats were recorded with them run the procedures of this run.
    const QString format = ARow.FKFormat.isEmpty() ? xsFormatFK : ARow.FKFormat;
    TVqTransaction transaction(dbCFG);
    // The row is claimed by removing it: of two workstations processing the same rows only one
    // removes it, the other waits for that one's transaction and then finds it gone. A failure
    // rolls the removal back, so the row stays staged.
    const TVqRows claim = dbCFG.RunPrepared(
        QStringLiteral("DELETE FROM RMS.dbo.PawnImportStaging WHERE UniqueKey = :UniqueKey"),
        {ARow.UniqueKey});
    if (claim.RowsAffected != 1)
        return;
    try {
        processStagedRow(ARow, format);
    } catch (const EImportException&) {
        return;
    }
    transaction.Commit();
    ++FImportedCount;
}

void TdtmKDVRecImport::processStagedRow(const TStagedRow& ARow, const QString& AFormat) {
    FLocalVars.clear();
    const TRegistration* registration = registrationByMBINo(ARow.MBINo);
    if (!registration) {
        // Listed like every other fault the user can mend, so the row is not left unexplained.
        const QString message =
            QStringLiteral("Pawnshop with MBI Number %1 could not be found.").arg(ARow.MBINo);
        appendError(ARow.UniqueKey, AFormat, QString(), ARow.MBINo, message);
        throw EImportException(message);
    }
    FLocalVars.insert(QStringLiteral("MBINO"), registration->MBINo);
    FLocalVars.insert(QStringLiteral("MBINAME"), registration->BusinessName);
    const TFormatPlan& formatPlan = plan(AFormat);
    if (formatPlan.Procedures.isEmpty()) {
        // Without procedures nothing would become of the row; removing it would lose it.
        const QString message =
            QStringLiteral("No stored procedures are configured for import format '%1'; the "
                           "record stays staged.")
                .arg(AFormat);
        appendError(ARow.UniqueKey, AFormat, QString(), AFormat, message);
        throw EImportException(message);
    }
    for (const TProcedure& procedure : formatPlan.Procedures) {
        spImport.SetStoredProcName(procedure.SPName);
        spImport.Prepare();
        fillParameters(procedure, formatPlan, ARow, AFormat);
        spImport.ExecProc();
        collectResults();
    }
    spImport.SetStoredProcName(QString());
}

void TdtmKDVRecImport::fillParameters(const TProcedure& AProcedure, const TFormatPlan& APlan,
                                      const TStagedRow& ARow, const QString& AFormat) {
    for (const TFeed& feed : AProcedure.Feeds) {
        if (!feed.InputParam)
            continue;
        const QString name = bareParamName(feed.ParamName);
        TVqParam& param = spImport.ParamByName(name);
        for (const auto& column : ARow.Columns)
            if (sameName(column.first, name))
                assignValue(param, feed, column.second, APlan, ARow, AFormat);
        if (!feed.LocalVarName.isEmpty()) {
            auto local = FLocalVars.constFind(feed.LocalVarName.toUpper());
            if (local == FLocalVars.constEnd())
                throw EVqError(QStringLiteral("Local variable '%1' for parameter '%2' of %3 "
                                              "has no value.")
                                   .arg(feed.LocalVarName, name, AProcedure.SPName));
            param.SetValue(*local);
        }
    }
}

void TdtmKDVRecImport::assignValue(TVqParam& AParam, const TFeed& AFeed, const QVariant& AValue,
                                   const TFormatPlan& APlan, const TStagedRow& ARow,
                                   const QString& AFormat) {
    if (AParam.IsNull() && !AFeed.DefaultValue.isNull())
        AParam.SetValue(AFeed.DefaultValue.toString());
    const QString value = AValue.toString();
    if (value.isEmpty())
        return;
    // Only a translation fault names a category: the other faults do not come from one.
    QString category;
    try {
        const bool translated = std::any_of(
            APlan.Translations.begin(), APlan.Translations.end(), [&](const TTranslation& t) {
                return sameName(t.ImportFieldName, AFeed.ImportFieldName);
            });
        if (translated) {
            AParam.SetValue(translate(AFeed, value, APlan, category));
        } else if (!AFeed.SpecialProcessing.isNull()) {
            // The state code is checked with the value bound, never pasted into the statement;
            // a time-only value without a time is the file's fault like a bad date.
            if (auto processed =
                    ApplySpecialProcessing(dbCFG, AFeed.SpecialProcessing.toString(), value))
                AParam.SetValue(*processed);
        } else if (const TImportDateKind kind = ImportDateKind(AFeed.ParamDataType);
                   kind != TImportDateKind::NotADate) {
            // A date in no known form is the file's fault, reported against the record like
            // any other, rather than ending the run.
            AParam.SetValue(ImportDateValue(value, kind));
        } else {
            AParam.SetValue(value);
        }
    } catch (const EImportException& e) {
        appendError(ARow.UniqueKey, AFormat, category, value, e.Message());
        throw;
    }
}

QString TdtmKDVRecImport::translate(const TFeed& AFeed, const QString& AValue,
                                    const TFormatPlan& APlan, QString& ACategory) {
    const TTranslation* match = nullptr;
    for (const TTranslation& t : APlan.Translations) {
        if (!sameName(t.ImportFieldName, AFeed.ImportFieldName))
            continue;
        if (ACategory.isEmpty())
            ACategory = t.Category;
        if (!match && sameName(t.ImportCode, AValue))
            match = &t;
    }
    const QString description =
        QStringLiteral("Category: {%1} Value: {%2}").arg(ACategory.toUpper(), AValue.toUpper());
    if (!match)
        throw EImportException(QStringLiteral("Unmapped value ") + description);
    // The table and column come from the configuration and stand unquoted in the statement:
    // only plain names get there.
    const QString table = ImportSqlName(match->DBTableName, QStringLiteral("table"));
    const QString column = ImportSqlName(match->ValueField, QStringLiteral("column"));
    LookupValue.Close();
    LookupValue.SetSQL({QStringLiteral("SELECT ") + column, QStringLiteral("FROM ") + table,
                        QStringLiteral("WHERE uniquekey = :UniqueKey")});
    LookupValue.ParamByName(QStringLiteral("UniqueKey")).SetValue(match->FKKDVCode);
    LookupValue.Open();
    auto closing = qScopeGuard([this] { LookupValue.Close(); });
    if (LookupValue.IsEmpty())
        throw EImportException(QStringLiteral("Cannot locate system code ") + description);
    return LookupValue.Fields(0)->AsString();
}

void TdtmKDVRecImport::collectResults() {
    for (int i = 0; i < spImport.Params().Count(); ++i) {
        const TVqParam& param = spImport.Params()[i];
        if ((param.Direction() == TVqParamDirection::pdOutput ||
             param.Direction() == TVqParamDirection::pdInputOutput) &&
            !param.IsNull())
            FLocalVars.insert(bareParamName(param.Name()).toUpper(), param.AsString());
    }
    if (!spImport.HasResultSet())
        return;
    spImport.OpenResultSet();
    auto closing = qScopeGuard([this] { spImport.Close(); });
    if (spImport.IsEmpty())
        return;
    for (int i = 0; i < spImport.FieldCount(); ++i)
        FLocalVars.insert(spImport.Fields(i)->FieldName().toUpper(),
                          spImport.Fields(i)->AsString());
}

void TdtmKDVRecImport::appendError(const QString& AUniqueKey, const QString& AFormat,
                                   const QString& ACategory, const QString& AValue,
                                   const QString& AMessage) {
    if (!FErrors)
        return;
    FErrors->Append();
    FErrors->FieldByName(QStringLiteral("UniqueKey"))->SetValue(AUniqueKey.left(22));
    FErrors->FieldByName(QStringLiteral("Format"))->SetValue(AFormat.left(22));
    FErrors->FieldByName(QStringLiteral("Category"))->SetValue(ACategory.left(50));
    FErrors->FieldByName(QStringLiteral("Value"))->SetValue(AValue.left(150));
    FErrors->FieldByName(QStringLiteral("ErrorMessage"))->SetValue(AMessage.left(200));
    FErrors->Post();
}

void TdtmKDVRecImport::refreshPendingList() {
    // Only a list that is open is read again: one that nobody shows would hold every staged
    // row for nothing.
    if (PendingImports.Active())
        PendingImports.Refresh();
}

void TdtmKDVRecImport::fireProgress() {
    if (FOnProgress)
        FOnProgress(*this);
}

// --- Interval --------------------------------------------------------------------------------

int TdtmKDVRecImport::GetMinutesBetweenRuns(const QString& AExportingDescription) {
    qryConfigInfo.Close();
    qryConfigInfo.ParamByName(QStringLiteral("sexp")).SetValue(AExportingDescription);
    qryConfigInfo.Open();
    auto closing = qScopeGuard([this] { qryConfigInfo.Close(); });
    if (qryConfigInfo.IsEmpty())
        return 0;
    const qint64 minutes =
        qryConfigInfo.FieldByName(QStringLiteral("timersetting"))->Value().toLongLong();
    const qint64 secondsBetweenRuns = minutes * 60;
    if (secondsBetweenRuns > std::numeric_limits<int>::max() ||
        secondsBetweenRuns < std::numeric_limits<int>::min())
        throw EVqError(
            QStringLiteral("The processing interval of %1 minutes is too long.").arg(minutes));
    return int(secondsBetweenRuns);
}
