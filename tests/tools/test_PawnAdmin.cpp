/*
 * Tests the pawn-admin command-line program by running the built executable through RunAdmin, or
 * QProcess for copies of it. Each run is judged by its exit code (0 for success, 2 for a refused
 * request) and by its text. Most tests first run init on a site in a temporary folder, because the
 * later commands read that site's Velqora.Cfg/Velqora.ini. Others check password masking in
 * connection strings by calling the library functions directly, check that demo data repeats for
 * the same seed, and check where a site finds its libraries, help and configuration file. Help
 * text and the search for a configuration file when --config is missing are tested as well.
 */
#include "PawnAdminRun.h"
#include "SiteFiles.h"
#include "VelqoraCfg.h"
#include "VqDBLib.h"
#include "VqLibraryPath.h"
#include "VqSQLDatabase.h"
#include "VqSystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
TEST(PawnAdmin, CreatesASiteAndRefusesBadRequestsInOneLine) {
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    const QString password = dir.filePath("password");
    const QString weak = dir.filePath("weak");
    // Two password files: one of acceptable length, and one too short for the 8-to-15 rule.
    for (const auto& [file, text] : {std::pair{password, "Secret2026\n"}, {weak, "short\n"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const Outcome created =
        RunAdmin({"init", "--site", site, "--agency", "vpd", "--admin-password-file", password});
    ASSERT_EQ(created.ExitCode, 0) << created.Output.toStdString();
    // check reads the file that init wrote at site/Velqora.Cfg/Velqora.ini.
    const Outcome check = RunAdmin({"check", "--config", site + "/Velqora.Cfg/Velqora.ini"});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_TRUE(check.Output.contains("PAWN: connected to site")) << check.Output.toStdString();

    // The first case depends on the site created above. The two --postgres cases differ only in
    // the password entry: without it the program tries the connection and fails on port 1, and
    // with it the string is refused before any connection is tried.
    const struct {
        QStringList Arguments;
        QString Says;
    } refusals[] = {
        {{"init", "--site", site, "--admin-password-file", password},
         "holds a site already (" + site +
             "/Velqora.Cfg/Velqora.ini); init does not change an "
             "existing site."},
        {{"init", "--site", dir.path(), "--admin-password-file", password},
         "exists already and holds no site that init began"},
        {{"init", "--site", dir.filePath("nopw")},
         "The ADMIN password comes from --password-file or from the terminal."},
        {{"init", "--site", dir.filePath("weak"), "--admin-password-file", weak},
         "The password must be 8 to 15 characters long."},
        {{"init", "--site", dir.filePath("other"), "--agency", "TOOLONG"},
         "The agency abbreviation must be 2 to 4 letters or digits, not 'TOOLONG'."},
        {{"init", "--site", dir.filePath("pg"), "--admin-password-file", password, "--postgres",
          "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Initial Catalog=x;User ID=u"},
         "Cannot connect program \"CFG\""},
        {{"init", "--site", dir.filePath("pg"), "--admin-password-file", password, "--postgres",
          "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Initial Catalog=x;User ID=u; password =pw1"},
         "The --postgres connection string holds a password"},
        {{"init"}, "init needs --site FOLDER."},
        {{"frobnicate"}, "Unknown command 'frobnicate'"},
    };
    // Every refusal exits 2 and names its cause in one line. It must never echo the pw1 password
    // from the connection string.
    for (const auto& r : refusals) {
        const Outcome o = RunAdmin(r.Arguments);
        EXPECT_EQ(o.ExitCode, 2) << o.Output.toStdString();
        EXPECT_TRUE(o.Output.contains(r.Says)) << o.Output.toStdString();
        EXPECT_EQ(o.Output.trimmed().count('\n'), 0) << o.Output.toStdString();
        EXPECT_FALSE(o.Output.contains("pw1"));
    }
    // A refused init leaves no folder behind.
    EXPECT_FALSE(QDir(dir.filePath("other")).exists());
    EXPECT_FALSE(QDir(dir.filePath("pg")).exists());

    // Users and their access levels.
    const QString config = site + "/Velqora.Cfg/Velqora.ini";
    const Outcome added = RunAdmin({"user", "add", "jsmith", "P100", "Smith", "John", "--config",
                                    config, "--password-file", password});
    EXPECT_EQ(added.ExitCode, 0) << added.Output.toStdString();
    // The user was added as jsmith but is granted and listed as JSMITH, so user names are not kept
    // as typed.
    EXPECT_EQ(RunAdmin({"user", "grant", "JSMITH", "RMS", "PAWN", "RUN", "FA", "--config", config})
                  .ExitCode,
              0);
    const Outcome listed = RunAdmin({"user", "list", "--config", config});
    EXPECT_TRUE(listed.Output.contains("JSMITH P100 RMS/PAWN/RUN FA"))
        << listed.Output.toStdString();
    EXPECT_TRUE(listed.Output.contains("ADMIN ADMIN RMS/PAWN/RUN FA"))
        << listed.Output.toStdString();
    // These refusals need the site, so --config is added to each argument list.
    for (const auto& [arguments, says] :
         {std::pair{QStringList{"user", "grant", "NOBODY", "RMS", "PAWN", "RUN", "FA"},
                    "There is no user NOBODY."},
          {QStringList{"user", "grant", "JSMITH", "RMS", "PAWN", "RUN", "ZZ"},
           "A level is XX, LA or FA, not ZZ."},
          {QStringList{"user", "grant", "JSMITH", "RMS", "NOPE", "RUN", "FA"},
           "RMS/NOPE/RUN is not in the access catalogue."},
          {QStringList{"user", "add", "JSMITH", "P100", "--password-file", password},
           "The user JSMITH exists already."},
          {QStringList{"user", "passwd", "JSMITH", "--password-file", weak},
           "The password must be 8 to 15 characters long."}}) {
        const Outcome o = RunAdmin(arguments + QStringList{"--config", config});
        EXPECT_EQ(o.ExitCode, 2) << o.Output.toStdString();
        EXPECT_TRUE(o.Output.contains(says)) << o.Output.toStdString();
    }
    EXPECT_EQ(
        RunAdmin({"user", "revoke", "JSMITH", "RMS", "PAWN", "RUN", "--config", config}).ExitCode,
        0);
    // After revoke, the user has no RMS line left in the list.
    EXPECT_FALSE(RunAdmin({"user", "list", "--config", config}).Output.contains("JSMITH P100 RMS"));
    EXPECT_FALSE(QDir(dir.filePath("nopw")).exists());
}
} // namespace

namespace {
// Every entry the connection layer takes as the password is masked, however it is written; the
// rest of the string stays as written.
TEST(PawnAdmin, ConnectionStringsAreShownWithoutTheirPasswords) {
    // The key matches in any case and with spaces around it. The whole value up to the next ';' is
    // replaced, even one that holds '=', and the spaces after '=' and before ';' go with it. An
    // empty value, a key without '=', and a longer key such as OldPassword are left alone.
    const struct {
        const char* Given;
        const char* Shown;
    } cases[] = {
        {"Provider=PostgreSQL;Host=db;Password=s1", "Provider=PostgreSQL;Host=db;Password=****"},
        {"Provider=PostgreSQL;PASSWORD =s1;Host=db", "Provider=PostgreSQL;PASSWORD =****;Host=db"},
        {"Provider=PostgreSQL; password = s1 ;User ID=rms",
         "Provider=PostgreSQL; password =****;User ID=rms"},
        {"Password=s1;Host=db;pAsSwOrD=s2", "Password=****;Host=db;pAsSwOrD=****"},
        {"Provider=PostgreSQL;Password=s1;Password=s2;Initial Catalog=pawn;",
         "Provider=PostgreSQL;Password=****;Password=****;Initial Catalog=pawn;"},
        {"Provider=PostgreSQL;Password=a=b;Port=5432",
         "Provider=PostgreSQL;Password=****;Port=5432"},
        // Nothing to hide: no password, an empty one, a name that only contains the word.
        {"Provider=SQLite;Data Source=/srv/site.db", "Provider=SQLite;Data Source=/srv/site.db"},
        {"Provider=PostgreSQL;Password=;Host=db", "Provider=PostgreSQL;Password=;Host=db"},
        {"Provider=PostgreSQL;Password;OldPassword=x",
         "Provider=PostgreSQL;Password;OldPassword=x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskedConnectionString(c.Given), c.Shown) << c.Given;
        // ConnectionStringHasPassword is true exactly where masking changed the string.
        EXPECT_EQ(ConnectionStringHasPassword(c.Given), QString(c.Given) != c.Shown) << c.Given;
    }
    // A password that reads "****" is still one.
    EXPECT_TRUE(ConnectionStringHasPassword("Provider=PostgreSQL;Password=****"));
}

// "config" shows the file's connection and every program's with their passwords masked.
TEST(PawnAdmin, ConfigMasksEveryPassword) {
    // Masking is tested on a real site: password entries are added to its connection line, and
    // config must show both the base connection and the PAWN program's connection masked.
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    QFile pw(dir.filePath("pw"));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write("Secret2026\n");
    pw.close();
    ASSERT_EQ(RunAdmin({"init", "--site", site, "--password-file", pw.fileName()}).ExitCode, 0);
    // SQLite ignores passwords, so the site still opens with them in its string.
    const QString config = site + "/Velqora.Cfg/Velqora.ini";
    QFile ini(config);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(ini.readAll());
    ini.close();
    // This relies on the connection line ending in site.db followed by a newline. If the
    // replacement misses, the expected lines below fail.
    text.replace("site.db\n", "site.db; PASSWORD =hidden1;Password=hidden2;Port=5432\n");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text.toUtf8());
    ini.close();
    const Outcome shown = RunAdmin({"config", "--config", config});
    EXPECT_EQ(shown.ExitCode, 0) << shown.Output.toStdString();
    EXPECT_FALSE(shown.Output.contains("hidden")) << shown.Output.toStdString();
    EXPECT_TRUE(shown.Output.contains("Base connection: Provider=SQLite;Data Source=" + site +
                                      "/data/site.db; PASSWORD =****;Password=****;Port=5432"))
        << shown.Output.toStdString();
    EXPECT_TRUE(shown.Output.contains("PAWN: Provider=SQLite;Data Source=" + site +
                                      "/data/site.db; PASSWORD =****;Password=****;Port=5432"))
        << shown.Output.toStdString();
}

// The demonstration data: the same seed gives the same rows; every hit status, guns old enough
// to purge, and the desktop user signing in through the operating system.
TEST(PawnAdmin, DemoDataIsRepeatableAndCoversWhatTheWindowsShow) {
    // Two sites get the same ticket count and seed. For each, a digest is built from the row count
    // and the lowest and highest UNIQUEKEY of five tables, plus every shop's address fields in
    // ORSKBID order. The two digests must match.
    QTemporaryDir dir;
    QFile pw(dir.filePath("pw"));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write("Secret2026\n");
    pw.close();
    QStringList digests;
    for (const char* name : {"a", "b"}) {
        const QString site = dir.filePath(name);
        const Outcome o = RunAdmin({"init", "--site", site, "--demo", "--tickets", "300", "--seed",
                                    "5", "--password-file", dir.filePath("pw")});
        ASSERT_EQ(o.ExitCode, 0) << o.Output.toStdString();
        EXPECT_TRUE(o.Output.contains("DEMO_LA password: ")) << o.Output.toStdString();
        // The site database is opened directly, not through pawn-admin.
        TVqSQLDatabase db;
        db.SetConnectString("Provider=SQLite;Data Source=" + site + "/data/site.db");
        QString digest;
        for (const char* table : {"PAWN_FRM", "PAWN_PRP", "PAWN_HIT", "MNI", "OFFPROP"}) {
            const QString sql =
                QStringLiteral("SELECT COUNT(*), MIN(UNIQUEKEY), MAX(UNIQUEKEY) FROM %1")
                    .arg(table);
            QSqlQuery q = db.RunSql(sql);
            ASSERT_TRUE(q.next());
            digest += QStringLiteral("%1:%2:%3:%4;")
                          .arg(table, q.value(0).toString(), q.value(1).toString(),
                               q.value(2).toString());
        }
        QSqlQuery shops =
            db.RunSql("SELECT ADDRESS, CITY, STATE, ZIP, PHONE FROM MBI ORDER BY ORSKBID");
        while (shops.next())
            for (int i = 0; i < 5; ++i)
                digest += shops.value(i).toString() + u';';
        digests.append(digest);
        // Every shop has its address and phone, and shops share towns.
        EXPECT_EQ(QueryScalar(db, "SELECT COUNT(*) FROM MBI WHERE ADDRESS IS NULL OR CITY IS NULL "
                                  "OR STATE IS NULL OR ZIP IS NULL OR PHONE IS NULL")
                      .toInt(),
                  0);
        EXPECT_LT(QueryScalar(db, "SELECT COUNT(DISTINCT CITY) FROM MBI").toInt(),
                  QueryScalar(db, "SELECT COUNT(*) FROM MBI").toInt());
        EXPECT_EQ(QueryScalar(db, "SELECT COUNT(*) FROM PAWN_FRM").toInt(), 300);
        EXPECT_EQ(QueryScalar(db, "SELECT COUNT(DISTINCT HITSTATUS) FROM PAWN_HIT").toInt(), 4);
        EXPECT_GT(QueryScalar(db, "SELECT COUNT(*) FROM vwvq_PurgablePawnRecords").toInt(), 0);
        // The operating-system user name is bound to :u, so the check holds on any machine that
        // runs the test.
        EXPECT_EQ(QueryScalar(db,
                              "SELECT COUNT(*) FROM Users WHERE UseWindowsAuthentication = 1 "
                              "AND WindowsUserName = :u",
                              {OsUserName()})
                      .toInt(),
                  1);
        EXPECT_EQ(QueryScalar(db, "SELECT LEVEL FROM ACCESSv4 a JOIN Users u ON u.PerNo = "
                                  "a.PERNO WHERE u.UserName = 'DEMO_LA'")
                      .toString(),
                  "LA");
        // Shops are registered for the single-shop and the multi-shop package, the latter
        // with their store ids.
        const QString perFormat =
            "SELECT COUNT(*) FROM IMPCFGBUSINESS b JOIN ImpCfgFormat f ON f.UniqueKey = "
            "b.FKFormat JOIN MBI m ON m.ORSKBID = b.MBINO WHERE f.ExportingDescription = :d AND "
            "f.Application = 'Pawn'";
        EXPECT_GT(QueryScalar(db, perFormat, {"PawnMaster"}).toInt(), 1);
        EXPECT_GT(
            QueryScalar(db, perFormat + " AND b.StoreId IS NOT NULL", {"Leads Online"}).toInt(), 1);
        // Exactly one shop appears twice in IMPCFGBUSINESS, meaning it is registered under both
        // formats.
        EXPECT_EQ(QueryScalar(db, "SELECT COUNT(*) FROM (SELECT MBINO FROM IMPCFGBUSINESS GROUP BY "
                                  "MBINO HAVING COUNT(*) = 2) x")
                      .toInt(),
                  1);
        QFile ini(site + "/Velqora.Cfg/Velqora.ini");
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("UseWindowsAuthentication=1"));
    }
    EXPECT_EQ(digests[0], digests[1]);
}
} // namespace

namespace {
// Writes a password of acceptable length and returns its path. The QFile is destroyed on return,
// which closes the file.
QString WritePasswordFile(const QTemporaryDir& ADir) {
    QFile file(ADir.filePath("pw"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Secret2026\n");
    return file.fileName();
}

// A copy of pawn-admin in AFolder, as an installation holds it. The copy finds the build's
// shared libraries as the built program does.
QString CopyOfPawnAdmin(const QString& AFolder) {
    // EXPECT, not ASSERT, because gtest's ASSERT macros can only be used in functions that return
    // void.
    EXPECT_TRUE(QDir().mkpath(AFolder));
    const QString copy = AFolder + "/pawn-admin";
    EXPECT_TRUE(QFile::copy(PAWN_ADMIN_PATH, copy));
    return copy;
}

// A new site's library folder is the one that holds the run-time libraries of the pawn-admin
// that made it: the build's for the built pawn-admin, the installation's own for an installed
// one; the program loads the libraries from there.
TEST(PawnAdmin, ANewSiteLoadsTheLibrariesOfItsPawnAdmin) {
    // Each case runs init with one program and then reads the new site's configuration in this
    // process. LibPath and HelpFilePath must match the case, and each library found through
    // LibraryInLibPath must lie in that folder, load, and export its named symbol.
    QTemporaryDir dir;
    const QString password = WritePasswordFile(dir);
    // The canonical path, because the folder read back from the site is compared as text.
    const QString built = QFileInfo(PAWN_PLUGIN_DIR).canonicalFilePath();
    // An installation: the programs in bin/, the libraries in lib/pawn-transactions/ beside it.
    // The built libraries stand in for the installed ones.
    const QString installed = dir.filePath("usr/lib/pawn-transactions");
    ASSERT_TRUE(QDir().mkpath(installed));
    const char* const libraries[][2] = {{"PawnPrint.dll", "Initialize"},
                                        {"OffPrintDetailed.dll", "Initialize"},
                                        {"MNILib.dll", "MasterNameIndex_Linked"},
                                        {"MBILib.dll", "MasterBusinessIndex_Linked"}};
    for (const auto& library : libraries) {
        const QString file = PlatformLibraryName(library[0]);
        // The installed folder holds links to the built files under the platform's library names.
        ASSERT_TRUE(QFile::link(built + "/" + file, installed + "/" + file));
    }
    const struct {
        QString Program;
        QString LibraryFolder;
        QString HelpFolder;
    } cases[] = {{PAWN_ADMIN_PATH, built, QDir::cleanPath(PAWN_HELP_DIR)},
                 {CopyOfPawnAdmin(dir.filePath("usr/bin")), installed,
                  dir.filePath("usr/share/pawn-transactions/help")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program.toStdString());
        // Each case gets its own site folder, named by its index in cases.
        const QString site = dir.filePath(QString::number(&c - cases));
        QProcess init;
        init.start(c.Program, {"init", "--site", site, "--password-file", password});
        ASSERT_TRUE(init.waitForFinished(60000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(site + "/Lib"));
        // The command-line configuration file decides which site TVelqoraIni reads.
        TVelqoraIni::SetCommandLineConfigFile(site + "/Velqora.Cfg/Velqora.ini");
        EXPECT_EQ(TVelqoraIni().LibPath(), c.LibraryFolder);
        EXPECT_EQ(TVelqoraIni().HelpFilePath(), c.HelpFolder);
        for (const auto& library : libraries) {
            QLibrary loaded(LibraryInLibPath(library[0]));
            EXPECT_TRUE(loaded.fileName().startsWith(c.LibraryFolder + "/"))
                << loaded.fileName().toStdString();
            ASSERT_TRUE(loaded.load()) << loaded.errorString().toStdString();
            EXPECT_NE(loaded.resolve(library[1]), nullptr) << library[0];
        }
        // Cleared again so the next case, and later tests in this process, do not read this site.
        TVelqoraIni::SetCommandLineConfigFile(QString());
    }
}

// "COMMAND --help" tells that command's arguments; the general help lists the commands. The
// password option has one name in every help.
TEST(PawnAdmin, EachCommandHasItsOwnHelp) {
    // Every help must exit 0, and every line must fit in 80 columns. The texts that must appear
    // are matched in any case. The texts that must not appear are matched exactly, and
    // admin-password-file is checked in every help.
    const struct {
        QStringList Arguments;
        QStringList Says;
        QStringList DoesNotSay;
    } cases[] = {
        {{"--help"},
         {"init, config, programs, check, upgrade, user, import", "'pawn-admin COMMAND --help'"},
         {"user unlock NAME"}},
        {{"init", "--help"},
         {"Usage: pawn-admin init --site FOLDER", "--site <folder>", "--demo", "DEMO_LA",
          "--password-file <file>"},
         {"--config", "user unlock"}},
        {{"user", "--help"},
         {"Usage: pawn-admin user VERB", "user unlock NAME", "user grant NAME SUITE MODULE",
          "pawn-admin user grant NAME RMS PAWN RUN FA", "--config <file>", "--password-file <file>",
          "Velqora.App"},
         {"--site", "--demo"}},
        {{"user", "add", "-h"}, {"user add NAME PERNO [LAST FIRST]"}, {"--site"}},
        {{"check", "--help"},
         {"Usage: pawn-admin check [--config FILE]", "--config <file>"},
         {"--site", "--password-file"}},
        {{"upgrade", "--help"}, {"brings the site's schema", "--config <file>"}, {"--site"}},
        {{"import", "--help"},
         {"Usage: pawn-admin import --format NAME [--shop MBINO] FILE...", "import --pending",
          "import --watch", "--format <name>", "--shop <mbino>", "--config <file>"},
         {"--site", "--password-file"}},
    };
    for (const auto& c : cases) {
        const Outcome o = RunAdmin(c.Arguments);
        EXPECT_EQ(o.ExitCode, 0) << c.Arguments.join(' ').toStdString();
        for (const QString& text : c.Says)
            EXPECT_TRUE(o.Output.contains(text, Qt::CaseInsensitive))
                << c.Arguments.join(' ').toStdString() << ": " << text.toStdString() << "\n"
                << o.Output.toStdString();
        for (const QString& text : c.DoesNotSay + QStringList{"admin-password-file"})
            EXPECT_FALSE(o.Output.contains(text))
                << c.Arguments.join(' ').toStdString() << ": " << text.toStdString();
        // Lines fit a terminal.
        for (const QString& line : o.Output.split('\n'))
            EXPECT_LE(line.size(), 80) << line.toStdString();
    }
}

// Without --config a site command finds the configuration file as the program does; where there
// is none it says where it looked and how to name the file.
TEST(PawnAdmin, SiteCommandsFindTheConfigurationAsTheProgramDoes) {
    // The copied program sits in apps/Velqora.App/bin and the configuration in apps/Velqora.Cfg.
    // Running it from the root folder means the current folder cannot be where the file is found.
    QTemporaryDir dir;
    ASSERT_EQ(RunAdmin({"init", "--site", dir.filePath("site"), "--password-file",
                        WritePasswordFile(dir)})
                  .ExitCode,
              0);
    // Beside the installation folder that holds the program.
    const QString program = CopyOfPawnAdmin(dir.filePath("apps/Velqora.App/bin"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("apps/Velqora.Cfg")));
    ASSERT_TRUE(QFile::copy(dir.filePath("site/Velqora.Cfg/Velqora.ini"),
                            dir.filePath("apps/Velqora.Cfg/Velqora.ini")));
    QProcess p;
    p.setWorkingDirectory(QDir::rootPath());
    p.start(program, {"user", "list"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().contains("ADMIN ADMIN RMS/PAWN/RUN FA"));
    p.start(program, {"config"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_TRUE(p.readAllStandardOutput().contains(
        "Configuration file: " + dir.filePath("apps/Velqora.Cfg/Velqora.ini").toUtf8()));

    // Nowhere: the built pawn-admin's folder has no installation marker and an empty current
    // folder has no configuration folder. (A machine with a configuration file at a root it
    // searches finds that one.)
    const QString empty = dir.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    // Probes whether this machine would find a configuration file from an empty current folder
    // anyway. The current folder is restored before any skip.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(empty);
    bool found = true;
    try {
        TVelqoraIni::FindConfigFile(PAWN_ADMIN_PATH);
    } catch (const EVelqoraIniError&) {
        found = false;
    }
    QDir::setCurrent(saved);
    if (found)
        GTEST_SKIP() << "this machine has a configuration file where every program finds it";
    // Each site command is given a "list" argument. Without a configuration it must exit 2 with a
    // one-line message that says where it looked and how to name the file.
    for (const char* command : {"user", "config", "check", "programs", "upgrade"}) {
        QProcess nowhere;
        nowhere.setWorkingDirectory(empty);
        nowhere.start(PAWN_ADMIN_PATH, {command, "list"});
        ASSERT_TRUE(nowhere.waitForFinished(60000));
        const QString said = QString::fromUtf8(nowhere.readAllStandardError());
        EXPECT_EQ(nowhere.exitCode(), 2) << command;
        EXPECT_TRUE(said.startsWith("Velqora.ini not found. pawn-admin looks for "
                                    "Velqora.Cfg/Velqora.ini as the program does: beside the "
                                    "installation folder Velqora.App"))
            << said.toStdString();
        EXPECT_TRUE(said.contains("--config FILE names the file.")) << said.toStdString();
        EXPECT_EQ(said.trimmed().count('\n'), 0) << said.toStdString();
    }
}
} // namespace
