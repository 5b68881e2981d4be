/*
 * Implements datasets that read through a database connection and write edits back to one table.
 * The base class prepares its select statement once per distinct text and keeps that prepared row
 * query until the text or the connection's session changes. Posting goes through user-given
 * insert, update and delete statements when they are set, and otherwise through key-based SQL
 * built against the updating table. Record locks come from the connection's lock store and are
 * given back by ReleaseRecordLock or by the destructor. The query, table and stored-procedure
 * subclasses each produce the select text; their setters close the dataset and call
 * StatementChanged, so the next open prepares again.
 */
#include "VqMSAccess.h"

#include "VqErrors.h"
#include "VqRecordLock.h"
#include "VqRowQuery.h"
#include "VqSQLDatabase.h"
#include "VqSqlClauses.h"
#include "VqSqlText.h"

#include <QSqlRecord>

namespace {
// A parameter whose name starts with this prefix, in any letter case, takes its field's value from
// the record as it was before the edit.
const QString OldPrefix = QStringLiteral("OLD_");

// A parameter type as users read it in messages.
QString KindOfValue(QMetaType::Type AType) {
    // Used only in CheckRoutineInputs' error text; any type not listed here, QString included,
    // reads as "text".
    switch (AType) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("a whole number");
    case QMetaType::Double:
        return QStringLiteral("a number");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("a date");
    case QMetaType::Bool:
        return QStringLiteral("yes or no");
    default:
        return QStringLiteral("text");
    }
}

// A null value against a non-null value always counts as a change, so setting a field to null or
// clearing a null is written out.
bool SameStoredValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}
} // namespace

// --- TVqCustomMSDataSet -----------------------------------------------------------------------

TVqCustomMSDataSet::TVqCustomMSDataSet(QObject* AOwner) : TVqDataSet(AOwner) {}

// The lock is given back first, while the lock store is still held.
TVqCustomMSDataSet::~TVqCustomMSDataSet() {
    // A dataset freed while editing gives its lock back.
    ReleaseRecordLock();
    if (FConnection)
        FConnection->RemoveDataSet(this);
}

void TVqCustomMSDataSet::SetConnection(TVqSQLDatabase* AValue) {
    if (FConnection == AValue)
        return;
    // Closing first keeps an open result from staying tied to the old connection.
    Close();
    if (FConnection) {
        // This removes every connection from the old connection to this dataset, so a later
        // SessionClosed there no longer clears this statement.
        disconnect(FConnection, nullptr, this, nullptr);
        FConnection->RemoveDataSet(this);
    }
    FConnection = AValue;
    // The prepared query was made on the old connection's handle, so it is dropped.
    StatementChanged();
    if (AValue) {
        // An open dataset keeps the connection from giving its session back.
        AValue->AddDataSet(this);
        // When the session closes, the prepared statement is dropped, so the next open prepares on
        // the new session.
        connect(AValue, &TVqSQLDatabase::SessionClosed, this,
                &TVqCustomMSDataSet::StatementChanged);
    }
}

void TVqCustomMSDataSet::StatementChanged() {
    // Both are cleared together; InternalOpen prepares again when either one no longer matches.
    FRowQuery.reset();
    FPreparedFor.clear();
}

QString TVqCustomMSDataSet::UpdatingTable() const {
    // An explicit setting wins after BareTableName strips it; otherwise the first table after FROM
    // in the current select is used.
    return FUpdatingTable.isEmpty() ? FirstFromTable(SelectSql()) : BareTableName(FUpdatingTable);
}

QVariant TVqCustomMSDataSet::ParamValue(const QString& AName) const {
    // The name lookup ignores letter case; an unknown name gives a null QVariant.
    const TVqParam* p = Params().FindParam(AName);
    return p ? p->Value() : QVariant();
}

QVariantList TVqCustomMSDataSet::ParamValues(const TVqSqlText& AText) const {
    QVariantList values;
    for (const auto& name : AText.ParamNames)
        values.append(ParamValue(name));
    return values;
}

