#pragma once

#include "ImportRecords.h"
#include "VqConfigInfo.h"
#include "VqMSAccess.h"
#include "VqSQLDatabase.h"
#include "VqVirtualTable.h"

#include <QHash>
#include <QObject>
#include <functional>

struct TVqColumnDecl;

// The import engine: turns the records of a pawn-shop export file into pawn records by running
// the stored procedures its import format configures. The first pass (ProcessImportFile) copies
// the file's records into the staging table; the second (ProcessPendingImports) runs the
// procedures for each staged row, one transaction per row, and removes the row when they all
// succeeded. Faults a user can mend (EImportException) become rows of Errors; other failures
// reach the caller.
class TdtmKDVRecImport : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TdtmKDVRecImport& Sender)>;
    using TRecordCountEvent = std::function<void(TdtmKDVRecImport& Sender, int Count)>;

    explicit TdtmKDVRecImport(QObject* AParent = nullptr);
    ~TdtmKDVRecImport() override;

    // Stages every record of importData in one transaction. True when the source is empty or
    // was staged and committed; false when cancelled or ended by an import error (nothing of it
    // staged then). A record that cannot be staged is listed in Errors and the others are
    // staged.
    bool ProcessImportFile(TVqDataSet& importData);
    // The same for records read one at a time (a file streamed from disk). A record of a file
    // of several shops (a store_id field) whose store maps to no registration is listed and not
    // staged when no shop was chosen (xsMBINO empty). A failure to read the records ends the
    // pass (nothing staged) and reaches the caller.
    bool ProcessImportFile(IImportRecords& ARecords);
    // Runs the procedures for each staged row, oldest first. Returns when all rows were handled
    // or the run was cancelled; other failures end the pass and reach the caller.
    void ProcessPendingImports();

    // The unattended processing interval of the format named AExportingDescription. Despite
    // the name it is in seconds (the configured minutes times 60), which is what the
    // unattended importer expects.
    int GetMinutesBetweenRuns(const QString& AExportingDescription);

    // The records that the last first pass staged (none when it staged nothing), and the
    // staged rows that the last second pass made into pawn records.
    int StagedCount() const { return FStagedCount; }
    int ImportedCount() const { return FImportedCount; }

    bool CancelProcessing() const { return fUserCancelledProcess; }
    void SetCancelProcessing(bool AValue) { fUserCancelledProcess = AValue; }
    const TNotifyEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TNotifyEvent AValue) { FOnProgress = std::move(AValue); }
    const TRecordCountEvent& OnRecordCount() const { return FOnRecordCount; }
    void SetOnRecordCount(TRecordCountEvent AValue) { FOnRecordCount = std::move(AValue); }
    // Where error rows go: a dataset with the text fields UniqueKey (22), Format (22), Category
    // (50), Value (150) and ErrorMessage (200). None: errors are not listed.
    TVqDataSet* Errors() const { return FErrors; }
    void SetErrors(TVqDataSet* AValue) { FErrors = AValue; }
    // Gives a closed in-memory table the fields of an error list.
    static void DefineErrorFields(TVirtualTable& ATable);

    QString xsMBINO;
    QString xsFormatFK;

    TVqConfigInfo VqConfigInfo;
    TVqSQLDatabase dbCFG;
    TVqMSStoredProc spImport;
    // The staging rows, oldest first, as a list to show; open from the start, and read again
    // after each pass while open.
    TVqMSQuery PendingImports;
    TVqMSQuery PawnShops;
    TVqMSQuery StoredProcs;
    TVqMSQuery ParamMappings;
    TVqMSQuery DataMappings;
    TVqMSQuery LookupValue;
    TVqMSQuery qryConfigInfo;

