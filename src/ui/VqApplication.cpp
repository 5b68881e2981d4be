/*
 * Wraps every event dispatch so that an exception escaping a handler is reported instead of ending
 * the program, and finds the visible main window.
 */
#include "VqApplication.h"

#include "VqCrashReporter.h"
#include "VqErrors.h"

#include <QMainWindow>

TVqApplication::TVqApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TVqApplication::notify(QObject* AReceiver, QEvent* AEvent) {
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const EAbort&) {
        // Its handler has said why already.
    } catch (const std::exception& e) {
        TVqCrashReporter::Instance().Notify(e);
    } catch (...) {
        TVqCrashReporter::Instance().Notify(QStringLiteral("An unknown error occurred."));
    }
    // After a caught exception, Qt is told that the event was not handled.
    return false;
}

QWidget* ProgramMainWindow() {
    // The first visible QMainWindow among the top-level widgets is returned; hidden ones are
    // skipped.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    return nullptr;
}
