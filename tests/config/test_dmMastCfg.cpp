/*
 * Tests the master configuration module against a seeded site database. The areas covered are
 * agency values by keyword for the signed-in user's agency or the primary one, next numbers with
 * refusals shown in an error box, and shared settings in SHAREDINI. Logos, server keys, area
 * labels, and the tables and queries the module holds are covered as well. The fixture fills every
 * address column of the primary agency and adds a second agency. Crash reports go to the site
 * folder, and every prompt is answered and recorded by a scripted recorder, so each test can check
 * exactly which messages were shown.
 */
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqCrashReporter.h"
#include "VqDBLib.h"
#include "VqRoutines.h"
#include "VqSignedInUser.h"
#include "VqVirtualTable.h"
#include "dmMastCfg.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Who is signed in, as the access module will tell it.
class TFakeSignedInUser : public IVqSignedInUser {
public:
    TFakeSignedInUser(const QString& AName, const QString& AAgency, const QString& APerNo = {})
        : FName(AName), FAgency(AAgency), FPerNo(APerNo) {}
    QString UserName() const override { return FName; }
    // Answers only for the user name it was built with; any other name gets an empty agency, the
    // same as a user who has none.
    QString GetUserPrimaryAgency(const QString& AUserName) override {
        return AUserName == FName ? FAgency : QString();
    }
    // Same rule for the personnel number: an empty string unless the login name matches exactly.
    QString GetLoginPERNO(const QString& ALoginName) override {
        return ALoginName == FName ? FPerNo : QString();
    }

private:
    QString FName, FAgency, FPerNo;
};

// Encodes a solid image of the given size as JPEG in memory, so the logo test can tell which
// stored row was loaded by the decoded dimensions.
QByteArray JpegBytes(int AWidth, int AHeight) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A seeded site (primary agency VPD) with a second agency SCSO, prompts answered by the test and
// crash reports kept in the site's folder.
class MastCfg : public testing::Test {
protected:
    void SetUp() override {
        InstallServerRoutines();
        TVqCrashReporter::Instance().SetLogFolder(Site.Dir());
        // The application name is the program name that the next-number error message quotes.
        QCoreApplication::setApplicationName(QStringLiteral("Pawn Transactions"));
        // Each column of the primary agency gets a distinct value, so every keyword in the agency
        // test can be matched to one column.
        Site.Db().ExecSQL("UPDATE CFGAGNCY SET ORG_COUNTY = 'Velqora County', ORG_STATE = "
                          "'Velqora', ORG_STATEA = 'VQ', ORG_HEAD = 'Ann Chief', ORG_TITLE = "
                          "'Chief of Police', ORG_ADD = '1 Main St', ORG_CITY = 'Velqora City', "
                          "ORG_ZIP = '12345', ORG_MADD = 'PO Box 9', ORG_MCITY = 'Velqora Mail', "
                          "ORG_MSTATE = 'VM', ORG_MZIP = '54321', ORG_PHONE = '555-0100', ORI = "
                          "'VQ0000001', Pop_Served = 125000 WHERE ORG_ABBREV = 'VPD'");
        // SCSO is not primary and carries server key SRV2. Other tests name it in lower case to
        // check that abbreviations match in any letter case.
        Site.Db().ExecSQL("INSERT INTO CFGAGNCY (UNIQUEKEY, ORG_ABBREV, ORG, [PRIMARY], "
                          "ServerKey) VALUES ('SCSOKEY', 'SCSO', 'Velqora Sheriff', 0, 'SRV2')");
    }

    // The crash reporter and the program file name are process-wide. Both are reset so later tests
    // neither write into this site's folder, which goes away with the fixture, nor see a mobile
    // installation.
    void TearDown() override {
        TVqCrashReporter::Instance().SetLogFolder(QString());
        TVelqoraIni::SetProgramFileName(QString());
    }

    QVariant Scalar(const QString& ASql, const QVariantList& AParams = {}) {
        return QueryScalar(Site.Db(), ASql, AParams);
    }

    QString PrimaryAgencyKey() {
        return Scalar("SELECT UNIQUEKEY FROM CFGAGNCY WHERE ORG_ABBREV = 'VPD'").toString();
    }

