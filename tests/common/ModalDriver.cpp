/*
 * Drives modal windows from inside the test's blocked call: once Then queues a step, a 10 ms timer
 * polls for the active modal widget and hands each newly shown, visible one the next queued step,
 * stopping when the queue runs dry. The free helpers build the usual steps: typing into the
 * sign-in dialog, pressing a named button, and picking a number's row in a finder grid.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

TModalDriver::TModalDriver() {
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, &TModalDriver::poll);
}

// The timer is restarted on every queued step, because poll stops it whenever the queue runs
// empty.
TModalDriver& TModalDriver::Then(const TStep& AStep) {
    FSteps.append(AStep);
    FTimer.start();
    return *this;
}

void TModalDriver::poll() {
    QWidget* window = QApplication::activeModalWidget();
    // A window that already got a step is skipped, so a window still open after its step does not
    // take the next one meant for the window it opens.
    if (!window || window == FLastHandled || !window->isVisible() || FSteps.isEmpty())
        return;
    // The window is marked and its step dequeued before the step runs: a click inside the step can
    // open another modal window whose own event loop polls again, and that poll must see the
    // following step.
    FLastHandled = window;
    const TStep step = FSteps.takeFirst();
    if (FSteps.isEmpty())
        FTimer.stop();
    step(window);
}

TModalDriver::TStep SignInStep(const QString& AUser, const QString& APassword,
                               bool AChangePassword) {
    return [=](QWidget* AWindow) {
        // Letters go in lower case because the boxes turn them into capitals themselves.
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

void PickFound(QWidget* AFinder, const QString& ANumber) {
    QTableView* grid = TModalDriver::Find<QTableView>(AFinder, "grdFound");
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, 0);
        // Only the first column is compared, after trimming.
        if (cell.data().toString().trimmed() != ANumber)
            continue;
        grid->setCurrentIndex(cell);
        // A simulated double click does not reach the grid off screen; its signal does the same.
        emit grid->doubleClicked(cell);
        return;
    }
    // Cancel closes the finder after the failure, so the test's blocked call can return instead of
    // hanging.
    ADD_FAILURE() << ANumber.toStdString() << " is not listed";
    TModalDriver::Find<QPushButton>(AFinder, "btnCancel")->click();
}

void SearchAndPick(QWidget* AFinder, const char* ABox, const QString& AText,
                   const QString& ANumber) {
    QTest::keyClicks(TModalDriver::Find<QLineEdit>(AFinder, ABox), AText);
    TModalDriver::Find<QPushButton>(AFinder, "btnSearch")->click();
    PickFound(AFinder, ANumber);
}
