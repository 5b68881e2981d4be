#include "SiteFiles.h"

#include "VqErrors.h"
#include "VqSQLDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {
const char* const SitePrograms[] = {"ARREST", "CAD",     "CFG",        "EMPMAST",
                                    "MBI",    "MCT_WEB", "MNI",        "OFFENSE",
                                    "PAWN",   "RMS",     "UserAccess", "VQADMIN"};

// Whether the connection layer reads the entry as a password. Its own parser decides, so any
// spacing, letter case or repetition it accepts counts the same here; the provider after the
// entry only keeps the parser from refusing a string without one.
bool givesPassword(const QString& AEntry) {
    return !TVqConnectionParams::Parse(AEntry + QStringLiteral(";Provider=SQLite"), QString())
                .Password.isEmpty();
}
} // namespace

void RegisterSitePrograms(TVqSQLDatabase& ADatabase) {
    TVqTransaction t(ADatabase);
    for (const char* program : SitePrograms)
        ADatabase.ExecSQL(
            QStringLiteral("INSERT INTO ConnectLib (ProgramID, UseInitial) VALUES (:p, 1)"),
            {QString::fromLatin1(program)});
    t.Commit();
}

QString WriteSiteConfiguration(const QDir& ASite, const QString& AConnectString, bool AUseOsSignIn,
                               const QString& ALibPath, const QString& AHelpPath) {
    if (ConnectionStringHasPassword(AConnectString))
        throw EVqError(QStringLiteral("The configuration file is readable by every user of the "
                                      "workstation and takes no password."));
    if (!ASite.mkpath(QStringLiteral("Velqora.Cfg")))
        throw EVqError(
            QStringLiteral("Cannot create the folders of the site at %1.").arg(ASite.path()));
    const QString iniFile = ASite.filePath(QStringLiteral("Velqora.Cfg/Velqora.ini"));
    // A file that is there is complete: init takes it as the mark of a finished site.
    QSaveFile ini(iniFile);
    // Set outright rather than left to the umask: every user's program reads the file.
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text) ||
        !ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther))
        throw EVqError(QStringLiteral("Cannot write %1.").arg(iniFile));
    ini.write(QStringLiteral("[DataProvider]\nConnStr=%1\n\n[Paths]\nHelpPath=%4\n"
                             "LogPath=../Logs\nLibPath=%3\n\n[Server]\nServerKey=\n\n"
                             "[UserAccess]\nUseWindowsAuthentication=%2\n")
                  .arg(AConnectString, AUseOsSignIn ? QStringLiteral("1") : QStringLiteral("0"),
                       ALibPath, AHelpPath)
                  .toUtf8());
    if (!ini.commit())
        throw EVqError(QStringLiteral("Cannot write %1.").arg(iniFile));
    return iniFile;
}

namespace {
// ABuilt for the pawn-admin of this build tree, else AInstalled from AProgramFolder.
QString SiteFolder(const QString& AProgramFolder, const char* ABuilt, const char* AInstalled) {
    const QString folder = QFileInfo(AProgramFolder).canonicalFilePath();
    if (!folder.isEmpty() &&
        folder == QFileInfo(QStringLiteral(PAWN_ADMIN_BUILD_DIR)).canonicalFilePath())
        return QDir::cleanPath(QString::fromUtf8(ABuilt));
    return QDir::cleanPath(QDir(folder.isEmpty() ? AProgramFolder : folder)
                               .absoluteFilePath(QString::fromUtf8(AInstalled)));
}
} // namespace

QString SiteLibraryFolder(const QString& AProgramFolder) {
    return SiteFolder(AProgramFolder, PAWN_BUILD_LIBRARY_DIR, PAWN_INSTALLED_LIBRARY_DIR);
}

QString SiteHelpFolder(const QString& AProgramFolder) {
    return SiteFolder(AProgramFolder, PAWN_BUILD_HELP_DIR, PAWN_INSTALLED_HELP_DIR);
}

QString MaskedConnectionString(const QString& AConnectString) {
    QStringList entries = AConnectString.split(u';');
    for (QString& entry : entries)
        if (givesPassword(entry))
            entry = entry.left(entry.indexOf(u'=') + 1) + QStringLiteral("****");
    return entries.join(u';');
}

bool ConnectionStringHasPassword(const QString& AConnectString) {
    const QStringList entries = AConnectString.split(u';');
    return std::any_of(entries.begin(), entries.end(), givesPassword);
}