void TVqCustomMSDataSet::InternalOpen(QList<TVqColumnDef>& AColumns, QList<TVqRecord>& ARows) {
    const QString sql = SelectSql();
    // The statement is prepared again only when its text differs from the last text prepared;
    // reopening the same text reuses the query with fresh parameter values.
    if (sql != FPreparedFor || !FRowQuery) {
        // Clearing first means a Prepare that throws leaves no query and no text, so the next open
        // tries again.
        StatementChanged();
        TVqSqlText text = PrepareSqlText(Db().Dialect(), sql);
        auto query = Db().Traits().MakeRowQuery(Db().Handle());
        query->Prepare(text.Sql);
        FRowQuery = std::move(query);
        FPreparedText = std::move(text);
        FPreparedFor = sql;
    }
    // This is set on every run because Options may change between opens.
    FRowQuery->SetTrimVarChar(FOptions.TrimVarChar);
    FRowQuery->Run(ParamValues(FPreparedText), AColumns, ARows);
    // Rebuilt on each open, indexed like the columns, so InternalRefreshRecord can trim exactly
    // the columns this open trimmed.
    FVarCharColumns.clear();
    for (const TVqColumnDef& column : AColumns)
        FVarCharColumns.append(column.VarChar);
}

TVqSQLDatabase& TVqCustomMSDataSet::Db() const {
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1: No connection").arg(objectName()));
    return *FConnection;
}

void TVqCustomMSDataSet::ExecSQL() {
    // Each call prepares the text afresh; the cached row query used by Open is not involved.
    const TVqSqlText text = PrepareSqlText(Db().Dialect(), SelectSql());
    QSqlQuery q(Db().Handle());
    ExecSqlText(Db(), q, text, ParamValues(text));
    FRowsAffected = q.numRowsAffected();
}

QString TVqCustomMSDataSet::KeyCondition(const TVqRecord& ARecord, QVariantList& AValues) const {
    // With no key field nothing is built, so no update or delete runs without a WHERE clause.
    const QList<TVqField*> keys = KeyFieldList();
    if (keys.isEmpty())
        throw EDatabaseError(
            QStringLiteral("%1: No key field for table '%2'").arg(objectName(), UpdatingTable()));
    QStringList where;
    for (TVqField* k : keys) {
        where.append(QStringLiteral("[%1] = ?").arg(k->FieldName()));
        AValues.append(ARecord[k->Index()]);
    }
    return where.join(QStringLiteral(" AND "));
}

void TVqCustomMSDataSet::RunChange(const QString& ASql, const QVariantList& AValues) {
    const QSqlQuery q = Db().RunSql(ASql, AValues);
    // A row changed or deleted elsewhere in the meantime must not pass for written.
    if (q.numRowsAffected() == 0)
        throw EDatabaseError(QStringLiteral("Update failed. Found 0 records."));
}

void TVqCustomMSDataSet::RunWithRecord(const QString& ASql, const TVqRecord& ANew,
                                       const TVqRecord& AOld) {
    QVariantList values;
    // For ":OLD_Price", the field Price is looked up and its value is read from AOld, or from ANew
    // when AOld is empty, as on insert. Names with no data field fall back to the dataset's
    // parameters.
    for (const auto& name : PrepareSqlText(Db().Dialect(), ASql).ParamNames) {
        const bool old = name.startsWith(OldPrefix, Qt::CaseInsensitive);
        const TVqField* f = FindField(old ? name.mid(OldPrefix.size()) : name);
        if (f && f->FieldKind() == TVqFieldKind::fkData)
            values.append((old && !AOld.isEmpty() ? AOld : ANew).value(f->Index()));
        else
            values.append(ParamValue(name));
    }
    RunChange(ASql, values);
}

