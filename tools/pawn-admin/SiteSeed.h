#pragma once

#include "VqErrors.h"

#include <QString>

class TVqSQLDatabase;

// What differs between new sites: their agency and the administrator's password.
struct TSiteSeedOptions {
    QString AgencyAbbrev;      // e.g. "VPD" (already checked: 2-4 letters/digits, upper case)
    QString AgencyName;        // e.g. "Velqora Police Department"
    QString AdminPasswordHash; // the ADMIN user's stored form (an Argon2id hash made by the caller)
};

// A site that cannot be seeded, such as one that has been seeded already.
class ESiteSeedError : public EVqError {
public:
    using EVqError::EVqError;
};

// Fills a new, empty site (schema already created) in one transaction with what every site
// needs before anybody can sign in and enter a ticket: the primary agency and its ticket
// counter, the choice lists, property types, code lists, the access-level catalogue, the ADMIN
// user with full access, the shared settings and the pawn import configuration. Nothing is
// written when any part fails.
void SeedSite(TVqSQLDatabase& ADatabase, const TSiteSeedOptions& AOptions);
