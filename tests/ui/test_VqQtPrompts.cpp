#include "VqQtPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QWidget* ShownWindow(const QString& ATitle) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == ATitle)
            return window;
    return nullptr;
}

// What the timed message looked like at some moment while it waited.
struct TSeen {
    bool Shown = false;
    std::string Text;
    Qt::WindowFlags Flags;
    bool Modal = false;
};

TSeen Look(const QString& ATitle) {
    TSeen seen;
    if (QWidget* window = ShownWindow(ATitle)) {
        seen.Shown = true;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible())
                seen.Text += label->text().toStdString();
        seen.Flags = window->windowFlags();
        seen.Modal = window->isModal();
    }
    return seen;
}

// The message is on the screen, with its text, for the whole time: the program keeps painting it
// (it must not sleep), the user cannot close it early, and it goes away by itself.
TEST(TimedMessage, StaysOnTheScreenWithItsTextThenClosesByItself) {
    const QString title = QStringLiteral("Invalid Login Attempt");
    const std::string text = "Invalid user name or password.";
    TSeen early, afterEscape;
    QTimer::singleShot(200, [&] {
        early = Look(title);
        if (QWidget* window = ShownWindow(title))
            QTest::keyClick(window, Qt::Key_Escape);
    });
    QTimer::singleShot(700, [&] { afterEscape = Look(title); });
    TVqQtPrompts().timedMessage(title, QString::fromStdString(text), 1);

    EXPECT_TRUE(early.Shown);
    EXPECT_EQ(early.Text, text);
    EXPECT_TRUE(early.Modal);
    // A plain dialog border with a title: no minimise, maximise, close button or system menu.
    EXPECT_EQ(early.Flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(early.Flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(early.Flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(early.Flags.testFlag(Qt::WindowStaysOnTopHint));
    for (Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                  Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
        EXPECT_FALSE(early.Flags.testFlag(button)) << button;
    EXPECT_TRUE(afterEscape.Shown);
    EXPECT_EQ(afterEscape.Text, text);
    EXPECT_EQ(ShownWindow(title), nullptr);
}

// Typing past the limit adds nothing; Enter takes what the box holds, Escape nothing.
TEST(InputText, BoxTakesNoMoreThanItsLimit) {
    const QString title = QStringLiteral("Enter Camera Name");
    for (const bool enter : {true, false}) {
        QTimer::singleShot(100, [&] {
            QWidget* window = ShownWindow(title);
            ASSERT_NE(window, nullptr);
            auto* box = window->findChild<QLineEdit*>();
            ASSERT_NE(box, nullptr);
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("Warehouse loading dock north"));
            QTest::keyClick(box, enter ? Qt::Key_Return : Qt::Key_Escape);
        });
        const std::optional<QString> name =
            TVqQtPrompts().inputText(title, QStringLiteral("Name"), QStringLiteral("x"), 25);
        if (enter) {
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(*name, QStringLiteral("Warehouse loading dock no"));
        } else {
            EXPECT_FALSE(name.has_value());
        }
    }
}
} // namespace
