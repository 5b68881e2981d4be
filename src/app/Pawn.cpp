// The main program: start-up, the event loop, shut-down.
//   pawn [--config FILE] [--screenshot FILE]
// --screenshot saves a picture of the main window once the user has signed in, and ends.
#include "PawnProgram.h"
#include "VelqoraCfg.h"
#include "VqApplication.h"
#include "VqApplicationInfo.h"
#include "VqCrashReporter.h"
#include "VqDBLib.h"
#include "VqFormat.h"
#include "VqQtPrompts.h"
#include "VqRoutines.h"
#include "VqServerFunctions.h"
#include "VqVersion.h"
#include "fmPawnMain.h"

#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv) {
    VqApplicationInfo();
    TVqApplication app(argc, argv);
    // The program's questions and messages reach the user through Qt's dialogs.
    TVqQtPrompts prompts;
    SetPrompts(&prompts);
    QApplication::setApplicationName(QStringLiteral("Pawn Transactions"));
    QApplication::setApplicationVersion(QStringLiteral(VQ_FILE_VERSION));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Use this configuration file."),
                                    QStringLiteral("file"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the main window after sign-in, then end."),
        QStringLiteral("file"));
    parser.addOptions({config, screenshot});
    parser.process(app);
    if (parser.isSet(config))
        TVelqoraIni::SetCommandLineConfigFile(parser.value(config));
    FixProcessTimeZone();
    InstallServerFunctions();
    InstallServerRoutines();
    TVqCrashReporter& reporter = TVqCrashReporter::Instance();
    reporter.SetProgram(QApplication::applicationName(), QStringLiteral(VQ_FILE_VERSION));
    reporter.InstallHandlers();
    int status = 0;
    try {
        TPawnProgram program;
        program.Start();
        if (parser.isSet(screenshot))
            QObject::connect(program.MainWindow(), &TfrmPawnMain::Ready, [&] {
                // Let the window lay itself out before it is painted into the picture.
                QTimer::singleShot(200, [&] {
                    status = program.MainWindow()->grab().save(parser.value(screenshot)) ? 0 : 1;
                    QCoreApplication::exit(status);
                });
            });
        const int loop = QApplication::exec();
        if (status == 0)
            status = loop;
    } catch (const std::exception& e) {
        reporter.Notify(e);
        status = 1;
    }
    UnlockAllRecords();
    return status;
}
