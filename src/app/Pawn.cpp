// The main program. It reads the configuration file and opens the pawn module's database
// connections; the windows are added on top of this start-up.
#include "VqConfigInfo.h"
#include "VqDBLib.h"
#include "VqFormat.h"
#include "VqSQLDatabase.h"
#include "VqServerFunctions.h"
#include "VqVersion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <iostream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pawn Transactions"));
    QApplication::setApplicationVersion(QStringLiteral(VQ_FILE_VERSION));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Use this configuration file."),
                                    QStringLiteral("file"));
    parser.addOption(config);
    parser.process(app);
    if (parser.isSet(config))
        TVelqoraIni::SetCommandLineConfigFile(parser.value(config));
    FixProcessTimeZone();
    InstallServerFunctions();
    try {
        TVqConfigInfo configInfo;
        std::cout << "Configuration file: " << configInfo.VelqoraIni().toStdString() << "\n";
        for (const char* program : {"PAWN", "CFG"}) {
            TVqSQLDatabase db;
            db.SetVqConfigInfo(&configInfo);
            db.SetProgramName(QString::fromLatin1(program));
            db.Connect();
            std::cout << "Connected " << program << " to " << db.DatabaseName().toStdString()
                      << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    UnlockAllRecords();
    return 0;
}
