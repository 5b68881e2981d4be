#pragma once

#include <QString>
#include <optional>

// What the user gave to sign in.
struct TVqCredentials {
    QString UserName;
    QString Password;
    // The user asked to change the password once signed in.
    bool RequestChangePassword = false;
};

// How the access module asks the user to sign in and to change a password: the program installs
// the sign-in windows (TVqSignInWindows), tests answer with their own.
class IVqSignIn {
public:
    virtual ~IVqSignIn() = default;
    // Asks for a user name and password in the sign-in window captioned after ACaption, offering
    // the password change after sign-in when AAllowChangePassword; nothing when the user cancelled.
    virtual std::optional<TVqCredentials> askCredentials(const QString& ACaption,
                                                         bool AAllowChangePassword) = 0;
    // Has the user change AUserName's password, asking for the old one when ARequireOldPassword
    // and showing AMessage above the boxes when it is not empty; true when it was changed.
    virtual bool changePassword(const QString& AUserName, bool ARequireOldPassword,
                                const QString& AMessage) = 0;
};
