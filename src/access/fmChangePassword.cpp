/*
 * Builds and runs a fixed-size dialog that changes a user's password through the process-wide
 * access module. The constructor lays out a hidden message panel, a password panel for the old
 * password, boxes for the new and confirmed password, the buttons and a read-only user name. The
 * setters must be called before the dialog is shown. Each showing clears the boxes. OK checks the
 * old password, then the match, then has the server store the new password, and accepts only when
 * the server succeeds.
 */
#include "fmChangePassword.h"

#include "VqErrors.h"
#include "VqPrompts.h"
#include "VqUpperCaseEdit.h"
#include "dmAccess.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
QLineEdit* passwordBox(QWidget* AParent, const char* AName) {
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QLatin1String(AName));
    edit->setEchoMode(QLineEdit::Password);
    ForceUpperCase(edit);
    return edit;
}

// The buddy lets the label's "&" shortcut, e.g. Alt+N for "&New Password", move focus into that
// box.
QLabel* labelFor(const QString& AText, QWidget* ABuddy, QWidget* AParent) {
    auto* label = new QLabel(AText, AParent);
    label->setBuddy(ABuddy);
    return label;
}
} // namespace

TfrmChangePasswordDlg::TfrmChangePasswordDlg(QWidget* AParent) : TKdvThemeForm(AParent) {
    setObjectName(QStringLiteral("frmChangePasswordDlg"));
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    pnlMessage = new QWidget(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    lblMessage = new QLabel(pnlMessage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    auto* messageLayout = new QVBoxLayout(pnlMessage);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->addWidget(lblMessage);
    pnlMessage->setVisible(false);

    pnlOldPassword = new QWidget(this);
    pnlOldPassword->setObjectName(QStringLiteral("pnlOldPassword"));
    edtOldPassword = passwordBox(pnlOldPassword, "edtOldPassword");
    auto* oldLayout = new QFormLayout(pnlOldPassword);
    oldLayout->setContentsMargins(0, 0, 0, 0);
    oldLayout->addRow(labelFor(QStringLiteral("&Old Password"), edtOldPassword, pnlOldPassword),
                      edtOldPassword);

    edtNewPassword = passwordBox(this, "edtNewPassword");
    edtConfirmNewPassword = passwordBox(this, "edtConfirmNewPassword");
    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtUserName->setReadOnly(true);
    auto* fields = new QFormLayout;
    fields->addRow(labelFor(QStringLiteral("&New Password"), edtNewPassword, this), edtNewPassword);
    fields->addRow(labelFor(QStringLiteral("&Confirm New Password"), edtConfirmNewPassword, this),
                   edtConfirmNewPassword);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Neither button is an auto-default, so Return pressed in a box does not go to a button. The
    // event filter decides what Return does instead.
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmChangePasswordDlg::ok);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* user = new QFormLayout;
    user->addRow(labelFor(QStringLiteral("User Name"), edtUserName, this), edtUserName);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlMessage);
    layout->addWidget(pnlOldPassword);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addLayout(user);
    // The dialog resizes to its contents, so it shrinks or grows when the message or old-password
    // panel is hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (QLineEdit* edit : {edtOldPassword, edtNewPassword, edtConfirmNewPassword})
        edit->installEventFilter(this);
}

// This throws before anything is stored when the user is unknown, so the name shown stays as it
// was. The stored name is upper-cased, and that is the name ok() sends to the server.
void TfrmChangePasswordDlg::SetUserName(const QString& AValue) {
    if (!dtmAccess()->CheckUserExists(AValue))
        throw EVqError(QStringLiteral("User '%1' does not exist.").arg(AValue.toUpper()));
    FUserName = AValue.toUpper();
    edtUserName->setText(FUserName);
}

void TfrmChangePasswordDlg::SetRequireOldPassword(bool AValue) {
    FRequireOldPassword = AValue;
    pnlOldPassword->setVisible(AValue);
}

void TfrmChangePasswordDlg::SetPasswordMessage(const QString& AValue) {
    FPasswordMessage = AValue;
    lblMessage->setText(AValue);
    pnlMessage->setVisible(!AValue.isEmpty());
}

void TfrmChangePasswordDlg::showEvent(QShowEvent* AEvent) {
    TKdvThemeForm::showEvent(AEvent);
    restart();
}

// This runs on every show and after a wrong old password. Focus goes to the first box the user can
// see.
void TfrmChangePasswordDlg::restart() {
    for (QLineEdit* edit : {edtOldPassword, edtNewPassword, edtConfirmNewPassword})
        edit->clear();
    (FRequireOldPassword ? edtOldPassword : edtNewPassword)->setFocus();
}

// Return or Enter walks old, then new, then confirm. On the confirm box it clicks OK. Returning
// true consumes the key so that no other handler sees it.
bool TfrmChangePasswordDlg::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (AWatched == edtOldPassword)
                edtNewPassword->setFocus();
            else if (AWatched == edtNewPassword)
                edtConfirmNewPassword->setFocus();
            else
                btnOK->click();
            return true;
        }
    }
    return TKdvThemeForm::eventFilter(AWatched, AEvent);
}

void TfrmChangePasswordDlg::ok() {
    // The old password is checked only when it is required. A wrong one clears all three boxes and
    // nothing reaches the update.
    if (FRequireOldPassword && !dtmAccess()->CheckUserPassWord(FUserName, edtOldPassword->text())) {
        Prompts().warning(QStringLiteral("The old password is incorrect."));
        restart();
        return;
    }
    if (edtNewPassword->text() != edtConfirmNewPassword->text()) {
        Prompts().warning(QStringLiteral("The passwords you typed do not match. Type the same "
                                         "\npassword in both text boxes."));
        edtNewPassword->clear();
        edtConfirmNewPassword->clear();
        edtNewPassword->setFocus();
        return;
    }
    QString problem;
    // Any rules on the new password are applied inside UpdateUserPassword. On failure it fills
    // problem, which is shown as the warning. The typed old password is kept, so only the new pair
    // must be typed again.
    if (dtmAccess()->UpdateUserPassword(FUserName, edtNewPassword->text(), problem)) {
        accept();
        return;
    }
    Prompts().warning(problem);
    edtNewPassword->clear();
    edtConfirmNewPassword->clear();
    edtNewPassword->setFocus();
}

// Returns true only when the dialog was accepted, that is, when the server stored the new
// password. An unknown user makes SetUserName throw EVqError out of this call.
bool ShowChangePasswordDialog(const QString& AUserName, bool ARequireOldPassword,
                              const QString& AMessage) {
    // When no access module exists yet, one is made for this call so that dtmAccess() inside the
    // dialog finds it. It is freed on return.
    std::unique_ptr<TdtmAccess> temporary;
    if (!dtmAccess())
        temporary = std::make_unique<TdtmAccess>();
    TfrmChangePasswordDlg dialog;
    dialog.SetPasswordMessage(AMessage);
    dialog.SetRequireOldPassword(ARequireOldPassword);
    dialog.SetUserName(AUserName);
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted;
}
