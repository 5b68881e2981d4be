#pragma once

#include "VqDataSet.h"
#include "VqSQLDatabase.h"
#include "VqServerRoutines.h"
#include "VqSqlStatement.h"

#include <QPointer>
#include <QSqlQuery>
#include <optional>

class TVqSQLDatabase;
class TVqRecordLockStore;
class TVqRowQuery;

enum TVqRefreshOption { roBeforeEdit = 1 };
using TVqRefreshOptions = int;

// How a dataset treats the values it reads.
struct TVqMSDataSetOptions {
    // Values of variable-length text columns lose their trailing blanks as rows are read (on
    // open and on refresh); fixed-width text, memos and leading blanks are kept as stored.
    bool TrimVarChar = true;
};

// A dataset over a database connection: runs its statement, posts changes to one update table
// (by key, or through explicit statements), and takes a record lock on the row while it is
// being edited or deleted, so two programs never change the same row at once.
class TVqCustomMSDataSet : public TVqDataSet {
    Q_OBJECT
public:
    explicit TVqCustomMSDataSet(QObject* AOwner = nullptr);
    ~TVqCustomMSDataSet() override;

    TVqSQLDatabase* Connection() const { return FConnection; }
    void SetConnection(TVqSQLDatabase* AValue);

    // The table that posted changes go to, as a bare name; by default the first table after
    // FROM.
    QString UpdatingTable() const;
    void SetUpdatingTable(const QString& AValue) { FUpdatingTable = AValue; }
    // Explicit statements for posting where a statement joins tables. ":Field" stands for the
    // new value of a field, ":OLD_Field" for its value before the edit.
    void SetSQLInsert(const QString& AValue) { FSQLInsert = AValue; }
    void SetSQLUpdate(const QString& AValue) { FSQLUpdate = AValue; }
    void SetSQLDelete(const QString& AValue) { FSQLDelete = AValue; }

    TVqRefreshOptions RefreshOptions() const { return FRefreshOptions; }
    void SetRefreshOptions(TVqRefreshOptions AValue) { FRefreshOptions = AValue; }
    // Changes take effect when rows are next read.
    TVqMSDataSetOptions& Options() { return FOptions; }
    const TVqMSDataSetOptions& Options() const { return FOptions; }

    bool RecordLocksMake() const { return FRecordLocksMake; }
    void SetRecordLocksMake(bool AValue) { FRecordLocksMake = AValue; }
    // The same flag under its second name.
    bool RecordLocksCheck() const { return FRecordLocksMake; }
    void SetRecordLocksCheck(bool AValue) { FRecordLocksMake = AValue; }
    // True when the current row is being edited here or cannot be locked (held elsewhere).
    bool IsLocked();
    // The name of the lock held now; empty when none.
    const QString& LockTableName() const { return FLockTableName; }
    static QString VqVersion() { return QStringLiteral("2.1"); }

    // Runs the statement when it returns no rows.
    void ExecSQL();
    int RowsAffected() const { return FRowsAffected; }

protected:
    // The canonical statement that Open runs.
    virtual QString SelectSql() const = 0;
    // The value of a parameter of the statement that Open runs.
    virtual QVariant ParamValue(const QString& AName) const;

    void InternalOpen(QList<TVqColumnDef>& AColumns, QList<TVqRecord>& ARows) override;
    void InternalPost(const TVqRecord& ANew, const TVqRecord& AOld) override;
    void InternalDelete(const TVqRecord& ARecord) override;
    TVqRecord InternalRefreshRecord(const TVqRecord& ARecord) override;
    bool RefreshBeforeEdit() const override { return FRefreshOptions & roBeforeEdit; }
    void LockCurrentRecord() override;
    void ReleaseRecordLock() override;

    // Drops the prepared statement after the statement text changed.
    void StatementChanged();
    // The connection; raises "No connection" when there is none.
    TVqSQLDatabase& Db() const;

private:
    // Values of the statement's parameters, in placeholder order.
    QVariantList ParamValues(const TVqSqlText& AText) const;
    void PostByKey(const TVqRecord& ANew, const TVqRecord& AOld);
    // "[Key] = ? AND ..." for the record, its key values appended to AValues.
    QString KeyCondition(const TVqRecord& ARecord, QVariantList& AValues) const;
    // Runs an insert, update or delete that must touch a row.
    void RunChange(const QString& ASql, const QVariantList& AValues);
    // Runs a posting statement with values from fields and parameters (":OLD_X" is X before
    // the edit).
    void RunWithRecord(const QString& ASql, const TVqRecord& ANew, const TVqRecord& AOld);

