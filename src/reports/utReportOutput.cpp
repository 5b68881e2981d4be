/*
 * Loads a report library through a handle shared by every output on the same resolved file, binds
 * its entry points by name, and forwards report requests to them with the report number and user
 * name as UTF-8 text. SetEnabled drives the life cycle: Enable resolves and loads the file, binds
 * the entry points and calls Initialize, undoing all of it when any step throws. Disable calls
 * Uninitialize and unloads the file only when no other output still holds the handle. The calls to
 * required entry points check first that the output is enabled; optional ones raise EVqError
 * through Required when absent, or fall back to an older entry point or an information prompt.
 */
#include "utReportOutput.h"

#include "VqApplication.h"
#include "VqBusyCursor.h"
#include "VqErrors.h"
#include "VqLibraryPath.h"
#include "VqPrompts.h"

#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <vector>

namespace {
const char* const DefaultLibraryFileName = "OffenseReportPrint.dll";

// One handle per library file, shared by the outputs that hold it: unloading a file through
// any handle unloads it for every holder, so only the last holder may unload it.
std::shared_ptr<QLibrary> SharedLibrary(const QString& AFile) {
    // Weak pointers keep the map from holding a library alive: once every output has released a
    // handle, lock gives null and the next request makes a new QLibrary, whose insert replaces the
    // expired entry.
    static QHash<QString, std::weak_ptr<QLibrary>> libraries;
    std::shared_ptr<QLibrary> library = libraries.value(AFile).lock();
    if (!library) {
        library = std::make_shared<QLibrary>(AFile);
        libraries.insert(AFile, library);
    }
    return library;
}

// Never the current folder: a library planted there would run with the user's rights.
QString ResolvedLibraryFile(const QString& AName) {
    // A relative name is looked up through LibraryInLibPath; an absolute path is used unchanged,
    // so resolving an already resolved name again gives the same path.
    return QFileInfo(AName).isAbsolute() ? AName : LibraryInLibPath(AName);
}

// Text as the library takes it, kept alive until the end of the call it is written in.
class TUtf8 {
public:
    // The bytes belong to this object, so the pointer handed out stays valid only while the
    // temporary lives, which is until the end of the full expression holding the library call.
    explicit TUtf8(const QString& AText) : FBytes(AText.toUtf8()) {}
    operator const char*() const { return FBytes.constData(); }

private:
    QByteArray FBytes;
};
} // namespace

TvqReportOutput::TvqReportOutput() : FLibraryFileName(QLatin1String(DefaultLibraryFileName)) {}

// An exception leaving a destructor would end the program, so a failed unload is swallowed here.
TvqReportOutput::~TvqReportOutput() {
    try {
        SetEnabled(false);
    } catch (const std::exception&) {
        // Nothing is left to tell: the library is given up either way.
    }
}

void TvqReportOutput::SetLibraryFileName(const QString& AValue) {
    // The default name from the constructor is not resolved until Enable, which resolves it again
    // each time it runs.
    FLibraryFileName = ResolvedLibraryFile(AValue);
}

void TvqReportOutput::SetEnabled(bool AValue) {
    // Setting the current value does nothing, so a second enable neither loads nor initialises
    // twice.
    if (AValue == FEnabled)
        return;
    if (AValue)
        Enable();
    else
        Disable();
}

void TvqReportOutput::Enable() {
    const TVqBusyCursor busy;
    const QString file = ResolvedLibraryFile(FLibraryFileName);
    std::shared_ptr<QLibrary> library = SharedLibrary(file);
    if (!library->load())
        throw EVqError(file + QStringLiteral(" could not be loaded."));
    // The handle is stored before binding because Bind resolves through it and the Unload in the
    // catch needs it.
    FReportDLLHandle = std::move(library);
    try {
        BindEntryPoints();
        FEntry.Initialize(ProgramMainWindow());
    } catch (...) {
        // The first error is the one worth telling; a failure to unload now would hide it.
        Unload();
        throw;
    }
    // Only set after Initialize returns, so any throw above leaves the output disabled.
    FEnabled = true;
}

