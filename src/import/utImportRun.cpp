/*
 * Runs pawn imports through the TdtmKDVRecImport engine and, unattended, sweeps each format's
 * publish folder. TImportRun reads formats and their shops from the CFG database and opens an
 * export file. It points the engine at the shop and format, stages the file and, when staging
 * succeeds uncancelled, commits the staged rows with ProcessPendingImports. Both passes share one
 * error table and one progress hook that counts calls and polls the optional stop callback.
 * TImportWatch::RunRound imports each settled file and moves it to the format's success or fail
 * folder with its report.
 */
#include "utImportRun.h"

#include "VqErrors.h"
#include "utImportFiles.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

TImportRun::TImportRun() : FEngine(std::make_unique<TdtmKDVRecImport>()) {
    // Nothing shows the staging list here; kept open it would hold every staged row.
    FEngine->PendingImports.Close();
    // Defined and opened before the engine is handed it, so the engine can write per-record
    // failures (Value, ErrorMessage) here in both passes.
    TdtmKDVRecImport::DefineErrorFields(FErrors);
    FErrors.Open();
    FEngine->SetErrors(&FErrors);
    // The engine's count for a pass becomes the total that progress is reported against, and the
    // done count restarts.
    FEngine->SetOnRecordCount([this](TdtmKDVRecImport&, int ACount) {
        FTotal = ACount;
        FDone = 0;
    });
}

TImportRun::~TImportRun() = default;

QList<TImportFormatInfo> TImportRun::Formats() {
    // Every column is trimmed, so lookups by description or key compare without padding.
    const TVqRows rows = FEngine->dbCFG.RunPrepared(
        QStringLiteral("SELECT UniqueKey, ExportingDescription, FileFormat, publishlocation, "
                       "successlocation, faillocation FROM CFG.dbo.ImpCfgFormat WHERE "
                       "Application = 'Pawn' ORDER BY ExportingDescription"));
    QList<TImportFormatInfo> formats;
    for (const QVariantList& row : rows.Rows)
        formats.append({row[0].toString().trimmed(), row[1].toString().trimmed(),
                        row[2].toString().trimmed(), row[3].toString().trimmed(),
                        row[4].toString().trimmed(), row[5].toString().trimmed()});
    return formats;
}

TImportFormatInfo TImportRun::Format(const QString& ADescription) {
    QStringList known;
    for (const TImportFormatInfo& format : Formats()) {
        // The argument is trimmed and compared without case, so padded or differently cased
        // descriptions still match; when nothing matches, known holds every description for the
        // message.
        if (format.Description.compare(ADescription.trimmed(), Qt::CaseInsensitive) == 0)
            return format;
        known.append(format.Description);
    }
    throw EImportFileError(QStringLiteral("There is no pawn import format '%1'; the site has %2.")
                               .arg(ADescription, known.join(QStringLiteral(", "))));
}

QStringList TImportRun::Shops(const QString& AFormatKey) {
    QStringList shops;
    for (const QVariantList& row :
         FEngine->dbCFG
             .RunPrepared(QStringLiteral("SELECT MBINo FROM CFG.dbo.ImpCfgBusiness WHERE "
                                         "FKFormat = :Format ORDER BY MBINo"),
                          {AFormatKey})
             .Rows)
        shops.append(row[0].toString().trimmed());
    return shops;
}

void TImportRun::hookProgress(const QString& APhase) {
    FTotal = 0;
    FDone = 0;
    // Replaces any earlier callback, capturing APhase by value so each pass reports its own name.
    // A true answer from the stop callback sets the engine's cancel flag, which ImportFile,
    // ProcessPending and importFolder read afterwards.
    FEngine->SetOnProgress([this, APhase](TdtmKDVRecImport& AEngine) {
        if (FStopRequested && FStopRequested())
            AEngine.SetCancelProcessing(true);
        ++FDone;
        if (FOnProgress)
            FOnProgress(APhase, FDone, FTotal);
    });
}

void TImportRun::collectFailures(TImportOutcome& AOutcome) {
    // Each error row becomes "Value: ErrorMessage", and FErrors is closed and reopened afterwards.
    // ImportFile does not collect staging errors when it goes on to ProcessPending, so they come
    // out there, first.
    for (FErrors.First(); !FErrors.Eof(); FErrors.Next())
        AOutcome.Failures.append(FErrors.FieldByName(QStringLiteral("Value"))->AsString() +
                                 QStringLiteral(": ") +
                                 FErrors.FieldByName(QStringLiteral("ErrorMessage"))->AsString());
    FErrors.Close();
    FErrors.Open();
}

