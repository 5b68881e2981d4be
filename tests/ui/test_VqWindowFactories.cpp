/*
 * Checks the registry that maps a window kind to a factory. A kind with no factory reports false,
 * and opening it throws EVqError. A registered factory gets the parent and context given to
 * OpenRegisteredWindow, and its result is returned as the factory built it. Registering again
 * replaces the factory, and registering an empty one removes it.
 */
#include "VqErrors.h"
#include "VqWindowFactories.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {
TEST(WindowFactories, OpenWhatIsRegisteredAndRefuseTheRest) {
    EXPECT_FALSE(WindowFactoryRegistered(TVqWindowKind::Scanner));
    EXPECT_THROW(OpenRegisteredWindow(TVqWindowKind::Scanner, nullptr), EVqError);

    QWidget parent;
    QWidget* seenParent = nullptr;
    RegisterWindowFactory(TVqWindowKind::Scanner, [&](QWidget* AParent, const QString& AContext) {
        seenParent = AParent;
        return TVqWindowResult{AContext + "/scan1.jpg", "front page"};
    });
    EXPECT_TRUE(WindowFactoryRegistered(TVqWindowKind::Scanner));
    EXPECT_FALSE(WindowFactoryRegistered(TVqWindowKind::Camera));
    // The factory builds its file from the context, so "/tmp" becomes "/tmp/scan1.jpg".
    const TVqWindowResult scanned = OpenRegisteredWindow(TVqWindowKind::Scanner, &parent, "/tmp");
    EXPECT_EQ(scanned.File, "/tmp/scan1.jpg");
    EXPECT_EQ(scanned.Comments, "front page");
    EXPECT_EQ(seenParent, &parent);

    // A second registration replaces the first; an empty one removes it.
    RegisterWindowFactory(TVqWindowKind::Scanner, [](QWidget*, const QString&) {
        return TVqWindowResult{"b", {}};
    });
    EXPECT_EQ(OpenRegisteredWindow(TVqWindowKind::Scanner, nullptr).File, "b");
    // Scanner ends unregistered, which is how the test found it.
    RegisterWindowFactory(TVqWindowKind::Scanner, {});
    EXPECT_FALSE(WindowFactoryRegistered(TVqWindowKind::Scanner));
}
} // namespace
