/*
 * Tests the recent-messages dialog against settings whose recent and own-message sections are
 * cleared before each test. With nothing stored, the dialog reports that in one box and refuses
 * both buttons until a tile is selected. With sixteen saved entries, tiles come back newest first
 * and the scroll bar follows a selected tile that lies below the visible rows. The picked entry
 * can be kept in the own-message section or copied into the text box handed to the dialog.
 */
#include "messaging/messagestore.h"
#include "messaging/modmain.h"
#include "messaging/ui/frmrecentmsgs.h"
#include "messaging/ui/textboxtext.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace messaging {
namespace {

class RecentMsgsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both sections are removed so that messages saved by an earlier test cannot change tile
        // counts or the kept list.
        platform::settings::remove(kAppTitle, MessageStore::kRecentSection);
        platform::settings::remove(kAppTitle, MessageStore::kMineSection);
    }
    // Records message boxes instead of showing them; tests read their texts through texts() and
    // lastText().
    platform::ScopedMessageRecorder boxes;
    // Text box handed to the dialog; cmdOK_Click writes the picked message into it.
    QPlainTextEdit sendText;
};

TEST_F(RecentMsgsTest, EmptyBoxSaysSoAndPickNeedsASelection)
{
    FrmRecentMsgs w(&sendText);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("저장된 문자가 없습니다.")});
    EXPECT_EQ(w.tileCount(), 0);
    EXPECT_FALSE(w.cmdAddMyMsg->isEnabled());
    w.cmdOK_Click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("메시지를 선택후 확인을 클릭하세요."));
    w.cmdAddMyMsg_Click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("메시지를 선택후 보관을 클릭하세요."));
}

TEST_F(RecentMsgsTest, RecentBoxNewestFirstKeepAndPick)
{
    // Saved oldest to newest, so m16 is expected at tile 0 and m1 at index 15.
    for (int i = 1; i <= 16; ++i)
        MessageStore::saveRecent(QStringLiteral("m%1\r\n둘째").arg(i));
    FrmRecentMsgs w(&sendText);
    // Switching to the recent box with Option1[1] is what enables keeping.
    w.Option1[1]->click();
    EXPECT_TRUE(w.cmdAddMyMsg->isEnabled());
    ASSERT_EQ(w.tileCount(), 16);
    EXPECT_EQ(boxText(w.tile(0)), QStringLiteral("m16\r\n둘째"));
    // Sixteen tiles give the scroll bar a range ending at 2.
    EXPECT_EQ(w.VScroll1->maximum(), 2);

    // Selecting a tile below the visible rows scrolls one row.
    w.selectTile(15);
    EXPECT_EQ(w.selected(), 15);
    EXPECT_EQ(w.VScroll1->value(), 2);

    w.cmdAddMyMsg_Click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("내 문자함에 보관하였습니다."));
    // Tile 15 is the oldest save, m1, so that is what the own-message section holds.
    EXPECT_EQ(MessageStore::listed(MessageStore::kMineSection), QStringList{QStringLiteral("m1\r\n둘째")});

    w.cmdOK_Click();
    EXPECT_EQ(boxText(&sendText), QStringLiteral("m1\r\n둘째"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

} // namespace
} // namespace messaging