TImportOutcome TImportRun::ImportFile(const QString& APath, const QString& APackage,
                                      const QString& AMBINo) {
    const TImportFileKind kind = ImportFileKindOf(APackage, APath);
    if (kind == TImportFileKind::None)
        throw EImportFileError(NotReadableAsMessage(APackage, APath));
    // Looked up before the file is opened, so a package missing from CFG fails without reading
    // anything.
    const TImportFormatInfo package = Format(APackage);
    QElapsedTimer staging;
    staging.start();
    const std::unique_ptr<TImportFile> file = TImportFile::Open(APath, kind);
    // A text export takes its format from its column count through LeadsOnlineFormatName,
    // whichever text package was named; dBASE keeps the package's own format.
    const TImportFormatInfo format =
        kind == TImportFileKind::TabText
            ? Format(LeadsOnlineFormatName(int(file->FieldNames().size())))
            : package;
    TImportOutcome outcome;
    outcome.Read = file->Count();
    FEngine->xsMBINO = AMBINo;
    FEngine->xsFormatFK = format.Key;
    hookProgress(QStringLiteral("Staging"));
    const bool staged = FEngine->ProcessImportFile(*file);
    outcome.Staged = FEngine->StagedCount();
    outcome.Cancelled = FEngine->CancelProcessing();
    outcome.StagingSeconds = double(staging.nsecsElapsed()) / 1e9;
    // Read keeps the file's own count; timing, imports, cancellation and failures come from the
    // second pass.
    if (staged && !outcome.Cancelled) {
        // Its failures include those of the first pass, listed before them.
        const TImportOutcome pending = ProcessPending(format.Key);
        outcome.ImportingSeconds = pending.ImportingSeconds;
        outcome.Imported = pending.Imported;
        outcome.Cancelled = pending.Cancelled;
        outcome.Failures = pending.Failures;
        return outcome;
    }
    collectFailures(outcome);
    // A cancelled run gets no generic message, only the per-record failures.
    if (!staged && !outcome.Cancelled)
        outcome.Failures.append(
            QStringLiteral("Error(s) encountered importing data, no data committed."));
    return outcome;
}

TImportOutcome TImportRun::ProcessPending(const QString& AFormatKey) {
    TImportOutcome outcome;
    FEngine->xsFormatFK = AFormatKey;
    // Cleared so a cancellation from the staging pass or an earlier run does not carry into this
    // pass.
    FEngine->SetCancelProcessing(false);
    hookProgress(QStringLiteral("Importing"));
    QElapsedTimer importing;
    importing.start();
    FEngine->ProcessPendingImports();
    outcome.ImportingSeconds = double(importing.nsecsElapsed()) / 1e9;
    // FTotal is what the engine reported through the record-count callback during this pass, or 0
    // if it reported nothing after hookProgress reset it.
    outcome.Read = FTotal;
    outcome.Imported = FEngine->ImportedCount();
    outcome.Cancelled = FEngine->CancelProcessing();
    collectFailures(outcome);
    return outcome;
}

// --- Unattended importer ---------------------------------------------------------------------

TImportWatch::TImportWatch(TImportRun& ARun, std::function<void(const QString&)> ALog)
    : FRun(ARun), FLog(std::move(ALog)) {}

int TImportWatch::RunRound() {
    int wait = 0;
    for (const TImportFormatInfo& format : FRun.Formats()) {
        if (format.PublishFolder.isEmpty())
            continue;
        // The result is the smallest positive GetMinutesBetweenRuns value, used as seconds, but at
        // least 60: values 300 and 120 give 120; 30 alone, or none, gives 60.
        const int seconds = FRun.Engine().GetMinutesBetweenRuns(format.Description);
        if (seconds > 0)
            wait = wait == 0 ? seconds : std::min(wait, seconds);
        const QStringList shops = FRun.Shops(format.Key);
        // Files directly in the folder: the format's only shop's, or those whose records name
        // their stores; a subfolder named after a shop holds that shop's.
        importFolder(format, format.PublishFolder, shops.size() == 1 ? shops.first() : QString());
        for (const QString& shop : shops)
            importFolder(format, QDir(format.PublishFolder).filePath(shop), shop);
    }
    return std::max(60, wait);
}

