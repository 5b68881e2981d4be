/*
 * Checks the configuration reader TVelqoraIni and the program look-ups of TVqCustomConfigInfo. The
 * areas covered are connection-string overlays, the order in which the configuration file is
 * searched for, letter-case-blind reading and defaults, errors for damaged or incomplete files,
 * override switches that let values be set by hand, a file given on the command line, and library
 * path expansion. The fixture builds a scratch tree and points the reader's static program path
 * and mount table into it, so each search runs only over files the test wrote. TearDown clears
 * those static settings, so none of them reaches the next test.
 */
#include "VelqoraCfg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <typeinfo>

// GoogleTest uses this to print QString values in failure messages. It sits in the global
// namespace, beside QString, so it is found when a value is printed.
void PrintTo(const QString& AText, std::ostream* AStream) {
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {

// kConfig sits in Velqora.Cfg, beside the program's Velqora.App folder, which is where the search
// finds it for kProgram.
const QString kProgram = QStringLiteral("apps/Velqora.App/Pawn/pawn");
const QString kConfig = QStringLiteral("apps/Velqora.Cfg/Velqora.ini");
// The smallest file the reader accepts, holding only a connection string; kMinimalConnStr is that
// string as the reader returns it.
const QByteArray kMinimalIni = "[DataProvider]\nConnStr=Provider=SQLite;Data Source=/srv/site.db\n";
const QString kMinimalConnStr = QStringLiteral("Provider=SQLite;Data Source=/srv/site.db");

// Runs AAction and checks that it raised exactly the exception class E with AMessage.
template <typename E>
void ExpectError(const std::function<void()>& AAction, const QString& AMessage) {
    // An exception that does not derive from EVqError is not caught here. It escapes, and
    // GoogleTest reports it as a failure.
    try {
        AAction();
        ADD_FAILURE() << "no exception; expected: " << AMessage.toStdString();
    } catch (const EVqError& e) {
        // typeid compares dynamic types, so an exception of a subclass of E counts as a mismatch.
        EXPECT_TRUE(typeid(e) == typeid(E)) << "raised " << typeid(e).name();
        EXPECT_EQ(e.Message(), AMessage);
    }
}

// A scratch tree that stands for the file systems the program sees: the running program is
// kProgram inside it, the mount table is the file "mounts" (absent until written), and the
// current folder is its "cwd" folder.
class VelqoraCfgTest : public ::testing::Test {
protected:
    // canonicalFilePath resolves any links in the temporary path, so expected paths built with
    // Path() match the paths the reader resolves.
    void SetUp() override {
        ASSERT_TRUE(FTemp.isValid());
        FRoot = QFileInfo(FTemp.path()).canonicalFilePath();
        // The current folder belongs to the whole process: it is saved here and restored in
        // TearDown. The cwd folder is where relative names such as Chosen.ini resolve.
        FSavedCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir(FRoot).mkpath(QStringLiteral("cwd")));
        ASSERT_TRUE(QDir::setCurrent(Path(QStringLiteral("cwd"))));
        // These static settings stand in for the real program path and mount table for every
        // TVelqoraIni made during the test.
        TVelqoraIni::SetProgramFileName(Path(kProgram));
        TVelqoraIni::SetMountTableFile(Path(QStringLiteral("mounts")));
    }
    // Sets each static setting to an empty string. Without this, a command-line file set by one
    // test would replace the search in every later test.
    void TearDown() override {
        QDir::setCurrent(FSavedCurrent);
        TVelqoraIni::SetProgramFileName(QString());
        TVelqoraIni::SetMountTableFile(QString());
        TVelqoraIni::SetCommandLineConfigFile(QString());
    }

    // An empty ARelative gives the root itself, which lets WriteMounts describe a mount at the
    // scratch root.
    QString Path(const QString& ARelative) const {
        return ARelative.isEmpty() ? FRoot : FRoot + u'/' + ARelative;
    }
    // Creates parent folders and writes the whole file. Failures are recorded but not fatal, so
    // the test runs on to its own checks.
    QString Write(const QString& ARelative, const QByteArray& AContents = kMinimalIni) {
        const QString path = Path(ARelative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AContents);
        return path;
    }
    // Each entry is a mount point relative to the scratch root, as the table spells it, and the
    // file-system type.
    void WriteMounts(const QList<QPair<QString, QString>>& AMounts) {
        // Each entry becomes one table line of device, point, type, options, dump and pass. For
        // example, {"vol","ext4"} gives "/dev/fake <root>/vol ext4 rw 0 0". A point is written
        // exactly as given, so an escape such as \040 reaches the reader undecoded.
        QByteArray table;
        for (const auto& [point, type] : AMounts)
            table += "/dev/fake " + Path(point).toUtf8() + ' ' + type.toUtf8() + " rw 0 0\n";
        Write(QStringLiteral("mounts"), table);
    }

private:
    QTemporaryDir FTemp;
    QString FRoot;
    QString FSavedCurrent;
};

// Entries are split on semicolons, and names match without regard to letter case. An empty value
// deletes the entry, and a new name goes to the end. In the worked example, Integrated Security=
// removes that entry, and User ID=sa, which the original lacks, is appended.
TEST(VelqoraIniOverlayTest, LaysOverlayOverConnectionString) {
    const struct {
        const char* Name;
        const char* Original;
        const char* Overlay;
        const char* Expected;
    } rows[] = {
        {"worked example", "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=CFG",
         "Integrated Security=;User ID=sa", "Provider=SQLOLEDB.1;Initial Catalog=CFG;User ID=sa"},
        {"replaced in place", "A=1;B=2;C=3", "B=9", "A=1;B=9;C=3"},
        {"empty value removes", "A=1;B=2;C=3", "B=", "A=1;C=3"},
        {"removing an absent name changes nothing", "A=1", "Z=", "A=1"},
        {"other letter case matches, overlay spelling kept", "Data Source=x;User ID=a", "user id=b",
         "Data Source=x;user id=b"},
        {"repeated overlay name uses the first value", "A=0", "a=1;A=2", "A=1"},
        {"only the first original entry of a name", "A=1;a=2", "A=3", "A=3;a=2"},
        {"new name appended", "A=1", "B=2", "A=1;B=2"},
        {"value containing equals signs", "A=1", "B=x=y", "A=1;B=x=y"},
        {"final semicolon of the original adds no entry", "A=1;", "B=2", "A=1;B=2"},
        {"final semicolon of the overlay adds no entry", "A=1;;B=2", "C=3;", "A=1;;B=2;C=3"},
        {"empty overlay", "A=1;B=2", "", "A=1;B=2"},
        {"empty original keeps its one empty entry", "", "User ID=sa", ";User ID=sa"},
        {"both empty", "", "", ""},
    };
    // SCOPED_TRACE adds the row name to any failure inside the loop.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(TVelqoraIni::ApplyConnectionStringOverlay(row.Original, row.Overlay),
                  QString::fromUtf8(row.Expected));
    }
}

