#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "VqCrashReporter.h"
#include "VqErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// A report names the program, its version and, once somebody signed in, the user with the
// details the sign-in gave; it lands in the log folder and the message is shown.
TEST(CrashReporter, WritesTheReportWithTheUsersDetailsAndShowsTheMessage) {
    QTemporaryDir logs;
    TScriptedPrompts prompts;
    TVqCrashReporter& reporter = TVqCrashReporter::Instance();
    reporter.SetLogFolder(logs.path());
    reporter.SetProgram("Pawn Transactions", "1.2.3");
    reporter.SetUser("JDOE", "Velqora Police Department");
    reporter.SetCustomField("PerNo", "P200");
    reporter.SetCustomField("AgencyAbbrev", "VPD");
    reporter.SetCustomField("PerNo", "P201"); // replaced in place

    const QString path = reporter.Notify(EDatabaseError("The server went away."));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(logs.path()).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    for (const char* line : {"Program: Pawn Transactions", "Version: 1.2.3", "User: JDOE",
                             "Agency: Velqora Police Department", "PerNo: P201",
                             "AgencyAbbrev: VPD", "Message: The server went away.", "Backtrace:"})
        EXPECT_TRUE(report.contains(QLatin1String(line))) << line << "\n" << report.toStdString();
    EXPECT_EQ(report.count("PerNo:"), 1);
    EXPECT_EQ(prompts.Texts(), QStringList{"The server went away."});
    EXPECT_EQ(prompts.Shown()[0].Kind, "error");

    // After sign-out the user's details travel no more; without a log folder the temp folder
    // takes the report.
    reporter.ClearUser();
    reporter.SetLogFolder(logs.filePath("missing"));
    EXPECT_EQ(reporter.LogFolder(), QDir::tempPath());
    const QString text = reporter.ReportText("Again", QString());
    EXPECT_FALSE(text.contains("JDOE"));
    EXPECT_FALSE(text.contains("PerNo"));
}

// The report is whole on disk by the time its message is shown, so killing the program at the
// message loses nothing.
TEST(CrashReporter, ReportIsCompleteWhenItsMessageIsShown) {
    QTemporaryDir logs;
    TScriptedPrompts prompts;
    TVqCrashReporter& reporter = TVqCrashReporter::Instance();
    reporter.SetLogFolder(logs.path());
    QByteArray atPrompt;
    int reportsAtPrompt = 0;
    prompts.SetOnShow([&](const TScriptedPrompts::TPrompt&) {
        const QStringList reports = QDir(logs.path()).entryList({"Crash-*.txt"}, QDir::Files);
        reportsAtPrompt = int(reports.size());
        QFile file(QDir(logs.path()).filePath(reports.value(0)));
        if (file.open(QIODevice::ReadOnly))
            atPrompt = file.readAll();
    });
    const QString path = reporter.Notify(QStringLiteral("The disk is full."));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(prompts.Texts(), QStringList{"The disk is full."});
    EXPECT_EQ(reportsAtPrompt, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("Message: The disk is full.\nBacktrace:\n"))
        << written.toStdString();
    EXPECT_EQ(atPrompt.toStdString(), written.toStdString());
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// Steps that fail are reported and go no further; a quiet abort is not reported.
TEST(CrashReporter, ReportedStepsSwallowTheirErrors) {
    QTemporaryDir logs;
    TScriptedPrompts prompts;
    TVqCrashReporter::Instance().SetLogFolder(logs.path());
    bool after = false;
    EXPECT_FALSE(RunReported([&] {
        throw EVqError("Cannot read the settings.");
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_FALSE(RunReported([] { throw EAbort(); }));
    EXPECT_TRUE(RunReported([] {}));
    EXPECT_EQ(prompts.Texts(), QStringList{"Cannot read the settings."});
    EXPECT_EQ(QDir(logs.path()).entryList(QDir::Files).size(), 1);
}
// A fatal signal leaves a report with what was known before it came.
TEST(CrashReporterDeathTest, FatalSignalsLeaveAReport) {
    // The child must write into this test's folder, so it is forked, not started afresh.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir logs;
    TVqCrashReporter& reporter = TVqCrashReporter::Instance();
    reporter.SetLogFolder(logs.path());
    reporter.SetProgram("Pawn Transactions", "1.2.3");
    reporter.SetUser("JDOE", "Velqora Police Department");
    EXPECT_DEATH(
        {
            reporter.InstallHandlers();
            std::raise(SIGSEGV);
        },
        "User: JDOE(.|\n)*Message: fatal signal");
    const QStringList reports = QDir(logs.path()).entryList({"Crash-*.txt"}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    QFile file(QDir(logs.path()).filePath(reports[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray report = file.readAll();
    EXPECT_TRUE(report.contains("Version: 1.2.3")) << report.toStdString();
    EXPECT_TRUE(report.contains("Backtrace:")) << report.toStdString();
}
} // namespace
