#include "VqMSAccess.h"

#include "VqErrors.h"
#include "VqRecordLock.h"
#include "VqSQLDatabase.h"
#include "VqServerRoutines.h"
#include "VqSqlClauses.h"
#include "VqSqlText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace {
const QString OldPrefix = QStringLiteral("OLD_");

// Column type from SQLite's declared type: dates are kept as text there.
TVqColumnDef sqliteColumn(const QSqlField& AField, sqlite3_stmt* AStmt, int AIndex) {
    TVqColumnDef col{AField.name(), QMetaType::Type(AField.metaType().id()), 0};
    const char* decl = AStmt ? sqlite3_column_decltype(AStmt, AIndex) : nullptr;
    if (!decl)
        return col;
    const QString type = QString::fromLatin1(decl).toUpper();
    if (type.startsWith(u"DATE") || type.startsWith(u"TIMESTAMP"))
        col.DataType = QMetaType::QDateTime;
    else if (type.startsWith(u"INT") || type == u"BIGINT")
        col.DataType = QMetaType::LongLong;
    static const QRegularExpression size(QStringLiteral("\\((\\d+)\\)"));
    if (const auto m = size.match(type); m.hasMatch())
        col.Size = m.captured(1).toInt();
    return col;
}

bool SameStoredValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

TVqColumnDef pgColumn(const QSqlField& AField) {
    TVqColumnDef col{AField.name(), QMetaType::Type(AField.metaType().id()),
                     std::max(0, AField.length())};
    if (col.DataType == QMetaType::QDate)
        col.DataType = QMetaType::QDateTime;
    return col;
}
} // namespace

// --- TVqCustomMSDataSet -----------------------------------------------------------------------

TVqCustomMSDataSet::TVqCustomMSDataSet(QObject* AOwner) : TVqDataSet(AOwner) {}

TVqCustomMSDataSet::~TVqCustomMSDataSet() {
    // A dataset freed while editing gives its lock back.
    if (!FLockTableName.isEmpty())
        ReleaseRecordLock();
}

void TVqCustomMSDataSet::SetConnection(TVqSQLDatabase* AValue) {
    if (FConnection == AValue)
        return;
    Close();
    if (FConnection)
        disconnect(FConnection, nullptr, this, nullptr);
    FConnection = AValue;
    StatementChanged();
    if (AValue)
        connect(AValue, &TVqSQLDatabase::SessionClosed, this,
                &TVqCustomMSDataSet::StatementChanged);
}

void TVqCustomMSDataSet::StatementChanged() {
    FQuery.reset();
    FPrepared = false;
    FPreparedFor.clear();
}

QSqlQuery& TVqCustomMSDataSet::Query() {
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1: No connection").arg(objectName()));
    if (!FQuery) {
        FQuery = std::make_unique<QSqlQuery>(FConnection->Handle());
        FQuery->setForwardOnly(true);
        FPrepared = false;
    }
    return *FQuery;
}

QString TVqCustomMSDataSet::UpdatingTable() const {
    return FUpdatingTable.isEmpty() ? FirstFromTable(SelectSql()) : FUpdatingTable;
}

QVariant TVqCustomMSDataSet::ParamValue(const QString& AName) const {
    const TVqParam* p = Params().FindParam(AName);
    return p ? p->Value() : QVariant();
}

QVariantList TVqCustomMSDataSet::ParamValues(const TVqSqlText& AText) const {
    QVariantList values;
    for (const auto& name : AText.ParamNames)
        values.append(ParamValue(name));
    return values;
}

void TVqCustomMSDataSet::Fetch(QSqlQuery& AQuery, QList<TVqColumnDef>& AColumns,
                               QList<TVqRecord>& ARows) {
    const QSqlRecord rec = AQuery.record();
    const int n = rec.count();
    sqlite3_stmt* stmt = nullptr;
    const bool sqlite = FConnection->Engine() == TVqEngine::SQLite;
    if (sqlite) {
        const QVariant h = AQuery.result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    }
    for (int i = 0; i < n; ++i)
        AColumns.append(sqlite ? sqliteColumn(rec.field(i), stmt, i) : pgColumn(rec.field(i)));
    while (AQuery.next()) {
        TVqRecord row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(AQuery.value(i));
        ARows.append(std::move(row));
    }
}

