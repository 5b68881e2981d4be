#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Outcome {
    int ExitCode;
    QString Output;
};

Outcome RunAdmin(const QStringList& AArguments) {
    QProcess p;
    p.start(PAWN_ADMIN_PATH, AArguments);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput())};
}

TEST(PawnAdmin, CreatesASiteAndRefusesBadRequestsInOneLine) {
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    const Outcome created = RunAdmin({"init", "--site", site, "--agency", "vpd"});
    ASSERT_EQ(created.ExitCode, 0) << created.Output.toStdString();
    const Outcome check = RunAdmin({"check", "--config", site + "/Velqora.Cfg/Velqora.ini"});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_TRUE(check.Output.contains("PAWN: connected to site")) << check.Output.toStdString();

    const struct {
        QStringList Arguments;
        const char* Says;
    } refusals[] = {
        {{"init", "--site", site}, "exists already"},
        {{"init", "--site", dir.filePath("other"), "--agency", "TOOLONG"},
         "The agency abbreviation must be 2 to 4 letters or digits, not 'TOOLONG'."},
        {{"init", "--site", dir.filePath("pg"), "--postgres",
          "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Initial Catalog=x;User ID=u;Password=pw1"},
         "Cannot connect program \"CFG\""},
        {{"init"}, "init needs --site FOLDER."},
        {{"frobnicate"}, "Unknown command 'frobnicate'"},
    };
    for (const auto& r : refusals) {
        const Outcome o = RunAdmin(r.Arguments);
        EXPECT_EQ(o.ExitCode, 2) << o.Output.toStdString();
        EXPECT_TRUE(o.Output.contains(r.Says)) << o.Output.toStdString();
        EXPECT_EQ(o.Output.trimmed().count('\n'), 0) << o.Output.toStdString();
        EXPECT_FALSE(o.Output.contains("pw1"));
    }
    EXPECT_FALSE(QDir(dir.filePath("other")).exists());
    EXPECT_FALSE(QDir(dir.filePath("pg")).exists());
}
} // namespace
