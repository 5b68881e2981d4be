#include "ModalDriver.h"

#include <QApplication>

TModalDriver::TModalDriver() {
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, &TModalDriver::poll);
}

TModalDriver& TModalDriver::Then(const TStep& AStep) {
    FSteps.append(AStep);
    FTimer.start();
    return *this;
}

void TModalDriver::poll() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window || window == FLastHandled || !window->isVisible() || FSteps.isEmpty())
        return;
    FLastHandled = window;
    const TStep step = FSteps.takeFirst();
    if (FSteps.isEmpty())
        FTimer.stop();
    step(window);
}