void TVqCustomMSDataSet::InternalOpen(QList<TVqColumnDef>& AColumns, QList<TVqRecord>& ARows) {
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1: No connection").arg(objectName()));
    const QString sql = SelectSql();
    QSqlQuery& q = Query();
    if (sql != FPreparedFor) {
        FPreparedText = PrepareSqlText(FConnection->Dialect(), sql);
        FPreparedFor = sql;
        FPrepared = false;
    }
    ExecSqlText(*FConnection, q, FPreparedText, ParamValues(FPreparedText), FPrepared);
    Fetch(q, AColumns, ARows);
    q.finish();
}

void TVqCustomMSDataSet::InternalClose() {
    if (FQuery)
        FQuery->finish();
}

void TVqCustomMSDataSet::ExecSQL() {
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1: No connection").arg(objectName()));
    const TVqSqlText text = PrepareSqlText(FConnection->Dialect(), SelectSql());
    QSqlQuery q(FConnection->Handle());
    bool prepared = false;
    ExecSqlText(*FConnection, q, text, ParamValues(text), prepared);
    FRowsAffected = q.numRowsAffected();
}

QSqlQuery TVqCustomMSDataSet::RunWithRecord(const QString& ASql, const TVqRecord& ANew,
                                            const TVqRecord& AOld) {
    const TVqSqlText text = PrepareSqlText(FConnection->Dialect(), ASql);
    QVariantList values;
    for (const auto& name : text.ParamNames) {
        const bool old = name.startsWith(OldPrefix, Qt::CaseInsensitive);
        const TVqField* f = FindField(old ? name.mid(OldPrefix.size()) : name);
        if (f && f->FieldKind() == TVqFieldKind::fkData) {
            const TVqRecord& rec = old && !AOld.isEmpty() ? AOld : ANew;
            values.append(rec.value(f->Index()));
        } else if (const TVqParam* p = Params().FindParam(name)) {
            values.append(p->Value());
        } else {
            values.append(QVariant());
        }
    }
    QSqlQuery q(FConnection->Handle());
    bool prepared = false;
    ExecSqlText(*FConnection, q, text, values, prepared);
    return q;
}

