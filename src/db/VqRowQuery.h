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

    // Whether values of variable-length text columns lose their trailing blanks as they are
    // read (fixed-width text and memos keep theirs); off unless set.
    bool TrimVarChar() const { return FTrimVarChar; }
    void SetTrimVarChar(bool AValue) { FTrimVarChar = AValue; }
    // The rows the last run inserted, changed or deleted; for a query, the rows it read.
    qint64 RowsAffected() const { return FRowsAffected; }

protected:
    void SetRowsAffected(qint64 AValue) { FRowsAffected = AValue; }

    // AText without its trailing blanks; the same view when it has none.
    static QByteArrayView WithoutTrailingBlanks(QByteArrayView AText) {
        qsizetype size = AText.size();
        while (size > 0 && AText[size - 1] == ' ')
            --size;
        return AText.first(size);
    }

private:
    bool FTrimVarChar = false;
    qint64 FRowsAffected = 0;
};
