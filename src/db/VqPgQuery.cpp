/*
 * Runs row-returning statements on the libpq connection behind a Qt PostgreSQL session and turns
 * the text results into column descriptions and QVariant rows. Run sends a statement without
 * values as it stands through PQexecParams. A statement with values is prepared once under a
 * process-unique name, reused by later runs and deallocated by the destructor. Each result column
 * gets a value type from its server type number: DescribeColumn widens that type for the dataset,
 * while Decode parses each cell's text into it. Within a column, a cell whose text equals the cell
 * directly above reuses the value decoded for that cell.
 */
#include "VqPgQuery.h"

#include "VqErrors.h"
#include "VqFormat.h"
#include "VqSqlStatement.h"

#include <QSqlDriver>
#include <QVarLengthArray>
#include <atomic>
#include <charconv>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {
// Type numbers of the server's built-in types.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegProcOid = 24,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    VarcharOid = 1043,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700,
};

// The value type of a column of the given server type.
QMetaType::Type ValueType(Oid AType) {
    // Every type number not listed here, such as text or varchar, is read as a QString.
    switch (AType) {
    case BoolOid:
        return QMetaType::Bool;
    case Int8Oid:
        return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegProcOid:
    case XidOid:
    case CidOid:
        return QMetaType::Int;
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType::Double;
    case DateOid:
        return QMetaType::QDate;
    case TimeOid:
    case TimeTzOid:
        return QMetaType::QTime;
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType::QDateTime;
    case ByteaOid:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

// How a column of a result is described to the dataset: whole numbers are all of eight
// bytes, dates carry a time, and text has its declared width.
TVqColumnDef DescribeColumn(const PGresult* AResult, int AColumn, QMetaType::Type AValueType) {
    // Size starts at 0 and is set only for text columns. VarChar lets Run decide which columns may
    // lose trailing blanks.
    TVqColumnDef col{QString::fromUtf8(PQfname(AResult, AColumn)), AValueType, 0};
    col.VarChar = PQftype(AResult, AColumn) == VarcharOid;
    if (AValueType == QMetaType::QString) {
        // Variable-width text reports its width through the type modifier, less its header.
        const int size = PQfsize(AResult, AColumn);
        const int modifier = PQfmod(AResult, AColumn);
        // Example: a varchar(30) column reports a size of -1 and a modifier of 34, giving 30.
        // Unbounded text reports a modifier of -1, so the size of -1 is clamped to 0.
        col.Size = std::max(0, size == -1 && modifier >= 4 ? modifier - 4 : size);
    } else if (AValueType == QMetaType::QDate) {
        // Only the description widens here. Run still decodes cells with the narrower type from
        // ValueType, so a date cell holds a QDate and an int4 cell an int.
        col.DataType = QMetaType::QDateTime;
    } else if (AValueType == QMetaType::Int) {
        col.DataType = QMetaType::LongLong;
    }
    return col;
}

// Text that from_chars cannot parse as T gives a null QVariant of the column's type rather than 0.
template <typename T> QVariant WholeNumber(const char* AText, int ALength, QMetaType::Type AType) {
    T value{};
    if (std::from_chars(AText, AText + ALength, value).ec != std::errc())
        return QVariant(QMetaType(AType));
    return QVariant::fromValue(value);
}

QVariant RealNumber(const char* AText, int ALength) {
    double value = 0;
    if (std::from_chars(AText, AText + ALength, value).ec != std::errc())
        return QVariant(QMetaType(QMetaType::Double));
    return value;
}

// QDateTime::fromString with Qt::ISODate handles whatever the fast path does not.
QVariant DateTime(const char* AText, int ALength) {
    const QString text = QString::fromLatin1(AText, ALength);
    // Whole seconds without a zone, the common case, skip the general parser.
    if (ALength == 19) {
        const QDateTime value = IsoToDateTime(text);
        if (value.isValid())
            return value;
    }
    const QDateTime value = QDateTime::fromString(text, Qt::ISODate);
    // A time with a zone is shown in local time.
    return value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
}

QVariant Decode(QMetaType::Type AType, const char* AText, int ALength) {
    switch (AType) {
    case QMetaType::Bool:
        // The server's text form of a boolean is "t" or "f", so only the first character is looked
        // at.
        return AText[0] == 't';
    case QMetaType::Int:
        return WholeNumber<int>(AText, ALength, AType);
    case QMetaType::LongLong:
        return WholeNumber<qlonglong>(AText, ALength, AType);
    case QMetaType::Double:
        return RealNumber(AText, ALength);
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(AText, ALength), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(AText, ALength), Qt::ISODate);
    case QMetaType::QDateTime:
        return DateTime(AText, ALength);
    case QMetaType::QByteArray: {
        size_t size = 0;
        // Bytea text arrives escaped; libpq unescapes it into its own buffer, which must go back
        // through PQfreemem once it is copied into the QByteArray.
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(AText), &size);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return value;
    }
    default:
        return QString::fromUtf8(AText, ALength);
    }
}