void TVqCustomMSDataSet::PostByKey(const TVqRecord& ANew, const TVqRecord& AOld) {
    const QString table = UpdatingTable();
    CheckSqlName(table);
    const QSqlRecord columns = FConnection->TableRecord(table);
    if (columns.isEmpty())
        throw EDatabaseError(QStringLiteral("Table '%1' not found").arg(table));
    const bool inserting = AOld.isEmpty();
    QStringList names;
    QVariantList values;
    for (TVqField* f : DataFields()) {
        if (columns.indexOf(f->FieldName()) < 0)
            continue;
        const QVariant& v = ANew[f->Index()];
        if (inserting ? v.isNull() : SameStoredValue(v, AOld[f->Index()]))
            continue;
        names.append(f->FieldName());
        values.append(v);
    }
    if (names.isEmpty() && !inserting)
        return;
    QString sql;
    if (inserting) {
        QStringList cols, marks;
        for (const auto& n : names) {
            cols.append(QLatin1Char('[') + n + QLatin1Char(']'));
            marks.append(QStringLiteral("?"));
        }
        sql = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                  .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        const QList<TVqField*> keys = KeyFieldList();
        if (keys.isEmpty())
            throw EDatabaseError(
                QStringLiteral("%1: No key field to update table '%2'").arg(objectName(), table));
        QStringList sets, where;
        for (const auto& n : names)
            sets.append(QStringLiteral("[%1] = ?").arg(n));
        for (TVqField* k : keys) {
            where.append(QStringLiteral("[%1] = ?").arg(k->FieldName()));
            values.append(AOld[k->Index()]);
        }
        sql = QStringLiteral("UPDATE [%1] SET %2 WHERE %3")
                  .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    QSqlQuery q(FConnection->Handle());
    bool prepared = false;
    ExecSqlText(*FConnection, q, PrepareSqlText(FConnection->Dialect(), sql), values, prepared);
    if (!inserting && q.numRowsAffected() == 0)
        throw EDatabaseError(QStringLiteral("Update failed. Found 0 records."));
}

void TVqCustomMSDataSet::InternalPost(const TVqRecord& ANew, const TVqRecord& AOld) {
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1: No connection").arg(objectName()));
    const QString& statement = AOld.isEmpty() ? FSQLInsert : FSQLUpdate;
    if (statement.isEmpty())
        PostByKey(ANew, AOld);
    else
        RunWithRecord(statement, ANew, AOld);
}

void TVqCustomMSDataSet::InternalDelete(const TVqRecord& ARecord) {
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1: No connection").arg(objectName()));
    if (!FSQLDelete.isEmpty()) {
        RunWithRecord(FSQLDelete, ARecord, ARecord);
        return;
    }
    const QString table = UpdatingTable();
    CheckSqlName(table);
    const QList<TVqField*> keys = KeyFieldList();
    if (keys.isEmpty())
        throw EDatabaseError(
            QStringLiteral("%1: No key field to delete from table '%2'").arg(objectName(), table));
    QStringList where;
    QVariantList values;
    for (TVqField* k : keys) {
        where.append(QStringLiteral("[%1] = ?").arg(k->FieldName()));
        values.append(ARecord[k->Index()]);
    }
    QSqlQuery q(FConnection->Handle());
    bool prepared = false;
    ExecSqlText(*FConnection, q,
                PrepareSqlText(FConnection->Dialect(),
                               QStringLiteral("DELETE FROM [%1] WHERE %2")
                                   .arg(table, where.join(QStringLiteral(" AND ")))),
                values, prepared);
}

TVqRecord TVqCustomMSDataSet::InternalRefreshRecord(const TVqRecord& ARecord) {
    const QList<TVqField*> keys = KeyFieldList();
    if (keys.isEmpty())
        return ARecord;
    // The dataset's own statement narrowed to the row, so computed columns are read again too.
    QStringList where;
    for (int i = 0; i < keys.size(); ++i)
        where.append(
            QStringLiteral("vq_refresh.[%1] = :VQ_KEY%2").arg(keys[i]->FieldName()).arg(i));
    const QString sql =
        QStringLiteral("SELECT * FROM (\n%1\n) vq_refresh WHERE %2")
            .arg(RemoveOrderBy(RemoveSelectTop(SelectSql())), where.join(QStringLiteral(" AND ")));
    const TVqSqlText text = PrepareSqlText(FConnection->Dialect(), sql);
    QVariantList values = ParamValues(text);
    for (int i = 0; i < text.ParamNames.size(); ++i) {
        const QString& name = text.ParamNames[i];
        if (name.startsWith(u"VQ_KEY"))
            values[i] = ARecord.value(keys[name.mid(6).toInt()]->Index());
    }
    QSqlQuery q(FConnection->Handle());
    q.setForwardOnly(true);
    bool prepared = false;
    ExecSqlText(*FConnection, q, text, values, prepared);
    QList<TVqColumnDef> columns;
    QList<TVqRecord> rows;
    Fetch(q, columns, rows);
    if (rows.isEmpty())
        throw EDatabaseError(QStringLiteral("Refresh failed. Found 0 records."));
    return rows.first();
}

void TVqCustomMSDataSet::LockCurrentRecord() {
    if (!FRecordLocksMake)
        return;
    const TVqField* key = FindField(QStringLiteral("UniqueKey"));
    if (!key || !FConnection) {
        FLockTableName.clear();
        return;
    }
    FLockTableName = FConnection->LockStore().Acquire(UpdatingTable(), key->AsString());
}

void TVqCustomMSDataSet::ReleaseRecordLock() {
    if (!FRecordLocksMake || !FConnection || FLockTableName.isEmpty()) {
        FLockTableName.clear();
        return;
    }
    FConnection->LockStore().Release(FLockTableName);
    FLockTableName.clear();
}

bool TVqCustomMSDataSet::IsLocked() {
    if (!FRecordLocksMake || !Active() || IsEmpty())
        return false;
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert)
        return true;
    bool locked = false;
    try {
        Edit();
    } catch (const EVqError&) {
        locked = true;
    }
    if (State() == TDataSetState::dsEdit)
        Cancel();
    return locked;
}