void TvqReportOutput::Disable() {
    // Taken before Unload, which resets the handle; afterwards LibraryName would give the
    // configured name instead of the loaded file's.
    const QString name = LibraryName();
    const bool unloaded = !FReportDLLHandle || Unload();
    // Cleared even when unloading failed, so a later Enable starts from scratch.
    FEnabled = false;
    if (!unloaded)
        throw EVqError(name + QStringLiteral(" could not be unloaded."));
}

bool TvqReportOutput::Unload() {
    if (FEntry.Uninitialize)
        FEntry.Uninitialize();
    FEntry = TEntryPoints();
    // The map's weak pointers do not count. Example: two outputs share a file; the first to
    // disable sees 2, does not unload and reports success; the second sees 1 and unloads.
    const bool lastHolder = FReportDLLHandle.use_count() == 1;
    const bool unloaded = !lastHolder || FReportDLLHandle->unload();
    FReportDLLHandle.reset();
    return unloaded;
}

template <typename TEntry>
void TvqReportOutput::Bind(TEntry& AEntry, const char* AName, bool ARequired) {
    // resolve gives null for a name the library does not export; optional entry points stay null
    // and are tested where they are used.
    AEntry = reinterpret_cast<TEntry>(FReportDLLHandle->resolve(AName));
    if (ARequired)
        Required(AEntry, AName);
}

void TvqReportOutput::BindEntryPoints() {
    constexpr bool Required = true;
    constexpr bool Optional = false;
    Bind(FEntry.Initialize, "Initialize", Required);
    Bind(FEntry.CreatePreviewer, "CreatePreviewer", Required);
    Bind(FEntry.FreePreviewer, "FreePreviewer", Required);
    Bind(FEntry.ResetPreview, "ResetPreview", Required);
    Bind(FEntry.PrintReport, "PrintReport", Required);
    Bind(FEntry.PreviewReport, "PreviewReport", Required);
    Bind(FEntry.PreviewReport2, "PreviewReport2", Optional);
    Bind(FEntry.PreviewReport3, "PreviewReport3", Optional);
    Bind(FEntry.SetLabels, "SetLabels", Optional);
    Bind(FEntry.SaveReportToPDF, "SaveReportToPDF", Optional);
    Bind(FEntry.DesignReport, "DesignReport", Optional);
    Bind(FEntry.Uninitialize, "Uninitialize", Required);
    Bind(FEntry.SetReportID, "SetReportID", Optional);
    Bind(FEntry.GetParamNames, "GetParamNames", Optional);
    Bind(FEntry.GetParamValue, "GetParamValue", Optional);
    Bind(FEntry.SetParamValue, "SetParamValue", Optional);
    Bind(FEntry.GetParamCount, "GetParamCount", Optional);
}

template <typename TEntry>
TEntry TvqReportOutput::Required(TEntry AEntry, const char* AName) const {
    if (!AEntry)
        throw EVqError(MissingEntryPointText(AName, LibraryName()));
    return AEntry;
}

QString TvqReportOutput::LibraryName() const {
    return FReportDLLHandle ? FReportDLLHandle->fileName() : ResolvedLibraryFile(FLibraryFileName);
}

void TvqReportOutput::RequireEnabled() const {
    if (!FEnabled)
        throw EVqError(QStringLiteral("The report library ") + LibraryName() +
                       QStringLiteral(" is not loaded."));
}

void TvqReportOutput::CallReport(TReportCall AEntry) {
    // Both TUtf8 temporaries live until the library call returns.
    AEntry(TUtf8(FReportNumber), TUtf8(FUserName), FIsCopy, FParams);
}

void TvqReportOutput::Preview() {
    RequireEnabled();
    // The older PreviewReport takes no previewer flag, so FUsePreviewer is not passed on this
    // path.
    if (!FEntry.PreviewReport2) {
        CallReport(FEntry.PreviewReport);
        return;
    }
    FEntry.PreviewReport2(TUtf8(FReportNumber), TUtf8(FUserName), FIsCopy, FParams, FUsePreviewer);
}

void TvqReportOutput::PreviewEx(bool& AWasPrinted) {
    // Set before anything else so that the fallback through Preview, which cannot tell, reports a
    // print.
    AWasPrinted = true;
    RequireEnabled();
    if (!FEntry.PreviewReport3) {
        Preview();
        return;
    }
    FEntry.PreviewReport3(TUtf8(FReportNumber), TUtf8(FUserName), FIsCopy, FParams, FUsePreviewer,
                          &AWasPrinted);
}

