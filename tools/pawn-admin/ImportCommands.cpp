/*
 * Runs the three forms of the import command on top of TImportRun: a list of files, the rows
 * staged so far (--pending), or the unattended importer (--watch), exactly one of them per call.
 * SIGTERM and SIGINT set one shared atomic flag. TImportRun is given that flag to poll, and the
 * loops here check it between files and between seconds of waiting, so a stop ends the work after
 * the current record. File and pending imports draw progress through TProgressDisplay and print
 * each outcome with report. The watch form repeats TImportWatch rounds, writing to the site's log
 * file and standard output.
 */
#include "ImportCommands.h"

#include "VqRoutines.h"
#include "utImportFiles.h"
#include "utImportRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>
#include <atomic>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {
// Set by SIGTERM or SIGINT: the import stops after the record it is at.
std::atomic<bool> stopRequested{false};

// Does nothing but store the flag; the import and the loops below poll it.
extern "C" void requestStop(int) {
    stopRequested = true;
}

// Progress as a bar on a terminal, as a line every tenth of the way elsewhere (a log).
class TProgressDisplay {
public:
    TProgressDisplay() : FTerminal(isatty(STDOUT_FILENO) == 1) {}

    void Show(const QString& APhase, int ADone, int ATotal) {
        // A zero or negative total draws nothing, which also keeps the divisions below from
        // dividing by zero.
        if (ATotal <= 0)
            return;
        if (FTerminal) {
            constexpr int Width = 30;
            // Worked in 64 bits so that ADone times the width cannot overflow an int; for example,
            // 250 of 1000 gives 7500 / 1000 = 7 marks and 23 spaces.
            const int filled = int(qint64(ADone) * Width / ATotal);
            // The carriage return goes back to the start of the line, so each call redraws the
            // same line; the phase is padded to 10 columns to keep the bar in one place.
            std::cout << '\r' << APhase.leftJustified(10).toStdString() << " ["
                      << std::string(filled, '#') << std::string(Width - filled, ' ') << "] "
                      << ADone << '/' << ATotal << std::flush;
            // The newline comes only once the phase is complete, so whatever is printed next
            // starts on a line of its own.
            if (ADone == ATotal)
                std::cout << '\n';
            return;
        }
        // The tenth reached, from 0 to 10; for example, 350 of 1000 is tenth 3. A line is printed
        // only when the phase or the tenth changes, about eleven lines per phase.
        const int tenth = int(qint64(ADone) * 10 / ATotal);
        if (APhase == FPhase && tenth == FTenth)
            return;
        FPhase = APhase;
        FTenth = tenth;
        std::cout << APhase.toStdString() << ": " << ADone << " of " << ATotal << std::endl;
    }

private:
    bool FTerminal;
    QString FPhase;
    // Starts at -1, which no tenth equals, so the first call of a phase always prints.
    int FTenth = -1;
};

// Prints what one import did; whether it succeeded.
bool report(const QString& AWhat, const TImportOutcome& AOutcome) {
    std::cout << AWhat.toStdString() << ": " << AOutcome.Read << " records read, "
              << AOutcome.Staged << " staged, " << AOutcome.Imported << " imported, "
              << AOutcome.Failures.size() << " failed" << (AOutcome.Cancelled ? ", stopped" : "")
              << ".\n";
    // Records per second, rounded; for example, 1200 records in 2.5 s gives 480. A duration of
    // zero shows "-" instead of dividing by zero.
    const auto rate = [](int ARecords, double ASeconds) {
        return ASeconds > 0 ? QString::number(qRound64(ARecords / ASeconds)) : QStringLiteral("-");
    };
    std::cout << QStringLiteral("  Read and staged in %1 s (%2 records/s), imported in %3 s (%4 "
                                "records/s).\n")
                     .arg(AOutcome.StagingSeconds, 0, 'f', 1)
                     .arg(rate(AOutcome.Read, AOutcome.StagingSeconds))
                     .arg(AOutcome.ImportingSeconds, 0, 'f', 1)
                     .arg(rate(AOutcome.Imported, AOutcome.ImportingSeconds))
                     .toStdString();
    for (const QString& failure : AOutcome.Failures)
        std::cout << "  " << failure.toStdString() << "\n";
    return AOutcome.Succeeded();
}

// The format a command names; an unknown one is refused.
TImportFormatInfo formatNamed(TImportRun& ARun, const QString& AName) {
    // An unknown name becomes a refusal, so main exits with status 2 rather than 1.
    try {
        return ARun.Format(AName);
    } catch (const EImportFileError& e) {
        throw EImportRefused(e.Message());
    }
}

