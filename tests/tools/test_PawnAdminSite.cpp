// pawn-admin on a site of the engine under test: passwords it sets sign in through the sign-in
// routine as the dialog sends them, an init that stopped is finished by the next one, and
// imports run from the command line.
#include "DemoData.h"
#include "PawnAdminRun.h"
#include "SiteBuild.h"
#include "SiteSeed.h"
#include "TestSite.h"
#include "TicketSearch.h"
#include "UserCommands.h"
#include "VelqoraCfg.h"
#include "VqDBLib.h"
#include "VqMSAccess.h"
#include "VqRoutines.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// A site folder for init, whose database is an SQLite file in it or an empty PostgreSQL
// database of the test server.
class PawnAdminSite : public testing::Test {
protected:
    void SetUp() override {
        InstallServerRoutines();
        if (Db.Engine() == TVqEngine::PostgreSQL) {
            // The test database comes with the lock table; init wants an empty one.
            Db.Exec("DROP TABLE RecordLocks");
            ConnectString = Db.ConnectString();
            Target = {"--postgres", ConnectString};
        } else {
            ConnectString = "Provider=SQLite;Data Source=" + Folder() + "/data/site.db";
        }
    }

    QString Folder() const { return Db.Dir() + "/site"; }
    QString Config() const { return Folder() + "/Velqora.Cfg/Velqora.ini"; }

    QString PasswordFile(const QString& APassword) {
        const QString name = Db.Dir() + "/pw-" + APassword;
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((APassword + "\n").toUtf8());
        return name;
    }

    Outcome Init(const QString& APassword, const QStringList& AMore = {}) {
        return RunAdmin(
            QStringList{"init", "--site", Folder(), "--password-file", PasswordFile(APassword)} +
            Target + AMore);
    }

    // A new connection to the site's database.
    std::unique_ptr<TVqSQLDatabase> Connect() {
        auto db = std::make_unique<TVqSQLDatabase>();
        db->Options().CreateIfMissing = true;
        db->SetConnectString(ConnectString);
        return db;
    }

    // Whether the sign-in routine accepts the password, as the sign-in dialog would send it.
    bool SignsIn(const QString& AUserName, const QString& APassword) {
        auto db = Connect();
        TVqMSStoredProc login;
        login.SetConnection(db.get());
        login.SetStoredProcName("vqsp_Login");
        login.Prepare();
        login.ParamByName("UserName").SetValue(AUserName);
        login.ParamByName("Password").SetValue(APassword);
        login.ParamByName("PrimaryLogin").SetValue(false);
        login.ExecProc();
        return login.ParamByName("RETURN_VALUE").AsInteger() == 1;
    }

    // Mode bits of the configuration file.
    int ConfigMode() const {
        struct stat info {};
        return stat(QFile::encodeName(Config()).constData(), &info) == 0 ? int(info.st_mode & 0777)
                                                                         : -1;
    }

    TTestSite Db;
    QString ConnectString;
    QStringList Target;
};

// Passwords given in small letters are stored as the dialogs send them: in capitals.
TEST_F(PawnAdminSite, PasswordsItSetsSignInAsTheDialogSendsThem) {
    const Outcome created = Init("secret2026", {"--demo", "--tickets", "3"});
    ASSERT_EQ(created.ExitCode, 0) << created.Output.toStdString();
    const QString demoPassword =
        QRegularExpression("DEMO_LA password: (\\S+)").match(created.Output).captured(1);
    EXPECT_EQ(demoPassword, demoPassword.toUpper());

    struct {
        const char* User;
        QStringList Command; // empty: set by init
        const char* Given;
    } const cases[] = {
        {"ADMIN", {}, "secret2026"},
        {"JSMITH", {"user", "add", "jsmith", "P100", "Smith", "John"}, "smith2026x"},
        {"JSMITH", {"user", "passwd", "JSMITH"}, "ne w2026pw"},
        {"ADMIN", {"user", "passwd", "admin"}, "Mixed2026"},
    };
    for (const auto& c : cases) {
        if (!c.Command.isEmpty()) {
            const Outcome o =
                RunAdmin(c.Command + QStringList{"--config", Config(), "--password-file",
                                                 PasswordFile(c.Given)});
            ASSERT_EQ(o.ExitCode, 0) << o.Output.toStdString();
        }
        EXPECT_TRUE(SignsIn(c.User, QString(c.Given).toUpper())) << c.User << " " << c.Given;
        EXPECT_FALSE(SignsIn(c.User, c.Given)) << c.User << " " << c.Given;
    }
    EXPECT_TRUE(SignsIn("DEMO_LA", demoPassword));
}

