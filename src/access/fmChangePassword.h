#pragma once

#include "KdvThemeForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The password change: old password (when required), new password and its confirmation; the
// server checks and stores it.
class TfrmChangePasswordDlg : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TfrmChangePasswordDlg(QWidget* AParent = nullptr);

    const QString& UserName() const { return FUserName; }
    // Raises EVqError "User 'X' does not exist." for a name without a Users row.
    void SetUserName(const QString& AValue);
    bool RequireOldPassword() const { return FRequireOldPassword; }
    void SetRequireOldPassword(bool AValue);
    const QString& PasswordMessage() const { return FPasswordMessage; }
    void SetPasswordMessage(const QString& AValue);

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ok();
    // Empties the three boxes and puts the focus in the first one in use.
    void restart();

    QWidget* pnlMessage;
    QLabel* lblMessage;
    QWidget* pnlOldPassword;
    QLineEdit* edtOldPassword;
    QLineEdit* edtNewPassword;
    QLineEdit* edtConfirmNewPassword;
    QLineEdit* edtUserName;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QString FUserName;
    bool FRequireOldPassword = true;
    QString FPasswordMessage;
};

// Shows the dialog for AUserName; true when the password was changed. Uses the process-wide
// access module, or a temporary one when none exists.
bool ShowChangePasswordDialog(const QString& AUserName, bool ARequireOldPassword,
                              const QString& AMessage);