void TvqReportOutput::Print() {
    RequireEnabled();
    CallReport(FEntry.PrintReport);
}

void TvqReportOutput::SaveToPDF(const QString& AFileName) {
    // No enabled check is needed: after Disable every entry point is null, so this raises the
    // missing entry point error.
    const TReportSaveToPDF save = Required(FEntry.SaveReportToPDF, "SaveReportToPDF");
    save(TUtf8(AFileName), TUtf8(FReportNumber), TUtf8(FUserName), FIsCopy, FParams);
}

void TvqReportOutput::Design() {
    if (FEntry.DesignReport)
        CallReport(FEntry.DesignReport);
    else
        Prompts().information(QStringLiteral("This report does not support designing."));
}

void TvqReportOutput::SetLabels() {
    if (FEntry.SetLabels)
        CallReport(FEntry.SetLabels);
    else
        Prompts().information(QStringLiteral("DLLSetLabels was not assigned."));
}

void TvqReportOutput::SetReportID(const QString& AReportID) {
    const TReportSetReportID setReportID = Required(FEntry.SetReportID, "SetReportID");
    setReportID(TUtf8(AReportID));
}

QWidget* TvqReportOutput::CreatePreviewer() {
    RequireEnabled();
    return static_cast<QWidget*>(FEntry.CreatePreviewer());
}

void TvqReportOutput::FreePreviewer() {
    RequireEnabled();
    FEntry.FreePreviewer();
}

void TvqReportOutput::ResetPreview() {
    RequireEnabled();
    FEntry.ResetPreview();
}

int TvqReportOutput::ParamCount() {
    return Required(FEntry.GetParamCount, "GetParamCount")();
}

void TvqReportOutput::GetParamNames(QStringList& AParamNames) {
    const TReportGetParamNames getNames = Required(FEntry.GetParamNames, "GetParamNames");
    const int count = ParamCount();
    // The count is checked before anything is allocated; a negative count or one above
    // ReportMaxParamNames raises.
    if (count < 0 || count > ReportMaxParamNames)
        throw EVqError(QStringLiteral("Range check error"));
    // Each buffer is zeroed and one char longer than the capacity the library is told, leaving
    // room for a terminator.
    std::vector<std::vector<char>> buffers(count,
                                           std::vector<char>(ReportParamNameCapacity + 1, '\0'));
    std::vector<char*> names;
    for (std::vector<char>& buffer : buffers)
        names.push_back(buffer.data());
    getNames(names.data(), count, ReportParamNameCapacity);
    AParamNames.clear();
    for (std::vector<char>& buffer : buffers) {
        // A library that fills a buffer to the brim still leaves a terminated name here.
        buffer.back() = '\0';
        const QString name = QString::fromUtf8(buffer.data());
        // Empty buffers are skipped; a buffer holding DATE becomes "DATE=".
        if (!name.isEmpty())
            AParamNames.append(name + QLatin1Char('='));
    }
}

QVariant TvqReportOutput::GetParamValue(const QString& AParamName) {
    const TReportGetParamValue getValue = Required(FEntry.GetParamValue, "GetParamValue");
    // The library is told one slot less than the array holds, and the last slot is forced to zero
    // after the call.
    char16_t value[ReportParamValueCapacity + 1] = {};
    getValue(TUtf8(AParamName), value, ReportParamValueCapacity);
    value[ReportParamValueCapacity] = u'\0';
    return QString::fromUtf16(value);
}

void TvqReportOutput::SetParamValue(const QString& AParamName, const QVariant& AParamValue) {
    const TReportSetParamValue setValue = Required(FEntry.SetParamValue, "SetParamValue");
    const QString text = AParamValue.isNull() ? QString() : AParamValue.toString();
    setValue(TUtf8(AParamName), TUtf8(text));
}

bool TvqReportOutput::ParamsEditable() const {
    return FEnabled && FEntry.GetParamNames && FEntry.GetParamValue && FEntry.SetParamValue &&
           FEntry.GetParamCount;
}