// An init that stopped after any of its database steps leaves a site that the next init
// finishes; what the first run wrote stays. A finished site is refused.
TEST_F(PawnAdminSite, AnInitThatStoppedIsFinishedByTheNextOne) {
    const QList<TSiteStep> allSteps{TSiteStep::Schema, TSiteStep::FirstData, TSiteStep::DemoData,
                                    TSiteStep::Programs};
    TSiteSeedOptions seed{"VPD", "Velqora Police Department",
                          SignInPasswordHash("ADMIN", "first2026")};
    TDemoOptions demo;
    demo.Tickets = 3;
    demo.AgencyAbbrev = "VPD";
    demo.LimitedPasswordHash = SignInPasswordHash("DEMO_LA", "DEMOFIRST1");
    const mode_t savedMask = umask(077);
    for (qsizetype done = 0; done <= allSteps.size(); ++done) {
        SCOPED_TRACE(done);
        if (Db.Engine() == TVqEngine::PostgreSQL) {
            // Every round starts from an empty database.
            Db.Db().ExecNative("DROP SCHEMA public CASCADE");
            Db.Db().ExecNative("CREATE SCHEMA public");
        }
        QDir(Folder()).removeRecursively();
        MakeSiteFolders(QDir(Folder()));
        {
            auto db = Connect();
            for (qsizetype i = 0; i < done; ++i)
                RunSiteStep(*db, allSteps[i], seed, &demo);
        }
        const Outcome finished = Init("second2026", {"--demo", "--tickets", "3"});
        ASSERT_EQ(finished.ExitCode, 0) << finished.Output.toStdString();
        EXPECT_EQ(finished.Output.contains("Continuing the site that an earlier init began"),
                  done > 0)
            << finished.Output.toStdString();
        EXPECT_TRUE(finished.Output.contains("Finished the site " + Folder()) ||
                    (done == 0 && finished.Output.contains("Created the site " + Folder())))
            << finished.Output.toStdString();
        // Usable: every program connects, ADMIN signs in with the password that was stored
        // first, the demonstration users are there, and every user can read the file.
        const Outcome check = RunAdmin({"check", "--config", Config()});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        EXPECT_TRUE(SignsIn("ADMIN", done >= 2 ? "FIRST2026" : "SECOND2026"));
        if (done >= 3)
            EXPECT_TRUE(SignsIn("DEMO_LA", "DEMOFIRST1"));
        else
            EXPECT_TRUE(finished.Output.contains("DEMO_LA password: DEMO"))
                << finished.Output.toStdString();
        EXPECT_EQ(ConfigMode(), 0644);
        auto db = Connect();
        EXPECT_EQ(QueryScalar(*db, "SELECT COUNT(*) FROM PAWN_FRM").toInt(), 3);
        EXPECT_EQ(QueryScalar(*db, "SELECT COUNT(*) FROM CFGAGNCY").toInt(), 1);
        EXPECT_EQ(
            QueryScalar(*db, "SELECT COUNT(*) FROM ConnectLib WHERE ProgramID = 'PAWN'").toInt(),
            1);
    }
    umask(savedMask);

    const Outcome again = Init("second2026");
    EXPECT_EQ(again.ExitCode, 2);
    EXPECT_TRUE(again.Output.contains("holds a site already (" + Config() +
                                      "); init does not change an existing site."))
        << again.Output.toStdString();
}

