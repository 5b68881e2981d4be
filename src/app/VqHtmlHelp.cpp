/*
 * Keeps one process-wide help hook in a function-local smart pointer and routes help requests to a
 * viewer callback. OpenHTMLHelpFile first turns the name into an absolute path. It then reuses a
 * local copy already made for that file. Failing that, it copies a CHM file that the network check
 * flags into the private temporary folder and shows the copy; otherwise it shows the file where it
 * lies. Each window the viewer returns is tracked with a QPointer, so destroying the hook closes
 * the windows still open and deletes every recorded copy.
 */
#include "VqHtmlHelp.h"

#include "VqErrors.h"
#include "VqPrompts.h"
#include "VqTempFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <linux/magic.h>
#include <memory>
#include <sys/vfs.h>

namespace {
// Created on first use, so Instance, Install and Uninstall all share this one pointer.
std::unique_ptr<TVqHtmlHelp>& hook() {
    static std::unique_ptr<TVqHtmlHelp> instance;
    return instance;
}

// File systems of other machines (and of user-space servers, which may be anything).
constexpr unsigned long NetworkFileSystems[] = {
    NFS_SUPER_MAGIC,       SMB_SUPER_MAGIC,     0xFF534D42 /* CIFS */, 0xFE534D42 /* SMB2 */,
    0x65735546 /* FUSE */, 0x01021997 /* 9P */, 0x00C36400 /* Ceph */, AFS_SUPER_MAGIC,
    CODA_SUPER_MAGIC,      0x6B414653 /* kAFS */};

bool isChm(const QString& AFile) {
    return AFile.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive);
}
} // namespace

TVqHtmlHelp* TVqHtmlHelp::Instance() {
    return hook().get();
}

// A second Install while a hook exists keeps the first hook and its viewer, and AViewer is
// ignored.
void TVqHtmlHelp::Install(const TViewer& AViewer) {
    if (!hook())
        hook().reset(new TVqHtmlHelp(AViewer));
}

void TVqHtmlHelp::Uninstall() {
    hook().reset();
}

TVqHtmlHelp::TVqHtmlHelp(const TViewer& AViewer) : FViewer(AViewer) {}

TVqHtmlHelp::~TVqHtmlHelp() {
    // QPointer is null for windows already destroyed, so only windows still open are closed.
    for (const QPointer<QWidget>& viewer : FViewers)
        if (viewer)
            viewer->close();
    for (const TTempHelpInfo& info : slTempFiles)
        QFile::remove(info.TempFileName);
}

bool TVqHtmlHelp::ApplicationOnHelp(unsigned ACommand, unsigned AData, bool& ACallHelp) {
    ACallHelp = FHelpFile.endsWith(QStringLiteral(".hlp"), Qt::CaseInsensitive);
    if (!ACallHelp)
        OpenHTMLHelpFile(QApplication::activeWindow(), FHelpFile,
                         ACommand == HelpContext ? HelpContext : DisplayToc, AData);
    return true;
}

QWidget* TVqHtmlHelp::show(QWidget* AOwner, const QString& AFile) {
    try {
        // With no viewer callback the result is nullptr. An EVqError from the callback, such as an
        // unreadable help file, is shown to the user and also yields nullptr.
        QWidget* viewer = FViewer ? FViewer(AOwner, AFile) : nullptr;
        if (viewer && !FViewers.contains(viewer))
            FViewers.append(viewer);
        return viewer;
    } catch (const EVqError& e) {
        Prompts().error(e.Message());
        return nullptr;
    }
}

void TVqHtmlHelp::OpenHTMLHelpFile(QWidget* AOwner, const QString& AHelpFileName, unsigned,
                                   unsigned) {
    // The absolute path is the key into the copies, so a relative name and a full name of the same
    // file find the same copy.
    const QString file = QFileInfo(AHelpFileName).absoluteFilePath();
    if (!QFileInfo::exists(file)) {
        Prompts().error(QStringLiteral("Help file '%1' not found.").arg(file));
        return;
    }
    for (auto info = slTempFiles.begin(); info != slTempFiles.end(); ++info) {
        if (info->FileName != file)
            continue;
        if (QFileInfo::exists(info->TempFileName)) {
            info->HelpWindow = show(AOwner, info->TempFileName);
            return;
        }
        // The copy is gone, so its entry is dropped and a new copy is made below. Erase
        // invalidates the iterator, hence the immediate break.
        slTempFiles.erase(info);
        break;
    }
    if (isChm(file) && FNetworkCheck(file)) {
        const QDir folder(PrivateTempFolder());
        const QFileInfo source(file);
        QString copy = folder.filePath(source.fileName());
        // A taken name gets a counter: with Guide.chm already present, the copy tries Guide0.CHM,
        // then Guide1.CHM, and so on.
        for (int counter = 0; QFileInfo::exists(copy); ++counter)
            copy = folder.filePath(source.completeBaseName() + QString::number(counter) +
                                   QStringLiteral(".CHM"));
        if (CopyHelpFile(file, copy)) {
            slTempFiles.append({file, copy, show(AOwner, copy)});
            return;
        }
    }
    show(AOwner, file);
}

bool TVqHtmlHelp::OnNetworkFileSystem(const QString& APath) {
    struct statfs info {};
    // A file system whose kind cannot be read counts as remote, so the file is copied rather than
    // read in place.
    if (statfs(QFile::encodeName(APath).constData(), &info) != 0)
        return true;
    for (const unsigned long type : NetworkFileSystems)
        if (static_cast<unsigned long>(info.f_type) == type)
            return true;
    return false;
}

bool TVqHtmlHelp::CopyHelpFile(const QString& ASource, const QString& ATarget) {
    QFile source(ASource);
    QFile target(ATarget);
    const QFileInfo info(ASource);
    const auto fail = [&] {
        target.close();
        target.remove();
        return false;
    };
    // NewOnly refuses an existing target. This early return leaves such a file untouched, whereas
    // fail deletes a partial copy.
    if (!info.exists() || !source.open(QIODevice::ReadOnly) ||
        !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    char block[4096];
    for (;;) {
        // A read error or a short write ends the copy through fail. A read of zero bytes marks the
        // end of the source.
        const qint64 read = source.read(block, sizeof block);
        if (read < 0)
            return fail();
        if (read == 0)
            break;
        if (target.write(block, read) != read)
            return fail();
    }
    // Written out first: the last write would otherwise date the copy again.
    if (!target.flush() ||
        !target.setFileTime(info.lastModified(), QFileDevice::FileModificationTime) ||
        !target.setPermissions(info.permissions()))
        return fail();
    target.close();
    return true;
}
