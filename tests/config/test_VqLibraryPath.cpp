/*
 * Checks how configured library names are turned into the platform's shared-library form. It also
 * checks that a library lookup resolves against the LibPath folder of the configuration file given
 * on the command line.
 */
#include "VelqoraCfg.h"
#include "VqLibraryPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
TEST(LibraryPath, ConfiguredNamesTakeThePlatformForm) {
    const struct {
        const char* Configured;
        const char* Platform;
    } cases[] = {{"PawnPrint.dll", "libPawnPrint.so"},
                 {"MNILIB.DLL", "libMNILIB.so"},
                 {"libOwn.so", "libOwn.so"},
                 {"/opt/reports/OffPrintDetailed.dll", "libOffPrintDetailed.so"},
                 {"sub/../PawnPrint.dll", "libPawnPrint.so"}};
    // Directory parts are dropped, even ones like sub/.., and only a .dll ending in any case is
    // rewritten; a name already in lib*.so form is kept as is.
    for (const auto& c : cases)
        EXPECT_EQ(PlatformLibraryName(QLatin1String(c.Configured)), QLatin1String(c.Platform))
            << c.Configured;
}

TEST(LibraryPath, LibrariesComeFromTheConfiguredLibraryFolderOnly) {
    QTemporaryDir site;
    QDir(site.path()).mkpath("Velqora.Cfg");
    const QString ini = site.filePath("Velqora.Cfg/Velqora.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // LibPath is relative and is resolved against the configuration file's own folder, so ../Lib
    // from Velqora.Cfg gives the Lib folder at the site root.
    file.write(
        "[DataProvider]\nConnStr=Provider=SQLite;Data Source=site.db\n[Paths]\nLibPath=../Lib\n");
    file.close();
    TVelqoraIni::SetCommandLineConfigFile(ini);
    // A file of that name in the current folder is not taken.
    EXPECT_EQ(LibraryInLibPath("./PawnPrint.dll"),
              QDir(site.path()).canonicalPath() + "/Lib/libPawnPrint.so");
    // The command-line file is process-wide, so it is cleared here to keep later tests from
    // resolving libraries against this removed site.
    TVelqoraIni::SetCommandLineConfigFile(QString());
}
} // namespace
