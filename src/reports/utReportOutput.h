#pragma once

#include "VqReportLibrary.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QLibrary;
class QWidget;
class TReportParams;

// The program's bridge to a report library: finds and loads it, binds its entry points by name,
// hands it the report number, the user name and the flags, and unloads it again. Failures raise
// EVqError with the texts the users know; a missing optional entry point is reported when its
// operation is asked for.
class TvqReportOutput {
public:
    TvqReportOutput();
    // Disables the output (unloading the library); a failure to unload goes unreported here.
    ~TvqReportOutput();
    TvqReportOutput(const TvqReportOutput&) = delete;
    TvqReportOutput& operator=(const TvqReportOutput&) = delete;

    // The library file. A new name is resolved at once: an absolute path stays as it is, any
    // other name is looked for in the configured library folder only (never the current folder).
    const QString& LibraryFileName() const { return FLibraryFileName; }
    void SetLibraryFileName(const QString& AValue);
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& AValue) { FUserName = AValue; }
    const QString& ReportNumber() const { return FReportNumber; }
    void SetReportNumber(const QString& AValue) { FReportNumber = AValue; }
    bool IsCopy() const { return FIsCopy; }
    void SetIsCopy(bool AValue) { FIsCopy = AValue; }
    bool UsePreviewer() const { return FUsePreviewer; }
    void SetUsePreviewer(bool AValue) { FUsePreviewer = AValue; }

    // True while the library is loaded, bound and initialised. Setting it loads or unloads the
    // library; a failed load leaves the output disabled and nothing loaded.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);

    void Preview();
    // AWasPrinted starts true; a library that can tell clears it when nothing was printed.
    void PreviewEx(bool& AWasPrinted);
    void Print();
    void SaveToPDF(const QString& AFileName);
    void Design();
    void SetLabels();
    void SetReportID(const QString& AReportID);
    // The library's preview widget, to be placed in a host window.
    QWidget* CreatePreviewer();
    void FreePreviewer();
    void ResetPreview();

    int ParamCount();
    // The library's parameter names as a name/value list with empty values ("NAME=").
    void GetParamNames(QStringList& AParamNames);
    QVariant GetParamValue(const QString& AParamName);
    // A null value is passed as empty text.
    void SetParamValue(const QString& AParamName, const QVariant& AParamValue);
    // Enabled, and the library has all four parameter entry points.
    bool ParamsEditable() const;

private:
    struct TEntryPoints {
        TReportInitialize Initialize = nullptr;
        TReportCreatePreviewer CreatePreviewer = nullptr;
        TReportProcedure FreePreviewer = nullptr;
        TReportProcedure ResetPreview = nullptr;
        TReportCall PrintReport = nullptr;
        TReportCall PreviewReport = nullptr;
        TReportPreview2 PreviewReport2 = nullptr;
        TReportPreview3 PreviewReport3 = nullptr;
        TReportCall SetLabels = nullptr;
        TReportSaveToPDF SaveReportToPDF = nullptr;
        TReportCall DesignReport = nullptr;
        TReportProcedure Uninitialize = nullptr;
        TReportSetReportID SetReportID = nullptr;
        TReportGetParamNames GetParamNames = nullptr;
        TReportGetParamValue GetParamValue = nullptr;
        TReportSetParamValue SetParamValue = nullptr;
        TReportGetParamCount GetParamCount = nullptr;
    };

    void Enable();
    void Disable();
    void BindEntryPoints();
    template <typename TEntry> void Bind(TEntry& AEntry, const char* AName, bool ARequired);
    // Calls Uninitialize when bound, forgets the entry points and unloads; false when the
    // library stays loaded against the wish of every output that loaded it.
    bool Unload();
    void CallReport(TReportCall AEntry);
    void RequireEnabled() const;
    // The entry point, or EVqError "Procedure <AName> not found in <library>.".
    template <typename TEntry> TEntry Required(TEntry AEntry, const char* AName) const;
    QString LibraryName() const;

    QString FLibraryFileName;
    QString FUserName;
    QString FReportNumber;
    bool FIsCopy = false;
    bool FUsePreviewer = true;
    bool FEnabled = false;
    // Handed through to every report call; the program never fills one in.
    TReportParams* FParams = nullptr;
    // Shared with the other outputs on the same file.
    std::shared_ptr<QLibrary> FReportDLLHandle;
    TEntryPoints FEntry;
};
