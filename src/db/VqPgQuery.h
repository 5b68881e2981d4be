#pragma once

#include "VqRowQuery.h"

#include <QByteArray>
#include <QSqlDatabase>

struct pg_conn;

// Runs a statement that returns rows on a PostgreSQL session straight through libpq: values are
// decoded from the server's text once, without the driver's per-value conversions and record
// descriptions. Dataset opens use it; everything else goes through Qt SQL on the same session.
// Values and column types are those the Qt driver gives, except that every whole number of
// eight bytes is a signed one.
class TVqPgQuery : public TVqRowQuery {
public:
    explicit TVqPgQuery(const QSqlDatabase& ASession);
    // Drops the server's prepared statement while the session is still open.
    ~TVqPgQuery() override;

    // Takes the engine's SQL with "$1", "$2"... placeholders. The server prepares it at the
    // first run with values; a statement without values is sent as it stands every time.
    void Prepare(const QString& ASql) override;
    void Run(const QVariantList& AValues, QList<TVqColumnDef>& AColumns,
             QList<TVqRecord>& ARows) override;

private:
    QSqlDatabase FSession;
    QByteArray FSql;
    QByteArray FName; // of the prepared statement on the server; empty until prepared
};

// The libpq connection of a PostgreSQL session; raises EDatabaseError for another engine's.
pg_conn* PgConnection(const QSqlDatabase& ASession);
