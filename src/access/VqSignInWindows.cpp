/*
 * Answers IVqSignIn with the program's dialogs. askCredentials fills TVqCredentials from the login
 * dialog and gives nothing when the dialog reports a cancel; changePassword hands its arguments
 * straight to the password dialog.
 */
#include "VqSignInWindows.h"

#include "fmChangePassword.h"
#include "fmLoginDialog.h"

std::optional<TVqCredentials> TVqSignInWindows::askCredentials(const QString& ACaption,
                                                               bool AAllowChangePassword) {
    TVqCredentials credentials;
    if (!ShowLoginDialog(ACaption, AAllowChangePassword, credentials.UserName, credentials.Password,
                         credentials.RequestChangePassword))
        return std::nullopt;
    return credentials;
}

bool TVqSignInWindows::changePassword(const QString& AUserName, bool ARequireOldPassword,
                                      const QString& AMessage) {
    return ShowChangePasswordDialog(AUserName, ARequireOldPassword, AMessage);
}