// --- TVqMSQuery -------------------------------------------------------------------------------

void TVqMSQuery::SetSQL(const QStringList& ALines) {
    Close();
    FSQL = ALines;
    Params().Rebuild(SqlParamNames(SQLText()));
    StatementChanged();
}

void TVqMSQuery::SetSQLText(const QString& AText) {
    SetSQL(AText.split(QLatin1Char('\n')));
}

void TVqMSQuery::SetSQLLine(int AIndex, const QString& ALine) {
    QStringList lines = FSQL;
    while (lines.size() <= AIndex)
        lines.append(QString());
    lines[AIndex] = ALine;
    SetSQL(lines);
}

QString TVqMSQuery::GetOrderBy() const {
    const QString text = SQLText();
    const TVqOrderByClause clause = FindOrderBy(text);
    return clause.Start < 0 ? QString() : text.mid(clause.ExprStart, clause.End - clause.ExprStart);
}

void TVqMSQuery::SetOrderBy(const QString& AOrderBy) {
    const QString text = SQLText();
    const TVqOrderByClause clause = FindOrderBy(text);
    QString result;
    if (clause.Start >= 0 && AOrderBy.trimmed().isEmpty())
        result = RemoveOrderBy(text) + text.mid(clause.End);
    else if (clause.Start >= 0)
        result = text.left(clause.ExprStart) + AOrderBy + text.mid(clause.End);
    else if (!AOrderBy.trimmed().isEmpty())
        result = text + QStringLiteral("\nORDER BY ") + AOrderBy;
    else
        return;
    const bool wasActive = Active();
    SetSQLText(result);
    if (wasActive)
        Open();
}

// --- TVqMSTable -------------------------------------------------------------------------------

void TVqMSTable::SetTableName(const QString& AValue) {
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
    Close();
    FStoredProcName = AValue;
    FPrepared = false;
    Params().Clear();
}

void TVqMSStoredProc::Prepare() {
    const TVqServerRoutine* routine = TVqServerRoutines::Find(FStoredProcName);
    if (!routine)
        throw EDatabaseError(
            QStringLiteral("Could not find stored procedure '%1'.").arg(FStoredProcName));
    Params().Clear();
    for (const auto& p : routine->Params)
        Params().Add(p);
    FPrepared = true;
}

void TVqMSStoredProc::Run() {
    if (!FPrepared)
        Prepare();
    if (!Connection())
        throw EDatabaseError(QStringLiteral("%1: No connection").arg(objectName()));
    TVqRoutineCall call{*Connection(), Params(), QString(), QVariantList()};
    TVqServerRoutines::Find(FStoredProcName)->Body(call);
    FResultSql = call.ResultSql;
    // The result statement's parameters take the routine's values in order of first use.
    FResultParams.Clear();
    const QStringList names = SqlParamNames(FResultSql);
    for (int i = 0; i < names.size(); ++i)
        FResultParams.Add(TVqParam(names[i])).SetValue(call.ResultValues.value(i));
}

void TVqMSStoredProc::ExecProc() {
    Run();
}

QVariant TVqMSStoredProc::ParamValue(const QString& AName) const {
    const TVqParam* p = FResultParams.FindParam(AName);
    return p ? p->Value() : QVariant();
}

void TVqMSStoredProc::InternalOpen(QList<TVqColumnDef>& AColumns, QList<TVqRecord>& ARows) {
    Run();
    if (FResultSql.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: The routine '%2' returns no result set")
                                 .arg(objectName(), FStoredProcName));
    TVqCustomMSDataSet::InternalOpen(AColumns, ARows);
}