// One search scenario. Every listed file is written with kMinimalIni, so whichever file the search
// picks is readable.
struct TSearchCase {
    const char* Name;
    QStringList Files;                     // present, relative to the scratch root
    QList<QPair<QString, QString>> Mounts; // see WriteMounts
    QString Program;                       // relative to the scratch root
    QString Expected;                      // relative; empty when nothing is to be found
};

// Prints only the case name, so a failure names the case rather than dumping the struct.
void PrintTo(const TSearchCase& ACase, std::ostream* AStream) {
    *AStream << ACase.Name;
}

class ConfigSearchTest : public VelqoraCfgTest,
                         public ::testing::WithParamInterface<TSearchCase> {};

// The mount table is written even for an empty list. An empty Expected means the search must throw
// the not-found error rather than return a path.
TEST_P(ConfigSearchTest, FindsTheConfigurationFile) {
    const TSearchCase& row = GetParam();
    for (const QString& file : row.Files)
        Write(file);
    WriteMounts(row.Mounts);
    // The program path is passed in explicitly, so these cases do not search from the fixture's
    // kProgram.
    const auto search = [&] { return TVelqoraIni::FindConfigFile(Path(row.Program)); };
    if (row.Expected.isEmpty())
        ExpectError<EVelqoraIniError>(search, QStringLiteral("Velqora.ini not found."));
    else
        EXPECT_EQ(search(), Path(row.Expected));
}

