#pragma once

#include <QCursor>
#include <QGuiApplication>

// Shows the busy cursor for the guard's lifetime, whichever way the scope is left.
class TVqBusyCursor {
public:
    TVqBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TVqBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TVqBusyCursor(const TVqBusyCursor&) = delete;
    TVqBusyCursor& operator=(const TVqBusyCursor&) = delete;
};
