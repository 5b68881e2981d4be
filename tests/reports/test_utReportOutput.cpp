/*
 * Checks how TvqReportOutput finds, loads, calls and unloads a report library. Each test gets a
 * temporary site: a configuration file set as the command-line configuration, a Lib folder, and a
 * call log whose path is exported in REPORT_CALL_LOG. The recording libraries append one line per
 * entry point called to that log, and Calls reads the lines back. A test links a built library
 * into Lib, names it to the output, enables the output (which loads the library and calls
 * Initialize), and then compares the log. Mapped reads /proc/self/maps to tell whether the library
 * is still loaded after disabling.
 */
#include "ErrorOf.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SiteFiles.h"
#include "VelqoraCfg.h"
#include "VqErrors.h"
#include "utReportOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The file name that a configured "PawnPrint.dll" resolves to inside Lib, as the expected paths
// built with LibFile(PawnPrint) show.
const QString PawnPrint = QStringLiteral("libPawnPrint.so");

// Whether the library file is mapped into this process.
bool Mapped(const char* ABuiltLibrary) {
    // Lists every file mapped into this process with its full path, so this check is specific to
    // Linux; a failed open reads as not mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The installed copy is a symbolic link, so the mapped path is the real file's;
    // canonicalFilePath gives that same form for the built library.
    return maps.readAll().contains(
        QFileInfo(QLatin1String(ABuiltLibrary)).canonicalFilePath().toUtf8());
}

// A site whose configuration file names its library folder Lib, and a call log for the
// recording report libraries.
class ReportOutput : public testing::Test {
protected:
    void SetUp() override {
        // The site folder in canonical form; every expected path below is built from it through
        // FLibDir.
        const QDir site(QDir(FDir.path()).canonicalPath());
        // The site stays in effect for the whole test; TearDown sets the command-line
        // configuration back to an empty path.
        TVelqoraIni::SetCommandLineConfigFile(WriteSiteConfiguration(
            site, QStringLiteral("Provider=SQLite;Data Source=site.db"), false));
        site.mkpath(QStringLiteral("Lib"));
        FLibDir = site.filePath(QStringLiteral("Lib"));
        FLog = site.filePath(QStringLiteral("calls.log"));
        // The recording libraries write their calls to this file; TearDown unsets this variable
        // and REPORT_PARAM_COUNT, which one test sets.
        qputenv("REPORT_CALL_LOG", FLog.toUtf8());
    }

    void TearDown() override {
        qunsetenv("REPORT_CALL_LOG");
        qunsetenv("REPORT_PARAM_COUNT");
        TVelqoraIni::SetCommandLineConfigFile(QString());
    }

    // Places a built library in the site's library folder as AName; returns its path there.
    QString Install(const char* ABuiltLibrary, const QString& AName = PawnPrint) {
        const QString path = LibFile(AName);
        // A link rather than a copy, so Mapped can match the built library's canonical path.
        EXPECT_TRUE(QFile::link(QLatin1String(ABuiltLibrary), path));
        return path;
    }

    QString LibFile(const QString& AName) const { return FLibDir + QLatin1Char('/') + AName; }