void TVqCustomMSDataSet::PostByKey(const TVqRecord& ANew, const TVqRecord& AOld) {
    const QString table = UpdatingTable();
    // The name is checked before it is spliced into SQL text.
    CheckSqlName(table);
    const QSqlRecord columns = Db().TableRecord(table);
    // An empty record is taken to mean the table does not exist.
    if (columns.isEmpty())
        throw EDatabaseError(QStringLiteral("Table '%1' not found").arg(table));
    const bool inserting = AOld.isEmpty();
    QStringList names;
    QVariantList values;
    // Data fields with no matching table column, such as joined or computed fields, are never
    // written.
    for (TVqField* f : DataFields()) {
        if (columns.indexOf(f->FieldName()) < 0)
            continue;
        const QVariant& v = ANew[f->Index()];
        // An insert skips null values so column defaults apply, and an update sends only changed
        // fields. With old Name "A", Qty 1 and new Name "B", Qty 1, this gives "UPDATE [T] SET
        // [Name] = ? WHERE [ID] = ?" with values ("B", old ID).
        if (inserting ? v.isNull() : SameStoredValue(v, AOld[f->Index()]))
            continue;
        names.append(QLatin1Char('[') + f->FieldName() + QLatin1Char(']'));
        values.append(v);
    }
    if (inserting) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks.append(QStringLiteral("?"));
        // When every value is null, the row is inserted with its table defaults.
        RunChange(names.isEmpty() ? QStringLiteral("INSERT INTO [%1] DEFAULT VALUES").arg(table)
                                  : QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                        .arg(table, names.join(QStringLiteral(", ")),
                                             marks.join(QStringLiteral(", "))),
                  values);
        return;
    }
    // An unchanged record runs nothing, so it never hits the "Found 0 records" error.
    if (names.isEmpty())
        return;
    // The key comes from AOld, so a row whose key was edited is still found, and its values follow
    // the SET values in placeholder order.
    const QString where = KeyCondition(AOld, values);
    RunChange(QStringLiteral("UPDATE [%1] SET %2 WHERE %3")
                  .arg(table, names.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?"), where),
              values);
}

void TVqCustomMSDataSet::InternalPost(const TVqRecord& ANew, const TVqRecord& AOld) {
    // An empty old record marks an insert.
    const QString& statement = AOld.isEmpty() ? FSQLInsert : FSQLUpdate;
    if (statement.isEmpty())
        PostByKey(ANew, AOld);
    else
        RunWithRecord(statement, ANew, AOld);
}

void TVqCustomMSDataSet::InternalDelete(const TVqRecord& ARecord) {
    if (!FSQLDelete.isEmpty()) {
        // The record is passed as both new and old, so ":X" and ":OLD_X" get the same value.
        RunWithRecord(FSQLDelete, ARecord, ARecord);
        return;
    }
    const QString table = UpdatingTable();
    CheckSqlName(table);
    QVariantList values;
    const QString where = KeyCondition(ARecord, values);
    RunChange(QStringLiteral("DELETE FROM [%1] WHERE %2").arg(table, where), values);
}

TVqRecord TVqCustomMSDataSet::InternalRefreshRecord(const TVqRecord& ARecord) {
    // Without a key field the record comes back as it is.
    if (KeyFieldList().isEmpty())
        return ARecord;
    // The row as its table holds it now; columns from joins and expressions keep their values.
    const QString table = UpdatingTable();
    CheckSqlName(table);
    QVariantList values;
    const QString where = KeyCondition(ARecord, values);
    QSqlQuery q =
        Db().RunSql(QStringLiteral("SELECT * FROM [%1] WHERE %2").arg(table, where), values);
    // A row deleted elsewhere makes the refresh fail.
    if (!q.next())
        throw EDatabaseError(QStringLiteral("Refresh failed. Found 0 records."));
    // The refresh starts from a copy, so fields not returned by the table keep their current
    // values.
    TVqRecord fresh = ARecord;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const TVqField* f = FindField(rec.fieldName(i));
        // A column is skipped when no data field matches it or its field has no record slot.
        if (!f || f->FieldKind() != TVqFieldKind::fkData || f->Index() < 0)
            continue;
        QVariant value = q.value(i);
        // Read as the open read it.
        if (FOptions.TrimVarChar && FVarCharColumns.value(f->Index()) &&
            value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            qsizetype size = text.size();
            while (size > 0 && text[size - 1] == u' ')
                --size;
            if (size < text.size())
                value = text.left(size);
        }
        fresh[f->Index()] = value;
    }
    return fresh;
}

void TVqCustomMSDataSet::LockCurrentRecord() {
    // With locking off this returns at once, leaving any lock already held untouched.
    if (!FRecordLocksMake)
        return;
    // The lock is keyed by the field named UniqueKey; without that field, or without a connection,
    // no lock is taken and the name is cleared.
    const TVqField* key = FindField(QStringLiteral("UniqueKey"));
    if (!key || !FConnection) {
        FLockTableName.clear();
        return;
    }
    auto store = FConnection->LockStore();
    // The store is kept, so the release goes back to the same store even if the connection changes
    // later.
    FLockTableName = store->Acquire(UpdatingTable(), key->AsString());
    FLockStore = std::move(store);
}

void TVqCustomMSDataSet::ReleaseRecordLock() {
    // Given back even when locking was switched off while the row was held.
    if (FLockStore && !FLockTableName.isEmpty())
        FLockStore->Release(FLockTableName);
    FLockStore.reset();
    FLockTableName.clear();
}

