#pragma once

#include "VqSQLDatabase.h"

#include <QFile>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <shapefil.h>
#include <utility>

// A pawn shop's export file for tests of the import, with every column that the site configures
// for a format. Tests that include this link shapelib.

// The import fields that AFormat configures, sorted by name: a file's columns.
inline QStringList ExportColumns(TVqSQLDatabase& ADb, const QVariant& AFormat) {
    QStringList columns;
    QSqlQuery q = ADb.RunSql("SELECT ImportFieldName FROM ImpCfgElement WHERE FKFormat = :f ORDER "
                             "BY ImportFieldName",
                             {AFormat});
    while (q.next())
        columns.append(q.value(0).toString());
    return columns;
}

// A record's values by column; columns it does not name stay empty.
using TExportRecord = QList<std::pair<const char*, QString>>;

// Writes the records to APath under AColumns: a tab-delimited text file with CRLF line ends, or
// (ADbf) a dBASE table of text columns.
inline void WriteExportFile(const QString& APath, const QStringList& AColumns,
                            const QList<TExportRecord>& ARecords, bool ADbf) {
    QList<QStringList> rows;
    for (const TExportRecord& record : ARecords) {
        QStringList row(AColumns.size());
        for (const auto& [column, value] : record) {
            const qsizetype at = AColumns.indexOf(QLatin1String(column));
            EXPECT_GE(at, 0) << column;
            if (at >= 0)
                row[at] = value;
        }
        rows.append(row);
    }
    if (ADbf) {
        DBFHandle dbf = DBFCreate(QFile::encodeName(APath).constData());
        for (const QString& column : AColumns)
            DBFAddField(dbf, column.toLatin1().constData(), FTString, 40, 0);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < AColumns.size(); ++c)
                DBFWriteStringAttribute(dbf, r, c, rows[r][c].toLatin1().constData());
        DBFClose(dbf);
        return;
    }
    QFile file(APath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((AColumns.join('\t') + "\r\n").toUtf8());
    for (const QStringList& row : rows)
        file.write((row.join('\t') + "\r\n").toUtf8());
}