// A path relative to a folder. Appended to a mount point or folder, it names the file looked for
// there, and kCfg.mid(1) drops the leading slash to place it at the scratch root.
const QString kCfg = QStringLiteral("/Velqora.Cfg/Velqora.ini");

INSTANTIATE_TEST_SUITE_P(
    Locations, ConfigSearchTest,
    ::testing::Values(
        TSearchCase{"MarkerInOtherLetterCaseBeatsFileSystemRoot",
                    {"vol/Apps" + kCfg, "vol" + kCfg},
                    {{"vol", "ext4"}},
                    "vol/Apps/velqora.app/Pawn/pawn",
                    "vol/Apps" + kCfg},
        TSearchCase{"MobileFileBesideProgramBeatsEverything",
                    {"vol/Apps/velqora.app/Pawn/Zemtrova.ini", "vol/Apps" + kCfg, "vol" + kCfg},
                    {{"vol", "ext4"}},
                    "vol/Apps/velqora.app/Pawn/pawn",
                    "vol/Apps/velqora.app/Pawn/Zemtrova.ini"},
        TSearchCase{"WithoutMarkerTheCurrentFolder",
                    {"cwd" + kCfg, "vol" + kCfg},
                    {{"vol", "ext4"}},
                    "vol/opt/pawn/pawn",
                    "cwd" + kCfg},
        TSearchCase{"RootOfTheProgramsFileSystemWhateverItsType",
                    {"vol" + kCfg, "disk" + kCfg, kCfg.mid(1)},
                    {{"", "ext4"}, {"disk", "ext4"}, {"vol", "squashfs"}},
                    "vol/opt/pawn/pawn",
                    "vol" + kCfg},
        TSearchCase{"ScanInTableOrderSkipsOpticalMemoryAndRemovable",
                    {"cd" + kCfg, "ram" + kCfg, "stick" + kCfg, "net" + kCfg, "disk" + kCfg},
                    {{"cd", "iso9660"},
                     {"ram", "tmpfs"},
                     {"stick", "vfat"},
                     {"net", "nfs4"},
                     {"disk", "ext4"}},
                    "elsewhere/pawn",
                    "net" + kCfg},
        TSearchCase{"MountPointWithEscapedSpace",
                    {"my disk" + kCfg},
                    {{"my\\040disk", "xfs"}},
                    "elsewhere/pawn",
                    "my disk" + kCfg},
        TSearchCase{"FolderBeginningWithMountPointNameIsNotOnIt",
                    {"vol" + kCfg},
                    {{"vol", "iso9660"}},
                    "volume/pawn/pawn",
                    ""},
        TSearchCase{"NothingAnywhere", {}, {{"disk", "ext4"}}, "apps/pawn/pawn", ""}),
    [](const ::testing::TestParamInfo<TSearchCase>& AInfo) { return AInfo.param.Name; });

// The mobile file beside the program wins over kConfig and marks the installation mobile. Its
// connection string is the one read, not the other file's.
TEST_F(VelqoraCfgTest, MobileFileBesideProgramIsReadAndMarksMobile) {
    const QString mobile = Write("apps/Velqora.App/Pawn/Zemtrova.ini");
    Write(kConfig, "[DataProvider]\nConnStr=Provider=SQLite;Data Source=/srv/other.db\n");
    const TVelqoraIni ini;
    EXPECT_EQ(ini.VelqoraIni(), mobile);
    EXPECT_TRUE(ini.IsMobile());
    EXPECT_EQ(ini.ConnectionString(), kMinimalConnStr);
}