// Values in the server's text form (binary for bytes), null where the value is null.
struct TPgParams {
    // Values point into the buffers of the byte arrays in Data, which stay where they are as the
    // list grows. A null pointer tells libpq the parameter is SQL NULL.
    explicit TPgParams(const QVariantList& AValues) {
        for (const QVariant& value : AValues) {
            const QVariant v = ToDbValue(value);
            if (v.isNull()) {
                Data.append(QByteArray());
            } else if (v.typeId() == QMetaType::QByteArray) {
                Data.append(v.toByteArray());
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                // The shortest round-trip form lets the server read back exactly the same double.
                Data.append(QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
            } else {
                Data.append(v.toString().toUtf8());
            }
            Lengths.push_back(int(Data.last().size()));
            // Format 1 sends bytes as binary, so they need no escaping; every other value goes as
            // text, format 0.
            Formats.push_back(v.typeId() == QMetaType::QByteArray ? 1 : 0);
            Values.push_back(v.isNull() ? nullptr : Data.last().constData());
        }
    }
    QList<QByteArray> Data;
    std::vector<const char*> Values;
    std::vector<int> Lengths;
    std::vector<int> Formats;
};

using TResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

[[noreturn]] void RaiseError(PGconn* AConnection) {
    // libpq's message ends with a newline, which trimmed() drops.
    throw EDatabaseError(QString::fromUtf8(PQerrorMessage(AConnection)).trimmed());
}

bool Succeeded(const TResult& AResult) {
    const ExecStatusType status = PQresultStatus(AResult.get());
    // A query returns PGRES_TUPLES_OK and a command returns PGRES_COMMAND_OK. Any other status
    // fails, including that of a null result.
    return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}
} // namespace

PGconn* PgConnection(const QSqlDatabase& ASession) {
    const QVariant handle = ASession.driver()->handle();
    // The driver names the handle by libpq's own struct name.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw EDatabaseError(QStringLiteral("The session is not a PostgreSQL session."));
    // The QVariant stores the pointer itself, so constData addresses that pointer and is
    // dereferenced once.
    return *static_cast<PGconn* const*>(handle.constData());
}

TVqPgQuery::TVqPgQuery(const QSqlDatabase& ASession) : FSession(ASession) {
    // Called only for its check, so a session of another engine fails here and not at the first
    // run.
    PgConnection(FSession);
}

TVqPgQuery::~TVqPgQuery() {
    // No prepared statement exists yet, or a closed session has already taken it away.
    if (FName.isEmpty() || !FSession.isOpen())
        return;
    // A failure leaves the statement to end with the session.
    PQclear(PQexec(PgConnection(FSession), "DEALLOCATE " + FName));
}

void TVqPgQuery::Prepare(const QString& ASql) {
    // Only stores the text; the server sees it at the first run.
    FSql = ASql.toUtf8();
}

void TVqPgQuery::Run(const QVariantList& AValues, QList<TVqColumnDef>& AColumns,
                     QList<TVqRecord>& ARows) {
    PGconn* conn = PgConnection(FSession);
    TResult result(nullptr, PQclear);
    if (AValues.isEmpty()) {
        // Unlike PQexec, this refuses text that holds more than one statement.
        result.reset(
            PQexecParams(conn, FSql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    } else {
        if (FName.isEmpty()) {
            // The counter is shared by all query objects and threads, so each object prepares
            // under its own name, such as vq_stmt_1, then vq_stmt_2.
            static std::atomic<quint64> counter{0};
            const QByteArray name = "vq_stmt_" + QByteArray::number(++counter);
            const TResult prepared(PQprepare(conn, name.constData(), FSql.constData(), 0, nullptr),
                                   PQclear);
            if (!Succeeded(prepared))
                RaiseError(conn);
            // Set only after the server accepted the statement, so a failed prepare is tried again
            // at the next run.
            FName = name;
        }
        const TPgParams params(AValues);
        result.reset(PQexecPrepared(conn, FName.constData(), int(params.Values.size()),
                                    params.Values.data(), params.Lengths.data(),
                                    params.Formats.data(), 0));
    }
    if (!Succeeded(result))
        RaiseError(conn);
    const PGresult* res = result.get();
    // PQcmdTuples returns an empty string when the command reports no count, which converts to 0.
    SetRowsAffected(QByteArray(PQcmdTuples(result.get())).toLongLong());
    const int n = PQnfields(res);
    QList<QMetaType::Type> types;
    types.reserve(n);
    QVarLengthArray<bool, 32> trim(n);
    for (int i = 0; i < n; ++i) {
        types.append(ValueType(PQftype(res, i)));
        AColumns.append(DescribeColumn(res, i, types[i]));
        // Whether a column is trimmed is decided once per result, not once per cell.
        trim[i] = TrimVarChar() && AColumns.last().VarChar;
    }
    // A value that repeats the one above it in its column (a shop, a date, a clerk) is
    // shared, not decoded again.
    QList<QByteArrayView> above(n);
    // previous holds, per column, the last value decoded. above holds the raw text it came from,
    // which stays valid while the result lives, until Run returns.
    TVqRecord previous(n);
    const int count = PQntuples(res);
    // Rows are appended to what ARows already holds, so the reserve counts those rows too.
    ARows.reserve(ARows.size() + count);
    for (int r = 0; r < count; ++r) {
        TVqRecord row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QMetaType::Type type = types[i];
            if (PQgetisnull(res, r, i)) {
                row.append(QVariant(QMetaType(type)));
                // A null resets the column, so the next non-null cell is always decoded.
                above[i] = QByteArrayView();
                continue;
            }
            QByteArrayView text(PQgetvalue(res, r, i), PQgetlength(res, r, i));
            if (trim[i])
                text = WithoutTrailingBlanks(text);
            // Example: a column reading "A", "A", "B" decodes the first cell and the third; the
            // second reuses the value of the first. The comparison uses the text after any
            // trimming.
            if (above[i].data() == nullptr || above[i] != text) {
                previous[i] = Decode(type, text.data(), int(text.size()));
                above[i] = text;
            }
            row.append(previous[i]);
        }
        ARows.append(std::move(row));
    }
}
