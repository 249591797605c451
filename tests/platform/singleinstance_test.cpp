#include "platform/singleinstance.h"

#include "platform/settingsstore.h"
#include "support/filemode.h"
#include "support/qtprint.h"
#include "support/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

// Another copy holding the lock is told as that (no failure); a lock that
// cannot be made in the settings folder is told with the folder and why,
// never as another copy: also when a lock left by a copy that died cannot
// be taken over for the folder's modes. The modes bind root here too.
TEST(SingleInstanceTest, AnotherCopyIsToldApartFromALockThatCannotBeMade)
{
    ScopedSettingsFolder settings;
    const QString file = settings.emptyFile(QStringLiteral("file"));
    const QString readOnly = settings.filePath(QStringLiteral("read-only"));
    const QString leftBehind = settings.filePath(QStringLiteral("left behind"));
    const QString denied = QStringLiteral("cannot make files in the folder %1: Permission denied");
    const struct {
        const char *name;
        QString root;
        bool anotherCopy;
        QString deadCopysLock; // a lock file of a process long gone, written here
        mode_t mode;           // of the settings folder (0: as made)
        QString failure;
    } cases[] = {
        {"another copy holds the lock", settings.filePath(QStringLiteral("copy")), true, {}, 0, {}},
        {"a file where the settings folder goes", file, false, {}, 0, file + QStringLiteral(" is not a folder")},
        {"a file on the settings folder's way", file + QStringLiteral("/keltrov"), false, {}, 0,
         QStringLiteral("cannot make the folder ") + file + QStringLiteral("/keltrov: Not a directory")},
        {"a settings folder closed to writes", readOnly, false, {}, 0500, denied.arg(readOnly)},
        {"a dead copy's lock in a settings folder closed to writes", leftBehind, false,
         leftBehind + QStringLiteral("/Vadidezu.lock"), 0500, denied.arg(leftBehind)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::settings::setRootFolder(c.root);
        platform::SingleInstance running(QStringLiteral("Vadidezu"));
        if (c.anotherCopy) {
            ASSERT_TRUE(running.tryAcquire());
        }
        if (!c.deadCopysLock.isEmpty()) {
            QFile lock(c.deadCopysLock);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            // No process ever has this number (above the kernel's largest).
            lock.write("2147483647\nVadidezu\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        }
        if (c.mode != 0)
            setMode(c.root, c.mode);
        {
            ScopedModesBindRoot bind;
            ASSERT_TRUE(bind.ok());
            platform::SingleInstance second(QStringLiteral("Vadidezu"));
            EXPECT_FALSE(second.tryAcquire());
            EXPECT_EQ(second.failure(), c.failure);
        }
        if (c.mode != 0)
            setMode(c.root, 0700);
    }
    // The dead copy's lock is taken over once the folder takes writes.
    platform::settings::setRootFolder(leftBehind);
    platform::SingleInstance after(QStringLiteral("Vadidezu"));
    EXPECT_TRUE(after.tryAcquire()) << after.failure().toStdString();
}

} // namespace
