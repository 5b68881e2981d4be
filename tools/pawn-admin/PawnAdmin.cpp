// pawn-admin: the administrators' command line.
//   pawn-admin init --site DIR [--postgres CONNECTION-STRING] [--agency ABBR]
//                   [--agency-name NAME] [--password-file FILE]
//                   [--demo [--tickets N] [--seed S]]
//       creates a site: its database (the SQLite file DIR/data/site.db, or the PostgreSQL
//       database given, whose connection string holds no password) and, once that is complete,
//       its configuration file DIR/Velqora.Cfg/Velqora.ini (mode 0644: every user of the
//       workstation reads it), whose library folder is that of this pawn-admin's installation.
//       Run again on a site whose init stopped, it finishes that site; a finished site it
//       refuses.
//   pawn-admin config [--config FILE]     the configuration file and every program's connection
//                                         (passwords shown as ****)
//   pawn-admin programs [--config FILE]   lists the programs the site connects.
//   pawn-admin check [--config FILE]      connects every program and reports each.
//   pawn-admin upgrade [--config FILE]    brings the site's schema to this program's version.
//   pawn-admin user add|passwd|grant|revoke|unlock|list ... [--config FILE]
//                   [--password-file FILE]
//       manages users and their access levels (see UserCommands.h).
//   pawn-admin import --format NAME [--shop MBINO] FILE... | --pending [--format NAME] | --watch
//       imports pawn shops' export files (see ImportCommands.h).
//   pawn-admin COMMAND --help             that command's arguments.
// Without --config the configuration file is found as the program finds its own. Passwords are
// stored in capitals, as the sign-in dialog sends what is typed. A refusal (bad arguments, a site
// folder that exists, a server that cannot be reached) prints one line and exits with status 2;
// other failures exit with status 1.
#include "DemoData.h"
#include "ImportCommands.h"
#include "SiteBuild.h"
#include "SiteFiles.h"
#include "SiteSeed.h"
#include "UserCommands.h"
#include "VelqoraCfg.h"
#include "VqConfigInfo.h"
#include "VqDBLib.h"
#include "VqFormat.h"
#include "VqSQLDatabase.h"
#include "VqSchemaManager.h"
#include "VqServerFunctions.h"
#include "VqSystemInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <iostream>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {
// A refusal: said in one line, exit status 2.
class ERefused : public EVqError {
public:
    using EVqError::EVqError;
};

// The agency abbreviation starts every document number (abbreviation, year, type, sequence:
// at most 15 characters), so it is kept short and plain.
QString checkedAgency(const QString& AAbbrev) {
    // The value is trimmed and put in capitals before the check; for example, " vpd " becomes
    // "VPD". The message quotes the value as it was given.
    const QString abbrev = AAbbrev.trimmed().toUpper();
    // Static, so the pattern is compiled once.
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9]{2,4}$"));
    if (!valid.match(abbrev).hasMatch())
        throw ERefused(QStringLiteral("The agency abbreviation must be 2 to 4 letters or digits, "
                                      "not '%1'.")
                           .arg(AAbbrev));
    return abbrev;
}

