/*
 * Builds a fixed-size modal box that asks for one date. The static InputDate builds the box,
 * centres it, runs it modally and turns the picker's value into an optional date. Three paths end
 * the box with accept: Enter, a double click on the picker's text, and a click or activation in
 * its calendar. SetGlobalSearchVisible both shows or hides the check box and resizes the box. That
 * keeps the two heights below tied to the check box's visibility.
 */
#include "fmInputBoxDate.h"

#include "VqDateEdit.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {
constexpr int BoxWidth = 260;
// The check box sits at y 62 and is 24 high, so it ends at 86. The taller height of 105 is only
// needed while the check box is shown.
constexpr int HeightWithoutCheckBox = 77;
constexpr int HeightWithCheckBox = 105;
} // namespace

TfrmInputBoxDate::TfrmInputBoxDate(QWidget* AParent) : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("frmInputBoxDate"));
    // A title and nothing else in the frame: the box is left by Enter or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(8, 8, BoxWidth - 16, 17);
    dtpDate = new TVqDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setGeometry(8, 30, 140, 24);
    // The picker starts at the start of today, so accepting straight away answers today's date.
    dtpDate->SetValue(QDate::currentDate().startOfDay());
    // The picker's text is its own child: a double click lands there.
    dtpDate->findChild<QLineEdit*>()->installEventFilter(this);
    // A day chosen from the calendar is the answer.
    connect(dtpDate->calendarWidget(), &QCalendarWidget::clicked, this, [this](QDate ADate) {
        dtpDate->setDate(ADate);
        // Both signals set the date before accepting, so Date() reads the chosen day and not the
        // picker's earlier value.
        accept();
    });
    connect(dtpDate->calendarWidget(), &QCalendarWidget::activated, this, [this](QDate ADate) {
        dtpDate->setDate(ADate);
        accept();
    });
    chkGlobalSearch = new QCheckBox(QStringLiteral("Perform Global Search"), this);
    chkGlobalSearch->setObjectName(QStringLiteral("chkGlobalSearch"));
    chkGlobalSearch->setGeometry(8, 62, BoxWidth - 16, 24);
    // The constructor hides the check box through this method, so the box starts at the shorter
    // height.
    SetGlobalSearchVisible(false);
}

void TfrmInputBoxDate::SetGlobalSearchVisible(bool AValue) {
    chkGlobalSearch->setVisible(AValue);
    setFixedSize(BoxWidth, AValue ? HeightWithCheckBox : HeightWithoutCheckBox);
}

QDate TfrmInputBoxDate::Date() const {
    return dtpDate->date();
}

std::optional<QDate> TfrmInputBoxDate::InputDate(const QString& ACaption, const QString& AMessage,
                                                 QWidget* AParent) {
    TfrmInputBoxDate box(AParent);
    box.setWindowTitle(ACaption);
    box.lblMessage->setText(AMessage);
    // Centres the box on the primary screen's available area. With no primary screen, the box
    // keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    // A box emptied by the user names no date.
    if (box.exec() != QDialog::Accepted || box.dtpDate->IsBlank())
        return std::nullopt;
    return box.Date();
}

void TfrmInputBoxDate::keyPressEvent(QKeyEvent* AEvent) {
    // Enter accepts from any focused child, including the picker. Every other key, Escape among
    // them, goes on to the base form.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    TKdvThemeForm::keyPressEvent(AEvent);
}

bool TfrmInputBoxDate::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The filter is installed only on the picker's line edit. Returning true keeps the double
    // click from reaching the edit, so it confirms without selecting a word.
    if (AEvent->type() == QEvent::MouseButtonDblClick) {
        accept();
        return true;
    }
    return TKdvThemeForm::eventFilter(AWatched, AEvent);
}
