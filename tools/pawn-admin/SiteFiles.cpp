#include "SiteFiles.h"

#include "VqErrors.h"
#include "VqSQLDatabase.h"

#include <QDir>
#include <QFile>

namespace {
const char* const SitePrograms[] = {"ARREST", "CAD",     "CFG",        "EMPMAST",
                                    "MBI",    "MCT_WEB", "MNI",        "OFFENSE",
                                    "PAWN",   "RMS",     "UserAccess", "VQADMIN"};
} // namespace

void RegisterSitePrograms(TVqSQLDatabase& ADatabase) {
    TVqTransaction t(ADatabase);
    for (const char* program : SitePrograms)
        ADatabase.ExecSQL(
            QStringLiteral("INSERT INTO ConnectLib (ProgramID, UseInitial) VALUES (:p, 1)"),
            {QString::fromLatin1(program)});
    t.Commit();
}

QString WriteSiteConfiguration(const QDir& ASite, const QString& AConnectString,
                               bool AUseOsSignIn) {
    if (!ASite.mkpath(QStringLiteral("Velqora.Cfg")))
        throw EVqError(
            QStringLiteral("Cannot create the folders of the site at %1.").arg(ASite.path()));
    const QString iniFile = ASite.filePath(QStringLiteral("Velqora.Cfg/Velqora.ini"));
    QFile ini(iniFile);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EVqError(QStringLiteral("Cannot write %1.").arg(iniFile));
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ini.write(QStringLiteral("[DataProvider]\nConnStr=%1\n\n[Paths]\nHelpPath=../Help\n"
                             "LogPath=../Logs\nLibPath=../Lib\n\n[Server]\nServerKey=\n\n"
                             "[UserAccess]\nUseWindowsAuthentication=%2\n")
                  .arg(AConnectString)
                  .arg(AUseOsSignIn ? 1 : 0)
                  .toUtf8());
    return iniFile;
}
