#pragma once

#include <QApplication>

// The program's application object: an error that escapes an event handler is reported by the
// crash reporter and the program goes on.
class TVqApplication : public QApplication {
public:
    TVqApplication(int& argc, char** argv);
    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};

// The window that windows of run-time libraries belong to: the program's main window while it is
// shown, else none.
QWidget* ProgramMainWindow();