// Sections and keys in mixed letter case all resolve. Enabled=2 reads as true.
TEST_F(VelqoraCfgTest, ReadsSettingsInAnyLetterCase) {
    const QString file =
        Write(kConfig, "[paths]\nHelpPath=/usr/share/pawn/help\n"
                       "LOGPATH=/var/log/pawn\nLibPath=Lib\n"
                       "[Paging]\nEnabled=2\n"
                       "[SERVER]\nserverkey=SRV-0001\n"
                       "[DataProvider]\nConnStr=Provider=SQLite;Data Source=/srv/site.db\n"
                       "[UserAccess]\nPermissionCaching=0\n"
                       "[USER_DATA]\nAgency=MPD\n");
    // Lib is created, so LibPath resolves to the existing folder under the configuration file's
    // own folder.
    ASSERT_TRUE(QDir().mkpath(Path("apps/Velqora.Cfg/Lib")));
    TVelqoraIni ini;
    EXPECT_FALSE(ini.OverrideIniFileName());
    EXPECT_FALSE(ini.OverrideSettings());
    EXPECT_FALSE(ini.IsMobile());
    EXPECT_EQ(ini.VelqoraIni(), file);
    EXPECT_EQ(ini.HelpFilePath(), "/usr/share/pawn/help");
    EXPECT_EQ(ini.LogFilePath(), "/var/log/pawn");
    EXPECT_TRUE(ini.PagingEnabled());
    EXPECT_EQ(ini.ServerKey(), "SRV-0001");
    EXPECT_EQ(ini.LibPathUnexpanded(), "Lib");
    EXPECT_EQ(ini.LibPath(), Path("apps/Velqora.Cfg/Lib"));
    EXPECT_EQ(ini.ConnectionString(), kMinimalConnStr);
    // The file's 0 beats the true default. A key the file lacks gives the default back.
    EXPECT_FALSE(ini.ReadBool("useraccess", "PERMISSIONCACHING", true));
    EXPECT_TRUE(ini.ReadBool("UserAccess", "AllowAllAgencyAccess", true));
    EXPECT_EQ(ini.ReadString("user_data", "agency", QString()), "MPD");

    // The overlay is laid over the file's value when ConnectionString is read: Data Source is
    // replaced in place and User ID is appended.
    ini.SetConnectionStringOverlay("Data Source=/srv/copy.db;User ID=clerk");
    EXPECT_EQ(ini.ConnectionString(), "Provider=SQLite;Data Source=/srv/copy.db;User ID=clerk");
}

// "yes" is not a number, so Enabled falls back to false. An empty LibPath resolves to the
// configuration file's folder.
TEST_F(VelqoraCfgTest, MissingOrNonNumericValuesGiveDefaults) {
    Write(kConfig, kMinimalIni + "[Paging]\nEnabled=yes\n");
    const TVelqoraIni ini;
    EXPECT_EQ(ini.HelpFilePath(), "");
    EXPECT_EQ(ini.LogFilePath(), "");
    EXPECT_FALSE(ini.PagingEnabled());
    EXPECT_EQ(ini.ServerKey(), "");
    EXPECT_EQ(ini.LibPathUnexpanded(), "");
    EXPECT_EQ(ini.LibPath(), Path("apps/Velqora.Cfg"));
}

