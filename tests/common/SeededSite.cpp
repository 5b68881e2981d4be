/*
 * Builds a full site in a fixed order: server routines and schema first, then the seed data, the
 * demo data when asked for, the program registrations, and finally a configuration file that is
 * made the command-line configuration until the object is destroyed.
 */
#include "SeededSite.h"

#include "DemoData.h"
#include "SiteFiles.h"
#include "SiteSeed.h"
#include "VelqoraCfg.h"
#include "VqRoutines.h"
#include "VqSchemaManager.h"
#include "VqSystemInfo.h"

#include <QDir>

TSeededSite::TSeededSite(int ADemoTickets, bool AOsSignIn) {
    InstallServerRoutines();
    CreateSchema();
    TSiteSeedOptions seed;
    seed.AgencyAbbrev = Agency();
    seed.AgencyName = QStringLiteral("Velqora Police Department");
    seed.AdminPasswordHash = EncryptPassword(AdminPassword());
    SeedSite(Db(), seed);
    // A negative count skips the demo data entirely; 0 still adds it, only with no tickets.
    if (ADemoTickets >= 0) {
        TDemoOptions demo;
        demo.Tickets = ADemoTickets;
        demo.AgencyAbbrev = Agency();
        demo.OsUserName = OsUserName();
        demo.LimitedPasswordHash = EncryptPassword(LimitedPassword());
        GenerateDemoData(Db(), demo);
    }
    RegisterSitePrograms(Db());
    FConfigFile = WriteSiteConfiguration(QDir(Dir()), ConnectString(), AOsSignIn);
    TVelqoraIni::SetCommandLineConfigFile(FConfigFile);
}

TSeededSite::~TSeededSite() {
    // Clearing the command-line file keeps later tests from finding this site's configuration.
    TVelqoraIni::SetCommandLineConfigFile(QString());
}

QString TSeededSite::LibDir() const {
    // mkpath runs on every call and also succeeds when the folder is already there.
    const QString dir = QDir(Dir()).filePath(QStringLiteral("Lib"));
    QDir().mkpath(dir);
    return dir;
}
