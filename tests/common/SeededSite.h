#pragma once

#include "TestSite.h"

// A complete site for tests of the program's modules and windows: the schema, the seed data of
// a new site (agency, lists, access catalogue, ADMIN), every program registered, and a
// configuration file in Dir() that the configuration search will use. With ADemoTickets >= 0
// the demonstration data is added (the desktop user signs in through the operating system when
// AOsSignIn is on).
class TSeededSite : public TTestSite {
public:
    explicit TSeededSite(int ADemoTickets = -1, bool AOsSignIn = false);
    ~TSeededSite();

    static QString AdminPassword() { return QStringLiteral("ADMIN2026"); }
    static QString LimitedPassword() { return QStringLiteral("LIMITED2026"); }
    static QString Agency() { return QStringLiteral("VPD"); }
    const QString& ConfigFile() const { return FConfigFile; }
    // The site's library folder (LibPath of the configuration file), made on first use.
    QString LibDir() const;

private:
    QString FConfigFile;
};
