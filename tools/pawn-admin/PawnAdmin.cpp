// pawn-admin: the administrators' command line.
//   pawn-admin init --site DIR [--connect CONNECTION-STRING]
//       creates a site: its configuration file DIR/Velqora.Cfg/Velqora.ini and its database
//       (by default the SQLite file DIR/site.db) with the program connection table.
//   pawn-admin programs [--config FILE]   lists the programs the site connects.
//   pawn-admin check [--config FILE]      connects every program and reports each.
#include "VqConfigInfo.h"
#include "VqFormat.h"
#include "VqSQLDatabase.h"
#include "VqSchemaManager.h"
#include "VqServerFunctions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iostream>

namespace {
// Every program of the records system reaches the one site database through the file's own
// connection string.
const char* const SitePrograms[] = {"ACCESS", "ARREST", "CAD",  "CFG", "EMPMAST",
                                    "MBI",    "MNI",    "PAWN", "RMS", "VQADMIN"};

int initSite(const QString& ASiteDir, QString AConnectString) {
    const QDir site(QFileInfo(ASiteDir).absoluteFilePath());
    const QString iniFile = site.filePath(QStringLiteral("Velqora.Cfg/Velqora.ini"));
    if (QFileInfo::exists(iniFile))
        throw EVqError(QStringLiteral("A site already exists at %1.").arg(site.path()));
    if (AConnectString.isEmpty())
        AConnectString = QStringLiteral("Provider=SQLite;Data Source=%1")
                             .arg(site.filePath(QStringLiteral("site.db")));
    if (!site.mkpath(QStringLiteral("Velqora.Cfg")) || !site.mkpath(QStringLiteral("Logs")) ||
        !site.mkpath(QStringLiteral("Lib")) || !site.mkpath(QStringLiteral("Help")))
        throw EVqError(
            QStringLiteral("Cannot create the folders of the site at %1.").arg(site.path()));

    TVqSQLDatabase db;
    db.SetProgramName(QStringLiteral("CFG"));
    db.Options().CreateIfMissing = true;
    db.SetConnectString(AConnectString);
    CreateSiteSchema(db);
    {
        TVqTransaction t(db);
        for (const char* program : SitePrograms)
            db.ExecSQL(
                QStringLiteral("INSERT INTO ConnectLib (ProgramID, UseInitial) VALUES (:p, 1)"),
                {QString::fromLatin1(program)});
        t.Commit();
    }

    QFile ini(iniFile);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EVqError(QStringLiteral("Cannot write %1.").arg(iniFile));
    // The connection string may hold a password: only the owner reads the file.
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ini.write(QStringLiteral("[DataProvider]\nConnStr=%1\n\n[Paths]\nHelpPath=../Help\n"
                             "LogPath=../Logs\nLibPath=../Lib\n\n[Server]\nServerKey=\n")
                  .arg(AConnectString)
                  .toUtf8());
    std::cout << "Created the site " << site.path().toStdString() << "\n";
    return 0;
}

int listPrograms() {
    TVqConfigInfo config;
    QStringList programs;
    config.GetProgramList(programs);
    for (const auto& p : programs)
        std::cout << p.toStdString() << "\n";
    return 0;
}

int checkPrograms() {
    TVqConfigInfo config;
    QStringList programs;
    config.GetProgramList(programs);
    int failures = 0;
    for (const auto& p : programs) {
        TVqSQLDatabase db;
        db.SetVqConfigInfo(&config);
        db.SetProgramName(p);
        try {
            db.Connect();
            std::cout << p.toStdString() << ": connected to " << db.DatabaseName().toStdString()
                      << "\n";
        } catch (const EVqError& e) {
            ++failures;
            std::cout << p.toStdString() << ": " << e.Message().toStdString() << "\n";
        }
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pawn Transactions administration"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("init, programs or check"));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Use this configuration file."),
                                    QStringLiteral("file"));
    const QCommandLineOption siteDir(QStringLiteral("site"),
                                     QStringLiteral("Folder of the site to create."),
                                     QStringLiteral("folder"));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Connection string of the site database."),
                                     QStringLiteral("string"));
    parser.addOptions({config, siteDir, connect});
    parser.process(app);
    if (parser.isSet(config))
        TVelqoraIni::SetCommandLineConfigFile(parser.value(config));
    FixProcessTimeZone();
    InstallServerFunctions();
    const QString command = parser.positionalArguments().value(0);
    try {
        if (command == u"init") {
            if (!parser.isSet(siteDir))
                throw EVqError(QStringLiteral("init needs --site FOLDER."));
            return initSite(parser.value(siteDir), parser.value(connect));
        }
        if (command == u"programs")
            return listPrograms();
        if (command == u"check")
            return checkPrograms();
        parser.showHelp(2);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
