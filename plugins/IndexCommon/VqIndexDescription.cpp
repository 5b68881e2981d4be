/*
 * Finds the field whose column equals the given name by comparing C strings, and throws an error
 * naming the program when none does.
 */
#include "VqIndexDescription.h"

#include "VqErrors.h"

#include <cstring>

const TIndexField& TIndexDescription::Field(const char* AColumn) const {
    for (const TIndexField& field : Fields)
        if (std::strcmp(field.Column, AColumn) == 0)
            return field;
    throw EVqError(
        QStringLiteral("%1 has no field %2").arg(QLatin1String(Program), QLatin1String(AColumn)));
}