    // Deletes before inserting so that each group and id pair has one row. The UniqueKey is built
    // from group and id, so it has another form than the 22-character keys the module generates.
    void SetSharedSetting(const QString& AGroup, const QString& AId, const QString& AValue) {
        Site.Db().ExecSQL("DELETE FROM SHAREDINI WHERE VariableGroup = :g AND VariableId = :i",
                          {AGroup, AId});
        Site.Db().ExecSQL("INSERT INTO SHAREDINI (VariableGroup, VariableId, VariableValue, "
                          "UniqueKey) VALUES (:g, :i, :v, :k)",
                          {AGroup, AId, AValue, AGroup + u'.' + AId});
    }

    // Changes the configuration file the module reads.
    void EditConfigFile(const QString& AFrom, const QString& ATo) {
        QFile file(Site.ConfigFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        // Asserting the search text is present makes a mistyped pattern fail the test instead of
        // leaving the file silently unchanged.
        ASSERT_TRUE(text.contains(AFrom));
        // Truncating after the read makes the replaced text start at the beginning of the file
        // rather than being appended after the old contents.
        file.resize(0);
        file.write(QString(text).replace(AFrom, ATo).toUtf8());
    }

    // The workstation becomes a mobile installation: the program's folder holds the mobile
    // configuration file (the site's file is still the one read, as given on the command line).
    void MakeMobile() {
        const QString folder = Site.Dir() + "/mobile";
        ASSERT_TRUE(QDir().mkpath(folder));
        // The marker is created empty; only its presence beside the program file is used.
        QFile marker(folder + "/Zemtrova.ini");
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        TVelqoraIni::SetProgramFileName(folder + "/Pawn");
    }

    TSeededSite Site;
    TScriptedPrompts Scripted;
};

// Keywords map to CFGAGNCY columns in any letter case, some under two names: ORG_STATEA and state
// both give the abbreviated state. COUNTY, unlike ORGCOUNTY, and the empty keyword give XXXX with
// no prompt instead of an error.
TEST_F(MastCfg, AgencyValuesByKeywordInAnyLetterCase) {
    TdtmMastCfg module;
    const struct {
        const char* Keyword;
        QString Value;
    } cases[] = {
        {"NAME", "Velqora Police Department"},
        {"name", "Velqora Police Department"},
        {"ABBREV", "VPD"},
        {"Abbrev", "VPD"},
        {"ORGCOUNTY", "Velqora County"},
        {"ORGSTATE", "Velqora"},
        {"ORG_STATEA", "VQ"},
        {"state", "VQ"},
        {"BOSS", "Ann Chief"},
        {"BOSS_TITLE", "Chief of Police"},
        {"STREET", "1 Main St"},
        {"CITY", "Velqora City"},
        {"ZIP", "12345"},
        {"MSTREET", "PO Box 9"},
        {"MCITY", "Velqora Mail"},
        {"MSTATE", "VM"},
        {"MZIP", "54321"},
        {"PHONE", "555-0100"},
        {"ORI", "VQ0000001"},
        {"UniqueKey", PrimaryAgencyKey()},
        {"POPULATION", "125000"},
        {"COUNTY", "XXXX"},
        {"", "XXXX"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(module.GetAgencyValue(c.Keyword), c.Value) << c.Keyword;
    EXPECT_EQ(module.GetAgencyName(), "Velqora Police Department");
    EXPECT_TRUE(Scripted.Shown().isEmpty());
}

// The signed-in user's primary agency is matched by abbreviation in any letter case. No user or an
// empty agency falls back to the row marked primary, and an abbreviation with no row gives XXXX.
// The O'X row shows an abbreviation holding a quote is still found.
TEST_F(MastCfg, AgencyIsTheSignedInUsersPrimaryAgencyElseThePrimaryOne) {
    Site.Exec("INSERT INTO CFGAGNCY (UNIQUEKEY, ORG_ABBREV, ORG, [PRIMARY]) VALUES ('OXKEY', "
              "'O''X', 'Quote County', 0)");
    TFakeSignedInUser noAgency("JDOE", ""), sheriff("JDOE", "scso"), unknown("JDOE", "NONE"),
        quote("JDOE", "O'X");
    const struct {
        const char* Case;
        IVqSignedInUser* User;
        QString Name;
    } cases[] = {
        {"nobody signed in", nullptr, "Velqora Police Department"},
        {"user without a primary agency", &noAgency, "Velqora Police Department"},
        {"user of another agency", &sheriff, "Velqora Sheriff"},
        {"agency not in the table", &unknown, "XXXX"},
        {"quote in the abbreviation", &quote, "Quote County"},
    };
    TdtmMastCfg module;
    for (const auto& c : cases) {
        // One module serves all cases, so each lookup must follow the user set most recently
        // rather than any value kept from an earlier case.
        module.SetSignedInUser(c.User);
        EXPECT_EQ(module.GetAgencyValue("NAME"), c.Name) << c.Case;
    }
    // The filter is gone afterwards: the agency table shows every agency again.
    EXPECT_EQ(module.tblCFGAGNCY.RecordCount(), 3);
}

// On a mobile installation with no Agency entry, the signed-in user still decides. Once
// [USER_DATA] Agency is in the configuration file, it wins over the user's agency.
TEST_F(MastCfg, MobileAgencyComesFromTheConfigurationFileBeforeTheUser) {
    MakeMobile();
    TFakeSignedInUser sheriff("JDOE", "SCSO");
    {
        TdtmMastCfg module;
        ASSERT_TRUE(module.VqConfigInfo.IsMobile());
        EXPECT_EQ(module.GetAgencyValue("ABBREV"), "VPD");
        module.SetSignedInUser(&sheriff);
        EXPECT_EQ(module.GetAgencyValue("ABBREV"), "SCSO");
    }
    // The new section is spliced in ahead of the [Server] header, which the seeded file must
    // contain for the edit assertion to pass.
    EditConfigFile("[Server]", "[USER_DATA]\nAgency=VPD\n\n[Server]");
    // The earlier module's scope has ended, so this one is built after the edit.
    TdtmMastCfg module;
    module.SetSignedInUser(&sheriff);
    EXPECT_EQ(module.GetAgencyValue("ABBREV"), "VPD");
}

// dtmMastCfg() names the first module alive in the run. A second module made while it lives does
// not replace it, and once the first is destroyed it is null again. The free GetAgencyValue goes
// through that module and gives XXXX when there is none.
TEST_F(MastCfg, ModuleOfTheRunIsTheFirstOneCreated) {
    EXPECT_EQ(dtmMastCfg(), nullptr);
    EXPECT_EQ(GetAgencyValue("ABBREV"), "XXXX");
    {
        TdtmMastCfg first;
        EXPECT_EQ(dtmMastCfg(), &first);
        {
            TdtmMastCfg second;
            EXPECT_EQ(dtmMastCfg(), &first);
        }
        EXPECT_EQ(dtmMastCfg(), &first);
        TFakeSignedInUser sheriff("JDOE", "SCSO");
        first.SetSignedInUser(&sheriff);
        EXPECT_EQ(GetAgencyValue("ABBREV"), "SCSO");
    }
    EXPECT_EQ(dtmMastCfg(), nullptr);
}

TEST_F(MastCfg, NextNumbersAreDrawnForTheUsersAgency) {
    TdtmMastCfg module;
    // The prefix is agency abbreviation, year modulo 100 padded to two digits, then the type; a
    // six-digit counter follows.
    const QString prefix =
        QStringLiteral("VPD%1PWN").arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0'));
    // An empty agency means the current agency, VPD here since nobody is signed in. Each call
    // advances the same counter, so the explicit VPD call gets 000002.
    EXPECT_EQ(module.GetNextNumber("PWN", ""), prefix + "000001");
    EXPECT_EQ(module.GetNextNumber("PWN", "VPD"), prefix + "000002");
    EXPECT_TRUE(Scripted.Shown().isEmpty());
}

// Each refusal is shown once in a single error box that carries the program name, the code, the
// description, the type, the agency and the server key. Setup rows run in order against the same
// database. The used-up case also gives the counter rows the server key SRV9, the one the
// configuration file now names.
TEST_F(MastCfg, RefusedNumberIsExplainedInAnErrorBox) {
    // The server key comes from the configuration file.
    EditConfigFile("ServerKey=\n", "ServerKey=SRV9\n");
    const int year = QDate::currentDate().year();
    const struct {
        const char* Case;
        const char* Setup;
        const char* Type;
        int Code;
        QString Description;
    } cases[] = {
        {"unknown type", nullptr, "ZZZ", 2, "Number type 'ZZZ' is not set up."},
        {"counter used up", "UPDATE CfgNextNumber SET NextNumber = 1000000, ServerKey = 'SRV9'",
         "PWN", 3,
         QStringLiteral("All numbers of type 'PWN' for agency 'VPD' in %1 are used.").arg(year)},
    };
    // Prompts are cleared and a new module is built after each case's setup, so only this case's
    // message is counted.
    for (const auto& c : cases) {
        if (c.Setup)
            Site.Exec(c.Setup);
        Scripted.Clear();
        TdtmMastCfg module;
        // ERRORERRORERROR is what GetNextNumber returns instead of a number whenever none could be
        // drawn.
        EXPECT_EQ(module.GetNextNumber(c.Type, ""), "ERRORERRORERROR") << c.Case;
        ASSERT_EQ(Scripted.Shown().size(), 1) << c.Case;
        EXPECT_EQ(Scripted.Shown()[0].Kind, "error");
        EXPECT_EQ(Scripted.Shown()[0].Text,
                  "Could not obtain next number for Pawn Transactions.  \r\n"
                  "Please contact your administrator with the following information:  \r\n"
                  "Error returned by vqsp_GetNextNumber.  \r\n"
                  "Code: " +
                      QString::number(c.Code) + "\r\nDescription: " + c.Description +
                      "\r\nNumber Type: " + c.Type + "\r\nAgency: VPD\r\nServer Key: SRV9")
            << c.Case;
    }
}

// With the counter table gone the call still returns the sentinel but shows nothing, unlike the
// refusals with a code.
TEST_F(MastCfg, NumberThatFailsOtherwiseGivesTheSentinelSilently) {
    TdtmMastCfg module;
    Site.Exec("DROP TABLE CfgNextNumber");
    EXPECT_EQ(module.GetNextNumber("PWN", ""), "ERRORERRORERROR");
    EXPECT_TRUE(Scripted.Shown().isEmpty());
}

// Writing an existing pair updates its value in place, keeping its UniqueKey and the row count. A
// new pair adds exactly one row with a fresh 22-character key.
TEST_F(MastCfg, SharedSettingUpdateKeepsTheRowAndANewPairAddsOne) {
    TdtmMastCfg module;
    const QString countSql = "SELECT COUNT(*) FROM SHAREDINI";
    const int rows = Scalar(countSql).toInt();
    const QString keySql =
        "SELECT UniqueKey FROM SHAREDINI WHERE VariableGroup = :g AND VariableId = :i";
    const QString key = Scalar(keySql, {"JuvenileAges", "General"}).toString();

    module.SharedIniWriteString("JuvenileAges", "General", "21");
    EXPECT_EQ(module.SharedIniReadString("JuvenileAges", "General", "x"), "21");
    EXPECT_EQ(Scalar(keySql, {"JuvenileAges", "General"}).toString(), key);
    EXPECT_EQ(Scalar(countSql).toInt(), rows);

    EXPECT_FALSE(module.SharedIniCheckIfExist("Video", "Camera"));
    EXPECT_EQ(module.SharedIniReadString("Video", "Camera", "none"), "none");
    module.SharedIniWriteString("Video", "Camera", "Front desk");
    EXPECT_TRUE(module.SharedIniCheckIfExist("Video", "Camera"));
    EXPECT_EQ(module.SharedIniReadString("Video", "Camera", "none"), "Front desk");
    EXPECT_EQ(Scalar(countSql).toInt(), rows + 1);
    EXPECT_EQ(Scalar(keySql, {"Video", "Camera"}).toString().size(), 22);
    EXPECT_TRUE(Scripted.Shown().isEmpty());
}

// Integers must parse whole, so 4.5, TRUE and empty all give the default 7. Booleans accept
// integers, nonzero as true, and true or false in any letter case; 4.5 also reads as true. Other
// text, the empty value included, raises EVqError, and a missing setting gives the default.
TEST_F(MastCfg, SharedSettingsAsIntegersAndBooleans) {
    TdtmMastCfg module;
    const struct {
        const char* Stored; // nullptr: no such setting
        int Integer;        // read with the default 7
        int Boolean;        // read with the default true; -1: not a Boolean
    } cases[] = {
        {"42", 42, 1}, {"-3", -3, 1},  {"0", 0, 0},     {"abc", 7, -1},  {"", 7, -1},
        {"4.5", 7, 1}, {"TRUE", 7, 1}, {"false", 7, 0}, {"False", 7, 0}, {nullptr, 7, 1},
    };
    for (const auto& c : cases) {
        // The Test group is emptied before each case so that the nullptr row really has no
        // setting.
        Site.Exec("DELETE FROM SHAREDINI WHERE VariableGroup = 'Test'");
        if (c.Stored)
            SetSharedSetting("Test", "Value", c.Stored);
        EXPECT_EQ(module.SharedIniReadInteger("Test", "Value", 7), c.Integer) << c.Stored;
        if (c.Boolean < 0)
            EXPECT_THROW(module.SharedIniReadBool("Test", "Value", true), EVqError) << c.Stored;
        else
            EXPECT_EQ(module.SharedIniReadBool("Test", "Value", true), c.Boolean == 1) << c.Stored;
    }
    EXPECT_FALSE(module.SharedIniReadBool("Test", "Missing", false));
}

// A failed write does not throw; it shows one error box in which the database's message comes
// before the procedure name at the end.
TEST_F(MastCfg, SharedSettingThatCannotBeWrittenIsShownNotRaised) {
    TdtmMastCfg module;
    Site.Exec("DROP TABLE SHAREDINI");
    EXPECT_NO_THROW(module.SharedIniWriteString("Video", "Camera", "Front desk"));
    ASSERT_EQ(Scripted.Shown().size(), 1);
    EXPECT_EQ(Scripted.Shown()[0].Kind, "error");
    const QString suffix = " / Procedure : TdtmMastCfg.SharedIniWriteString";
    EXPECT_TRUE(Scripted.Shown()[0].Text.endsWith(suffix))
        << Scripted.Shown()[0].Text.toStdString();
    EXPECT_GT(Scripted.Shown()[0].Text.size(), suffix.size());
}

// Each age falls back to 18 when its setting is missing or not a number. S and V are the suspect
// and victim ids, and General gives the plain juvenile age.
TEST_F(MastCfg, JuvenileAgesComeFromSharedSettingsWithEighteenByDefault) {
    const struct {
        const char* Case;
        const char* Suspect;
        const char* Victim;
        const char* General;
        int SuspectAge, VictimAge, Age;
    } cases[] = {
        {"none set", nullptr, nullptr, nullptr, 18, 18, 18},
        {"all set", "16", "17", "15", 16, 17, 15},
        {"not numbers", "x", "", "sixteen", 18, 18, 18},
    };
    for (const auto& c : cases) {
        Site.Exec("DELETE FROM SHAREDINI WHERE VariableGroup = 'JuvenileAges'");
        for (const auto& [id, value] :
             {std::pair{"S", c.Suspect}, std::pair{"V", c.Victim}, std::pair{"General", c.General}})
            if (value)
                SetSharedSetting("JuvenileAges", id, value);
        // A new module is built after each case's settings are stored, so every case sees only its
        // own values.
        TdtmMastCfg module;
        EXPECT_EQ(module.JuvenileSuspectAge(), c.SuspectAge) << c.Case;
        EXPECT_EQ(module.JuvenileVictimAge(), c.VictimAge) << c.Case;
        EXPECT_EQ(module.JuvenileAge(), c.Age) << c.Case;
    }
}

// Only a logo whose AGENCY is the primary agency's UniqueKey counts, so the SCSO row alone gives
// null. The first image found is decoded and kept, which is why deleting the rows later returns
// the same pointer while the logo query stays closed.
TEST_F(MastCfg, LogoOfThePrimaryAgencyIsLoadedOnceFound) {
    TdtmMastCfg module;
    Site.Db().ExecSQL("INSERT INTO CFGLOGO (UniqueKey, AGENCY, AgencyLogo) VALUES ('L1', "
                      "'SCSOKEY', :logo)",
                      {JpegBytes(4, 4)});
    EXPECT_EQ(module.GetLogoAsJpeg(), nullptr);

    Site.Db().ExecSQL("INSERT INTO CFGLOGO (UniqueKey, AGENCY, AgencyLogo) VALUES ('L2', :a, "
                      ":logo)",
                      {PrimaryAgencyKey(), JpegBytes(8, 6)});
    const QImage* logo = module.GetLogoAsJpeg();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(8, 6));
    // Held by the module from now on.
    Site.Exec("DELETE FROM CFGLOGO");
    EXPECT_EQ(module.GetLogoAsJpeg(), logo);
    EXPECT_FALSE(module.qryLogo.Active());
}

// An empty abbreviation means the current agency, and lookup ignores letter case. An unknown
// abbreviation raises EVqError naming the table instead of returning an empty key.
TEST_F(MastCfg, ServerKeyOfAnAgency) {
    Site.Exec("UPDATE CFGAGNCY SET ServerKey = 'SRV1' WHERE ORG_ABBREV = 'VPD'");
    TdtmMastCfg module;
    EXPECT_EQ(module.GetServerKey(""), "SRV1");
    EXPECT_EQ(module.GetServerKey("VPD"), "SRV1");
    EXPECT_EQ(module.GetServerKey("scso"), "SRV2");
    try {
        module.GetServerKey("NONE");
        ADD_FAILURE() << "a missing agency was not reported";
    } catch (const EVqError& e) {
        EXPECT_EQ(e.Message(), "Agency 'NONE' does not exist in table CfgAgncy.");
    }
}

// The division name is reached through the employee's DIVISION key; a NULL key and an unknown
// personnel number both give an empty string.
TEST_F(MastCfg, EmployeeDivisionByPersonnelNumber) {
    Site.Exec("INSERT INTO CFGDivisions (UNIQUEKEY, DIVISION) VALUES ('D1', 'Patrol')");
    Site.Exec("INSERT INTO EmpMast (UNIQUEKEY, PERNO, DIVISION) VALUES ('E1', 'P100', 'D1'), "
              "('E2', 'P200', NULL)");
    TdtmMastCfg module;
    EXPECT_EQ(module.GetEmployeeDivision("P100"), "Patrol");
    EXPECT_EQ(module.GetEmployeeDivision("P200"), "");
    EXPECT_EQ(module.GetEmployeeDivision("P999"), "");
}

// The free AreaCode and GeoAreaNames give what the module loaded from AREACODE and
// CADGEOAREANAMES. On a mobile installation these come out empty, while the short labels show
// ZONE, DIST and GRID.
TEST_F(MastCfg, AreaCodeAndAreaLabelsAreReadUnlessMobile) {
    Site.Exec("INSERT INTO AREACODE (AREACODE, UniqueKey) VALUES ('555', 'AC1')");
    Site.Exec("INSERT INTO CADGEOAREANAMES (GEO_PRIMARY_NAME, GEO_LAW_SUB1_NAME, "
              "GEO_LAW_SUB2_NAME, GEO_LAW_SUB3_NAME, GEO_FIRE_SUB1_NAME, GEO_FIRE_SUB2_NAME, "
              "GEO_FIRE_SUB3_NAME, GEO_EMS_SUB1_NAME, GEO_EMS_SUB2_NAME, GEO_EMS_SUB3_NAME, "
              "GEO_PRIMARY_SHORT, GEO_LAW_SUB1_SHORT, GEO_LAW_SUB2_SHORT, UniqueKey) VALUES "
              "('Precinct', 'Sector', 'Beat', 'Post', 'Station', 'Battalion', 'Box', 'Medic', "
              "'EMS Zone', 'EMS Box', 'PCT', 'SEC', 'BEAT', 'G1')");
    {
        TdtmMastCfg module;
        EXPECT_EQ(AreaCode(), "555");
        const TGeoAreaNames& names = GeoAreaNames();
        EXPECT_EQ(
            QStringList({names.PrimaryName, names.LawSub1Name, names.LawSub2Name, names.LawSub3Name,
                         names.FireSub1Name, names.FireSub2Name, names.FireSub3Name,
                         names.EmsSub1Name, names.EmsSub2Name, names.EmsSub3Name}),
            QStringList({"Precinct", "Sector", "Beat", "Post", "Station", "Battalion", "Box",
                         "Medic", "EMS Zone", "EMS Box"}));
        EXPECT_EQ(QStringList({names.PrimaryShort, names.LawSub1Short, names.LawSub2Short}),
                  QStringList({"PCT", "SEC", "BEAT"}));
    }
    // The first module is destroyed before the switch, so the one built next sees the mobile
    // installation.
    MakeMobile();
    TdtmMastCfg module;
    EXPECT_EQ(AreaCode(), "");
    EXPECT_EQ(GeoAreaNames().PrimaryName, "");
    EXPECT_EQ(QStringList({GeoAreaNames().PrimaryShort, GeoAreaNames().LawSub1Short,
                           GeoAreaNames().LawSub2Short}),
              QStringList({"ZONE", "DIST", "GRID"}));
    // The primary agency's values all the same.
    EXPECT_EQ(module.GetAgencyName(), "Velqora Police Department");
    EXPECT_TRUE(Scripted.Shown().isEmpty());
}

// With no CADGEOAREANAMES row the short labels default to ZONE, DIST and GRID, and the employee
// list is ordered by CALLNO.
TEST_F(MastCfg, DispatchWithoutAreaNamesGivesTheDefaultLabels) {
    TdtmMastCfg module;
    EXPECT_EQ(QStringList({GeoAreaNames().PrimaryShort, GeoAreaNames().LawSub1Short,
                           GeoAreaNames().LawSub2Short}),
              QStringList({"ZONE", "DIST", "GRID"}));
    EXPECT_EQ(module.sqlEmpMast_Select.GetOrderBy(), "CALLNO");
}

// Dropping AREACODE makes one creation step throw. The constructor still returns, after one crash
// report and one error box. The short labels stay empty and the employee list has no order, while
// the juvenile age stays at 15 and the table name is set.
TEST_F(MastCfg, ErrorWhileCreatingIsReportedAndSkipsTheRest) {
    SetSharedSetting("JuvenileAges", "General", "15");
    Site.Exec("DROP TABLE AREACODE");
    TdtmMastCfg module;
    ASSERT_EQ(Scripted.Shown().size(), 1);
    EXPECT_EQ(Scripted.Shown()[0].Kind, "error");
    EXPECT_EQ(QDir(Site.Dir()).entryList({"Crash-*.txt"}).size(), 1);
    // Read before the failing step, not after it.
    EXPECT_EQ(module.JuvenileAge(), 15);
    EXPECT_EQ(module.tblEMPMAST_TableName(), "EMPMAST");
    EXPECT_EQ(GeoAreaNames().PrimaryShort, "");
    EXPECT_EQ(module.sqlEmpMast_Select.GetOrderBy(), "");
    // The module is usable all the same.
    EXPECT_EQ(module.GetAgencyValue("ABBREV"), "VPD");
}

// Every TVqMSTable child must open. Appending to any of them except the geo-area table fills
// UniqueKey with a 22-character key, and Cancel then leaves nothing written.
TEST_F(MastCfg, EveryTableOpensInItsOrderAndNewRowsGetAKey) {
    TdtmMastCfg module;
    for (TVqMSTable* table : module.findChildren<TVqMSTable*>()) {
        SCOPED_TRACE(table->objectName().toStdString());
        ASSERT_NO_THROW(table->Open());
        if (table == &module.tblCfgGeoAreaNames)
            continue;
        table->Append();
        EXPECT_EQ(table->FieldByName("UniqueKey")->AsString().size(), 22);
        table->Cancel();
    }
    // The rank row shows that the generated key is the one stored by Post, since the row is found
    // again by that key.
    module.tblCFGRANK.Append();
    module.tblCFGRANK.FieldByName("RANK")->SetValue("Sergeant");
    const QString key = module.tblCFGRANK.FieldByName("UniqueKey")->AsString();
    module.tblCFGRANK.Post();
    EXPECT_EQ(Scalar("SELECT RANK FROM CFGRANK WHERE UNIQUEKEY = :k", {key}).toString(),
              "Sergeant");
    // Agencies sort the primary one after the others, then by abbreviation.
    module.tblCFGAGNCY.First();
    EXPECT_EQ(module.tblCFGAGNCY.FieldByName("ORG_ABBREV")->AsString(), "SCSO");
}

// qryLogoList follows the current row of tblCFGAGNCY. Moving to SCSO shows its two logos and
// moving to VPD shows none. A row appended to the list also gets a generated key.
TEST_F(MastCfg, LogoListFollowsTheCurrentAgency) {
    Site.Exec("INSERT INTO CFGLOGO (UniqueKey, AGENCY) VALUES ('L1', 'SCSOKEY'), ('L2', "
              "'SCSOKEY')");
    TdtmMastCfg module;
    module.tblCFGAGNCY.Open();
    ASSERT_TRUE(module.tblCFGAGNCY.Locate("ORG_ABBREV", {"SCSO"}));
    EXPECT_EQ(module.qryLogoList.RecordCount(), 2);
    EXPECT_EQ(module.qryLogoList.FieldByName("AGENCY")->AsString(), "SCSOKEY");
    ASSERT_TRUE(module.tblCFGAGNCY.Locate("ORG_ABBREV", {"VPD"}));
    EXPECT_EQ(module.qryLogoList.RecordCount(), 0);
    module.qryLogoList.Append();
    EXPECT_EQ(module.qryLogoList.FieldByName("UniqueKey")->AsString().size(), 22);
    module.qryLogoList.Cancel();
}

// CALLNOTRIM is the call number with spaces removed at both ends, so ' 12  ' lists as 12.
TEST_F(MastCfg, EmployeeListHasTheCallNumberTrimmed) {
    Site.Exec("INSERT INTO EmpMast (UNIQUEKEY, PERNO, CALLNO) VALUES ('E1', 'P100', ' 12  ')");
    TdtmMastCfg module;
    module.sqlEmpMast_Select.Open();
    ASSERT_TRUE(module.sqlEmpMast_Select.Locate("PERNO", {"P100"}));
    EXPECT_EQ(module.sqlEmpMast_Select.FieldByName("CALLNOTRIM")->AsString(), "12");
}

// Posting an edit through qryProperty stamps ModifiedBy with the personnel number that the
// signed-in user's login name maps to. It also stamps LastModified with a time between one second
// before the edit and the check.
TEST_F(MastCfg, PropertyTypeChangesAreStampedWithTheUser) {
    TFakeSignedInUser user("JDOE", "", "P100");
    TdtmMastCfg module;
    module.SetSignedInUser(&user);
    // Ordering by Description makes the chosen key the same on every run of the seeded site.
    const QString key =
        Scalar("SELECT UniqueKey FROM CfgPropertyType ORDER BY Description").toString();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    module.qryProperty.ParamByName("UniqueKey").SetValue(key);
    module.qryProperty.Open();
    ASSERT_EQ(module.qryProperty.RecordCount(), 1);
    module.qryProperty.Edit();
    module.qryProperty.FieldByName("Description")->SetValue("Renamed");
    module.qryProperty.Post();
    EXPECT_EQ(
        Scalar("SELECT ModifiedBy FROM CfgPropertyType WHERE UniqueKey = :k", {key}).toString(),
        "P100");
    // Reopening reads the row back from the database, so the stamp checked is the stored one.
    module.qryProperty.Close();
    module.qryProperty.Open();
    const QDateTime stamped = module.qryProperty.FieldByName("LastModified")->AsDateTime();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, QDateTime::currentDateTime());
}

// AttachCourtTypeCheck hooks onto any dataset with CourtCode and CourtDesc fields, and treats
// spaces-only and unset values as blank. A refused post shows one information message naming the
// blank fields, raises EAbort and leaves the row in insert state.
TEST(CourtTypeCheck, BlankCodeOrNameIsRefusedWithItsMessage) {
    TScriptedPrompts scripted;
    TVirtualTable courts;
    courts.AddFieldDef("CourtCode", QMetaType::QString, 10);
    courts.AddFieldDef("CourtDesc", QMetaType::QString, 50);
    TdtmMastCfg::AttachCourtTypeCheck(courts);
    courts.Open();
    const struct {
        const char* Code;
        const char* Name;
        const char* Message; // nullptr: posted
    } cases[] = {
        {"", "", "Court Code and Court Name cannot be blank"},
        {" ", nullptr, "Court Code and Court Name cannot be blank"},
        {"", "District Court", "Court Code cannot be blank"},
        {"DC", "  ", "Court Name cannot be blank"},
        {"DC", "District Court", nullptr},
    };
    for (const auto& c : cases) {
        scripted.Clear();
        courts.Append();
        courts.FieldByName("CourtCode")->SetValue(c.Code);
        if (c.Name)
            courts.FieldByName("CourtDesc")->SetValue(c.Name);
        if (c.Message) {
            EXPECT_THROW(courts.Post(), EAbort) << c.Message;
            EXPECT_EQ(scripted.Shown().size(), 1);
            EXPECT_EQ(scripted.Texts(), QStringList({c.Message}));
            EXPECT_EQ(scripted.Shown()[0].Kind, "information");
            // The row is cancelled after each refusal, so only the last, valid row remains and the
            // count is 1.
            EXPECT_EQ(courts.State(), TDataSetState::dsInsert) << c.Message;
            courts.Cancel();
        } else {
            courts.Post();
            EXPECT_TRUE(scripted.Shown().isEmpty());
        }
    }
    EXPECT_EQ(courts.RecordCount(), 1);
}
} // namespace