bool TVqCustomMSDataSet::IsLocked() {
    if (!FRecordLocksMake || !Active() || IsEmpty())
        return false;
    // A row being edited here counts as locked.
    if (Editing())
        return true;
    bool locked = false;
    // The lock is probed by trying to edit: any exception from Edit counts as held elsewhere, and
    // a successful edit is cancelled again.
    try {
        Edit();
    } catch (...) {
        locked = true;
    }
    if (State() == TDataSetState::dsEdit)
        Cancel();
    return locked;
}

// --- TVqMSQuery -------------------------------------------------------------------------------

void TVqMSQuery::SetSQL(const QStringList& ALines) {
    // Parameters are rebuilt from the new text; names that stay keep their values, and the
    // prepared statement is then dropped.
    Close();
    FSQL = ALines;
    Params().Rebuild(SqlParamNames(SQLText()));
    StatementChanged();
}

void TVqMSQuery::SetSQLText(const QString& AText) {
    SetSQL(SqlLines(AText));
}

void TVqMSQuery::SetSQLLine(int AIndex, const QString& ALine) {
    QStringList lines = FSQL;
    // Missing lines are added as empty ones; for example, index 3 on two lines adds two empty
    // lines.
    while (lines.size() <= AIndex)
        lines.append(QString());
    lines[AIndex] = ALine;
    SetSQL(lines);
}

QString TVqMSQuery::GetOrderBy() const {
    const QString text = SQLText();
    // A negative Start means no ORDER BY clause; ExprStart points just past the words ORDER BY.
    const TVqOrderByClause clause = FindOrderBy(text);
    return clause.Start < 0 ? QString() : text.mid(clause.ExprStart, clause.End - clause.ExprStart);
}

void TVqMSQuery::SetOrderBy(const QString& AOrderBy) {
    const QString text = SQLText();
    const TVqOrderByClause clause = FindOrderBy(text);
    const bool remove = AOrderBy.trimmed().isEmpty();
    QString result;
    if (clause.Start >= 0 && remove) {
        // The clause goes with the line break before it; every other line stays as it is.
        const int from =
            clause.Start > 0 && text[clause.Start - 1] == u'\n' ? clause.Start - 1 : clause.Start;
        result = text.left(from) + text.mid(clause.End);
    } else if (clause.Start >= 0) {
        result = text.left(clause.ExprStart) + AOrderBy + text.mid(clause.End);
    } else if (!remove) {
        // At the end, or before a closing ";".
        int end = int(text.size());
        while (end > 0 && text[end - 1].isSpace())
            --end;
        end = end > 0 && text[end - 1] == u';' ? end - 1 : int(text.size());
        result = text.left(end) + QStringLiteral("\nORDER BY ") + AOrderBy + text.mid(end);
    } else {
        // With no clause and nothing to add, the query is left open and unchanged.
        return;
    }
    // SetSQLText closes the query, so an open query is reopened afterwards.
    const bool wasActive = Active();
    SetSQLText(result);
    if (wasActive)
        Open();
}

// --- TVqMSTable -------------------------------------------------------------------------------

void TVqMSTable::SetTableName(const QString& AValue) {
    // An empty name is allowed and clears the table; SelectSql checks the name again.
    if (!AValue.isEmpty())
        CheckSqlName(AValue);
    Close();
    FTableName = AValue;
    StatementChanged();
}

void TVqMSTable::SetOrderFields(const QString& AValue) {
    Close();
    FOrderFields = AValue;
    StatementChanged();
}

void TVqMSTable::SetFilterSQL(const QString& AValue) {
    Close();
    FFilterSQL = AValue;
    StatementChanged();
}

QString TVqMSTable::SelectSql() const {
    CheckSqlName(FTableName);
    QString sql = QStringLiteral("SELECT * FROM ") + FTableName;
    if (!FFilterSQL.trimmed().isEmpty())
        sql += QStringLiteral("\nWHERE ") + FFilterSQL;
    if (!FOrderFields.trimmed().isEmpty())
        sql += QStringLiteral("\nORDER BY ") + FOrderFields;
    return sql;
}

// --- TVqMSStoredProc --------------------------------------------------------------------------