// A password from a file (its first line) or typed at the terminal without echo; never from
// the command line, where other users of the machine could read it.
QString readPassword(const QString& AFileName, const QString& AUserName) {
    if (!AFileName.isEmpty()) {
        QFile file(AFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw ERefused(QStringLiteral("Cannot read the password file %1.").arg(AFileName));
        // Only the first line is read. trimmed drops its line ending and any surrounding spaces.
        return QString::fromUtf8(file.readLine()).trimmed();
    }
    // With no terminal, for example when input comes from a pipe, the command is refused rather
    // than reading a password from standard input.
    if (!isatty(STDIN_FILENO))
        throw ERefused(QStringLiteral("The %1 password comes from --password-file or from the "
                                      "terminal.")
                           .arg(AUserName));
    termios saved{};
    // The terminal's settings are saved first so that echo can be put back exactly as it was after
    // the read.
    tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    // The prompt goes to standard error, which leaves standard output for the command's results.
    std::cerr << "Password for " << AUserName.toStdString() << ": " << std::flush;
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::string line;
    std::getline(std::cin, line);
    // Echo is restored straight after the read. The newline that follows stands in for the Enter
    // key, which was not echoed.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << std::endl;
    return QString::fromStdString(line).trimmed();
}

QString adminPasswordHash(const QString& AFileName) {
    try {
        // The hash is made for the user name ADMIN together with the password read.
        return SignInPasswordHash(QStringLiteral("ADMIN"),
                                  readPassword(AFileName, QStringLiteral("ADMIN")));
    } catch (const ERefused&) {
        throw;
    } catch (const EVqError& e) {
        throw ERefused(e.Message());
    }
}

// The user commands connect through the configuration file as the program EMPMAST. A password is
// read only when the verb needs one. The prompt names the second argument in capitals, so "user
// passwd smith" asks for "Password for SMITH".
int userCommand(const QStringList& AArguments, const QString& APasswordFile) {
    TVqConfigInfo config;
    TVqSQLDatabase db;
    db.SetVqConfigInfo(&config);
    db.SetProgramName(QStringLiteral("EMPMAST"));
    const QString password = UserCommandNeedsPassword(AArguments)
                                 ? readPassword(APasswordFile, AArguments.value(1).toUpper())
                                 : QString();
    try {
        // Any EVqError from the command becomes a refusal: one line and status 2.
        const QString said = RunUserCommand(db, AArguments, password);
        // Only a command that has something to say prints a line.
        if (!said.isEmpty())
            std::cout << said.toStdString() << "\n";
    } catch (const EVqError& e) {
        throw ERefused(e.Message());
    }
    return 0;
}

// The primary agency of a site whose first data is in place.
QString primaryAgency(TVqSQLDatabase& ADatabase) {
    return QueryScalar(ADatabase,
                       QStringLiteral("SELECT ORG_ABBREV FROM CFGAGNCY WHERE [PRIMARY] = 1"))
        .toString();
}

// Makes the site, or finishes one that an earlier init began and did not finish: the database
// steps it finds done are skipped, the others run, and the configuration file comes last.
int initSite(const QString& ASiteDir, QString AConnectString, const TSiteSeedOptions& ASeed,
             std::optional<TDemoOptions> ADemo) {
    // Made absolute, so messages and the configuration file hold the full path whatever the
    // current folder is.
    const QDir site(QFileInfo(ASiteDir).absoluteFilePath());
    const TSiteFolder folder = SiteFolderState(site);
    // A folder that holds a finished site, and a folder with something else in it, are both
    // refused before any database is opened.
    if (folder == TSiteFolder::Complete)
        throw ERefused(QStringLiteral("The folder %1 holds a site already (%2); init does not "
                                      "change an existing site. 'pawn-admin upgrade --config %2' "
                                      "brings it to this program's version.")
                           .arg(site.path(), SiteConfigFile(site)));
    if (folder == TSiteFolder::Other)
        throw ERefused(QStringLiteral("The folder %1 exists already and holds no site that init "
                                      "began; a site is made in a new folder.")
                           .arg(site.path()));
    // With no --postgres, the site's database is the SQLite file data/site.db inside the site
    // folder.
    if (AConnectString.isEmpty())
        AConnectString = QStringLiteral("Provider=SQLite;Data Source=%1")
                             .arg(site.filePath(QStringLiteral("data/site.db")));
    TVqSQLDatabase db;
    db.SetProgramName(QStringLiteral("CFG"));
    // Lets the connection create a database that does not exist yet.
    db.Options().CreateIfMissing = true;
    db.SetConnectString(AConnectString);
    try {
        // The connection is made only when the engine reports that the site's database already
        // exists. Errors from parsing the string or from connecting become refusals.
        const TVqConnectionParams params = TVqConnectionParams::Parse(AConnectString, "CFG");
        if (EngineTraits(params.Engine).SiteExists(params))
            db.Connect();
    } catch (const EVqError& e) {
        throw ERefused(e.Message());
    }
    // A finished site's database is never touched again: at most its configuration file, lost
    // when an init stopped right before writing it, is written.
    const bool complete = db.Connected() && SiteStepDone(db, TSiteStep::Programs);
    // A finished database cannot be given a new folder: init never starts over on top of a
    // complete site.
    if (complete && folder == TSiteFolder::New)
        throw ERefused(QStringLiteral("The database %1 holds a site already; init makes a site in "
                                      "an empty database. Workstations reach that site through "
                                      "a copy of its Velqora.Cfg folder.")
                           .arg(db.DatabaseName()));
    // The folders are made only after every refusal above, so a refused init leaves no folder
    // behind.
    MakeSiteFolders(site);

    // The steps run in this order: Schema, FirstData, DemoData when it applies, and Programs
    // always last, because that step marks the site complete.
    QList<TSiteStep> steps{TSiteStep::Schema, TSiteStep::FirstData};
    const bool demoDone = SiteStepDone(db, TSiteStep::DemoData);
    // Demonstration data counts when it is already there, so that it is reported, or when --demo
    // is asked for on an unfinished site. On a complete site, --demo has no effect.
    if (demoDone || (ADemo && !complete))
        steps.append(TSiteStep::DemoData);
    steps.append(TSiteStep::Programs);
    QList<TSiteStep> remaining;
    QStringList found;
    for (const TSiteStep step : steps) {
        // On a complete site every step counts as found. Otherwise each step not yet done is
        // queued. For example, with only Schema done, found holds Schema and remaining holds
        // FirstData, Programs and perhaps DemoData.
        if (!complete && !SiteStepDone(db, step)) {
            remaining.append(step);
            continue;
        }
        QString what = SiteStepName(step);
        // The agency is read from the database because the --agency given now is not applied to
        // data that is already there.
        if (step == TSiteStep::FirstData)
            what += QStringLiteral(" (agency %1; ADMIN keeps the password given then)")
                        .arg(primaryAgency(db));
        else if (step == TSiteStep::DemoData)
            what += QStringLiteral(" (DEMO_LA keeps the password shown then)");
        found.append(what);
    }
    if (!found.isEmpty())
        std::cout << "Continuing the site that an earlier init began; it has "
                  << found.join(QStringLiteral(", ")).toStdString() << ".\n";
    // The queued steps run in the order of the list above.
    for (const TSiteStep step : remaining) {
        if (step != TSiteStep::DemoData) {
            RunSiteStep(db, step, ASeed, nullptr);
            continue;
        }
        // The limited demonstration user gets a password of its own, shown once.
        const QString limited = NewLimitedDemoPassword();
        ADemo->LimitedPasswordHash = SignInPasswordHash(QStringLiteral("DEMO_LA"), limited);
        QElapsedTimer timer;
        timer.start();
        const qint64 rows = RunSiteStep(db, step, ASeed, &*ADemo);
        // The elapsed time is held to at least 1 ms so the rate never divides by zero; for
        // example, 3000 rows in 1500 ms is 1.5 s, or 2000 rows/s.
        const double seconds = std::max(timer.elapsed(), qint64(1)) / 1000.0;
        std::cout << "Demonstration data: " << rows << " ticket, item and hit rows in " << seconds
                  << " s (" << qint64(rows / seconds) << " rows/s)\n";
        std::cout << "DEMO_LA password: " << limited.toStdString() << "\n";
    }
    // The demonstration data brings the desktop user, who signs in through the system.
    // The site's programs load the run-time libraries and show the help that came with this
    // pawn-admin.
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The configuration file is written only after every database step has succeeded. Its third
    // argument is true when demonstration data was found or has just been added.
    WriteSiteConfiguration(site, AConnectString,
                           demoDone || remaining.contains(TSiteStep::DemoData),
                           SiteLibraryFolder(programFolder), SiteHelpFolder(programFolder));
    // "Created" when no earlier step was found, "Finished" when this run completed an earlier
    // init.
    std::cout << (found.isEmpty() ? "Created the site " : "Finished the site ")
              << site.path().toStdString() << "\n";
    return 0;
}

int showConfig() {
    TVqConfigInfo config;
    std::cout << "Configuration file: " << config.VelqoraIni().toStdString() << "\n";
    std::cout << "Library folder: " << config.LibPath().toStdString() << "\n";
    // Connection strings are shown through MaskedConnectionString, so passwords appear as ****.
    std::cout << "Base connection: "
              << MaskedConnectionString(config.ConnectionString()).toStdString() << "\n";
    QStringList programs;
    config.GetProgramList(programs);
    for (const auto& p : programs)
        std::cout << p.toStdString() << ": "
                  << MaskedConnectionString(config.GetConnectString(p)).toStdString() << "\n";
    return 0;
}

int upgradeSite() {
    TVqConfigInfo config;
    TVqSQLDatabase db;
    db.SetVqConfigInfo(&config);
    db.SetProgramName(QStringLiteral("CFG"));
    // The version is read before and after; for example, "Schema version 7 -> 9 (2 steps)".
    const int before = SiteSchemaVersion(db);
    const int steps = UpgradeSiteSchema(db);
    std::cout << "Schema version " << before << " -> " << SiteSchemaVersion(db) << " (" << steps
              << (steps == 1 ? " step)\n" : " steps)\n");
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

// Each program gets a database object and connection of its own. One failure is reported and the
// others are still tried; any failure makes the status 1.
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
// The site commands' configuration file: the one --config names, or the one found as the
// program finds its own, from this pawn-admin's folder.
void requireConfiguration(bool AGiven) {
    // With --config, the search is skipped and the file named is used.
    if (AGiven)
        return;
    try {
        // Called only so that a missing file is refused here, with the explanation below; the file
        // found is not kept.
        TVelqoraIni::FindConfigFile();
    } catch (const EVelqoraIniError& e) {
        throw ERefused(e.Message() +
                       QStringLiteral(" pawn-admin looks for Velqora.Cfg/Velqora.ini as the "
                                      "program does: beside the installation folder Velqora.App "
                                      "that holds it (else in the current folder), at the root of "
                                      "its file system, then on every mounted disk. --config "
                                      "FILE names the file."));
    }
}

// What "pawn-admin COMMAND --help" shows.
struct TCommandHelp {
    QString Name;
    QString Usage;
    QString Description;
    QList<QCommandLineOption> Options;
};

// Built only when help is asked for, from the same option objects the parser uses. The note about
// how the configuration file is found is added to every site command but not to init.
QList<TCommandHelp> CommandHelp(const QCommandLineOption& AConfig,
                                const QList<QCommandLineOption>& AInitOptions,
                                const QCommandLineOption& APasswordFile,
                                const QList<QCommandLineOption>& AImportOptions) {
    const QString found =
        QStringLiteral("\nWithout --config the configuration file is found as the program finds "
                       "its own: Velqora.Cfg/Velqora.ini beside the installation folder "
                       "Velqora.App (else in the current folder), at the root of the file "
                       "system, or on a mounted disk.");
    return {
        {QStringLiteral("init"),
         QStringLiteral("init --site FOLDER [--postgres STRING] [--agency ABBR] "
                        "[--agency-name NAME] [--password-file FILE] [--demo [--tickets N] "
                        "[--seed S]]"),
         QStringLiteral(
             "Creates a site: its database (the SQLite file FOLDER/data/site.db, or the empty "
             "PostgreSQL database that --postgres names) with its schema, the primary agency, "
             "the code lists, the access catalogue and the administrator ADMIN, whose password "
             "is read from --password-file or typed at the terminal; then its configuration file "
             "FOLDER/Velqora.Cfg/Velqora.ini, which every user of the workstation can read and "
             "whose library folder (LibPath) is that of this pawn-admin's installation. --demo "
             "adds demonstration data and prints the password of its limited user DEMO_LA once. "
             "Run again on a site whose init stopped, init finishes it."),
         AInitOptions},
        {QStringLiteral("config"),
         QStringLiteral("config [--config FILE]"),
         QStringLiteral("Shows the configuration file and every program's connection string, "
                        "with passwords as ****.") +
             found,
         {AConfig}},
        {QStringLiteral("programs"),
         QStringLiteral("programs [--config FILE]"),
         QStringLiteral("Lists the programs that the site connects.") + found,
         {AConfig}},
        {QStringLiteral("check"),
         QStringLiteral("check [--config FILE]"),
         QStringLiteral("Connects every program of the site and says how each went.") + found,
         {AConfig}},
        {QStringLiteral("upgrade"),
         QStringLiteral("upgrade [--config FILE]"),
         QStringLiteral("Brings the site's schema to this program's version.") + found,
         {AConfig}},
        {QStringLiteral("user"),
         QStringLiteral("user VERB ARGUMENTS [--config FILE] "
                        "[--password-file FILE]"),
         QStringLiteral(
             "Manages the users of the site and their access levels:\n"
             "  user add NAME PERNO [LAST FIRST]   adds a user (and the employee PERNO when "
             "there is none), who must change the password given at the first sign-in\n"
             "  user passwd NAME                   sets a new password, to be changed at the "
             "next sign-in\n"
             "  user grant NAME SUITE MODULE SECTION LEVEL\n"
             "                                     gives a level (XX none, LA limited, FA full) "
             "of the access catalogue\n"
             "  user revoke NAME SUITE MODULE SECTION\n"
             "                                     takes the level away\n"
             "  user unlock NAME                   clears the failed sign-ins that locked the "
             "name\n"
             "  user list                          users, personnel numbers and levels\n"
             "A user starts the program with LA (limited) or FA (full) of RMS PAWN RUN:\n"
             "  pawn-admin user grant NAME RMS PAWN RUN FA\n"
             "Passwords come from --password-file or the terminal and are stored in capitals, "
             "as the sign-in dialog sends what is typed.") +
             found,
         {AConfig, APasswordFile}},
        {QStringLiteral("import"),
         QStringLiteral("import --format NAME [--shop MBINO] FILE... | import --pending "
                        "[--format NAME] | import --watch [--config FILE]"),
         QStringLiteral(
             "Imports pawn shops' export files as the Pawn Import window does, both passes: "
             "the records are staged, then made into tickets, items and customers.\n"
             "  import --format NAME [--shop MBINO] FILE...\n"
             "                                     imports each file: NAME is the shop's "
             "package (Leads Online, Leads Online FL, PawnMaster); a Leads Online file goes "
             "to the shops its store_id fields name unless --shop names one, a PawnMaster "
             "file needs --shop\n"
             "  import --pending [--format NAME]   processes the rows staged so far (rows "
             "staged without a format run NAME's procedures)\n"
             "  import --watch                     the unattended importer: every interval "
             "of its format, imports the files that have appeared in each format's "
             "publishing folder (a subfolder named after a shop's MBI number holds that "
             "shop's files) and moves each to the success or failure folder, a failed one "
             "with a report FILE.txt beside it; logs to the site's log folder; SIGTERM ends it "
             "after the record it is at\n"
             "Progress is a bar on a terminal and a line every tenth of the way elsewhere; "
             "each file ends with the records read, staged, imported and failed, and the "
             "failures. The exit status is 0 only when nothing failed.") +
             found,
         AImportOptions + QList<QCommandLineOption>{AConfig}},
    };
}

// AText with its lines broken at spaces to fit 79 columns. A line that starts with a verb's
// syntax goes on under its explanation, an indented line under its first word, any other line
// AHangingIndent columns in.
QString Wrapped(const QString& AText, qsizetype AHangingIndent = 0) {
    // Matches leading spaces, then words with single spaces between them, then a word followed by
    // two or more spaces. The match length is the column where the explanation starts; for
    // example, in "  user list      users..." it is the column of "users".
    static const QRegularExpression column(QStringLiteral("^ *(\\S+ )*?\\S+ {2,}"));
    QStringList lines;
    for (const QString& line : AText.split(u'\n')) {
        const QRegularExpressionMatch explained = column.match(line);
        qsizetype leading = 0;
        while (leading < line.size() && line[leading] == u' ')
            ++leading;
        // Continuation lines get the explanation column when there is one, else the line's own
        // leading spaces, else AHangingIndent.
        const QString indent(explained.hasMatch() ? explained.capturedLength()
                             : leading > 0        ? leading
                                                  : AHangingIndent,
                             u' ');
        QString rest = line;
        while (rest.size() > 79) {
            // The last space at or before index 79, so the piece kept is at most 79 characters
            // long.
            const qsizetype cut = rest.lastIndexOf(u' ', 79);
            // Gives up when no space lies past the indent. A word longer than the line then stays
            // whole, and the loop cannot go on forever by adding the indent again.
            if (cut <= indent.size())
                break;
            lines.append(rest.left(cut));
            // What follows the cut starts again at the indent.
            rest = indent + rest.mid(cut + 1);
        }
        lines.append(rest);
    }
    return lines.join(u'\n');
}

QString HelpText(const TCommandHelp& ACommand) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Wrapped(ACommand.Description));
    parser.addOptions(ACommand.Options);
    // The parser's own first line names the options only; the command's usage replaces it.
    const QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: pawn-admin ");
    // The usage is wrapped with a hanging indent of 18, the length of "Usage: pawn-admin ", so its
    // continuation lines start under the command. Everything from the parser's first newline on is
    // kept, which is the description and the options.
    return Wrapped(usage + ACommand.Usage, usage.size()) + text.mid(text.indexOf(u'\n'));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pawn Transactions administration.\n'pawn-admin COMMAND --help' shows "
                       "the arguments of one command."));
    // Handled here rather than by the parser, which would show the general help for every
    // command.
    const QCommandLineOption help(
        QStringList{QStringLiteral("h"), QStringLiteral("help")},
        QStringLiteral("Show this help; after a command, that command's arguments."));
    // The command is the first positional argument; the user and import commands take the
    // arguments that follow it.
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("init, config, programs, check, upgrade, user, import"));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Use this configuration file instead of the one "
                                                   "found as the program finds its own."),
                                    QStringLiteral("file"));
    const QCommandLineOption siteDir(
        QStringLiteral("site"),
        QStringLiteral("Folder of the site to create, or of one whose init "
                       "stopped, to finish. Its Velqora.ini is "
                       "readable by every user of the workstation."),
        QStringLiteral("folder"));
    const QCommandLineOption postgres(
        QStringLiteral("postgres"),
        QStringLiteral("Connection string of the PostgreSQL database of the site, without a "
                       "password (it comes from ~/.pgpass)."),
        QStringLiteral("string"));
    const QCommandLineOption agency(QStringLiteral("agency"),
                                    QStringLiteral("Abbreviation of the primary agency."),
                                    QStringLiteral("abbrev"), QStringLiteral("VPD"));
    const QCommandLineOption agencyName(
        QStringLiteral("agency-name"), QStringLiteral("Name of the primary agency."),
        QStringLiteral("name"), QStringLiteral("Police Department"));
    const QCommandLineOption passwordFile(
        QStringLiteral("password-file"),
        QStringLiteral("File whose first line is the password to set (else it is asked for at "
                       "the terminal). It is stored in capitals, as the sign-in dialog sends "
                       "what is typed."),
        QStringLiteral("file"));
    // The name init's password option had before it was the same for every command.
    QCommandLineOption adminPasswordFile(QStringLiteral("admin-password-file"),
                                         QStringLiteral("Same as --password-file."),
                                         QStringLiteral("file"));
    // Still accepted, but not listed in the help.
    adminPasswordFile.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Add generated demonstration data."));
    const QCommandLineOption tickets(QStringLiteral("tickets"),
                                     QStringLiteral("Demonstration tickets to make."),
                                     QStringLiteral("count"), QStringLiteral("500"));
    const QCommandLineOption randomSeed(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the demonstration data."),
                                        QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption importFormat(QStringLiteral("format"),
                                          QStringLiteral("The shop's package, the import format."),
                                          QStringLiteral("name"));
    const QCommandLineOption importShop(QStringLiteral("shop"),
                                        QStringLiteral("MBI number of the registered shop."),
                                        QStringLiteral("mbino"));
    const QCommandLineOption importPending(QStringLiteral("pending"),
                                           QStringLiteral("Process the rows staged so far."));
    const QCommandLineOption importWatch(QStringLiteral("watch"),
                                         QStringLiteral("Run the unattended importer."));
    parser.addOptions({help, config, siteDir, postgres, agency, agencyName, passwordFile,
                       adminPasswordFile, demo, tickets, randomSeed, importFormat, importShop,
                       importPending, importWatch});
    // process prints the parser's message and ends the program when an option is unknown. --help
    // is declared by hand, so process leaves it alone.
    parser.process(app);
    const QString command = parser.positionalArguments().value(0);
    // Help is handled before the configuration is looked for, so it works without a site. An
    // unknown or missing command shows the general help.
    if (parser.isSet(help)) {
        const QList<TCommandHelp> commands = CommandHelp(
            config,
            {siteDir, postgres, agency, agencyName, passwordFile, demo, tickets, randomSeed},
            passwordFile, {importFormat, importShop, importPending, importWatch});
        const auto found = std::find_if(commands.begin(), commands.end(),
                                        [&](const TCommandHelp& c) { return c.Name == command; });
        std::cout << (found == commands.end() ? parser.helpText() : HelpText(*found)).toStdString();
        return 0;
    }
    // Set before any code that reads the configuration.
    if (parser.isSet(config))
        TVelqoraIni::SetCommandLineConfigFile(parser.value(config));
    FixProcessTimeZone();
    InstallServerFunctions();
    // --password-file comes first, then the older name. With neither, the value is empty and
    // readPassword asks at the terminal.
    const QString password =
        parser.value(parser.isSet(passwordFile) ? passwordFile : adminPasswordFile);
    try {
        if (command == u"init") {
            if (!parser.isSet(siteDir))
                throw ERefused(QStringLiteral("init needs --site FOLDER."));
            if (ConnectionStringHasPassword(parser.value(postgres)))
                throw ERefused(QStringLiteral(
                    "The --postgres connection string holds a password, which would be written "
                    "into the configuration file that every user of the workstation reads. Leave "
                    "it out and put it in ~/.pgpass (host:port:database:user:password, mode "
                    "0600) of each user who connects, or use the server's own authentication."));
            TSiteSeedOptions seed;
            seed.AgencyAbbrev = checkedAgency(parser.value(agency));
            seed.AgencyName = parser.value(agencyName);
            // ADMIN's password is read and hashed before initSite runs, so a refusal here leaves
            // no folder or database behind.
            seed.AdminPasswordHash = adminPasswordHash(password);
            std::optional<TDemoOptions> demoOptions;
            if (parser.isSet(demo)) {
                demoOptions.emplace();
                bool ticketsOk = false, seedOk = false;
                // A value that is not a whole number fails its check. A negative number of tickets
                // is refused, and zero is allowed. A negative seed fails toUInt and is refused.
                demoOptions->Tickets = parser.value(tickets).toInt(&ticketsOk);
                demoOptions->Seed = parser.value(randomSeed).toUInt(&seedOk);
                if (!ticketsOk || !seedOk || demoOptions->Tickets < 0)
                    throw ERefused(QStringLiteral("--tickets and --seed take whole numbers."));
                // Uses the abbreviation after it has been checked and put in capitals, so the
                // demonstration data matches the site's agency.
                demoOptions->AgencyAbbrev = seed.AgencyAbbrev;
                demoOptions->OsUserName = OsUserName();
            }
            return initSite(parser.value(siteDir), parser.value(postgres), seed, demoOptions);
        }
        const QStringList siteCommands{QStringLiteral("config"), QStringLiteral("programs"),
                                       QStringLiteral("check"),  QStringLiteral("upgrade"),
                                       QStringLiteral("user"),   QStringLiteral("import")};
        // The site commands check first that a configuration file can be found, so a missing one
        // is refused with the search explained, before any connection is tried.
        if (siteCommands.contains(command))
            requireConfiguration(parser.isSet(config));
        if (command == u"config")
            return showConfig();
        if (command == u"programs")
            return listPrograms();
        if (command == u"check")
            return checkPrograms();
        if (command == u"upgrade")
            return upgradeSite();
        if (command == u"user")
            return userCommand(parser.positionalArguments().mid(1), password);
        if (command == u"import")
            return RunImportCommand({parser.positionalArguments().mid(1),
                                     parser.value(importFormat), parser.value(importShop),
                                     parser.isSet(importPending), parser.isSet(importWatch)});
        throw ERefused(QStringLiteral("Unknown command '%1'; see pawn-admin --help.").arg(command));
    } catch (const EImportRefused& e) {
        // simplified folds a message of several lines into one.
        std::cerr << e.Message().simplified().toStdString() << std::endl;
        return 2;
    } catch (const ERefused& e) {
        // One line, whatever the server's message looked like.
        std::cerr << e.Message().simplified().toStdString() << std::endl;
        return 2;
    } catch (const EVelqoraIniError& e) {
        // A configuration file that is missing or lacks its connection: a request to set right.
        std::cerr << e.Message().simplified().toStdString() << std::endl;
        return 2;
    } catch (const std::exception& e) {
        // Any other standard exception is a failure rather than a refusal: status 1.
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
