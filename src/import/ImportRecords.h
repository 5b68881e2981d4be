#pragma once

#include <QString>
#include <QStringList>

// The records of a pawn shop's export as the import's first pass reads them: one at a time,
// every value as text, so that a file of any size is read with the memory of one record.
class IImportRecords {
public:
    virtual ~IImportRecords() = default;
    // The names of the fields, in the file's order.
    virtual QStringList FieldNames() const = 0;
    // How many records Next gives.
    virtual int Count() const = 0;
    // Moves to the next record (to the first at the first call); false after the last. Raises
    // EVqError when the source cannot be read.
    virtual bool Next() = 0;
    // The text of field AField (an index into FieldNames) of the record Next moved to.
    virtual QString Value(int AField) const = 0;
};
