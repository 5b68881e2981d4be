/*
 * Gives one dataset column typed reads, typed writes and display text. The field holds no value of
 * its own: Value and SetValue pass the work to the owning dataset's ReadValue and WriteValue, so
 * each As... accessor and DisplayText reads the record the dataset currently exposes.
 */
#include "VqField.h"

#include "VqDataSet.h"
#include "VqFormat.h"

#include <QLocale>

TVqField::TVqField(TVqDataSet* ADataSet, const QString& AFieldName, TVqFieldKind AKind)
    : FDataSet(ADataSet), FFieldName(AFieldName), FKind(AKind) {}

// A set width wins; otherwise a text field with FSize 40 gives 40, and a field with neither gives
// 10.
int TVqField::DisplayWidth() const {
    if (FDisplayWidth > 0)
        return FDisplayWidth;
    return FSize > 0 ? FSize : 10;
}

// QPointer turns null once the look-up dataset is destroyed, so callers must allow a null result.
TVqDataSet* TVqField::LookupDataSet() const {
    return FLookupDataSet.data();
}

void TVqField::SetLookup(const QString& AKeyFields, TVqDataSet* ALookupDataSet,
                         const QString& ALookupKeyFields, const QString& ALookupResultField) {
    FKeyFields = AKeyFields;
    FLookupDataSet = ALookupDataSet;
    FLookupKeyFields = ALookupKeyFields;
    FLookupResultField = ALookupResultField;
}

// Only date-time fields change: ISO text is parsed (other text yields an invalid QDateTime) and a
// plain date becomes midnight of that day; nulls and other types pass through unchanged.
QVariant TVqField::Convert(const QVariant& ARaw) const {
    if (ARaw.isNull())
        return QVariant();
    if (FDataType == QMetaType::QDateTime) {
        if (ARaw.typeId() == QMetaType::QString)
            return IsoToDateTime(ARaw.toString());
        if (ARaw.typeId() == QMetaType::QDate)
            return QDateTime(ARaw.toDate(), QTime(0, 0));
    }
    return ARaw;
}

QVariant TVqField::Value() const {
    return FDataSet->ReadValue(*this);
}

void TVqField::SetValue(const QVariant& AValue) {
    FDataSet->WriteValue(*this, AValue);
}

// Date-times use the short date and long time here and ignore DisplayFormat, which only
// FormatValue applies.
QString TVqField::AsString() const {
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDateTime)
        return DateTimeToStr(v.toDateTime());
    return v.toString();
}

QString TVqField::FormatValue(const QVariant& AValue) const {
    if (AValue.typeId() != QMetaType::QDateTime)
        return AValue.toString();
    if (FDisplayFormat.isEmpty())
        return DateTimeToStr(AValue.toDateTime());
    return QLocale::c().toString(AValue.toDateTime(), ProgramToQtDateFormat(FDisplayFormat));
}

// Text is true when it reads as a non-zero integer or as true in any letter case: "1" and "TRUE"
// give true, "yes" gives false.
bool TVqField::AsBoolean() const {
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toInt() != 0 || v.toString().compare(u"true", Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QDateTime TVqField::AsDateTime() const {
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return IsoToDateTime(v.toString());
    return v.toDateTime();
}