void TVqMSStoredProc::SetStoredProcName(const QString& AValue) {
    // A new name forgets the routine found earlier and its parameters.
    Close();
    FStoredProcName = AValue;
    FRoutinePrepared = false;
    FRoutine.reset();
    Params().Clear();
}

void TVqMSStoredProc::Prepare() {
    FRoutinePrepared = false;
    FRoutine.reset();
    // The program's own routines are tried first; database functions are looked up only where the
    // engine's traits allow them.
    if (const TVqServerRoutine* routine = TVqServerRoutines::Find(FStoredProcName))
        FRoutine = *routine;
    else if (Db().Traits().CallsDatabaseFunctions())
        FRoutine = TVqServerRoutines::DatabaseFunction(Db(), FStoredProcName);
    if (!FRoutine)
        throw EDatabaseError(
            QStringLiteral("Could not find stored procedure '%1'.").arg(FStoredProcName));
    // The parameter list is rebuilt from the routine's declaration, so values set before Prepare
    // are lost.
    Params().Clear();
    for (const auto& p : FRoutine->Params)
        Params().Add(p);
    FRoutinePrepared = true;
}

void TVqMSStoredProc::Run() {
    // Running without calling Prepare first prepares implicitly.
    if (!FRoutinePrepared)
        Prepare();
    CheckRoutineInputs();
    // The body fills ResultSql and ResultValues on this call object.
    TVqRoutineCall call{Db(), Params(), QString(), QVariantList()};
    FRoutine->Body(call);
    FResultSql = call.ResultSql;
    // The result statement's parameters take the routine's values in order of first use.
    FResultParams.Clear();
    const QStringList names = SqlParamNames(FResultSql);
    // names[i] takes ResultValues[i]; a missing value becomes a null QVariant.
    for (int i = 0; i < names.size(); ++i)
        FResultParams.Add(TVqParam(names[i])).SetValue(call.ResultValues.value(i));
}

void TVqMSStoredProc::CheckRoutineInputs() {
    // Only input and input-output parameters are checked.
    for (int i = 0; i < Params().Count(); ++i) {
        TVqParam& p = Params()[i];
        if (p.Direction() != TVqParamDirection::pdInput &&
            p.Direction() != TVqParamDirection::pdInputOutput)
            continue;
        if (p.IsNull()) {
            if (p.Required())
                throw EDatabaseError(QStringLiteral("Routine '%1': parameter '%2' is missing.")
                                         .arg(FStoredProcName, p.Name()));
            continue;
        }
        // A parameter of unknown type passes through as it is.
        if (p.DataType() == QMetaType::UnknownType)
            continue;
        // The body gets the declared type; a value that does not convert is refused.
        QVariant value = p.Value();
        const QMetaType type(p.DataType());
        const bool isText = value.typeId() == QMetaType::QString;
        // Blank text is refused for any non-text type even when it converts; for example, "  " for
        // a whole-number parameter. The converted value is stored back, so the body sees the
        // declared type.
        if (!value.convert(type) || (isText && p.Value().toString().trimmed().isEmpty() &&
                                     p.DataType() != QMetaType::QString))
            throw EDatabaseError(
                QStringLiteral("Routine '%1': parameter '%2' must be %3, not '%4'.")
                    .arg(FStoredProcName, p.Name(), KindOfValue(p.DataType()), p.AsString()));
        p.SetValue(value);
    }
}

void TVqMSStoredProc::ExecProc() {
    Run();
}

QVariant TVqMSStoredProc::ParamValue(const QString& AName) const {
    // The result statement's parameters come from the values of the last run, not from the
    // routine's parameters.
    const TVqParam* p = FResultParams.FindParam(AName);
    return p ? p->Value() : QVariant();
}

void TVqMSStoredProc::OpenResultSet() {
    // The flag tells InternalOpen not to run the routine again; it is reset on both success and
    // failure.
    FOpenLastResult = true;
    try {
        Open();
    } catch (...) {
        FOpenLastResult = false;
        throw;
    }
    FOpenLastResult = false;
}

void TVqMSStoredProc::InternalOpen(QList<TVqColumnDef>& AColumns, QList<TVqRecord>& ARows) {
    // A plain Open runs the routine on every open.
    if (!FOpenLastResult)
        Run();
    if (FResultSql.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: The routine '%2' returns no result set")
                                 .arg(objectName(), FStoredProcName));
    TVqCustomMSDataSet::InternalOpen(AColumns, ARows);
}
