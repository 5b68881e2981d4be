#pragma once

#include "VqSqlDialect.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

class TVqSQLDatabase;

// A statement ready for the driver: the engine's SQL with positional placeholders ("?" on
// SQLite, "$1", "$2"... on PostgreSQL), and the parameter name of each placeholder in order (a
// name used twice appears twice).
struct TVqSqlText {
    QString Sql;
    QStringList ParamNames;
};

// Rewrites canonical SQL for the engine and turns ":Name" parameters into positional ones.
TVqSqlText PrepareSqlText(const TVqSqlDialect& ADialect, const QString& ACanonicalSql);

// The distinct parameter names of a statement, in order of first use.
QStringList SqlParamNames(const QString& ASql);

// A value as the engine stores it: dates as ISO text, yes/no as 0/1.
QVariant ToDbValue(const QVariant& AValue);

// Prepares (when there are values to bind) and executes; raises EDatabaseError with the
// database's message when either fails.
void ExecSqlText(TVqSQLDatabase& ADatabase, QSqlQuery& AQuery, const TVqSqlText& AText,
                 const QVariantList& AValues);

// The database's message of a failed query.
QString SqlErrorText(const QSqlError& AError);
