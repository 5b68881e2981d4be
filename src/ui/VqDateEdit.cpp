#include "VqDateEdit.h"

#include "VqFormat.h"

TVqDateEdit::TVqDateEdit(QWidget* AParent) : QDateEdit(AParent) {
    setCalendarPopup(true);
    QString format = ProgramToQtDateFormat(TVqFormatSettings::ShortDateFormat());
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    setDisplayFormat(format);
}