    QPointer<TVqSQLDatabase> FConnection;
    QString FUpdatingTable;
    QString FSQLInsert, FSQLUpdate, FSQLDelete;
    TVqRefreshOptions FRefreshOptions = roBeforeEdit;
    TVqMSDataSetOptions FOptions;
    // Per column of the last open: whether it holds variable-length text.
    QList<bool> FVarCharColumns;
    bool FRecordLocksMake = true;
    QString FLockTableName;
    std::shared_ptr<TVqRecordLockStore> FLockStore; // the store of the lock held now
    std::unique_ptr<TVqRowQuery> FRowQuery;         // the statement Open runs
    TVqSqlText FPreparedText;
    QString FPreparedFor;
    int FRowsAffected = 0;
};

// A dataset over SQL text held as lines, so a search can replace the line after WHERE and
// the grid sorter can read and replace the ORDER BY expression.
class TVqMSQuery : public TVqCustomMSDataSet {
    Q_OBJECT
public:
    using TVqCustomMSDataSet::TVqCustomMSDataSet;

    const QStringList& SQL() const { return FSQL; }
    // Changing the text closes an open query; parameters keep values of names that stay.
    void SetSQL(const QStringList& ALines);
    // Lines end at line breaks outside literals and comments only.
    void SetSQLText(const QString& AText);
    QString SQLText() const { return FSQL.join(QLatin1Char('\n')); }
    void SetSQLLine(int AIndex, const QString& ALine);

    // The ORDER BY expression of the statement (without the words ORDER BY); empty when none.
    QString GetOrderBy() const;
    // Replaces the ORDER BY expression (adds a clause when there is none; an empty value
    // removes it), leaving every other line as it is; an open query is run again.
    void SetOrderBy(const QString& AOrderBy);

protected:
    QString SelectSql() const override { return SQLText(); }

private:
    QStringList FSQL;
};

// A dataset over one table.
class TVqMSTable : public TVqCustomMSDataSet {
    Q_OBJECT
public:
    using TVqCustomMSDataSet::TVqCustomMSDataSet;

    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& AValue);
    // Columns to order by, "A, B DESC".
    const QString& OrderFields() const { return FOrderFields; }
    void SetOrderFields(const QString& AValue);
    // A condition the rows must meet.
    const QString& FilterSQL() const { return FFilterSQL; }
    void SetFilterSQL(const QString& AValue);

protected:
    QString SelectSql() const override;

private:
    QString FTableName, FOrderFields, FFilterSQL;
};

// A server routine called by name: Prepare exposes its parameters, ExecProc runs it, Open
// shows its result set.
class TVqMSStoredProc : public TVqCustomMSDataSet {
    Q_OBJECT
public:
    using TVqCustomMSDataSet::TVqCustomMSDataSet;

    const QString& StoredProcName() const { return FStoredProcName; }
    void SetStoredProcName(const QString& AValue);
    // Finds the routine: one of the program's, or else (on engines that have them) a function
    // of the database. Raises "Could not find stored procedure 'X'." for an unknown routine.
    void Prepare();
    bool Prepared() const { return FRoutinePrepared; }
    void ExecProc();
    // Whether the last run gave a result set, and opening that result without running the
    // routine again (a second run would repeat its changes).
    bool HasResultSet() const { return !FResultSql.isEmpty(); }
    void OpenResultSet();

protected:
    QString SelectSql() const override { return FResultSql; }
    QVariant ParamValue(const QString& AName) const override;
    void InternalOpen(QList<TVqColumnDef>& AColumns, QList<TVqRecord>& ARows) override;

private:
    void Run();
    // Refuses missing required inputs and values that are not of a parameter's declared type.
    void CheckRoutineInputs();

    QString FStoredProcName;
    bool FRoutinePrepared = false;
    std::optional<TVqServerRoutine> FRoutine; // what Prepare found
    bool FOpenLastResult = false;
    QString FResultSql;
    TVqParams FResultParams;
};
