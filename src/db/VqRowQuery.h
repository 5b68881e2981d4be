#pragma once

#include "VqDataSet.h"

// A statement that returns rows, run straight through the engine's own library: what a
// dataset's open runs.
class TVqRowQuery {
public:
    TVqRowQuery() = default;
    virtual ~TVqRowQuery() = default;
    // It holds a statement of the engine's library, which belongs to one owner.
    TVqRowQuery(const TVqRowQuery&) = delete;
    TVqRowQuery& operator=(const TVqRowQuery&) = delete;
    // Takes the engine's SQL with its positional placeholders; raises EDatabaseError.
    virtual void Prepare(const QString& ASql) = 0;
    // Binds the values in order and reads every row; raises EDatabaseError.
    virtual void Run(const QVariantList& AValues, QList<TVqColumnDef>& AColumns,
                     QList<TVqRecord>& ARows) = 0;
};
