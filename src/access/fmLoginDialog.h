#pragma once

#include "KdvThemeForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The sign-in dialog: user name and password in capitals, and on request the choice to change
// the password after signing in.
class TfrmLoginDialog : public TKdvStartupForm {
    Q_OBJECT
public:
    explicit TfrmLoginDialog(QWidget* AParent = nullptr);

    bool AllowChangePassword() const { return FAllowChangePassword; }
    void SetAllowChangePassword(bool AValue);
    bool RequestChangePassword() const;
    // Whether the dialog was closed through Login.
    bool Accepted() const { return FAccepted; }
    QString UserNameText() const;
    QString PasswordText() const;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void login();

    QLineEdit* edtUserName;
    QLineEdit* edtPassword;
    QWidget* pnlRequestChangePassword;
    QCheckBox* ckRequestChangePassword;
    QPushButton* btnLogin;
    QPushButton* btnCancel;
    bool FAllowChangePassword = false;
    bool FAccepted = false;
};

// Shows the dialog captioned "Korvantis Login: " + ACaption; true when it was closed through
// Login, with what was entered.
bool ShowLoginDialog(const QString& ACaption, bool AAllowChangePassword, QString& AUserName,
                     QString& APassword, bool& ARequestChangePassword);