private:
    struct TRegistration {
        QString MBINo;
        QString FKFormat;
        QString StoreId;
        QString BusinessName;
    };
    // What feeds one procedure parameter.
    struct TFeed {
        bool InputParam = false;
        QString ParamName;
        QString ImportFieldName;
        QVariant DefaultValue;
        QString LocalVarName;
        QVariant SpecialProcessing;
        QString ParamDataType;
        // The staging column of the parameter, if the table has one; found once per format,
        // as staging looks it up for every record.
        const TVqColumnDecl* StagingColumn = nullptr;
    };
    struct TProcedure {
        QString SPName;
        QList<TFeed> Feeds;
    };
    struct TTranslation {
        QString ImportFieldName;
        QString ImportCode;
        QString Category;
        QString ValueField;
        QString DBTableName;
        QString FKKDVCode;
    };
    // A format's procedures with their feeds, and its translations.
    struct TFormatPlan {
        QList<TProcedure> Procedures;
        QList<TTranslation> Translations;
    };
    // A record of the file on its way to the staging table, and where it came from.
    struct TStagedRecord {
        int RecordNo = 0;
        QString Key;
        QString MBINo;
        QString Format;
        QStringList Columns;
        QVariantList Values;
    };
    // One staged row: its columns by name, in table order.
    struct TStagedRow {
        QString UniqueKey;
        qlonglong StageSeq = 0;
        QString MBINo;
        QString FKFormat;
        QList<QPair<QString, QVariant>> Columns;
    };

    void setUpDataSets();
    void readRegistrations();
    // The registration of AMBINo, the one for AFormat where it has several.
    const TRegistration* registrationByMBINo(const QString& AMBINo,
                                             const QString& AFormat = {}) const;
    const TRegistration* registrationByStoreId(const QString& AStoreId) const;
    // The configuration of AFormat, read once per pass.
    const TFormatPlan& plan(const QString& AFormat);
    void stageRecord(IImportRecords& ASource, const TRegistration*& ACurrent, int ARecordNo);
    // The index of the source's field named AName (without regard to case); -1 when none.
    int fieldIndex(const QString& AName) const;
    void flushStaging();
    // Writes the records (all of the same columns) or, when the database refuses them, none;
    // AReason then says why.
    bool writeStaged(const QList<TStagedRecord>& ARecords, QString& AReason);
    void notStaged(const TStagedRecord& ARecord, const QString& AReason);
    static TStagedRow stagedRow(const QStringList& ANames, const QVariantList& AValues);
    // Claims the row and runs its procedures, in a transaction of its own.
    void processPendingRow(const TStagedRow& ARow);
    void processStagedRow(const TStagedRow& ARow, const QString& AFormat);
    void fillParameters(const TProcedure& AProcedure, const TFormatPlan& APlan,
                        const TStagedRow& ARow, const QString& AFormat);
    void assignValue(TVqParam& AParam, const TFeed& AFeed, const QVariant& AValue,
                     const TFormatPlan& APlan, const TStagedRow& ARow, const QString& AFormat);
    QString translate(const TFeed& AFeed, const QString& AValue, const TFormatPlan& APlan,
                      QString& ACategory);
    void collectResults();
    void appendError(const QString& AUniqueKey, const QString& AFormat, const QString& ACategory,
                     const QString& AValue, const QString& AMessage);
    void fireProgress();
    void refreshPendingList();

    QList<TRegistration> FRegistrations;
    QHash<QString, TFormatPlan> FPlans;
    // The source's fields by lower-case name.
    QHash<QString, int> FFieldIndex;
    // Records of the file not yet written to the staging table.
    QList<TStagedRecord> FStaging;
    // The values earlier procedures of a row gave, by upper-case name: names are compared
    // without regard to case, as the server's are (PostgreSQL gives result columns in small
    // letters).
    QHash<QString, QString> FLocalVars;
    TVqDataSet* FErrors = nullptr;
    bool fUserCancelledProcess = false;
    int FStagedCount = 0;
    int FImportedCount = 0;
    TNotifyEvent FOnProgress;
    TRecordCountEvent FOnRecordCount;
};
