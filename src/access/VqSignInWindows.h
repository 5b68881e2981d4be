#pragma once

#include "VqSignIn.h"

// The sign-in through the program's windows: the sign-in dialog and the password change.
class TVqSignInWindows : public IVqSignIn {
public:
    std::optional<TVqCredentials> askCredentials(const QString& ACaption,
                                                 bool AAllowChangePassword) override;
    bool changePassword(const QString& AUserName, bool ARequireOldPassword,
                        const QString& AMessage) override;
};
