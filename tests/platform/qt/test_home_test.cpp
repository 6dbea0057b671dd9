// Every test program runs with its home and XDG folders in a scratch folder
// of its own: what Qt writes there (a file dialog's last folder in its
// settings, its runtime folder) never reaches the user's home or the shared
// temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <string>

namespace {

TEST(TestHomeTest, QtsSettingsAndRuntimeFolderAreTheTestProgramsOwn) {
    const char* root = std::getenv("QV_TEST_HOME");
    ASSERT_NE(root, nullptr);
    const QString own = QDir(QString::fromLocal8Bit(root)).canonicalPath() + "/";
    const QString home = QDir::homePath();
    EXPECT_TRUE((QDir(home).canonicalPath() + "/").startsWith(own)) << home.toStdString();
    for (const auto location : {QStandardPaths::RuntimeLocation, QStandardPaths::GenericConfigLocation,
                                QStandardPaths::GenericDataLocation, QStandardPaths::GenericCacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        EXPECT_TRUE((QDir(folder).canonicalPath() + "/").startsWith(own)) << folder.toStdString();
    }
    // Where a file dialog keeps its last folder.
    const QSettings dialogs(QSettings::UserScope, "QtProject");
    EXPECT_TRUE(dialogs.fileName().startsWith(own)) << dialogs.fileName().toStdString();
}

} // namespace
