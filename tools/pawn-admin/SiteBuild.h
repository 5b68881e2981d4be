#pragma once

#include <QString>

class QDir;
class TVqSQLDatabase;
struct TDemoOptions;
struct TSiteSeedOptions;

// What a site folder holds when init is asked to make a site in it.
enum class TSiteFolder {
    New,        // no folder, or an empty one
    Unfinished, // only the site's own folders, without a configuration file: an init that stopped
    Complete,   // a configuration file: a site that init finished
    Other       // anything else: not init's to fill
};

TSiteFolder SiteFolderState(const QDir& ASite);
// Makes the folders of a site (configuration, data, logs, help) in ASite. Raises
// EVqError when it cannot.
void MakeSiteFolders(const QDir& ASite);
// ASite/Velqora.Cfg/Velqora.ini
QString SiteConfigFile(const QDir& ASite);

// The steps that fill a site's database, in the order init runs them. Each commits on its own,
// so an init that stops leaves the first few done; run again, it skips those and does the rest.
// The configuration file is written only after the last one.
enum class TSiteStep { Schema, FirstData, DemoData, Programs };

// What the step makes, for messages ("the schema").
QString SiteStepName(TSiteStep AStep);
// Whether the site's database holds what the step makes.
bool SiteStepDone(TVqSQLDatabase& ADatabase, TSiteStep AStep);
// Runs the step; ADemo is read by DemoData only. Returns the ticket, item and hit rows written by
// DemoData, 0 for the other steps. A schema left by an older program is brought up to date.
qint64 RunSiteStep(TVqSQLDatabase& ADatabase, TSiteStep AStep, const TSiteSeedOptions& ASeed,
                   const TDemoOptions* ADemo);
