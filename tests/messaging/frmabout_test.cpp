/*
 * Tests the about dialog: its texts, its closing keys, its system information button, and the
 * margin around its description. FakeSysInfo replaces the configuration lookup, the file check and
 * the program start with tables the test fills in. This lets each case check which program the
 * button picks, if any. Message boxes go to a recorder instead of the screen, so a test can count
 * them and read their text and title.
 */
#include "messaging/sysinfo.h"
#include "messaging/ui/frmabout.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using messaging::frmAbout;

namespace {

// A configuration store and a file system of our own making.
class FakeSysInfo : public messaging::SysInfoStarter {
public:
    // A key joins the key path and the value name with '|', as GetKeyValue builds it; kPathKey and
    // kFolderKey are written in this form.
    QHash<QString, QString> values; // "key|value name" -> data
    QSet<QString> files;
    bool startFails = false;
    QStringList started;

    bool GetKeyValue(quint32 root, const QString &key, const QString &name, QString &val) override
    {
        // Any lookup under a root other than the local-machine one fails the test.
        EXPECT_EQ(root, messaging::HKEY_LOCAL_MACHINE);
        const auto it = values.constFind(key + QLatin1Char('|') + name);
        // A missing entry clears val and returns false, so the caller never sees a stale value.
        val = it == values.constEnd() ? QString() : *it;
        return it != values.constEnd();
    }

protected:
    bool fileExists(const QString &path) const override { return files.contains(path); }
    // When startFails is set, the start is refused and nothing is recorded. started therefore
    // lists only the starts that succeeded.
    bool startProgram(const QString &path) override
    {
        if (startFails)
            return false;
        started.append(path);
        return true;
    }
};

const QString kPathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO|PATH");
const QString kFolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location|MSINFO");
const QString kUnavailable = QStringLiteral("지금은 시스템 정보를 사용할 수 없습니다.");

} // namespace

TEST(AboutBox, ShowsTitleVersionAndDescription)
{
    frmAbout about(QStringLiteral("Pallux"), 1, 1, 99);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Pallux 정보"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Pallux"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("버전 1.1.99"));
    EXPECT_EQ(frmAbout::versionText(2, 0, 7), QStringLiteral("버전 2.0.7"));
    EXPECT_EQ(frmAbout::descriptionText(),
              QStringLiteral("\r\n\r\n    이 프로그램은 휴대폰으로 메시지전송을\r\n\r\n"
                             "    목적으로 Keltrov에서 제작한 프로그램입니다."));
    EXPECT_EQ(about.cmdOK->text(), QStringLiteral("확인"));
    EXPECT_EQ(about.cmdSysInfo->text(), QStringLiteral("시스템 정보(&S)..."));
}

TEST(AboutBox, EnterAndEscapeCloseIt)
{
    // Each key gets a dialog of its own, so a close by one key cannot hide a failure of the other.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        frmAbout about(QStringLiteral("Pallux"), 1, 0, 0);
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, 20000));
        QTest::keyClick(&about, Qt::Key(key));
        EXPECT_FALSE(about.isVisible()) << key;
    }
}

TEST(AboutBox, SystemInformationStartsOnlyAProgramThatIsThere)
{
    // A recorded full path is started as it stands; its case adds no file, so no existence check
    // decides that case. A recorded folder gets the program's file name added after a backslash,
    // and the program starts only if that file exists. Whenever nothing starts, exactly one box
    // appears, with the unavailable text and the dialog's title.
    struct Case {
        const char *name;
        QHash<QString, QString> values;
        QSet<QString> files;
        bool startFails;
        QStringList started;
    } cases[] = {
        {"nothing recorded", {}, {}, false, {}},
        {"full path recorded", {{kPathKey, QStringLiteral("C:\\Tools\\msinfo32.exe")}}, {}, false,
         {QStringLiteral("C:\\Tools\\msinfo32.exe")}},
        {"full path recorded, start fails", {{kPathKey, QStringLiteral("C:\\Tools\\msinfo32.exe")}}, {}, true, {}},
        {"folder recorded, program there", {{kFolderKey, QStringLiteral("C:\\Shared")}},
         {QStringLiteral("C:\\Shared\\MSINFO32.EXE")}, false, {QStringLiteral("C:\\Shared\\MSINFO32.EXE")}},
        {"folder recorded, program missing", {{kFolderKey, QStringLiteral("C:\\Shared")}}, {}, false, {}},
    };
    for (const Case &c : cases) {
        platform::ScopedMessageRecorder boxes;
        frmAbout about(QStringLiteral("Pallux"), 1, 0, 0);
        auto fake = std::make_unique<FakeSysInfo>();
        FakeSysInfo *sys = fake.get();
        sys->values = c.values;
        sys->files = c.files;
        sys->startFails = c.startFails;
        // The dialog takes ownership of the fake; sys is kept only to read back what happened, and
        // stays valid while about lives.
        about.setSysInfoStarter(std::move(fake));

        QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
        EXPECT_EQ(sys->started, c.started) << c.name;
        if (c.started.isEmpty()) {
            ASSERT_EQ(boxes->shown.size(), 1) << c.name;
            EXPECT_EQ(boxes->shown[0].text, kUnavailable);
            EXPECT_EQ(boxes->shown[0].title, QStringLiteral("Pallux"));
        } else {
            EXPECT_TRUE(boxes->shown.isEmpty()) << c.name;
        }
    }
}

// With the dialog's own starter, no program is found on this machine. The unavailable box appears,
// nothing is launched, and the dialog stays open.
TEST(AboutBox, NoSystemInformationProgramHere)
{
    platform::ScopedMessageRecorder boxes;
    platform::ScopedLaunchRecorder launches;
    frmAbout about(QStringLiteral("Pallux"), 1, 0, 0);
    about.show();
    QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{kUnavailable});
    EXPECT_TRUE(launches->started.isEmpty());
    EXPECT_TRUE(about.isVisible()); // the box stays open
}

// The description keeps clear of its frame: the drawn text lies inside the
// frame with room to spare on each side.
TEST(AboutBox, DescriptionStaysClearOfItsFrame)
{
    frmAbout about(QStringLiteral("Pallux"), 1, 0, 0);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, 20000));
    QLabel *text = about.lblDescription;
    const QImage drawn = text->grab().toImage();
    const int frame = text->frameWidth();
    // The pixel just inside the frame's corner is taken as the background, since the description
    // begins with empty lines.
    const QColor blank = drawn.pixelColor(frame + 1, frame + 1); // the leading empty lines
    int left = drawn.width(), right = -1, top = drawn.height(), bottom = -1;
    // Only the area inside the frame is scanned, growing a box around every pixel that differs
    // from the background.
    for (int y = frame; y < drawn.height() - frame; ++y)
        for (int x = frame; x < drawn.width() - frame; ++x)
            if (drawn.pixelColor(x, y) != blank) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // right stays -1 only when no pixel differed.
    ASSERT_GE(right, 0) << "no text drawn";
    // Each side must keep at least 10 pixels between the frame and the nearest drawn pixel. For
    // example, a frame width of 1 with the leftmost text at x=12 leaves 11.
    EXPECT_GE(left - frame, 10);
    EXPECT_GE(drawn.width() - frame - 1 - right, 10);
    EXPECT_GE(top - frame, 10);
    EXPECT_GE(drawn.height() - frame - 1 - bottom, 10);
}