// The error comes only at ConnStr, after the earlier sections have already been stored. The second
// half checks this on an object that outlives the throw.
TEST_F(VelqoraCfgTest, MissingConnectionStringKeepsValuesReadBeforeIt) {
    const QByteArray withoutConnStr = "[Paths]\nHelpPath=/help\nLogPath=/log\nLibPath=/lib\n"
                                      "[Paging]\nEnabled=1\n[Server]\nServerKey=SRV\n"
                                      "[DataProvider]\nConnStr=\n";
    const QString found = Write(kConfig, withoutConnStr);
    ExpectError<EVelqoraIniError>([] { TVelqoraIni ini; },
                                  "Database connection information not found in " + found +
                                      " (DataProvider.ConnStr)");

    const QString chosen = Write("other/Velqora.ini", withoutConnStr);
    // With Skip, construction loads nothing, so it is SetVelqoraIni that throws and the object is
    // left to inspect.
    TVelqoraIni ini(TVelqoraIni::TLoadStep::Skip);
    ini.SetOverrideIniFileName(true);
    ExpectError<EVelqoraIniError>([&] { ini.SetVelqoraIni(chosen); },
                                  "Database connection information not found in " + chosen +
                                      " (DataProvider.ConnStr)");
    EXPECT_EQ(ini.HelpFilePath(), "/help");
    EXPECT_EQ(ini.LogFilePath(), "/log");
    EXPECT_TRUE(ini.PagingEnabled());
    EXPECT_EQ(ini.ServerKey(), "SRV");
    EXPECT_EQ(ini.LibPathUnexpanded(), "/lib");
}

TEST_F(VelqoraCfgTest, DamagedFileRaisesConfigurationError) {
    const QString file = Write(kConfig, kMinimalIni + "[Paths]\nHelpPath=\xE9t\xE9\n");
    ExpectError<EVelqoraIniError>([] { TVelqoraIni ini; }, "The configuration file '" + file +
                                                               "' is not UTF-8 text (line 4).");
}

// With OverrideSettings on, the file is still found but none of its values are read. Turning the
// override off reads the file and replaces every value set by hand, including the log path, server
// key and paging.
TEST_F(VelqoraCfgTest, OverrideSettingsReadsNothingUntilTurnedOff) {
    Write(kConfig, kMinimalIni + "[Paths]\nHelpPath=/file/help\n");
    TVelqoraIni ini(TVelqoraIni::TLoadStep::Skip);
    ini.SetOverrideSettings(true);
    // Runs the load step that Skip held back at construction.
    ini.Loaded();
    EXPECT_EQ(ini.VelqoraIni(), Path(kConfig));
    EXPECT_EQ(ini.ConnectionString(), "");
    EXPECT_EQ(ini.HelpFilePath(), "");

    ini.SetConnectionString("Provider=SQLite;Data Source=/hand.db");
    ini.SetHelpFilePath("/hand/help");
    ini.SetLogFilePath("/hand/log");
    ini.SetServerKey("HAND");
    ini.SetLibPathUnexpanded("/hand/lib");
    ini.SetPagingEnabled(true);
    ini.SetIsMobile(true);
    EXPECT_EQ(ini.ConnectionString(), "Provider=SQLite;Data Source=/hand.db");
    EXPECT_EQ(ini.HelpFilePath(), "/hand/help");
    EXPECT_EQ(ini.LogFilePath(), "/hand/log");
    EXPECT_EQ(ini.ServerKey(), "HAND");
    EXPECT_EQ(ini.LibPath(), "/hand/lib");
    EXPECT_TRUE(ini.PagingEnabled());
    EXPECT_TRUE(ini.IsMobile());
    ini.SetOverrideIniFileName(true); // detects a mobile installation, but not while overriding
    EXPECT_TRUE(ini.IsMobile());

    ini.SetOverrideSettings(false);
    EXPECT_EQ(ini.ConnectionString(), kMinimalConnStr);
    EXPECT_EQ(ini.HelpFilePath(), "/file/help");
    EXPECT_EQ(ini.LogFilePath(), "");
    EXPECT_EQ(ini.ServerKey(), "");
    EXPECT_FALSE(ini.PagingEnabled());
}

