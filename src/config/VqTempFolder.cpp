/*
 * Creates one folder per process on demand under the system temp folder, named from the user id
 * and the process id. The folder is readable only by its owner, and a static object removes it
 * during static destruction at program end. A start-up sweep deletes the same user's folders whose
 * process id no longer appears under /proc.
 */
#include "VqTempFolder.h"

#include "VqErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {
QString userPrefix() {
    return QStringLiteral("pawn-") + QString::number(getuid()) + u'-';
}

// The folder of this run, removed when the program ends.
struct TTempFolder {
    QString Path;
    ~TTempFolder() {
        if (!Path.isEmpty())
            QDir(Path).removeRecursively();
    }
};

TTempFolder& runFolder() {
    static TTempFolder folder;
    return folder;
}
} // namespace

QString PrivateTempFolder() {
    TTempFolder& folder = runFolder();
    // If something deleted the folder meanwhile, it is made again at the same path, because the
    // process id has not changed.
    if (folder.Path.isEmpty() || !QFileInfo::exists(folder.Path)) {
        const QString path =
            QDir(QDir::tempPath()).filePath(userPrefix() + QString::number(getpid()));
        if (!QDir().mkpath(path))
            throw EVqError(QStringLiteral("Cannot create the folder \"%1\".").arg(path));
        // mkpath also succeeds on an existing folder, so the permissions are set on every
        // creation, whatever state the folder was in.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        folder.Path = path;
    }
    return folder.Path;
}

void ClearStalePrivateTempFolders() {
    const QDir temp(QDir::tempPath());
    for (const QString& name :
         temp.entryList({userPrefix() + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // A name whose remainder after the prefix is not a number gives ok false, and that folder
        // is left alone.
        const qint64 pid = name.mid(userPrefix().size()).toLongLong(&ok);
        // A run that still goes keeps its files.
        if (ok && pid != getpid() && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            QDir(temp.filePath(name)).removeRecursively();
    }
}
