/*
 * Loads the name-index and business-index link libraries through QLibrary on demand and calls
 * their exports with UTF-8 texts and a zeroed result buffer. Each library has one TLinkLibrary
 * record at namespace scope, holding its handle and a Busy flag. callLibrary sets Busy, loads the
 * file, hands the main window to SetAppHandle, calls the export and converts the buffer back. A
 * scope guard clears Busy, and unloads on request, even when a step throws. MasterBusinessLink
 * spreads its detail list into a fixed number of arguments through an index sequence.
 */
#include "utMNILink.h"

#include "VqApplication.h"
#include "VqErrors.h"
#include "VqIndexLinkLibrary.h"
#include "VqLibraryPath.h"

#include <QFileInfo>
#include <QLibrary>
#include <QScopeGuard>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace {
// One link library: its handle once loaded, and whether a call of it is running.
struct TLinkLibrary {
    explicit TLinkLibrary(const char* AConfiguredName) : ConfiguredName(AConfiguredName) {}

    // The bare configured file name; LibraryInLibPath turns it into the full path on each load.
    const char* ConfiguredName;
    std::unique_ptr<QLibrary> Handle;
    bool Busy = false;
};

TLinkLibrary NameIndexLibrary{"MNILib.dll"};
TLinkLibrary BusinessIndexLibrary{"MBILib.dll"};

QLibrary& loaded(TLinkLibrary& ALibrary) {
    // A handle is stored only after a successful load, so a missing or failing file is tried again
    // on the next call.
    if (!ALibrary.Handle) {
        const QString path = LibraryInLibPath(QLatin1String(ALibrary.ConfiguredName));
        if (!QFileInfo::exists(path))
            throw EVqError(QStringLiteral("%1 not found").arg(path));
        auto library = std::make_unique<QLibrary>(path);
        if (!library->load())
            throw EVqError(QStringLiteral("Error loading %1").arg(path));
        ALibrary.Handle = std::move(library);
    }
    return *ALibrary.Handle;
}

template <class TEntry> TEntry entryPoint(QLibrary& ALibrary, const char* AName) {
    // resolve gives a null pointer for an absent export, which is raised as EVqError naming the
    // export and the file.
    const auto entry = reinterpret_cast<TEntry>(ALibrary.resolve(AName));
    if (!entry)
        throw EVqError(MissingEntryPointText(AName, ALibrary.fileName()));
    return entry;
}

// Calls the export AExport of type TEntry with the texts as UTF-8 and a result buffer, and
// returns the result.
template <class TEntry, class... TTexts>
QString callLibrary(TLinkLibrary& ALibrary, const char* AExport, bool AUnloadLib,
                    const TTexts&... ATexts) {
    // A call made while another call of the same library is still running returns empty without
    // touching the library or the flag.
    if (ALibrary.Busy)
        return QString();
    ALibrary.Busy = true;
    const auto done = qScopeGuard([&ALibrary, AUnloadLib] {
        ALibrary.Busy = false;
        // Resetting the handle makes the next call load the file again through loaded().
        if (AUnloadLib && ALibrary.Handle) {
            ALibrary.Handle->unload();
            ALibrary.Handle.reset();
        }
    });
    QLibrary& library = loaded(ALibrary);
    entryPoint<TSetAppHandle>(library, "SetAppHandle")(ProgramMainWindow());
    // Zero-filled, so a result the export leaves unwritten reads back as an empty string.
    std::array<char, IndexLinkResultSize> result{};
    // The toUtf8 temporaries live until the end of this full expression, so their pointers stay
    // valid for the whole call.
    entryPoint<TEntry>(library, AExport)(ATexts.toUtf8().constData()..., result.data());
    // strnlen stops at the first NUL or at the buffer's end, so an unterminated result is cut to
    // IndexLinkResultSize bytes.
    return QString::fromUtf8(result.data(), qsizetype(strnlen(result.data(), result.size())));
}

// Detail runs from 0 to BusinessLinkDetailCount - 1, and QStringList::value gives an empty string
// past the list's end; with a count of 3 and two details, the third argument is passed empty.
template <std::size_t... Detail>
QString businessLink(const QString& AUserName, const QString& AModuleName, const QString& AMbiNo,
                     const QStringList& ADetails, bool AUnloadLib, std::index_sequence<Detail...>) {
    return callLibrary<TMasterBusinessLink>(BusinessIndexLibrary, "MasterBusinessLink", AUnloadLib,
                                            AUserName, AModuleName, AMbiNo,
                                            ADetails.value(qsizetype(Detail))...);
}
} // namespace

QString MasterNameIndex_Linked(const QString& AMniNo, const QString& AUserName,
                               const QString& AModuleName, bool AUnloadLib) {
    return callLibrary<TMasterNameIndex_Linked>(NameIndexLibrary, "MasterNameIndex_Linked",
                                                AUnloadLib, AMniNo, AUserName, AModuleName);
}

QString MasterBusinessIndex_Linked(const QString& AMbiNo, const QString& AUserName,
                                   const QString& AModuleName, bool AUnloadLib) {
    return callLibrary<TMasterBusinessIndex_Linked>(BusinessIndexLibrary,
                                                    "MasterBusinessIndex_Linked", AUnloadLib,
                                                    AMbiNo, AUserName, AModuleName);
}

QString MasterBusinessLink(const QString& AUserName, const QString& AModuleName,
                           const QString& AMbiNo, const QStringList& ADetails, bool AUnloadLib) {
    return businessLink(AUserName, AModuleName, AMbiNo, ADetails, AUnloadLib,
                        std::make_index_sequence<BusinessLinkDetailCount>());
}
