#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

// Drives modal windows from a test: each queued step runs on the next modal window that opens
// (while the test's own call is blocked in that window's event loop).
class TModalDriver : public QObject {
public:
    using TStep = std::function<void(QWidget* AWindow)>;

    TModalDriver();
    // Queues a step for the next modal window.
    TModalDriver& Then(const TStep& AStep);
    // Steps not run yet.
    int Pending() const { return int(FSteps.size()); }

    // Finds a child of AWindow by objectName, failing the test when there is none.
    template <class T> static T* Find(QWidget* AWindow, const char* AName);

private:
    void poll();

    QTimer FTimer;
    QList<TStep> FSteps;
    QPointer<QWidget> FLastHandled;
};

#include <QWidget>
#include <gtest/gtest.h>

template <class T> T* TModalDriver::Find(QWidget* AWindow, const char* AName) {
    T* child = AWindow->findChild<T*>(QLatin1String(AName));
    EXPECT_NE(child, nullptr) << AName;
    return child;
}

// Steps for the windows every sign-in shows.
// Types into the sign-in dialog (in small letters: the boxes make them capitals) and logs in.
TModalDriver::TStep SignInStep(const QString& AUser, const QString& APassword,
                               bool AChangePassword = false);
// Presses the button of that name.
TModalDriver::TStep PressStep(const char* AButton);
// In a finder of the name or business index: picks the row of ANumber (double click); Cancel,
// failing the test, when it is not listed.
void PickFound(QWidget* AFinder, const QString& ANumber);
// The same after typing AText into the box ABox and searching.
void SearchAndPick(QWidget* AFinder, const char* ABox, const QString& AText,
                   const QString& ANumber);
