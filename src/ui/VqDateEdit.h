#pragma once

#include <QDateEdit>
#include <QVariant>

// A date box with a drop-down calendar in the program's short date format. Years show and are
// typed with four digits, so no century has to be guessed. Its earliest date stands for "no
// date" and shows as blank; a new box is blank.
class TVqDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TVqDateEdit(QWidget* AParent = nullptr);

    // The date at midnight; null when the box is blank.
    QVariant Value() const;
    // Shows the date of AValue; blank for a null or invalid value.
    void SetValue(const QVariant& AValue);
};
