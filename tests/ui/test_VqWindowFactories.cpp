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
        return AContext + "/scan1.jpg";
    });
    EXPECT_TRUE(WindowFactoryRegistered(TVqWindowKind::Scanner));
    EXPECT_FALSE(WindowFactoryRegistered(TVqWindowKind::Camera));
    EXPECT_EQ(OpenRegisteredWindow(TVqWindowKind::Scanner, &parent, "/tmp"), "/tmp/scan1.jpg");
    EXPECT_EQ(seenParent, &parent);

    // A second registration replaces the first; an empty one removes it.
    RegisterWindowFactory(TVqWindowKind::Scanner, [](QWidget*, const QString&) { return "b"; });
    EXPECT_EQ(OpenRegisteredWindow(TVqWindowKind::Scanner, nullptr), "b");
    RegisterWindowFactory(TVqWindowKind::Scanner, {});
    EXPECT_FALSE(WindowFactoryRegistered(TVqWindowKind::Scanner));
}
} // namespace
