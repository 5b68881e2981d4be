#include <QDir>
#include <QFile>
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
    const QString password = dir.filePath("password");
    const QString weak = dir.filePath("weak");
    for (const auto& [file, text] : {std::pair{password, "Secret2026\n"}, {weak, "short\n"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const Outcome created =
        RunAdmin({"init", "--site", site, "--agency", "vpd", "--admin-password-file", password});
    ASSERT_EQ(created.ExitCode, 0) << created.Output.toStdString();
    const Outcome check = RunAdmin({"check", "--config", site + "/Velqora.Cfg/Velqora.ini"});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_TRUE(check.Output.contains("PAWN: connected to site")) << check.Output.toStdString();

    const struct {
        QStringList Arguments;
        const char* Says;
    } refusals[] = {
        {{"init", "--site", site, "--admin-password-file", password}, "exists already"},
        {{"init", "--site", dir.filePath("nopw")},
         "The ADMIN password comes from --password-file or from the terminal."},
        {{"init", "--site", dir.filePath("weak"), "--admin-password-file", weak},
         "The password must be 8 to 15 characters long."},
        {{"init", "--site", dir.filePath("other"), "--agency", "TOOLONG"},
         "The agency abbreviation must be 2 to 4 letters or digits, not 'TOOLONG'."},
        {{"init", "--site", dir.filePath("pg"), "--admin-password-file", password, "--postgres",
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

    // Users and their access levels.
    const QString config = site + "/Velqora.Cfg/Velqora.ini";
    const Outcome added = RunAdmin({"user", "add", "jsmith", "P100", "Smith", "John", "--config",
                                    config, "--password-file", password});
    EXPECT_EQ(added.ExitCode, 0) << added.Output.toStdString();
    EXPECT_EQ(RunAdmin({"user", "grant", "JSMITH", "RMS", "PAWN", "RUN", "FA", "--config", config})
                  .ExitCode,
              0);
    const Outcome listed = RunAdmin({"user", "list", "--config", config});
    EXPECT_TRUE(listed.Output.contains("JSMITH P100 RMS/PAWN/RUN FA"))
        << listed.Output.toStdString();
    EXPECT_TRUE(listed.Output.contains("ADMIN ADMIN RMS/PAWN/RUN FA"))
        << listed.Output.toStdString();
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
    EXPECT_FALSE(RunAdmin({"user", "list", "--config", config}).Output.contains("JSMITH P100 RMS"));
    EXPECT_FALSE(QDir(dir.filePath("nopw")).exists());
}
} // namespace
