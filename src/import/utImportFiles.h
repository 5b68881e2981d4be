#pragma once

#include "ImportRecords.h"
#include "VqErrors.h"

#include <QList>
#include <memory>

class TVirtualTable;

// A pawn shop's file that cannot be read; the message names the file and, where one is at
// fault, the record.
class EImportFileError : public EVqError {
public:
    using EVqError::EVqError;
};

// How a package's export files are read.
enum class TImportFileKind { None, TabText, DBase };

// The reading a file gets for a package: tab-delimited text for "Leads Online" and
// "Leads Online FL" with the extension TXT, dBASE for "PawnMaster" with DBF (extensions without
// regard to case); None for any other pair.
TImportFileKind ImportFileKindOf(const QString& APackage, const QString& AFileName);

// The message for a file that its package does not read.
QString NotReadableAsMessage(const QString& APackage, const QString& AFileName);

// The import format of a Leads Online text export: "Leads Online" for 36 columns, otherwise
// "Leads Online FL".
QString LeadsOnlineFormatName(int AColumnCount);

// An export file opened for reading. Opening reads the whole file once, checking it and
// counting its records, so that a file that cannot be read whole is refused before anything of
// it is staged; the records are then read again one at a time. Records whose every value is
// empty are no records and are left out.
//
// Tab-delimited text: the field names in the first line, one record per line after it (CR,
// CRLF or LF ends), tab between values, no quoting; UTF-8 when the whole file is valid UTF-8,
// otherwise Windows-1252. dBASE (III, IV, 5, FoxPro and Visual FoxPro headers): the table's
// columns with their memo file (.DBT or .FPT beside it), deleted records skipped, text in the
// table's code page (Windows-1252 when it names none or one not known), dates as yyyyMMdd,
// logicals as T or F.
class TImportFile : public IImportRecords {
public:
    // Opens APath as AKind (not None); raises EImportFileError.
    static std::unique_ptr<TImportFile> Open(const QString& APath, TImportFileKind AKind);

    // How wide each field must be to hold its values whole: a dBASE column's own width or the
    // widest value, whichever is more; a text column's widest value; at least 1.
    virtual QList<int> FieldWidths() const = 0;
    QString Path() const { return FPath; }

protected:
    explicit TImportFile(const QString& APath) : FPath(APath) {}
    // The error "<file>, record <n>: <text>" (no record when ARecord is 0).
    [[noreturn]] void Fail(int ARecord, const QString& AText) const;

private:
    QString FPath;
};

// Loads every record of AFile into ATable (closed; its fields become the file's, text fields
// as wide as FieldWidths, so that no value is cut): the preview the import window shows and
// imports.
void LoadImportFile(TImportFile& AFile, TVirtualTable& ATable);
