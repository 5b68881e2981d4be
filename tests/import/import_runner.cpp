// Runs the second pass of the import for the kill tests: opens the site CONNECT-STRING through a
// configuration file of its own, processes the staged rows as shop MBINO with FORMAT, and says
// "ROW n" before each row and "DONE" at the end, so that the test can kill it at a chosen row.
#include "SiteFiles.h"
#include "VelqoraCfg.h"
#include "VqRoutines.h"
#include "dmKDVRecImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: import_runner CONNECT-STRING MBINO FORMAT\n";
        return 2;
    }
    try {
        InstallServerRoutines();
        QTemporaryDir dir;
        TVelqoraIni::SetCommandLineConfigFile(
            WriteSiteConfiguration(QDir(dir.path()), QString::fromUtf8(argv[1]), false));
        TdtmKDVRecImport engine;
        engine.xsMBINO = QString::fromUtf8(argv[2]);
        engine.xsFormatFK = QString::fromUtf8(argv[3]);
        int row = 0;
        engine.SetOnProgress([&](TdtmKDVRecImport&) {
            std::printf("ROW %d\n", ++row);
            std::fflush(stdout);
        });
        engine.ProcessPendingImports();
        std::printf("DONE\n");
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
