#pragma once

#include <QDateEdit>

// A date box with a drop-down calendar in the program's short date format. Years show and are
// typed with four digits, so no century has to be guessed.
class TVqDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TVqDateEdit(QWidget* AParent = nullptr);
};
