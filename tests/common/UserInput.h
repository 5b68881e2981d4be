#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Keys and clicks as the window system delivers them, so they reach an open drop-down list first
// and shortcuts and default buttons behave as at a desk.
namespace UserInput {

// Shows AWindow as the active window.
inline void Activate(QWidget* AWindow) {
    AWindow->show();
    AWindow->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(AWindow));
    QApplication::processEvents();
}

// Lets queued work run. Off screen, a drop-down that closes leaves no window active, where a
// desktop gives the window back; so does this.
inline void Settle(QWidget* AWindow) {
    QApplication::processEvents();
    if (AWindow->isVisible() && !QApplication::activePopupWidget() &&
        QApplication::activeWindow() != AWindow) {
        AWindow->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == AWindow; }));
    }
}

inline void Press(QWidget* AWindow, Qt::Key AKey, Qt::KeyboardModifiers AModifiers = {}) {
    QTest::keyClick(AWindow->windowHandle(), AKey, AModifiers);
    Settle(AWindow);
}

inline void Type(QWidget* AWindow, const QString& AText) {
    for (const QChar c : AText)
        QTest::keyClick(AWindow->windowHandle(), c.toLatin1());
    Settle(AWindow);
}

// Clicks the middle of AWidget.
inline void Click(QWidget* AWidget) {
    QWidget* window = AWidget->window();
    const QPoint at = AWidget->mapTo(window, AWidget->rect().center());
    QTest::mouseMove(window->windowHandle(), at);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    Settle(window);
}

// Clicks AText in the open list of AList.
inline void ClickInList(QComboBox* AList, const QString& AText) {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the list is not open";
    QAbstractItemView* view = AList->view();
    const QModelIndex item = view->model()->index(AList->findText(AText), AList->modelColumn());
    view->scrollTo(item);
    const QPoint at = view->viewport()->mapTo(popup, view->visualRect(item).center());
    QTest::mouseMove(popup->windowHandle(), at);
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, at);
    Settle(AList->window());
}

// The object name of the widget with the keyboard focus.
inline QString Focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

} // namespace UserInput
