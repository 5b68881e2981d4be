/*
 * Inserts many rows into one table through an engine-specific writer chosen by the database's
 * traits. TVqBulkInsert checks the names and each row's value count, then passes rows on. The
 * SQLite writer runs one prepared INSERT per row, while the PostgreSQL writer buffers rows in COPY
 * text form and sends them in batches of CopyBatchRows, with Flush sending what remains. Both
 * writers keep FCount as the number of rows stored.
 */
#include "VqBulkInsert.h"

#include "VqErrors.h"
#include "VqPgQuery.h"
#include "VqSQLDatabase.h"
#include "VqSqlStatement.h"
#include "VqSqlText.h"
#include "VqSqliteQuery.h"

#include <libpq-fe.h>

namespace {
// Rows per COPY: large enough to stream, small enough to keep the buffer modest.
constexpr int CopyBatchRows = 5000;

// A value in COPY's text form: \N for null; backslash, tab and line ends escaped.
void appendCopyValue(QByteArray& AOut, const QVariant& AValue) {
    // Null is written as \N, which COPY text form reads as NULL, so a null stays distinct from an
    // empty string.
    if (AValue.isNull()) {
        AOut += "\\N";
        return;
    }
    // Escapes byte by byte over the UTF-8 form; no byte of a multibyte character equals one of
    // these four ASCII bytes. For the value a<tab>b the output is a\tb, so the tab cannot split
    // the column.
    for (const char c : AValue.toString().toUtf8()) {
        switch (c) {
        case '\\':
            AOut += "\\\\";
            break;
        case '\t':
            AOut += "\\t";
            break;
        case '\n':
            AOut += "\\n";
            break;
        case '\r':
            AOut += "\\r";
            break;
        default:
            AOut += c;
        }
    }
}

QString quotedColumns(const QStringList& AColumns) {
    QStringList quoted;
    for (const auto& c : AColumns)
        quoted.append(QLatin1Char('"') + c.toLower() + QLatin1Char('"'));
    return quoted.join(QStringLiteral(", "));
}
} // namespace

TVqBulkInsert::TVqBulkInsert(TVqSQLDatabase& ADatabase, const QString& ATable,
                             const QStringList& AColumns)
    : FHold(ADatabase), FTable(ATable), FColumnCount(int(AColumns.size())) {
    // Names go into the SQL text as written, so each is checked before any writer is made.
    CheckSqlName(ATable);
    for (const auto& c : AColumns)
        CheckSqlName(c);
    FWriter = ADatabase.Traits().MakeBulkWriter(ADatabase, ATable, AColumns);
}

TVqBulkInsert::~TVqBulkInsert() = default;

void TVqBulkInsert::Add(const QVariantList& ARow) {
    // A row of the wrong length is refused here, before the writer sees it.
    if (ARow.size() != FColumnCount)
        throw EDatabaseError(QStringLiteral("%1: %2 values for %3 columns")
                                 .arg(FTable)
                                 .arg(ARow.size())
                                 .arg(FColumnCount));
    FWriter->Add(ARow);
}

// --- TVqSqliteBulkWriter ----------------------------------------------------------------------

TVqSqliteBulkWriter::TVqSqliteBulkWriter(TVqSQLDatabase& ADatabase, const QString& ATable,
                                         const QStringList& AColumns)
    : FDatabase(ADatabase), FTable(ATable), FColumns(AColumns) {}

TVqSqliteBulkWriter::~TVqSqliteBulkWriter() = default;

void TVqSqliteBulkWriter::Add(const QVariantList& ARow) {
    // The INSERT is prepared on the first row and reused for every row after it; a writer that
    // gets no rows prepares nothing.
    if (!FStatement) {
        QStringList marks;
        for (int i = 0; i < FColumns.size(); ++i)
            marks.append(QStringLiteral("?"));
        FStatement = std::make_unique<TVqSqliteQuery>(FDatabase.Handle());
        FStatement->Prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(FTable, quotedColumns(FColumns), marks.join(QStringLiteral(", "))));
    }
    try {
        FStatement->Execute(ARow);
    } catch (const EDatabaseError& e) {
        // The table name is added to the message so the failing table is named.
        throw EDatabaseError(FTable + QStringLiteral(": ") + e.Message());
    }
    ++FCount;
}

// --- TVqPgCopyWriter --------------------------------------------------------------------------

TVqPgCopyWriter::TVqPgCopyWriter(TVqSQLDatabase& ADatabase, const QString& ATable,
                                 const QStringList& AColumns)
    : FDatabase(ADatabase), FTable(ATable), FColumns(AColumns) {}

void TVqPgCopyWriter::Add(const QVariantList& ARow) {
    for (int i = 0; i < ARow.size(); ++i) {
        if (i > 0)
            FCopyData += '\t';
        appendCopyValue(FCopyData, ToDbValue(ARow[i]));
    }
    FCopyData += '\n';
    // Reaching the batch size sends the buffer; smaller remainders wait for the next batch or for
    // Flush.
    if (++FCopyRows == CopyBatchRows)
        CopyPending();
}

void TVqPgCopyWriter::Flush() {
    if (FCopyRows > 0)
        CopyPending();
}

void TVqPgCopyWriter::CopyPending() {
    PGconn* conn = PgConnection(FDatabase.Handle());
    const QByteArray command =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(FTable, quotedColumns(FColumns)).toUtf8();
    const auto fail = [&](const QString& AMessage) {
        // fail drops the batch before raising, so a later Flush does not send a failed batch
        // again.
        FCopyData.clear();
        FCopyRows = 0;
        throw EDatabaseError(FTable + QStringLiteral(": ") + AMessage.trimmed());
    };
    PGresult* start = PQexec(conn, command.constData());
    // Only PGRES_COPY_IN means the server is ready for data; the error text is taken before
    // PQclear frees the result.
    const bool copying = PQresultStatus(start) == PGRES_COPY_IN;
    const QString startError = QString::fromUtf8(PQresultErrorMessage(start));
    PQclear(start);
    if (!copying)
        fail(startError);
    const bool sent = PQputCopyData(conn, FCopyData.constData(), int(FCopyData.size())) == 1;
    // When the data could not be sent, passing a message to PQputCopyEnd makes the server abort
    // the COPY instead of keeping part of it.
    PQputCopyEnd(conn, sent ? nullptr : "sending the rows failed");
    QString error;
    // Results are read until PQgetResult returns null, so the connection is free for the next
    // command; the last error seen is kept.
    while (PGresult* result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
    }
    if (!error.isEmpty())
        fail(error);
    // FCount grows only after the server has accepted the whole batch.
    FCount += FCopyRows;
    FCopyData.clear();
    FCopyRows = 0;
}
