#pragma once

#include "KdvThemeForm.h"

#include <QDate>
#include <optional>

class QCheckBox;
class QLabel;
class TVqDateEdit;

// A small fixed box asking for one date: a message, a date picker preset to today and, where a
// caller wants it, the check box "Perform Global Search". Enter, a double click on the picker or
// a day chosen from its calendar confirms; Escape cancels.
class TfrmInputBoxDate : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TfrmInputBoxDate(QWidget* AParent = nullptr);

    // Shows the check box (hidden until asked for).
    void SetGlobalSearchVisible(bool AValue);
    QDate Date() const;

    // Asks for a date under ACaption with AMessage; the date, or none when cancelled or blank.
    static std::optional<QDate> InputDate(const QString& ACaption, const QString& AMessage,
                                          QWidget* AParent = nullptr);

    QLabel* lblMessage;
    TVqDateEdit* dtpDate;
    QCheckBox* chkGlobalSearch;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
};
