#pragma once

#include <QString>

// Who is signed in, for modules below the access module that act on the user's behalf (the
// user's agency picks agency values; changes are stamped with the personnel number).
class IVqSignedInUser {
public:
    virtual ~IVqSignedInUser() = default;
    // The signed-in user name; empty while nobody is signed in.
    virtual QString UserName() const = 0;
    // The primary agency abbreviation of a user; empty when none is recorded.
    virtual QString GetUserPrimaryAgency(const QString& AUserName) = 0;
    // The personnel number of a login name; empty when there is no such user.
    virtual QString GetLoginPERNO(const QString& ALoginName) = 0;
};
