#pragma once

#include "VqVirtualTable.h"
#include "dmKDVRecImport.h"

#include <functional>
#include <memory>

// An import format of the pawn import as its configuration row gives it.
struct TImportFormatInfo {
    QString Key;
    QString Description; // the package, "Leads Online", "PawnMaster"...
    QString FileFormat;  // the extension of its files
    QString PublishFolder;
    QString SuccessFolder;
    QString FailFolder;
};

// What one import did.
struct TImportOutcome {
    int Read = 0;     // records of the file
    int Staged = 0;   // of them, staged by the first pass
    int Imported = 0; // staged rows that the second pass made into pawn records
    bool Cancelled = false;
    // How long reading and staging the file, and the second pass, took.
    double StagingSeconds = 0;
    double ImportingSeconds = 0;
    // The error rows, "value: message" each, in the order listed.
    QStringList Failures;
    bool Succeeded() const { return !Cancelled && Failures.isEmpty(); }
};

// Imports the shops' export files with the engine and both of its passes, as the import window
// does, where there is no window: for the command line and the unattended importer. Errors
// that the engine lists become the outcome's failures; a file that cannot be read raises
// EImportFileError, a database failure EVqError.
class TImportRun {
public:
    TImportRun();
    ~TImportRun();

    // The pawn import's formats, in the order of their descriptions.
    QList<TImportFormatInfo> Formats();
    // The format whose description is ADescription; raises EImportFileError when none is.
    TImportFormatInfo Format(const QString& ADescription);
    // The registered pawn shops (MBI numbers) of a format.
    QStringList Shops(const QString& AFormatKey);

    // Reads the file as its package APackage reads it and imports it for the shop AMBINo (empty:
    // the shops that a Leads Online file's store_id fields name), then processes every staged
    // row. A Leads Online text file takes the format that its columns give.
    TImportOutcome ImportFile(const QString& APath, const QString& APackage, const QString& AMBINo);
    // Processes the rows staged so far; rows staged without a format run AFormatKey's procedures.
    TImportOutcome ProcessPending(const QString& AFormatKey);

    // Told of progress: the phase ("Staging", "Importing"), records done and their number.
    using TProgress = std::function<void(const QString& APhase, int ADone, int ATotal)>;
    void SetOnProgress(TProgress AValue) { FOnProgress = std::move(AValue); }
    // Asked at every record whether to stop; the engine then stops after the record it is at.
    void SetStopRequested(std::function<bool()> AValue) { FStopRequested = std::move(AValue); }

    TdtmKDVRecImport& Engine() { return *FEngine; }

private:
    void hookProgress(const QString& APhase);
    void collectFailures(TImportOutcome& AOutcome);

    std::unique_ptr<TdtmKDVRecImport> FEngine;
    TVirtualTable FErrors;
    TProgress FOnProgress;
    std::function<bool()> FStopRequested;
    int FTotal = 0;
    int FDone = 0;
};

// The unattended importer: every round, each format with a publishing folder has its complete
// new files imported; a file is moved to the format's success folder, or to its failure folder
// with a report "<file>.txt" beside it. A file whose shop cannot be told (a PawnMaster file
// directly in the folder of a format with several shops; a subfolder named after a shop's MBI
// number holds that shop's files) fails. Files modified less than SettleSeconds ago are left
// for a later round: they may still be being written.
class TImportWatch {
public:
    explicit TImportWatch(TImportRun& ARun, std::function<void(const QString&)> ALog);

    static constexpr int SettleSeconds = 10;

    // One round over every format; returns the seconds until the next round is due (the
    // shortest interval among the formats, at least 60).
    int RunRound();

private:
    void importFolder(const TImportFormatInfo& AFormat, const QString& AFolder,
                      const QString& AShop);
    void importFile(const TImportFormatInfo& AFormat, const QString& APath, const QString& AShop);
    // Moves the file into AFolder (its name made unique there); the new path.
    QString moveInto(const QString& APath, const QString& AFolder);

    TImportRun& FRun;
    std::function<void(const QString&)> FLog;
};