// Each setter throws the base EVqError, not EVelqoraIniError. The checks after the loop show that
// the loaded values are left as they were.
TEST_F(VelqoraCfgTest, SettersRefuseWithoutTheirOverride) {
    Write(kConfig);
    TVelqoraIni ini;
    const struct {
        const char* Message;
        std::function<void()> Set;
    } rows[] = {
        {"Cannot set ConnectionString when OverrideSettings is False",
         [&] { ini.SetConnectionString("Provider=SQLite;Data Source=/other.db"); }},
        {"Cannot set HelpFilePath when OverrideSettings is False",
         [&] { ini.SetHelpFilePath("/help"); }},
        {"Cannot set IsMobile when OverrideSettings is False", [&] { ini.SetIsMobile(true); }},
        {"Cannot set LogFilePath when OverrideSettings is False",
         [&] { ini.SetLogFilePath("/log"); }},
        {"Cannot set PagingEnabled when OverrideSettings is False",
         [&] { ini.SetPagingEnabled(true); }},
        {"Cannot set ServerKey when OverrideSettings is False", [&] { ini.SetServerKey("SRV"); }},
        {"Cannot set LibPathUnexpanded when OverrideSettings is False",
         [&] { ini.SetLibPathUnexpanded("/lib"); }},
        {"Cannot set VelqoraIni when OverrideIniFileName is False",
         [&] { ini.SetVelqoraIni(Path(kConfig)); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Message);
        ExpectError<EVqError>(row.Set, QString::fromUtf8(row.Message));
    }
    EXPECT_EQ(ini.ConnectionString(), kMinimalConnStr);
    EXPECT_EQ(ini.HelpFilePath(), "");
    EXPECT_FALSE(ini.IsMobile());
    EXPECT_FALSE(ini.PagingEnabled());
}

// A relative name resolves against the current folder. A missing file throws and keeps the
// previous file. Turning the override off runs the normal search again and rereads.
TEST_F(VelqoraCfgTest, ChosenFileIsReadAndTurningOverrideOffSearchesAgain) {
    Write(kConfig);
    Write("cwd/Chosen.ini", "[DataProvider]\nConnStr=Provider=SQLite;Data Source=/chosen.db\n");
    TVelqoraIni ini(TVelqoraIni::TLoadStep::Skip);
    ini.SetOverrideIniFileName(true);
    ini.SetVelqoraIni("Chosen.ini");
    EXPECT_EQ(ini.VelqoraIni(), Path("cwd/Chosen.ini"));
    EXPECT_EQ(ini.ConnectionString(), "Provider=SQLite;Data Source=/chosen.db");

    ExpectError<EVelqoraIniError>([&] { ini.SetVelqoraIni("Missing.ini"); },
                                  "File not found: 'Missing.ini'");
    EXPECT_EQ(ini.VelqoraIni(), Path("cwd/Chosen.ini"));

    ini.SetOverrideIniFileName(false);
    EXPECT_EQ(ini.VelqoraIni(), Path(kConfig));
    EXPECT_EQ(ini.ConnectionString(), kMinimalConnStr);
}

// A command-line file turns OverrideIniFileName on for each new object. A relative name resolves
// against the current folder; a missing file fails construction, and the message holds the name as
// it was given.
TEST_F(VelqoraCfgTest, CommandLineFileReplacesTheSearch) {
    Write(kConfig);
    const QString given =
        Write("cwd/given.ini", "[DataProvider]\nConnStr=Provider=SQLite;Data Source=/given.db\n");
    TVelqoraIni::SetCommandLineConfigFile("given.ini");
    const TVelqoraIni ini;
    EXPECT_TRUE(ini.OverrideIniFileName());
    EXPECT_EQ(ini.VelqoraIni(), given);
    EXPECT_EQ(ini.ConnectionString(), "Provider=SQLite;Data Source=/given.db");

    TVelqoraIni::SetCommandLineConfigFile(Path("cwd/absent.ini"));
    ExpectError<EVelqoraIniError>([] { TVelqoraIni ini; },
                                  "File not found: '" + Path("cwd/absent.ini") + "'");
}

// The rows cover an absolute path stripped of doubled slashes, dot parts and a trailing slash; a
// home-relative path; names relative to the configuration file's folder; a link that resolves to
// its target; and a missing path, which is only cleaned.
TEST_F(VelqoraCfgTest, LibPathBecomesAbsolute) {
    const QString file = Write("site/Velqora.Cfg/Velqora.ini");
    ASSERT_TRUE(QDir().mkpath(Path("site/Velqora.Cfg/Lib")));
    // The link points LibLink at Lib, so the canonical form of ./LibLink/ is the Lib folder.
    ASSERT_TRUE(QFile::link(Path("site/Velqora.Cfg/Lib"), Path("site/Velqora.Cfg/LibLink")));
    const struct {
        const char* Value;
        QString Expected;
    } rows[] = {
        {"/usr//lib/./pawn/../pawn/", "/usr/lib/pawn"},
        {"~/pawn/lib", QDir::homePath() + "/pawn/lib"},
        {"Lib", Path("site/Velqora.Cfg/Lib")},
        {"./LibLink/", Path("site/Velqora.Cfg/Lib")},   // canonical when it exists
        {"../Missing/./Lib", Path("site/Missing/Lib")}, // cleaned when it does not
        {"", Path("site/Velqora.Cfg")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Value);
        EXPECT_EQ(TVelqoraIni::ExpandLibPath(file, row.Value), row.Expected);
    }
}

// Answers look-ups as a program table would: with a stored value, or with the default when the
// program is to use the configuration file's own values.
class TFakeConfigInfo final : public TVqCustomConfigInfo {
public:
    // Skip loads no file, and OverrideSettings lets the test set the base values through the
    // setters.
    TFakeConfigInfo() : TVqCustomConfigInfo(TLoadStep::Skip) { SetOverrideSettings(true); }
    void GetProgramList(QStringList&) override {}

    // The answer to every look-up. When it is unset, each look-up returns the default it was
    // handed.
    std::optional<QString> Stored;
    // Each look-up as program, column and default joined by '|', in call order.
    QStringList Lookups;

protected:
    QString LookupProgramValue(const QString& AProgramID, const QString& AColumnName,
                               const QString& ADefault) override {
        Lookups << AProgramID + u'|' + AColumnName + u'|' + ADefault;
        return Stored.value_or(ADefault);
    }
};

// The table is asked only when there is both a program ID and a base value: before the base is
// set, or with an empty ID, the getters return empty without a look-up. The default handed to a
// connection look-up already carries the overlay, and a stored non-empty value is given the
// overlay too.
TEST(VqCustomConfigInfoTest, LooksUpProgramValuesOnlyWhenConfigured) {
    TFakeConfigInfo info;
    IVqProgramConfig& config = info;
    info.Stored = "Provider=SQLite;Data Source=/pawn.db";
    EXPECT_EQ(config.GetConnectString("PAWN"), ""); // no base connection string yet
    EXPECT_EQ(config.GetHelpPath("PAWN"), "");
    EXPECT_EQ(config.GetLogPath("PAWN"), "");

    info.SetConnectionString("Provider=SQLite;Data Source=/base.db");
    info.SetHelpFilePath("/help");
    info.SetLogFilePath("/log");
    info.SetConnectionStringOverlay("User ID=clerk");
    EXPECT_EQ(config.GetConnectString(""), "");
    EXPECT_EQ(config.GetHelpPath(""), "");
    EXPECT_EQ(config.GetLogPath(""), "");
    EXPECT_TRUE(info.Lookups.isEmpty());

    EXPECT_EQ(config.GetConnectString("PAWN"),
              "Provider=SQLite;Data Source=/pawn.db;User ID=clerk");
    info.Stored = QString(); // an empty stored value is not given the overlay
    EXPECT_EQ(config.GetConnectString("PAWN"), "");
    info.Stored.reset();
    EXPECT_EQ(config.GetHelpPath("PAWN"), "/help");
    EXPECT_EQ(config.GetLogPath("CFG"), "/log");
    EXPECT_EQ(info.Lookups,
              QStringList({"PAWN|ConnString|Provider=SQLite;Data Source=/base.db;User ID=clerk",
                           "PAWN|ConnString|Provider=SQLite;Data Source=/base.db;User ID=clerk",
                           "PAWN|HelpFile|/help", "CFG|LogFile|/log"}));
}

} // namespace
