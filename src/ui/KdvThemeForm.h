#pragma once

#include <QDialog>
#include <QEvent>
#include <QMainWindow>

class QDialogButtonBox;
class QFont;
class QObject;
class QWidget;

// The theming rules of the program's windows: the system UI font with its size clamped to 8 to
// 9 points, child fonts of the same family carried along with their size offset, and date
// pickers' calendars shown with the palette's base colour where they were white.
class TKdvTheme {
public:
    TKdvTheme() = delete;

    // Fixes the calendars of AWindow's date pickers, then gives it the system font.
    static void ApplyTheme(QWidget* AWindow);
    // AWindow's font becomes the application font (the system UI font unless the program
    // changed it) clamped to 8 to 9 points; its children follow by ScaleChildFonts.
    static void ApplySystemFont(QWidget* AWindow);
    // Every child of AControl (recursively, not into other windows) with a font of its own in
    // AOldFont's family gets ANewFont's family and keeps its size offset from the window font.
    // A font sized in pixels keeps its size: it belongs to a fixed pixel layout.
    static void ScaleChildFonts(QWidget* AControl, const QFont& AOldFont, const QFont& ANewFont);
    // For a calendar, standing alone or a date picker's popup: a pure white month background
    // becomes the application palette's base colour; other colours are left alone.
    static void FixCalendarColors(QObject* AObject);
};

// Applies the theming rules to a window class: on the window's first polish, which comes once
// the derived constructors have built the children, and again when the application font
// changes.
template <class TWindow> class TKdvThemed : public TWindow {
public:
    explicit TKdvThemed(QWidget* AParent) : TWindow(AParent) {}

protected:
    bool event(QEvent* AEvent) override {
        const bool result = TWindow::event(AEvent);
        if (AEvent->type() == QEvent::Polish)
            TKdvTheme::ApplyTheme(this);
        else if (AEvent->type() == QEvent::ApplicationFontChange)
            TKdvTheme::ApplySystemFont(this);
        return result;
    }
};

// The themed base of the program's dialogs and windows.
class TKdvThemeForm : public TKdvThemed<QDialog> {
    Q_OBJECT
public:
    explicit TKdvThemeForm(QWidget* AParent = nullptr);
};

// The main window's base.
class TKdvMainThemeForm : public TKdvThemed<QMainWindow> {
    Q_OBJECT
public:
    explicit TKdvMainThemeForm(QWidget* AParent = nullptr);
};

// The base of windows shown while the program starts (splash, sign-in). Giving the application's
// taskbar entry the title is for old Windows taskbars; on Linux a window without a parent has
// its own entry already.
class TKdvStartupForm : public TKdvThemeForm {
    Q_OBJECT
public:
    explicit TKdvStartupForm(QWidget* AParent = nullptr);
};

// OK and Cancel for ADialog, named btnOK and btnCancel, closing it through accept and reject.
QDialogButtonBox* NewOkCancelButtons(QDialog* ADialog);
