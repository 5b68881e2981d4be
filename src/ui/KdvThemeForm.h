#pragma once

#include <QDialog>
#include <QMainWindow>

// The themed base windows. Every window of the program derives from one of them; they give the
// window the system UI font with its size clamped to 8 to 9 points, carry child fonts of the
// same family along with their size offset, re-apply that on a font change, and show date
// pickers' calendars with the palette's base colour where they were white.
class TKdvThemeForm : public QDialog {
    Q_OBJECT
public:
    explicit TKdvThemeForm(QWidget* AParent = nullptr);
};

// The main window's base.
class TKdvMainThemeForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TKdvMainThemeForm(QWidget* AParent = nullptr);
};

// The base of windows shown while the program starts (splash, sign-in).
class TKdvStartupForm : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TKdvStartupForm(QWidget* AParent = nullptr);
};
