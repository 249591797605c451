// Every test program runs inside a QApplication with its own temporary
// settings store and data folders, so no test touches the user's files.
#include "platform/messagebox.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

// Sanitizer builds: Qt and the font stack keep caches until exit, so leak
// reports would bury real faults; UB stops the test with a stack.
// Weak, so a test program with needs of its own can define them again.
extern "C" __attribute__((weak)) const char *__asan_default_options()
{
    return "detect_leaks=0";
}
extern "C" __attribute__((weak)) const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

namespace {

// A modal window (a picker, a question) opened while a database scope
// holds its locks fails the test that opened it.
class HeldModalWatch : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType() && platform::messageBoxesHeld()) {
            const auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->isModal())
                platform::reportHeldModal(w->metaObject()->className() + QStringLiteral(": ") + w->windowTitle());
        }
        return false;
    }
};

} // namespace

// A test program whose windows need a window system of their own (a real X
// server, tests/support/xserver.h) defines this: it runs before the
// application is made, so it may still choose the platform.
__attribute__((weak)) void beforeTestApplication(int, char **) {}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Temporary files (the tests', their helper processes', Qt's runtime
    // folder) go to the build folder: a run stopped part way leaves its
    // folders there, where scripts/test.sh clears them, not in /tmp.
    QDir().mkpath(QStringLiteral(VDZ_TEST_TMP_DIR));
    qputenv("TMPDIR", VDZ_TEST_TMP_DIR);
    beforeTestApplication(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    platform::settings::setRootFolder(scratch.filePath(QStringLiteral("settings")));
    platform::paths::setUserDataFolder(scratch.filePath(QStringLiteral("data")));
    platform::paths::setDocumentsFolder(scratch.filePath(QStringLiteral("documents")));
    platform::setHeldModalFault([](const QString &what) {
        ADD_FAILURE() << "a modal window opened inside a database scope: " << what.toStdString();
    });
    HeldModalWatch heldModals;
    app.installEventFilter(&heldModals);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
