/*
 * Turns a configured library name into this platform's file name, places it in the configured
 * library folder, and words the message for a missing export.
 */
#include "VqLibraryPath.h"

#include "VelqoraCfg.h"

#include <QDir>
#include <QFileInfo>

QString PlatformLibraryName(const QString& AName) {
    const QString name = QFileInfo(AName).fileName();
    static const QLatin1String Dll(".dll");
    if (!name.endsWith(Dll, Qt::CaseInsensitive))
        return name;
    // "Vq.DLL" matches without regard to case and gives "libVq.so".
    return QStringLiteral("lib") + name.chopped(Dll.size()) + QStringLiteral(".so");
}

QString LibraryInLibPath(const QString& AName) {
    const TVelqoraIni ini;
    return QDir(ini.LibPath()).filePath(PlatformLibraryName(AName));
}

QString MissingEntryPointText(const char* AName, const QString& AFile) {
    return QStringLiteral("Procedure %1 not found in %2.").arg(QLatin1String(AName), AFile);
}
