#include "VqDateEdit.h"

#include "VqFormat.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

namespace {
const QDate NoDate(1800, 1, 1);

// The letters of day, month and year ("d", "M", "y") in the order AFormat shows them; month,
// day, year when the format lacks one of them.
QString FieldOrder(const QString& AFormat) {
    QString order;
    bool quoted = false;
    for (const QChar c : AFormat) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'd' || c == u'M' || c == u'y') && !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QStringLiteral("Mdy");
}

bool IsAsciiDigit(QChar AChar) {
    return AChar >= u'0' && AChar <= u'9';
}
} // namespace

TVqTypedDate ReadTypedDate(const QString& AText, const QString& AFormat, int ACenturyStart) {
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return {TVqTypedDate::Blank, QDate()};
    const QDate shown = QLocale().toDate(text, AFormat);
    if (shown.isValid())
        return {TVqTypedDate::Complete, shown};
    // Numbers between separators, in the order of the format.
    QStringList parts{QString()};
    for (const QChar c : text) {
        if (IsAsciiDigit(c))
            parts.last() += c;
        else if (c.isLetterOrNumber())
            // A month name may be on its way in a format that shows one.
            return {AFormat.contains(QLatin1String("MMM")) ? TVqTypedDate::Partial
                                                           : TVqTypedDate::Invalid,
                    QDate()};
        else if (parts.last().isEmpty())
            return {TVqTypedDate::Invalid, QDate()};
        else
            parts.append(QString());
    }
    if (parts.size() > 3)
        return {TVqTypedDate::Invalid, QDate()};
    const QString order = FieldOrder(AFormat);
    bool complete = parts.size() == 3;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const bool isYear = order[i] == u'y';
        if (part.size() > (isYear ? 4 : 2))
            return {TVqTypedDate::Invalid, QDate()};
        if (part.isEmpty() || (isYear && part.size() % 2 == 1)) {
            complete = false;
            continue;
        }
        const int value = part.toInt();
        if (order[i] == u'd')
            day = value;
        else if (order[i] == u'M')
            month = value;
        else if (part.size() == 4)
            year = value;
        else
            year = ACenturyStart + ((value - ACenturyStart % 100) % 100 + 100) % 100;
    }
    const QDate date(year, month, day);
    if (!complete || !date.isValid())
        return {TVqTypedDate::Partial, QDate()};
    return {TVqTypedDate::Complete, date};
}

TVqDateEdit::TVqDateEdit(QWidget* AParent) : QDateEdit(AParent) {
    setCalendarPopup(true);
    QString format = ProgramToQtDateFormat(TVqFormatSettings::ShortDateFormat());
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    setDisplayFormat(format);
    setMinimumDate(NoDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(NoDate);
    // The date is typed as one text. The base class follows the cursor from day to month to year,
    // and on each move puts back the text of the last whole date, which would take a date being
    // typed apart.
    disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, this, nullptr);
    if (QCalendarWidget* calendar = calendarWidget())
        calendar->installEventFilter(this);
}

QVariant TVqDateEdit::Value() const {
    return IsBlank() ? QVariant() : QVariant(QDateTime(date(), QTime(0, 0)));
}

void TVqDateEdit::SetValue(const QVariant& AValue) {
    FTyping = false;
    const QDate value = AValue.isNull() ? QDate() : AValue.toDate();
    setDate(value.isValid() ? value : NoDate);
}

bool TVqDateEdit::IsBlank() const {
    return date() <= NoDate;
}

TVqTypedDate TVqDateEdit::read(const QString& AText) const {
    return ReadTypedDate(AText, displayFormat(), FCenturyStart);
}

