/*
 * Runs statements through the SQLite C API on the handle of an open Qt SQLite session. Prepare
 * compiles one statement and must come before Bind, Run or Execute. Run binds values, describes
 * the columns from their declared types, reads every row into records and resets the statement.
 * Execute binds values, steps once and resets. Bind converts each value with ToDbValue and chooses
 * the SQLite bind call by its type. Errors are raised with sqlite3_errmsg of the connection.
 */
#include "VqSqliteQuery.h"

#include "VqErrors.h"
#include "VqSqlStatement.h"

#include <QSqlDriver>
#include <QVarLengthArray>
#include <sqlite3.h>

// The declared type is matched by prefix or substring. "DATETIME" gives QDateTime, since DATE is
// tested before INT. "BIGINT" gives LongLong. "VARCHAR(40)" leaves DataType as the caller set it
// and sets VarChar and Size 40. A null declared type leaves the column unchanged.
void DescribeSqliteColumn(const char* ADeclaredType, TVqColumnDef& AColumn) {
    if (!ADeclaredType)
        return;
    const QString type = QString::fromLatin1(ADeclaredType).toUpper();
    if (type.startsWith(u"DATE") || type.startsWith(u"TIMESTAMP"))
        AColumn.DataType = QMetaType::QDateTime;
    else if (type.contains(u"INT"))
        AColumn.DataType = QMetaType::LongLong;
    else if (type.startsWith(u"REAL") || type.startsWith(u"DOUBLE") || type.startsWith(u"FLOAT") ||
             type.startsWith(u"NUMERIC") || type.startsWith(u"DECIMAL"))
        AColumn.DataType = QMetaType::Double;
    else if (type.startsWith(u"BLOB"))
        AColumn.DataType = QMetaType::QByteArray;
    AColumn.VarChar = type.contains(u"VARCHAR") || type.contains(u"VARYING");
    // "CHAR(n)" ends the name of every text type with a width (VARCHAR, NCHAR...).
    if (const qsizetype open = type.indexOf(u"CHAR("); open >= 0) {
        const qsizetype close = type.indexOf(u')', open);
        bool ok = false;
        // open + 5 skips "CHAR(". For "NCHAR(10)", open is 1 and close is 8, so the digits "10"
        // are read. A missing ')' leaves close at -1, and the check below rejects it.
        const int size = QStringView(type).mid(open + 5, close - open - 5).toInt(&ok);
        if (close > 0 && ok && size >= 0)
            AColumn.Size = size;
    }
}

TVqSqliteQuery::TVqSqliteQuery(const QSqlDatabase& ASession) {
    const QVariant handle = ASession.driver()->handle();
    // The driver's handle arrives as a QVariant, and its type name is checked before its data is
    // read as that pointer.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw EDatabaseError(QStringLiteral("The session is not an SQLite session."));
    // The connection stays owned by the session: the destructor finalizes only the statement and
    // never closes the handle.
    FHandle = *static_cast<sqlite3* const*>(handle.constData());
}

TVqSqliteQuery::~TVqSqliteQuery() {
    sqlite3_finalize(FStmt);
}

void TVqSqliteQuery::RaiseError() const {
    throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(FHandle)));
}

void TVqSqliteQuery::Prepare(const QString& ASql) {
    // The old statement is finalized first, and FStmt is cleared so that no finalized pointer
    // remains if preparing fails.
    sqlite3_finalize(FStmt);
    FStmt = nullptr;
    const QByteArray text = ASql.toUtf8();
    if (sqlite3_prepare_v2(FHandle, text.constData(), int(text.size()), &FStmt, nullptr) !=
        SQLITE_OK)
        RaiseError();
}

void TVqSqliteQuery::Bind(const QVariantList& AValues) {
    // Resetting and clearing stops values from an earlier run carrying over; any parameter left
    // unbound is NULL.
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
    // Values beyond the parameter count are ignored, and parameters past the last value stay NULL.
    // SQLite numbers parameters from 1, hence i + 1.
    const int count = std::min(int(AValues.size()), sqlite3_bind_parameter_count(FStmt));
    for (int i = 0; i < count; ++i) {
        // ToDbValue has already turned dates into ISO text and yes/no values into 0/1, so they
        // reach the text and integer cases.
        const QVariant v = ToDbValue(AValues[i]);
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(FStmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(FStmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(FStmt, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(FStmt, i + 1, bytes.constData(), bytes.size(),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(FStmt, i + 1, text.constData(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK)
            RaiseError();
    }
}

void TVqSqliteQuery::Run(const QVariantList& AValues, QList<TVqColumnDef>& AColumns,
                         QList<TVqRecord>& ARows) {
    Bind(AValues);
    const int n = sqlite3_column_count(FStmt);
    // Whether to trim each column is decided once here, not for every value.
    QVarLengthArray<bool, 32> trim(n);
    for (int i = 0; i < n; ++i) {
        // Each column starts as QString with size 0; DescribeSqliteColumn may override that from
        // the declared type.
        TVqColumnDef col{QString::fromUtf8(sqlite3_column_name(FStmt, i)), QMetaType::QString, 0};
        DescribeSqliteColumn(sqlite3_column_decltype(FStmt, i), col);
        trim[i] = TrimVarChar() && col.VarChar;
        AColumns.append(col);
    }
    int rc;
    while ((rc = sqlite3_step(FStmt)) == SQLITE_ROW) {
        TVqRecord row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            // Each value is converted by its own storage class, which in SQLite may differ from
            // the column's declared type.
            switch (sqlite3_column_type(FStmt, i)) {
            case SQLITE_INTEGER:
                row.append(qlonglong(sqlite3_column_int64(FStmt, i)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(FStmt, i));
                break;
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, i));
                row.append(QByteArray(data, sqlite3_column_bytes(FStmt, i)));
                break;
            }
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            default: {
                // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count
                // refers to the UTF-8 text.
                QByteArrayView text(reinterpret_cast<const char*>(sqlite3_column_text(FStmt, i)),
                                    sqlite3_column_bytes(FStmt, i));
                if (trim[i])
                    text = WithoutTrailingBlanks(text);
                row.append(QString::fromUtf8(text));
            }
            }
        }
        ARows.append(std::move(row));
    }
    // An expression column has no declared type: its values tell what it holds.
    for (int i = 0; i < n; ++i) {
        if (sqlite3_column_decltype(FStmt, i))
            continue;
        for (const TVqRecord& row : ARows)
            if (!row[i].isNull()) {
                const auto type = QMetaType::Type(row[i].metaType().id());
                if (type != QMetaType::QString)
                    AColumns[AColumns.size() - n + i].DataType = type;
                break;
            }
    }
    // Failure is noted before the reset; the rows read before the error stay in ARows.
    const bool failed = rc != SQLITE_DONE;
    // A read-only statement reports the number of rows it returned; any other reports
    // sqlite3_changes.
    SetRowsAffected(sqlite3_stmt_readonly(FStmt) ? ARows.size() : sqlite3_changes(FHandle));
    // Reset at once, so the statement holds no read lock on the database between opens.
    sqlite3_reset(FStmt);
    if (failed)
        RaiseError();
}

void TVqSqliteQuery::Execute(const QVariantList& AValues) {
    Bind(AValues);
    // Only one step is taken: a statement that yields a row counts as a success, and its rows are
    // not read.
    const int rc = sqlite3_step(FStmt);
    sqlite3_reset(FStmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        RaiseError();
}
