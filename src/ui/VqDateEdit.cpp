#include "VqDateEdit.h"

#include "VqFormat.h"

#include <QDateTime>

namespace {
const QDate NoDate(1800, 1, 1);
} // namespace

TVqDateEdit::TVqDateEdit(QWidget* AParent) : QDateEdit(AParent) {
    setCalendarPopup(true);
    QString format = ProgramToQtDateFormat(TVqFormatSettings::ShortDateFormat());
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    setDisplayFormat(format);
    setMinimumDate(NoDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(NoDate);
}

QVariant TVqDateEdit::Value() const {
    return date() == NoDate ? QVariant() : QVariant(QDateTime(date(), QTime(0, 0)));
}

void TVqDateEdit::SetValue(const QVariant& AValue) {
    const QDate value = AValue.isNull() ? QDate() : AValue.toDate();
    setDate(value.isValid() ? value : NoDate);
}
