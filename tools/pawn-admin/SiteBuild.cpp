/*
 * Works out what state a site folder and its database are in, so init can start, resume or refuse,
 * and runs the database steps one at a time. SiteFolderState looks only at the folder's entries
 * and the configuration file. SiteStepDone checks the database with one probe per step.
 * RunSiteStep hands each step to its schema, seeding, demo or program-registration code.
 * RunSiteStep does not call SiteStepDone, so skipping a step that is already done is left to its
 * caller.
 */
#include "SiteBuild.h"

#include "DemoData.h"
#include "SiteFiles.h"
#include "SiteSeed.h"
#include "VqErrors.h"
#include "VqSQLDatabase.h"
#include "VqSchema.h"
#include "VqSchemaManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {
// The configuration file lives in the first of these folders; a folder that holds only these, or
// OlderSiteFolder as well, counts as an init that stopped.
const char* const SiteFolders[] = {"Velqora.Cfg", "data", "Logs", "Help"};
// The library folder that sites used to have of their own, and that a stopped init of an older
// pawn-admin may have left.
const char* const OlderSiteFolder = "Lib";

bool anyRow(TVqSQLDatabase& ADatabase, const QString& ASql) {
    // True when the query yields at least one row; the row's content is never read.
    return ADatabase.RunSql(ASql).next();
}
} // namespace

// Example: a folder holding only data/ and Logs/ is Unfinished. Add a hidden file, or replace
// data/ with a plain file named data, and it becomes Other, because hidden and system entries are
// listed and a name match counts only for a directory.
TSiteFolder SiteFolderState(const QDir& ASite) {
    if (!ASite.exists())
        return TSiteFolder::New;
    if (QFileInfo(SiteConfigFile(ASite)).isFile())
        return TSiteFolder::Complete;
    const QStringList entries =
        ASite.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return TSiteFolder::New;
    for (const QString& entry : entries) {
        bool ours = false;
        for (const char* folder : SiteFolders)
            ours = ours || entry == QLatin1String(folder);
        ours = (ours || entry == QLatin1String(OlderSiteFolder)) &&
               QFileInfo(ASite.filePath(entry)).isDir();
        if (!ours)
            return TSiteFolder::Other;
    }
    return TSiteFolder::Unfinished;
}

void MakeSiteFolders(const QDir& ASite) {
    for (const char* folder : SiteFolders)
        if (!ASite.mkpath(QString::fromLatin1(folder)))
            throw EVqError(
                QStringLiteral("Cannot create the folders of the site at %1.").arg(ASite.path()));
}

QString SiteConfigFile(const QDir& ASite) {
    return ASite.filePath(QStringLiteral("Velqora.Cfg/Velqora.ini"));
}

QString SiteStepName(TSiteStep AStep) {
    switch (AStep) {
    case TSiteStep::Schema:
        return QStringLiteral("the schema");
    case TSiteStep::FirstData:
        return QStringLiteral("the first data");
    case TSiteStep::DemoData:
        return QStringLiteral("the demonstration data");
    case TSiteStep::Programs:
        return QStringLiteral("the programs' connections");
    }
    return QString();
}

// Schema counts as done only at the current version, so a schema left by an older program reads as
// not done and RunSiteStep upgrades it. Each later step is judged by one marker row, even under an
// older schema whose version is not 0.
bool SiteStepDone(TVqSQLDatabase& ADatabase, TSiteStep AStep) {
    if (AStep == TSiteStep::Schema)
        return SiteSchemaVersion(ADatabase) == TVqSchema::Version();
    // Without a schema nothing after it can be there.
    if (SiteSchemaVersion(ADatabase) == 0)
        return false;
    switch (AStep) {
    // Handled before the switch; listed here so that the switch names every step.
    case TSiteStep::Schema:
        break;
    case TSiteStep::FirstData:
        return anyRow(ADatabase, QStringLiteral("SELECT 1 FROM CFGAGNCY WHERE [PRIMARY] = 1"));
    case TSiteStep::DemoData:
        return anyRow(ADatabase, QStringLiteral("SELECT 1 FROM Users WHERE UserName = 'DEMO_LA'"));
    case TSiteStep::Programs:
        return anyRow(ADatabase, QStringLiteral("SELECT 1 FROM ConnectLib"));
    }
    return false;
}

qint64 RunSiteStep(TVqSQLDatabase& ADatabase, TSiteStep AStep, const TSiteSeedOptions& ASeed,
                   const TDemoOptions* ADemo) {
    switch (AStep) {
    case TSiteStep::Schema:
        // Version 0 means there are no schema tables, so they are created; any other version is
        // upgraded.
        if (SiteSchemaVersion(ADatabase) == 0)
            CreateSiteSchema(ADatabase);
        else
            UpgradeSiteSchema(ADatabase);
        return 0;
    case TSiteStep::FirstData:
        SeedSite(ADatabase, ASeed);
        return 0;
    case TSiteStep::DemoData:
        if (!ADemo)
            throw EVqError(QStringLiteral("The demonstration data needs its options."));
        return GenerateDemoData(ADatabase, *ADemo);
    case TSiteStep::Programs:
        RegisterSitePrograms(ADatabase);
        return 0;
    }
    return 0;
}
