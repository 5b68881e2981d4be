#pragma once

#include <QString>

class TVqSQLDatabase;

struct TDemoOptions {
    quint32 Seed = 1;            // the same seed gives the same data, keys included
    int Tickets = 500;           // pawn tickets to make, each with one to five items
    QString AgencyAbbrev;        // the site's primary agency
    QString OsUserName;          // the desktop user who signs in through the operating system
    QString LimitedPasswordHash; // stored form of the password of the limited user DEMO_LA
};

// Adds generated demonstration data to a seeded site, in one transaction: the desktop user with
// full access (operating-system sign-in), a user DEMO_LA with the run level only, persons, pawn
// shops, tickets with items (guns among them, some older than the purge age), offense reports
// with stolen property, and hits in every status. Returns the number of ticket, item and hit
// rows written.
qint64 GenerateDemoData(TVqSQLDatabase& ADatabase, const TDemoOptions& AOptions);

// A new password for DEMO_LA: "DEMO" and eight random digits, in capitals as the sign-in dialog
// sends what is typed.
QString NewLimitedDemoPassword();
