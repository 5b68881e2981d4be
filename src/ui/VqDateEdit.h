#pragma once

#include <QDateEdit>
#include <QVariant>

// How far a typed text gets as a date (see ReadTypedDate).
struct TVqTypedDate {
    enum TState {
        Invalid,  // cannot become a date by typing on
        Partial,  // may become one: a part is missing, or the date does not exist (2/30)
        Blank,    // nothing but blanks: no date
        Complete, // Date holds the date
    };
    TState State = Invalid;
    QDate Date;
};

// Reads a date typed in the order of day, month and year of the Qt date format AFormat: day and
// month with one or two digits, the year with four digits or two, between any separators
// (1/1/2024, 01/01/2024, 1-1-24); also the text AFormat shows. A two-digit year is the one of
// the hundred years from ACenturyStart that ends in those digits.
TVqTypedDate ReadTypedDate(const QString& AText, const QString& AFormat, int ACenturyStart);

// A date box with a drop-down calendar in the program's short date format, showing four-digit
// years. Its earliest date stands for "no date" and shows as blank; a new box is blank. The user
// types the whole date as text (see ReadTypedDate), read with the box's century window; Tab
// leaves the box, and the calendar of a blank box opens at today. A typed text that is no date
// when the box is left gives way to the date the box had before.
class TVqDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TVqDateEdit(QWidget* AParent = nullptr);

    // The date at midnight; null when the box is blank.
    QVariant Value() const;
    // Shows the date of AValue; blank for a null or invalid value.
    void SetValue(const QVariant& AValue);
    bool IsBlank() const;

    // The first of the hundred years that typed two-digit years are read in: with 1950, "49" is
    // 2049 and "50" is 1950. Each user sets what its date means; 1950 until set.
    int CenturyStart() const { return FCenturyStart; }
    void SetCenturyStart(int AYear) { FCenturyStart = AYear; }

protected:
    QValidator::State validate(QString& AText, int& APos) const override;
    void fixup(QString& AText) const override;
    QDateTime dateTimeFromText(const QString& AText) const override;
    bool focusNextPrevChild(bool ANext) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    // Up and Down go to the next and the previous day; from a blank box, to today.
    void stepBy(int ASteps) override;
    StepEnabled stepEnabled() const override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TVqTypedDate read(const QString& AText) const;
    // Leaving the box with a text that is no date brings back the date it had before the typing.
    void settleTyping();

    int FCenturyStart = 1950;
    bool FTyping = false;
    QDate FBeforeTyping;
};