    // The calls the libraries recorded so far, oldest first.
    QStringList Calls() const {
        QFile log(FLog);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline; with no log file, after
        // ClearCalls or before any call, the result is empty.
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void ClearCalls() { QFile::remove(FLog); }

    // An output on ABuiltLibrary (installed as the ticket printout), enabled, the calls cleared.
    void EnableOn(TvqReportOutput& AOutput, const char* ABuiltLibrary) {
        // Installing must come before SetEnabled, because enabling loads the library and calls
        // Initialize; clearing afterwards leaves only the calls a test makes itself.
        Install(ABuiltLibrary);
        AOutput.SetLibraryFileName(QStringLiteral("PawnPrint.dll"));
        AOutput.SetEnabled(true);
        ClearCalls();
    }

    QTemporaryDir FDir;
    QString FLibDir;
    QString FLog;
};

TEST_F(ReportOutput, LibraryComesFromTheLibraryFolderNeverTheCurrentFolder) {
    // A same-named file planted in the current folder would fail to load if it were taken.
    const QString work = QDir(FDir.path()).filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    for (const QString& planted : {PawnPrint, QStringLiteral("PawnPrint.dll")}) {
        QFile file(QDir(work).filePath(planted));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work);
    // Installed while the planted folder is current, so loading at 441 would hit the planted files
    // if they were looked up there.
    const QString installed = Install(RECORDING_REPORT);

    TvqReportOutput output;
    output.SetLibraryFileName(QStringLiteral("PawnPrint.dll"));
    // The configured name is resolved when it is set: "PawnPrint.dll" becomes Lib/libPawnPrint.so.
    EXPECT_EQ(output.LibraryFileName(), installed);
    output.SetEnabled(true);
    // The current folder is restored before the checks, so a failing expectation does not leave it
    // changed.
    QDir::setCurrent(previous);
    EXPECT_TRUE(output.Enabled());
    // The owner is 0 because no main window is shown; see InitializeIsGivenTheShownMainWindow.
    EXPECT_EQ(Calls(), QStringList{"Initialize|0"});
}

TEST_F(ReportOutput, AnAbsolutePathIsUsedAsItIs) {
    TvqReportOutput output;
    output.SetLibraryFileName(QLatin1String(RECORDING_REPORT));
    EXPECT_EQ(output.LibraryFileName(), QLatin1String(RECORDING_REPORT));
    output.SetEnabled(true);
    EXPECT_TRUE(output.Enabled());
    EXPECT_EQ(Calls(), QStringList{"Initialize|0"});
}

TEST_F(ReportOutput, ALibraryThatCannotBeLoadedIsNamedByTheFileTried) {
    const struct {
        const char* Configured; // nullptr: the default
        QString Expected;
    } cases[] = {{nullptr, LibFile("libOffenseReportPrint.so") + " could not be loaded."},
                 {"Missing.dll", LibFile("libMissing.so") + " could not be loaded."},
                 {"/nonexistent/libReport.so", "/nonexistent/libReport.so could not be loaded."}};
    // One case each: the default OffenseReportPrint.dll, a bare name mapped to lib…so in Lib, and
    // an absolute path kept as written.
    for (const auto& c : cases) {
        TvqReportOutput output;
        if (c.Configured)
            output.SetLibraryFileName(QLatin1String(c.Configured));
        else
            EXPECT_EQ(output.LibraryFileName(), "OffenseReportPrint.dll");
        EXPECT_EQ(ErrorOf([&] { output.SetEnabled(true); }), c.Expected);
        EXPECT_FALSE(output.Enabled());
    }
}

TEST_F(ReportOutput, ALibraryWithoutInitializeIsLeftDisabledAndUnloaded) {
    const QString installed = Install(RECORDING_REPORT_NO_INITIALIZE);
    TvqReportOutput output;
    output.SetLibraryFileName(QStringLiteral("PawnPrint.dll"));
    EXPECT_EQ(ErrorOf([&] { output.SetEnabled(true); }),
              "Procedure Initialize not found in " + installed + ".");
    EXPECT_FALSE(output.Enabled());
    // A library whose load fails part way is not left mapped, and no override cursor is left set.
    EXPECT_FALSE(Mapped(RECORDING_REPORT_NO_INITIALIZE));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Nothing was bound, so nothing was uninitialised.
    EXPECT_EQ(Calls(), QStringList());
}

TEST_F(ReportOutput, InitializeIsGivenTheShownMainWindow) {
    Install(RECORDING_REPORT);
    for (const bool shown : {true, false}) {
        QMainWindow main;
        main.setVisible(shown);
        ClearCalls();
        TvqReportOutput output;
        output.SetLibraryFileName(QStringLiteral("PawnPrint.dll"));
        output.SetEnabled(true);
        // Initialize gets the shown main window's address, recorded as a decimal number, or 0 when
        // the window is hidden.
        const quintptr owner = shown ? quintptr(&main) : 0;
        EXPECT_EQ(Calls(), QStringList{QStringLiteral("Initialize|%1").arg(owner)})
            << "shown: " << shown;
    }
}

TEST_F(ReportOutput, ReportCallsCarryTheOutputsValues) {
    TvqReportOutput output;
    EnableOn(output, RECORDING_REPORT);
    output.SetReportNumber(QStringLiteral("VPD26PWN000001"));
    output.SetUserName(QStringLiteral("Zo\u00eb"));
    output.SetIsCopy(true);
    output.SetUsePreviewer(false);
    bool wasPrinted = false;
    const struct {
        std::function<void()> Operation;
        const char* Call;
    } cases[] = {
        {[&] { output.Preview(); }, "PreviewReport2|VPD26PWN000001|Zo\u00eb|1|0|0"},
        // The library is told it was printed, and says it was not.
        {[&] { output.PreviewEx(wasPrinted); }, "PreviewReport3|VPD26PWN000001|Zo\u00eb|1|0|0|1"},
        {[&] { output.Print(); }, "PrintReport|VPD26PWN000001|Zo\u00eb|1|0"},
        {[&] { output.SaveToPDF(QStringLiteral("/tmp/t\u00e9.pdf")); },
         "SaveReportToPDF|/tmp/t\u00e9.pdf|VPD26PWN000001|Zo\u00eb|1|0"},
        {[&] { output.Design(); }, "DesignReport|VPD26PWN000001|Zo\u00eb|1|0"},
        {[&] { output.SetLabels(); }, "SetLabels|VPD26PWN000001|Zo\u00eb|1|0"},
        {[&] { output.SetReportID(QStringLiteral("R-9")); }, "SetReportID|R-9"},
        {[&] { output.CreatePreviewer(); }, "CreatePreviewer"},
        {[&] { output.ResetPreview(); }, "ResetPreview"},
        {[&] { output.FreePreviewer(); }, "FreePreviewer"},
    };
    // The log is cleared before each case, so each operation must make exactly one call with these
    // fields.
    for (const auto& c : cases) {
        ClearCalls();
        c.Operation();
        EXPECT_EQ(Calls(), QStringList{QString::fromUtf8(c.Call)});
    }
    EXPECT_FALSE(wasPrinted);
}

TEST_F(ReportOutput, WithoutTheNewerPreviewsTheFirstPreviewIsCalled) {
    TvqReportOutput output;
    // This library has only the required entry points, so both Preview and PreviewEx fall back to
    // PreviewReport, and PreviewEx then sets wasPrinted to true.
    EnableOn(output, RECORDING_REPORT_REQUIRED_ONLY);
    output.SetReportNumber(QStringLiteral("T-1"));
    output.SetUserName(QStringLiteral("JSMITH"));
    output.Preview();
    bool wasPrinted = false;
    output.PreviewEx(wasPrinted);
    EXPECT_TRUE(wasPrinted);
    EXPECT_EQ(Calls(),
              (QStringList{"PreviewReport|T-1|JSMITH|0|0", "PreviewReport|T-1|JSMITH|0|0"}));
}

TEST_F(ReportOutput, MissingOptionalEntryPointsAreReported) {
    TScriptedPrompts prompts;
    TvqReportOutput output;
    EnableOn(output, RECORDING_REPORT_REQUIRED_ONLY);
    const QString library = LibFile(PawnPrint);
    const struct {
        std::function<void()> Operation;
        const char* Procedure;
    } failing[] = {
        {[&] { output.SaveToPDF(QStringLiteral("out.pdf")); }, "SaveReportToPDF"},
        {[&] { output.ParamCount(); }, "GetParamCount"},
        {[&] {
             QStringList names;
             output.GetParamNames(names);
         },
         "GetParamNames"},
        {[&] { output.GetParamValue(QStringLiteral("A")); }, "GetParamValue"},
        {[&] { output.SetParamValue(QStringLiteral("A"), 1); }, "SetParamValue"},
    };
    // Each of these throws "Procedure X not found in path." naming the library file, rather than
    // calling into it.
    for (const auto& f : failing)
        EXPECT_EQ(ErrorOf(f.Operation), QStringLiteral("Procedure %1 not found in %2.")
                                            .arg(QLatin1String(f.Procedure), library));
    // Design and SetLabels do not throw here; each shows a prompt, and the first prompt is of the
    // information kind.
    output.Design();
    output.SetLabels();
    EXPECT_EQ(prompts.Texts(), (QStringList{"This report does not support designing.",
                                            "DLLSetLabels was not assigned."}));
    EXPECT_EQ(prompts.Shown().value(0).Kind, "information");
    EXPECT_FALSE(output.ParamsEditable());
    EXPECT_EQ(Calls(), QStringList());
}

TEST_F(ReportOutput, ParametersGoThroughTheLibrarysBuffers) {
    TvqReportOutput output;
    // ParamsEditable is false before a library is enabled and false again for the required-only
    // library above.
    EXPECT_FALSE(output.ParamsEditable());
    EnableOn(output, RECORDING_REPORT);
    EXPECT_TRUE(output.ParamsEditable());
    EXPECT_EQ(output.ParamCount(), 4);

    // Empty names are left out; a name that fills its buffer comes back whole.
    QStringList names{"stale"};
    output.GetParamNames(names);
    // ParamCount is 4 but only three names come back, because the empty one is dropped; the stale
    // entry is replaced. "GetParamNames|4|25" shows four entries of 25 each, which the 25-letter
    // name exactly fills.
    EXPECT_EQ(names, (QStringList{"FromDate=", "ABCDEFGHIJKLMNOPQRSTUVWXY=", "Agency="}));

    EXPECT_EQ(output.GetParamValue(QStringLiteral("Agency")).toString(),
              QStringLiteral("Polic\u00eda \u2013 VPD"));
    EXPECT_EQ(output.GetParamValue(QStringLiteral("Cut")).toString(), "AB");
    EXPECT_EQ(output.GetParamValue(QStringLiteral("Long")).toString(), QString(255, u'x'));

    output.SetParamValue(QStringLiteral("Limit"), 42);
    output.SetParamValue(QStringLiteral("Limit"), QVariant());
    output.SetParamValue(QStringLiteral("Owner"), QStringLiteral("Zo\u00eb"));
    // GetParamNames asks for the count itself, hence the second GetParamCount; values are read
    // through a 255-long buffer; a null QVariant is sent as an empty value.
    EXPECT_EQ(Calls(), (QStringList{"GetParamCount", "GetParamCount", "GetParamNames|4|25",
                                    "GetParamValue|Agency|255", "GetParamValue|Cut|255",
                                    "GetParamValue|Long|255", "SetParamValue|Limit|42",
                                    "SetParamValue|Limit|", "SetParamValue|Owner|Zo\u00eb"}));
}

TEST_F(ReportOutput, AtMostFiftyNamesAreRead) {
    TvqReportOutput output;
    EnableOn(output, RECORDING_REPORT);
    // Makes the recording library report this parameter count; 50 is accepted and passed on as the
    // number of names.
    qputenv("REPORT_PARAM_COUNT", "50");
    QStringList names;
    output.GetParamNames(names);
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(Calls(), (QStringList{"GetParamCount", "GetParamNames|50|25"}));

    ClearCalls();
    qputenv("REPORT_PARAM_COUNT", "51");
    // At 51, GetParamNames stops after GetParamCount with "Range check error" and never calls the
    // library's GetParamNames.
    EXPECT_EQ(ErrorOf([&] { output.GetParamNames(names); }), "Range check error");
    EXPECT_EQ(Calls(), QStringList{"GetParamCount"});
}

TEST_F(ReportOutput, DisablingUninitializesAndUnloads) {
    {
        TvqReportOutput output;
        EnableOn(output, RECORDING_REPORT);
        EXPECT_TRUE(Mapped(RECORDING_REPORT));
        output.SetEnabled(false);
        EXPECT_FALSE(output.Enabled());
        EXPECT_FALSE(Mapped(RECORDING_REPORT));
        // A second disable makes no second Uninitialize call.
        output.SetEnabled(false);
        EXPECT_EQ(Calls(), QStringList{"Uninitialize"});

        // Once disabled, the report operations refuse instead of calling into nothing.
        EXPECT_EQ(ErrorOf([&] { output.Preview(); }),
                  "The report library " + LibFile(PawnPrint) + " is not loaded.");

        // Re-enabled and cleared so that the destructor's Uninitialize is the only call left in
        // the log.
        output.SetEnabled(true);
        ClearCalls();
    }
    // Destroying an enabled output disables it.
    EXPECT_EQ(Calls(), QStringList{"Uninitialize"});
    EXPECT_FALSE(Mapped(RECORDING_REPORT));
}

TEST_F(ReportOutput, OutputsSharingALibraryDisableOneAtATime) {
    TvqReportOutput first;
    TvqReportOutput second;
    EnableOn(first, RECORDING_REPORT);
    second.SetLibraryFileName(QStringLiteral("PawnPrint.dll"));
    second.SetEnabled(true);
    first.SetEnabled(false);
    // The library stays mapped while another output still has it enabled; only the last disable
    // unmaps it.
    EXPECT_TRUE(Mapped(RECORDING_REPORT));
    second.Print();
    second.SetEnabled(false);
    EXPECT_FALSE(Mapped(RECORDING_REPORT));
    // Each output makes its own Initialize and Uninitialize, and second's Print carries an empty
    // report number and user name because none were set.
    EXPECT_EQ(Calls(),
              (QStringList{"Initialize|0", "Uninitialize", "PrintReport|||0|0", "Uninitialize"}));
}
} // namespace