void requireShop(TImportRun& ARun, const TImportFormatInfo& AFormat, const QString& AShop) {
    if (AShop.isEmpty()) {
        // With no shop given, the file kind is worked out from a file name built as "x." plus the
        // format's extension. A dBase file carries no shop, so it is refused; other kinds go on
        // without --shop.
        if (ImportFileKindOf(AFormat.Description, QStringLiteral("x.") + AFormat.FileFormat) ==
            TImportFileKind::DBase)
            throw EImportRefused(QStringLiteral("A %1 file does not name its shop: give it with "
                                                "--shop MBINO.")
                                     .arg(AFormat.Description));
        return;
    }
    // The shop must be among those registered for this format's key, compared without regard to
    // case.
    if (!ARun.Shops(AFormat.Key).contains(AShop, Qt::CaseInsensitive))
        throw EImportRefused(QStringLiteral("Shop %1 is not registered for the %2 package.")
                                 .arg(AShop, AFormat.Description));
}

// The unattended importer's log: the site's log folder, and standard output.
class TImportLog {
public:
    explicit TImportLog(const QString& AFolder) {
        if (AFolder.isEmpty())
            return;
        // Creates the folder and any missing parents. A log file that cannot be opened only prints
        // a warning, and Write then goes to standard output alone.
        QDir().mkpath(AFolder);
        FFile.setFileName(QDir(AFolder).filePath(QStringLiteral("PawnImport.log")));
        if (!FFile.open(QIODevice::Append | QIODevice::Text))
            std::cerr << "Cannot write the log " << FFile.fileName().toStdString() << ": "
                      << FFile.errorString().toStdString() << std::endl;
    }
    void Write(const QString& ALine) {
        const QString line =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + ALine;
        std::cout << line.toStdString() << std::endl;
        if (FFile.isOpen()) {
            // Flushed after every line, so the log holds everything up to a process that is
            // killed.
            FFile.write((line + u'\n').toUtf8());
            FFile.flush();
        }
    }

private:
    QFile FFile;
};

int watch(TImportRun& ARun) {
    TImportLog log(ARun.Engine().VqConfigInfo.LogFilePath());
    TImportWatch watcher(ARun, [&](const QString& ALine) { log.Write(ALine); });
    log.Write(QStringLiteral("The unattended importer started."));
    while (!stopRequested) {
        // If RunRound throws, the next round comes after 60 seconds.
        int wait = 60;
        try {
            wait = watcher.RunRound();
        } catch (const EVqError& e) {
            // A server that went away is tried again next round; the service stays up.
            log.Write(QStringLiteral("The round stopped: %1").arg(e.Message()));
        }
        // Until the next round is due; a stop ends the wait at once.
        for (int waited = 0; waited < wait && !stopRequested; ++waited)
            QThread::sleep(1);
    }
    log.Write(QStringLiteral("The unattended importer stopped."));
    return 0;
}
} // namespace

int RunImportCommand(const TImportCommand& ACommand) {
    // Exactly one mode must be chosen. For example, files together with --watch add up to 2 and
    // are refused.
    if (int(ACommand.Pending) + int(ACommand.Watch) + int(!ACommand.Files.isEmpty()) != 1)
        throw EImportRefused(QStringLiteral("import takes files, --pending or --watch; see "
                                            "pawn-admin import --help."));
    InstallServerRoutines();
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    TImportRun run;
    // The run polls the same flag that the signal handlers set.
    run.SetStopRequested([] { return stopRequested.load(); });
    // The watch form logs through TImportLog and draws no progress bar.
    if (ACommand.Watch)
        return watch(run);
    TProgressDisplay progress;
    run.SetOnProgress([&](const QString& APhase, int ADone, int ATotal) {
        progress.Show(APhase, ADone, ATotal);
    });
    if (ACommand.Pending) {
        // Without --format, ProcessPending gets an empty key. A name that is given is looked up
        // first, so an unknown one is refused before anything runs.
        const QString format =
            ACommand.Format.isEmpty() ? QString() : formatNamed(run, ACommand.Format).Key;
        return report(QStringLiteral("Staged rows"), run.ProcessPending(format)) ? 0 : 1;
    }
    if (ACommand.Format.isEmpty())
        throw EImportRefused(QStringLiteral("import needs --format NAME, the shop's package."));
    const TImportFormatInfo format = formatNamed(run, ACommand.Format);
    requireShop(run, format, ACommand.Shop);
    bool succeeded = true;
    // Files run in the order given. A stop that comes between files skips the rest.
    for (const QString& file : ACommand.Files) {
        if (stopRequested)
            break;
        try {
            // report is called before the && so that every file's outcome is printed, even after
            // an earlier file failed.
            succeeded =
                report(file, run.ImportFile(file, format.Description, ACommand.Shop)) && succeeded;
        } catch (const EImportFileError& e) {
            // A file that cannot be read counts as a failure, and the next files still run.
            std::cout << e.Message().toStdString() << "\n";
            succeeded = false;
        }
    }
    // A stop makes the status 1 even when every file that ran succeeded.
    return succeeded && !stopRequested ? 0 : 1;
}
