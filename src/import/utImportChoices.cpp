/*
 * Builds the open dialog's file filters from the import formats, and finds the stores of a file of
 * several shops that no registration maps. Both are plain functions over the lists and dataset
 * they are given.
 */
#include "utImportChoices.h"

#include "VqDataSet.h"
#include "utImportRun.h"

// Extensions and Filters line up index for index, so the extension's index picks the filter. An
// unknown format gives -1 and falls to the last entry.
QString TImportFileFilter::FilterFor(const QString& AFileFormat) const {
    const qsizetype at = Extensions.indexOf(AFileFormat.trimmed().toUpper());
    return Filters.value(at < 0 ? Filters.size() - 1 : at);
}

TImportFileFilter ImportFileFilter(const QList<TImportFormatInfo>& AFormats) {
    TImportFileFilter filter;
    for (const TImportFormatInfo& format : AFormats) {
        filter.Filters.append(
            QStringLiteral("%1 (*.%2)").arg(format.Description, format.FileFormat.trimmed()));
        filter.Extensions.append(format.FileFormat.trimmed().toUpper());
    }
    // Added after every format so that FilterFor's fallback, the last index, is always this entry.
    filter.Filters.append(QStringLiteral("All files (*.*)"));
    filter.Extensions.append(QStringLiteral("*"));
    return filter;
}

QList<TImportStore> UnmappedStores(TVqDataSet& AFile, const QStringList& AMappedStoreIds) {
    const TVqField* id = AFile.FindField(QStringLiteral("store_id"));
    const TVqField* name = AFile.FindField(QStringLiteral("store_nm"));
    QList<TImportStore> stores;
    if (!id)
        return stores;
    QStringList seen;
    for (AFile.First(); !AFile.Eof(); AFile.Next()) {
        const QString store = id->AsString();
        if (store.isEmpty() || seen.contains(store))
            continue;
        seen.append(store);
        if (!AMappedStoreIds.contains(store))
            stores.append({store, name ? name->AsString() : QString()});
    }
    // The loop leaves the dataset at its end, so it is moved back to its first record for the
    // caller.
    AFile.First();
    return stores;
}
