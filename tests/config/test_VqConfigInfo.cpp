#include "TestSite.h"
#include "VqConfigInfo.h"
#include "VqErrors.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// A site whose configuration file reaches its database, and a ConnectLib table with one row
// that uses the file's own string, one with a string of its own, and one pointing nowhere.
class ConfigInfo : public testing::Test {
protected:
    void SetUp() override {
        Site.Exec("CREATE TABLE ConnectLib (ProgramID VARCHAR(30) PRIMARY KEY, ConnString "
                  "VARCHAR(500), UseInitial INTEGER, HelpFile VARCHAR(255), LogFile VARCHAR(255))");
        Site.Db().ExecSQL("INSERT INTO ConnectLib VALUES ('PAWN', NULL, 1, '/row/help', NULL), "
                          "('CFG', :own, 0, '/cfg/help', '/cfg/log'), "
                          "('BROKEN', 'Provider=SQLite;Data Source=/nowhere/x.db', 0, NULL, NULL)",
                          {Site.ConnectString() + ";Application Name=cfg"});
        IniFile = Site.Dir() + "/Velqora.ini";
        QFile ini(IniFile);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[DataProvider]\nConnStr=" + Site.ConnectString() +
                   "\n[Paths]\nHelpPath=/file/help\nLogPath=/file/log\n")
                      .toUtf8());
    }

    std::unique_ptr<TVqConfigInfo> Config(const QString& AOverlay = QString()) {
        auto config = std::make_unique<TVqConfigInfo>(TVelqoraIni::TLoadStep::Skip);
        config->SetOverrideIniFileName(true);
        config->SetVelqoraIni(IniFile);
        config->SetConnectionStringOverlay(AOverlay);
        return config;
    }

    TTestSite Site;
    QString IniFile;
};

TEST_F(ConfigInfo, ProgramValuesComeFromConnectLib) {
    auto config = Config("Password=;Application Name=pawn");
    // UseInitial: the file's own string, with the overlay.
    EXPECT_EQ(config->GetConnectString("PAWN"), Site.ConnectString() + ";Application Name=pawn");
    EXPECT_EQ(config->GetHelpPath("PAWN"), "/file/help");
    EXPECT_EQ(config->GetLogPath("PAWN"), "/file/log");
    // A row of its own, with the overlay applied as well.
    EXPECT_EQ(config->GetConnectString("CFG"), Site.ConnectString() + ";Application Name=pawn");
    EXPECT_EQ(config->GetHelpPath("CFG"), "/cfg/help");
    EXPECT_EQ(config->GetLogPath("CFG"), "/cfg/log");
    // No row: nothing, and a connection for that program cannot connect.
    EXPECT_EQ(config->GetConnectString("NOSUCH"), "");
    EXPECT_EQ(config->GetConnectString(""), "");

    QStringList programs;
    config->GetProgramList(programs);
    EXPECT_EQ(programs, QStringList({"BROKEN", "CFG", "PAWN"}));
}

TEST_F(ConfigInfo, ConnectionsFollowTheirProgramRow) {
    auto config = Config();
    TVqSQLDatabase db;
    db.SetVqConfigInfo(config.get());
    db.SetProgramName("CFG");
    db.Connect();
    EXPECT_TRUE(db.Connected());

    TVqSQLDatabase broken;
    broken.SetVqConfigInfo(config.get());
    broken.SetProgramName("BROKEN");
    EXPECT_THROW(broken.Connect(), EDatabaseError);

    TVqSQLDatabase unknown;
    unknown.SetVqConfigInfo(config.get());
    unknown.SetProgramName("NOSUCH");
    EXPECT_THROW(unknown.Connect(), EDatabaseError);
}

// Every connection resolves its string through ConnectLib, so the table is read once per
// configuration database and kept for the run: a change shows only after it is forgotten.
TEST_F(ConfigInfo, ConnectLibIsReadOncePerConfigurationDatabase) {
    auto config = Config();
    EXPECT_EQ(config->GetHelpPath("cfg"), "/cfg/help");
    Site.Db().ExecSQL("UPDATE ConnectLib SET HelpFile = '/changed' WHERE ProgramID = 'CFG'");
    EXPECT_EQ(Config()->GetHelpPath("CFG"), "/cfg/help");
    EXPECT_EQ(config->GetConnectString("Broken"), "Provider=SQLite;Data Source=/nowhere/x.db");
    // Reading it costs no session that outlives the read.
    Site.Db().Disconnect();
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 0);
    TVqConfigInfo::ForgetConnectLib();
    EXPECT_EQ(config->GetHelpPath("CFG"), "/changed");
    EXPECT_EQ(TVqSQLDatabase::OpenSessionCount(), 0);
}

TEST_F(ConfigInfo, UnreachableConfigurationDatabaseIsAnError) {
    QFile ini(IniFile);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DataProvider]\nConnStr=Provider=SQLite;Data Source=/nowhere/cfg.db\n");
    ini.close();
    auto config = Config();
    EXPECT_THROW(config->GetConnectString("PAWN"), EDatabaseError);
    QStringList programs;
    EXPECT_THROW(config->GetProgramList(programs), EDatabaseError);
}
} // namespace
