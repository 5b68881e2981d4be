#pragma once

#include "VqDataSet.h"

// A dataset held in memory only: its columns are defined in code, its rows live while it is
// open. Used where rows come from a file or are built by the program.
class TVirtualTable : public TVqDataSet {
    Q_OBJECT
public:
    using TVqDataSet::TVqDataSet;

    // Defines a column; only while the table is closed.
    void AddFieldDef(const QString& AName, QMetaType::Type ADataType = QMetaType::QString,
                     int ASize = 0);
    void ClearFieldDefs();

protected:
    void InternalOpen(QList<TVqColumnDef>& AColumns, QList<TVqRecord>& ARows) override;
    void InternalPost(const TVqRecord&, const TVqRecord&) override {}
    void InternalDelete(const TVqRecord&) override {}
    TVqRecord InternalRefreshRecord(const TVqRecord& ARecord) override { return ARecord; }

private:
    QList<TVqColumnDef> FFieldDefs;
};