QValidator::State TVqDateEdit::validate(QString& AText, int&) const {
    const TVqTypedDate typed = read(AText);
    switch (typed.State) {
    case TVqTypedDate::Blank:
        return QValidator::Acceptable;
    case TVqTypedDate::Complete:
        // The earliest date is the blank box's.
        return typed.Date > NoDate && typed.Date <= maximumDate() ? QValidator::Acceptable
                                                                  : QValidator::Intermediate;
    case TVqTypedDate::Partial:
        return QValidator::Intermediate;
    case TVqTypedDate::Invalid:
        break;
    }
    return QValidator::Invalid;
}

void TVqDateEdit::fixup(QString&) const {
    // A text that is no date is replaced when the box is left (settleTyping); the base class
    // would rewrite it by its own reading.
}

QDateTime TVqDateEdit::dateTimeFromText(const QString& AText) const {
    const TVqTypedDate typed = read(AText);
    // In the box's own time representation, which the base class converts the result to.
    QDateTime result = dateTime();
    if (typed.State == TVqTypedDate::Complete)
        result.setDate(typed.Date);
    else if (typed.State == TVqTypedDate::Blank)
        result.setDate(NoDate);
    return result;
}

bool TVqDateEdit::focusNextPrevChild(bool ANext) {
    // Tab moves to the next control, not to the next part of the date.
    return QWidget::focusNextPrevChild(ANext);
}

void TVqDateEdit::focusInEvent(QFocusEvent* AEvent) {
    QDateEdit::focusInEvent(AEvent);
    FTyping = false;
    // Tabbing in selects the whole date, to be typed over.
    if (AEvent->reason() == Qt::TabFocusReason || AEvent->reason() == Qt::BacktabFocusReason ||
        AEvent->reason() == Qt::ShortcutFocusReason)
        selectAll();
}

void TVqDateEdit::focusOutEvent(QFocusEvent* AEvent) {
    settleTyping();
    QDateEdit::focusOutEvent(AEvent);
}

void TVqDateEdit::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        settleTyping();
        QDateEdit::keyPressEvent(AEvent);
        return;
    }
    const bool typed = (!AEvent->text().isEmpty() && AEvent->text().at(0).isPrint() &&
                        !(AEvent->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) ||
                       AEvent->matches(QKeySequence::Paste);
    if (!typed && AEvent->key() != Qt::Key_Backspace && AEvent->key() != Qt::Key_Delete &&
        !AEvent->matches(QKeySequence::Cut)) {
        QDateEdit::keyPressEvent(AEvent);
        return;
    }
    if (!FTyping) {
        FTyping = true;
        FBeforeTyping = date();
    }
    // What is typed or pasted into a blank box starts the date; the blank box shows a space.
    if (typed && lineEdit()->text() == specialValueText())
        lineEdit()->selectAll();
    // Straight to the text: the base class would take the typing apart into day, month and year.
    QAbstractSpinBox::keyPressEvent(AEvent);
}

void TVqDateEdit::stepBy(int ASteps) {
    FTyping = false;
    setDate(IsBlank() ? QDate::currentDate() : date().addDays(ASteps));
    selectAll();
}

QAbstractSpinBox::StepEnabled TVqDateEdit::stepEnabled() const {
    return isReadOnly() ? StepNone : StepEnabled(StepUpEnabled | StepDownEnabled);
}

bool TVqDateEdit::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::Show && IsBlank()) {
        // The calendar of a blank box opens at today; the box stays blank until a day is chosen
        // (or Escape closes it), so the calendar must not report this choice.
        if (auto* calendar = qobject_cast<QCalendarWidget*>(AWatched)) {
            const QSignalBlocker blocker(calendar);
            calendar->setSelectedDate(QDate::currentDate());
        }
    }
    return QDateEdit::eventFilter(AWatched, AEvent);
}

void TVqDateEdit::settleTyping() {
    if (!FTyping)
        return;
    FTyping = false;
    QString text = lineEdit()->text();
    int position = lineEdit()->cursorPosition();
    if (validate(text, position) != QValidator::Acceptable)
        setDate(FBeforeTyping);
}