// A run that fails at its very end, writing the configuration file, leaves a complete database:
// the next run writes the file and changes nothing else. A finished database is never taken as
// the start of another site.
TEST_F(PawnAdminSite, AnInitThatFailedAtTheConfigurationFileIsFinished) {
    // A folder where the file should be: the file cannot be written.
    ASSERT_TRUE(QDir().mkpath(Config()));
    const Outcome failed = Init("first2026");
    EXPECT_EQ(failed.ExitCode, 1) << failed.Output.toStdString();
    EXPECT_TRUE(failed.Output.contains("Cannot write " + Config())) << failed.Output.toStdString();
    ASSERT_TRUE(QDir(Config()).removeRecursively());

    const Outcome finished = Init("second2026");
    ASSERT_EQ(finished.ExitCode, 0) << finished.Output.toStdString();
    EXPECT_TRUE(finished.Output.contains("it has the schema, the first data (agency VPD; ADMIN "
                                         "keeps the password given then), the programs' "
                                         "connections."))
        << finished.Output.toStdString();
    EXPECT_TRUE(SignsIn("ADMIN", "FIRST2026"));
    EXPECT_EQ(RunAdmin({"check", "--config", Config()}).ExitCode, 0);

    if (Db.Engine() == TVqEngine::PostgreSQL) {
        const Outcome other = RunAdmin({"init", "--site", Db.Dir() + "/other", "--password-file",
                                        PasswordFile("third2026"), "--postgres", ConnectString});
        EXPECT_EQ(other.ExitCode, 2);
        EXPECT_TRUE(other.Output.contains("holds a site already; init makes a site in an empty "
                                          "database."))
            << other.Output.toStdString();
        EXPECT_FALSE(QDir(Db.Dir() + "/other").exists());
    }
}
} // namespace

namespace {
// "user unlock" lets a name that failed too often sign in again: a user's, and one that belongs
// to no user. The copy of pawn-admin in an installation folder finds the site's configuration
// beside it, as the program would, without --config.
TEST_F(PawnAdminSite, UnlockLetsALockedNameSignInAgain) {
    ASSERT_EQ(Init("secret2026").ExitCode, 0);
    ASSERT_EQ(RunAdmin({"user", "add", "jsmith", "P100", "--config", Config(), "--password-file",
                        PasswordFile("smith2026x")})
                  .ExitCode,
              0);
    const QString apps = Db.Dir() + "/apps";
    ASSERT_TRUE(QDir().mkpath(apps + "/Velqora.App/bin"));
    ASSERT_TRUE(QDir().mkpath(apps + "/Velqora.Cfg"));
    ASSERT_TRUE(QFile::copy(PAWN_ADMIN_PATH, apps + "/Velqora.App/bin/pawn-admin"));
    ASSERT_TRUE(QFile::copy(Config(), apps + "/Velqora.Cfg/Velqora.ini"));
    const auto unlock = [&](const QString& AName) {
        QProcess p;
        p.setWorkingDirectory(QDir::rootPath());
        p.start(apps + "/Velqora.App/bin/pawn-admin", {"user", "unlock", AName});
        EXPECT_TRUE(p.waitForFinished(60000));
        return Outcome{p.exitCode(),
                       QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput())};
    };
    const auto count = [&](const QString& ASql) { return QueryScalar(*Connect(), ASql).toInt(); };

    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(SignsIn("JSMITH", "WRONG2026"));
        EXPECT_FALSE(SignsIn("NOBODY", "WRONG2026"));
    }
    ASSERT_FALSE(SignsIn("JSMITH", "SMITH2026X")) << "five failures lock the name";
    ASSERT_EQ(count("SELECT COUNT(*) FROM LoginFailures WHERE UserName = 'NOBODY' AND "
                    "LockedUntil IS NOT NULL"),
              1);

    const Outcome user = unlock("jsmith");
    EXPECT_EQ(user.ExitCode, 0) << user.Output.toStdString();
    EXPECT_TRUE(user.Output.contains("Unlocked JSMITH")) << user.Output.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE UserName = 'JSMITH' AND FailedLogins = 0 "
                    "AND LockedUntil IS NULL"),
              1);
    EXPECT_TRUE(SignsIn("JSMITH", "SMITH2026X"));

    const Outcome name = unlock("nobody");
    EXPECT_EQ(name.ExitCode, 0) << name.Output.toStdString();
    EXPECT_TRUE(name.Output.contains("the name NOBODY, which belongs to no user"))
        << name.Output.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM LoginFailures"), 0);

    const Outcome unknown = unlock("ghost");
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_TRUE(unknown.Output.contains("There is no user GHOST, and no failed sign-ins of that "
                                        "name."))
        << unknown.Output.toStdString();
    const Outcome missing = unlock("");
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_TRUE(missing.Output.contains("user unlock needs a user name."))
        << missing.Output.toStdString();
}
} // namespace

