#pragma once

#include <QList>
#include <QString>
#include <functional>

class TVqSQLDatabase;

// One step that brings a site from the version before it to Version. Steps run one at a time,
// each in a transaction of its own, and say in Comment what they change.
struct TVqMigration {
    int Version = 0;
    QString Comment;
    std::function<void(TVqSQLDatabase&)> Apply;
};

// The steps from the first schema version to the current one, oldest first.
const QList<TVqMigration>& SchemaMigrations();

// The schema version recorded in the site; 0 when it has none.
int SiteSchemaVersion(TVqSQLDatabase& ADatabase);

// Creates every table, index, view and function of the current schema in an empty site, in
// one transaction, and records the version.
void CreateSiteSchema(TVqSQLDatabase& ADatabase);

// Applies the steps after the site's version up to ATargetVersion; returns how many ran.
// Raises when the site has no schema, or is newer than this program.
int UpgradeSiteSchema(TVqSQLDatabase& ADatabase,
                      const QList<TVqMigration>& AMigrations = SchemaMigrations(),
                      int ATargetVersion = -1);
