/*
 * Adds one to ALast's number, zero-pads to ALast's length, keeps its rightmost digits.
 */
#include "utControlNumber.h"

std::optional<QString> NextControlNumber(const QString& ALast) {
    bool ok = false;
    const qlonglong value = ALast.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const QString next = QString::number(value + 1).rightJustified(ALast.size(), u'0');
    return next.right(ALast.size());
}
