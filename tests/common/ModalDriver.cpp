#include "ModalDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

TModalDriver::TStep SignInStep(const QString& AUser, const QString& APassword,
                               bool AChangePassword) {
    return [=](QWidget* AWindow) {
        QTest::keyClicks(TModalDriver::Find<QLineEdit>(AWindow, "edtUserName"), AUser.toLower());
        QTest::keyClicks(TModalDriver::Find<QLineEdit>(AWindow, "edtPassword"),
                         APassword.toLower());
        TModalDriver::Find<QCheckBox>(AWindow, "ckRequestChangePassword")
            ->setChecked(AChangePassword);
        TModalDriver::Find<QPushButton>(AWindow, "btnLogin")->click();
    };
}

TModalDriver::TStep PressStep(const char* AButton) {
    return [=](QWidget* AWindow) { TModalDriver::Find<QPushButton>(AWindow, AButton)->click(); };
}
