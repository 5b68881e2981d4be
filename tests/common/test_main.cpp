#include "VqFormat.h"

#include <QApplication>
#include <gtest/gtest.h>

// Database and window tests run inside an application object, headless.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FixProcessTimeZone();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