namespace {
// pawn-admin import on a demonstration site: a file of registered stores imports; a record that
// cannot be imported fails the run; a request it cannot serve is refused.
TEST_F(PawnAdminSite, ImportRunsBothPassesAndSaysWhatFailed) {
    const Outcome created = Init("secret2026", {"--demo", "--tickets", "3"});
    ASSERT_EQ(created.ExitCode, 0) << created.Output.toStdString();
    auto db = Connect();
    const QString storeId =
        QueryScalar(*db, "SELECT MIN(b.StoreId) FROM ImpCfgBusiness b JOIN ImpCfgFormat f ON "
                         "f.UniqueKey = b.FKFormat WHERE f.ExportingDescription = 'Leads "
                         "Online' AND b.StoreId <> ''")
            .toString();
    ASSERT_FALSE(storeId.isEmpty());
    QStringList columns;
    QSqlQuery q = db->RunSql("SELECT e.ImportFieldName FROM ImpCfgElement e JOIN ImpCfgFormat f "
                             "ON f.UniqueKey = e.FKFormat WHERE f.ExportingDescription = 'Leads "
                             "Online'");
    while (q.next())
        columns.append(q.value(0).toString());
    q.finish();
    ASSERT_EQ(columns.size(), 36);
    // A file of the records, each a store and ticket number ("" for no store).
    const auto file = [&](const QString& AName, const QList<QStringList>& ARecords) {
        QString text = columns.join('\t') + '\n';
        for (const QStringList& record : ARecords) {
            QStringList values(columns.size());
            values[columns.indexOf("store_id")] = record[0];
            values[columns.indexOf("store_nm")] = "SHOP";
            values[columns.indexOf("ticket_no")] = record[1];
            values[columns.indexOf("transaction_date")] = "3/1/2026 9:15:00 AM";
            values[columns.indexOf("last_name")] = "IMPORTED";
            values[columns.indexOf("property_type")] = "RING";
            text += values.join('\t') + '\n';
        }
        const QString path = Db.Dir() + '/' + AName;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return path;
    };
    const QStringList site{"--config", Config()};
    const Outcome good =
        RunAdmin(QStringList{"import", "--format", "Leads Online",
                             file("good.TXT", {{storeId, "CLI-1"}, {storeId, "CLI-2"}})} +
                 site);
    EXPECT_EQ(good.ExitCode, 0) << good.Output.toStdString();
    EXPECT_TRUE(good.Output.contains("good.TXT: 2 records read, 2 staged, 2 imported, 0 failed."))
        << good.Output.toStdString();
    // The ticket search of the site finds them.
    TVelqoraIni::SetCommandLineConfigFile(Config());
    EXPECT_EQ(TicketsFoundByLastName("IMPORTED"), QStringList({"CLI-1", "CLI-2"}));
    TVelqoraIni::SetCommandLineConfigFile(QString());

    const Outcome partly =
        RunAdmin(QStringList{"import", "--format", "Leads Online",
                             file("partly.txt", {{storeId, "CLI-3"}, {"", "CLI-4"}})} +
                 site);
    EXPECT_EQ(partly.ExitCode, 1) << partly.Output.toStdString();
    EXPECT_TRUE(partly.Output.contains("2 records read, 1 staged, 1 imported, 1 failed."))
        << partly.Output.toStdString();
    EXPECT_TRUE(partly.Output.contains("The record names no store (store_id)."));

    const struct {
        QStringList Arguments;
        const char* Says;
    } refused[] = {
        {{"import", "--format", "Nope", "x.txt"}, "There is no pawn import format 'Nope'"},
        {{"import", "--pending", "--format", "Nope"}, "There is no pawn import format 'Nope'"},
        {{"import", "--format", "PawnMaster", "x.dbf"}, "A PawnMaster file does not name its shop"},
        {{"import", "--format", "Leads Online"}, "import takes files, --pending or --watch"},
    };
    for (const auto& r : refused) {
        const Outcome o = RunAdmin(r.Arguments + site);
        EXPECT_EQ(o.ExitCode, 2) << o.Output.toStdString();
        EXPECT_TRUE(o.Output.contains(QLatin1String(r.Says))) << o.Output.toStdString();
    }
}
} // namespace
