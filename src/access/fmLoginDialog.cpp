/*
 * Builds the sign-in dialog in code: a drawn padlock, user-name and password boxes, an optional
 * change-password check box, and Login and Cancel buttons. Keyboard handling runs through
 * eventFilter on the three inputs. Enter moves from the user name to the password, and signs in
 * from the password box or the check box. Escape cancels only from the password box. FAccepted is
 * cleared on each show and set only by login, so Accepted tells Login apart from Cancel or Escape.
 * ShowLoginDialog runs the dialog modally and copies out what was typed, however it was closed.
 */
#include "fmLoginDialog.h"

#include "VqUpperCaseEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A padlock, drawn so the dialog needs no picture files.
QPixmap padlock() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2F, 0x5F, 0xBB), 5));
    // drawArc takes its angles in sixteenths of a degree, so 180 * 16 draws the upper half circle
    // for the shackle.
    p.drawArc(QRect(12, 4, 24, 26), 0, 180 * 16);
    p.drawLine(12, 17, 12, 22);
    p.drawLine(36, 17, 36, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2F, 0x5F, 0xBB));
    p.drawRoundedRect(QRect(6, 22, 36, 24), 4, 4);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(21, 29, 6, 6));
    return pixmap;
}
} // namespace

TfrmLoginDialog::TfrmLoginDialog(QWidget* AParent) : TKdvStartupForm(AParent) {
    setObjectName(QStringLiteral("frmLoginDialog"));
    // CustomizeWindowHint with only WindowTitleHint gives a title bar without close or system
    // buttons. The dialog is left through Login, Cancel or Escape in the password box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* picture = new QLabel(this);
    picture->setPixmap(padlock());
    picture->setAlignment(Qt::AlignTop);
    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    ForceUpperCase(edtUserName);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    ForceUpperCase(edtPassword);
    auto* userLabel = new QLabel(QStringLiteral("&User Name"), this);
    userLabel->setBuddy(edtUserName);
    auto* passwordLabel = new QLabel(QStringLiteral("&Password"), this);
    passwordLabel->setBuddy(edtPassword);
    pnlRequestChangePassword = new QWidget(this);
    pnlRequestChangePassword->setObjectName(QStringLiteral("pnlRequestChangePassword"));
    ckRequestChangePassword =
        new QCheckBox(QStringLiteral("&Change password after login"), pnlRequestChangePassword);
    ckRequestChangePassword->setObjectName(QStringLiteral("ckRequestChangePassword"));
    auto* panelLayout = new QHBoxLayout(pnlRequestChangePassword);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ckRequestChangePassword);
    // Hidden until SetAllowChangePassword turns it on. The check box starts unchecked, so
    // RequestChangePassword returns false unless the panel was shown and ticked.
    pnlRequestChangePassword->setVisible(false);
    btnLogin = new QPushButton(QStringLiteral("&Login"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    // Neither button becomes the dialog's default when it takes focus, so what Enter does is
    // decided in eventFilter rather than by whichever button has focus.
    btnLogin->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLoginDialog::login);
    // Cancel goes straight to reject and never reaches login, so FAccepted stays false.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(edtUserName, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(edtPassword, 1, 1);
    fields->addWidget(pnlRequestChangePassword, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addStretch();
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(right);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The filter sees key presses on these three widgets before they do, which is how Enter and
    // Escape get their meanings here.
    for (QWidget* w : {static_cast<QWidget*>(edtUserName), static_cast<QWidget*>(edtPassword),
                       static_cast<QWidget*>(ckRequestChangePassword)})
        w->installEventFilter(this);
}

void TfrmLoginDialog::SetAllowChangePassword(bool AValue) {
    FAllowChangePassword = AValue;
    // The fixed-size layout lets the dialog's height follow the panel.
    pnlRequestChangePassword->setVisible(AValue);
}

bool TfrmLoginDialog::RequestChangePassword() const {
    return ckRequestChangePassword->isChecked();
}

QString TfrmLoginDialog::UserNameText() const {
    return edtUserName->text();
}

QString TfrmLoginDialog::PasswordText() const {
    return edtPassword->text();
}

void TfrmLoginDialog::showEvent(QShowEvent* AEvent) {
    TKdvStartupForm::showEvent(AEvent);
    // Cleared on every show, so a dialog shown a second time does not report an earlier Login.
    FAccepted = false;
    edtUserName->setFocus();
}

bool TfrmLoginDialog::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() != QEvent::KeyPress)
        return TKdvStartupForm::eventFilter(AWatched, AEvent);
    // Only key presses reach this point; every other event has already gone to the base class.
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (AWatched == edtUserName && enter) {
        focusNextChild();
        return true;
    }
    // Enter on the check box signs in rather than toggling it.
    if ((AWatched == edtPassword || AWatched == ckRequestChangePassword) && enter) {
        login();
        return true;
    }
    // Escape from the password box rejects, leaving FAccepted false.
    if (AWatched == edtPassword && key == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Any other key is passed on, so typing still reaches the boxes.
    return TKdvStartupForm::eventFilter(AWatched, AEvent);
}

void TfrmLoginDialog::keyPressEvent(QKeyEvent* AEvent) {
    // Escape cancels only from the password box (above); elsewhere it does nothing.
    if (AEvent->key() == Qt::Key_Escape)
        return;
    TKdvStartupForm::keyPressEvent(AEvent);
}

void TfrmLoginDialog::login() {
    // Set before accept, so Accepted is already true when exec returns.
    FAccepted = true;
    accept();
}

bool ShowLoginDialog(const QString& ACaption, bool AAllowChangePassword, QString& AUserName,
                     QString& APassword, bool& ARequestChangePassword) {
    TfrmLoginDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Korvantis Login: ") + ACaption);
    dialog.SetAllowChangePassword(AAllowChangePassword);
    dialog.setWindowModality(Qt::ApplicationModal);
    // exec's return value is not used; Accepted decides the result.
    dialog.exec();
    // The outputs are filled even after Cancel, so callers must look at the return value before
    // trusting them.
    AUserName = dialog.UserNameText();
    APassword = dialog.PasswordText();
    ARequestChangePassword = dialog.RequestChangePassword();
    return dialog.Accepted();
}