void TImportWatch::importFolder(const TImportFormatInfo& AFormat, const QString& AFolder,
                                const QString& AShop) {
    // A file modified within the last SettleSeconds may still be being written, so it waits for a
    // later round.
    const QDateTime settled = QDateTime::currentDateTime().addSecs(-SettleSeconds);
    for (const QFileInfo& entry : QDir(AFolder).entryInfoList(QDir::Files, QDir::Name)) {
        // A stop request seen between files ends the folder; the rest stay for a later round.
        if (FRun.Engine().CancelProcessing())
            return;
        // Files the package does not read by extension are left in place, not moved to the fail
        // folder.
        if (ImportFileKindOf(AFormat.Description, entry.fileName()) == TImportFileKind::None)
            continue;
        if (entry.lastModified() > settled) {
            FLog(QStringLiteral("%1: still being written; left for the next round.")
                     .arg(entry.filePath()));
            continue;
        }
        importFile(AFormat, entry.filePath(), AShop);
    }
}

void TImportWatch::importFile(const TImportFormatInfo& AFormat, const QString& APath,
                              const QString& AShop) {
    QStringList report;
    bool succeeded = false;
    bool cancelled = false;
    // A dBASE file with no single shop to own it gets no MBI number, so it is reported and moved
    // to the fail folder unimported; text files go on, since their records name their stores.
    if (AShop.isEmpty() && ImportFileKindOf(AFormat.Description, APath) == TImportFileKind::DBase) {
        report.append(QStringLiteral("The shop of %1 cannot be told: the %2 format has %3 "
                                     "shops. Put a shop's files in the subfolder named after its "
                                     "MBI number.")
                          .arg(QFileInfo(APath).fileName(), AFormat.Description)
                          .arg(FRun.Shops(AFormat.Key).size()));
    } else {
        try {
            const TImportOutcome outcome = FRun.ImportFile(APath, AFormat.Description, AShop);
            succeeded = outcome.Succeeded();
            // Counted as cancelled only when nothing was staged; a file stopped after staging is
            // moved like any other.
            cancelled = outcome.Cancelled && outcome.Staged == 0;
            report.append(QStringLiteral("%1 records read, %2 staged, %3 imported, %4 failed.")
                              .arg(outcome.Read)
                              .arg(outcome.Staged)
                              .arg(outcome.Imported)
                              .arg(outcome.Failures.size()));
            report += outcome.Failures;
        } catch (const EVqError& e) {
            report.append(e.Message());
        }
    }
    FLog(QFileInfo(APath).filePath() + QStringLiteral(": ") + report.join(QStringLiteral("\n  ")));
    // A file stopped before anything of it was staged stays to be imported again.
    if (cancelled)
        return;
    // An empty folder setting leaves the file in the publish folder, so the next round imports it
    // again.
    const QString folder = succeeded ? AFormat.SuccessFolder : AFormat.FailFolder;
    if (folder.isEmpty())
        return;
    const QString moved = moveInto(APath, folder);
    if (succeeded)
        return;
    // The report is written beside the failed file as its moved name plus .txt, e.g. stock
    // (1).dbf.txt.
    QFile file(moved + QStringLiteral(".txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text))
        file.write((report.join(u'\n') + u'\n').toUtf8());
}

QString TImportWatch::moveInto(const QString& APath, const QString& AFolder) {
    QDir().mkpath(AFolder);
    const QFileInfo source(APath);
    QString target = QDir(AFolder).filePath(source.fileName());
    // Taken names get " (n)" before the suffix, counting from 1: with a.dbf and a (1).dbf present,
    // the file becomes a (2).dbf.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = QDir(AFolder).filePath(QStringLiteral("%1 (%2).%3")
                                            .arg(source.completeBaseName())
                                            .arg(n)
                                            .arg(source.suffix()));
    // Copy then remove is tried when rename fails; the target path is returned whether or not the
    // move succeeded, and a failure is only logged.
    if (!QFile::rename(APath, target) && !(QFile::copy(APath, target) && QFile::remove(APath)))
        FLog(QStringLiteral("%1 could not be moved to %2.").arg(APath, AFolder));
    return target;
}
