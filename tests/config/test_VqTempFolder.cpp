#include "VqTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// The run's folder is private; folders of runs that have ended are cleared at start, this run's
// stays.
TEST(PrivateTempFolder, PrivateAndClearedOnlyWhenItsRunHasEnded) {
    const QString mine = PrivateTempFolder();
    EXPECT_EQ(PrivateTempFolder(), mine);
    EXPECT_EQ(QFileInfo(mine).permissions() & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString prefix = QFileInfo(mine).fileName().section(u'-', 0, -2) + u'-';
    const QString ended = QDir(QDir::tempPath()).filePath(prefix + "999999999");
    ASSERT_TRUE(QDir().mkpath(ended));
    QFile copy(QDir(ended).filePath("left.pdf"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    copy.setPermissions(QFileDevice::ReadOwner);
    ClearStalePrivateTempFolders();
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_TRUE(QFileInfo::exists(mine));
}
} // namespace
