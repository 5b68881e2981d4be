#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TVqDataSet;
struct TImportFormatInfo;

// The open dialog's filter for the shops' files: "Description (*.EXT)" for each format in the
// order given, "All files (*.*)" last, and the formats' upper-case extensions in the same
// order with "*" last (the list the filter index is found in).
struct TImportFileFilter {
    QStringList Filters;
    QStringList Extensions;
    // The filter to preselect for a format's extension: its own, else "All files (*.*)".
    QString FilterFor(const QString& AFileFormat) const;
};
TImportFileFilter ImportFileFilter(const QList<TImportFormatInfo>& AFormats);

// A store that a file of several shops names.
struct TImportStore {
    QString Id;
    QString Name;
    bool operator==(const TImportStore&) const = default;
};

// The stores of AFile (its store_id and store_nm fields) that no registration maps: the
// distinct non-empty store ids in file order that AMappedStoreIds lacks (compared exactly),
// each with the store name of its first record. None when the file has no store_id field.
QList<TImportStore> UnmappedStores(TVqDataSet& AFile, const QStringList& AMappedStoreIds);
