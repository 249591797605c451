#include "messaging/commandline.h"
#include "messaging/inputfiles.h"
#include "messaging/messagestore.h"
#include "messaging/modmain.h"
#include "messaging/msgtilelayout.h"
#include "messaging/sendchecks.h"
#include "platform/cp949.h"
#include "platform/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace messaging {
namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(CommandLineTest, FirstBlankSplitsTheTwoFiles)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("to.txt")), "a,1\r\n");
    writeFile(dir.filePath(QStringLiteral("my msg.txt")), "hello");
    const QString to = dir.filePath(QStringLiteral("to.txt"));
    const QString msg = dir.filePath(QStringLiteral("my msg.txt"));
    const struct {
        QString text, tel, msg;
    } cases[] = {
        {QString(), QString(), QString()},
        {QStringLiteral("to.txt"), to, QString()},
        {QStringLiteral("to.txt my msg.txt"), to, msg},
        {QStringLiteral("nothing.txt my msg.txt"), QString(), msg},
        {QStringLiteral("\"to.txt\""), QString(), QString()},
        {QStringLiteral("to.txt missing.txt"), to, QString()},
    };
    for (const auto &c : cases) {
        const CommandLineFiles files = parseCommandLine(c.text, dir.path());
        EXPECT_EQ(files.telNoFile, c.tel) << c.text.toStdString();
        EXPECT_EQ(files.msgFile, c.msg) << c.text.toStdString();
    }
    EXPECT_EQ(argumentText({QStringLiteral("pallux"), QStringLiteral("a"), QStringLiteral("b c")}),
              QStringLiteral("a b c"));
}

TEST(InputFilesTest, RecipientFileKeepsTheDigitsAfterTheFirstComma)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("to.txt"));
    writeFile(path, platform::cp949::encode(QStringLiteral("홍길동, 010-1234 5678\r\n,\r\n(02) 555-0101\r\n"
                                                           "김,철수,011-22\r\n이름만,\r\n")));
    const FileReadResult r = readTelNoFile(path);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.numbers, (QStringList{QStringLiteral("01012345678"), QStringLiteral("025550101"),
                                      QStringLiteral("01122")}));

    const FileReadResult missing = readTelNoFile(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("Error 53 (")));
    EXPECT_TRUE(missing.error.endsWith(QStringLiteral(") in procedure ReadTelNoFromFile of Form frmMain")));
}

TEST(InputFilesTest, MessageFileIsJoinedAndCutAtADoubleByteBoundary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("msg.txt"));
    writeFile(path, platform::cp949::encode(QStringLiteral("첫줄\r\n둘째줄\r\n")));
    EXPECT_EQ(readMsgFile(path, 1024).text, QStringLiteral("첫줄\r\n둘째줄"));

    // 79 ASCII bytes and a Hangul syllable: the limit of 80 would halve it.
    writeFile(path, QByteArray(79, 'a') + platform::cp949::encode(QStringLiteral("가\r\nmore")));
    EXPECT_EQ(readMsgFile(path, 80).text, QString(79, u'a'));
    EXPECT_EQ(readMsgFile(path, 81).text, QString(79, u'a') + QStringLiteral("가"));

    writeFile(path, QByteArray());
    EXPECT_EQ(readMsgFile(path, 80).text, QString());
}

TEST(SendChecksTest, MessageRecipientsAndNumberKinds)
{
    EXPECT_EQ(checkMessageAndRecipients(MessageType::Fax, QStringLiteral("  "), {QStringLiteral("02")}),
              SendCheck::NoFile);
    EXPECT_EQ(checkMessageAndRecipients(MessageType::Voice, QString(), {QStringLiteral("02")}), SendCheck::NoMessage);
    EXPECT_EQ(checkMessageAndRecipients(MessageType::Voice, QStringLiteral("x"), {}), SendCheck::NoRecipients);
    EXPECT_EQ(checkMessage(SendCheck::NoRecipients), QStringLiteral("받는 사람을 입력하세요."));

    EXPECT_TRUE(IsMobileNo(QStringLiteral("0101234")));
    EXPECT_FALSE(IsMobileNo(QStringLiteral("0")));
    EXPECT_FALSE(IsMobileNo(QStringLiteral("0212")));

    const QStringList list{QStringLiteral("0212"), QStringLiteral("0101"), QStringLiteral("0313"),
                           QStringLiteral("0119")};
    EXPECT_EQ(firstUnfitIndex(MessageType::Fax, list), 1);
    EXPECT_EQ(firstUnfitIndex(MessageType::Text, list), 0);
    EXPECT_EQ(firstUnfitIndex(MessageType::Voice, list), -1);
    EXPECT_EQ(withoutUnfitFrom(MessageType::Fax, list, 1), (QStringList{list[0], list[2]}));
    EXPECT_EQ(unfitQuestion(MessageType::Fax),
              QStringLiteral("받는사람 목록에 핸드폰 전화번호가 포함되어 있습니다.\r\n"
                             "팩스전송은 핸드폰 전화번호로 할 수 없습니다.\r\n\r\n"
                             "핸드폰 전화번호를 모두 삭제 할까요?"));
    EXPECT_TRUE(unfitQuestion(MessageType::Text).contains(QStringLiteral("문자전송은 일반 전화번호로")));
}

class MessageStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::settings::remove(kAppTitle, MessageStore::kRecentSection);
        platform::settings::remove(kAppTitle, MessageStore::kMineSection);
    }
};

TEST_F(MessageStoreTest, RecentBoxRotatesAtSixty)
{
    for (int i = 1; i <= 59; ++i)
        MessageStore::saveRecent(QStringLiteral("m%1").arg(i));
    MessageStore::saveRecent(QString()); // not stored
    EXPECT_EQ(MessageStore::count(MessageStore::kRecentSection), 59);
    MessageStore::saveRecent(QStringLiteral("m60"));
    EXPECT_EQ(MessageStore::count(MessageStore::kRecentSection), 60);
    EXPECT_EQ(platform::settings::get(kAppTitle, QStringLiteral("최근문자함"), QStringLiteral("60문자")),
              QStringLiteral("m60"));

    MessageStore::saveRecent(QStringLiteral("m61\r\n둘째 줄"));
    EXPECT_EQ(platform::settings::get(kAppTitle, QStringLiteral("최근문자함"), QStringLiteral("갯수")),
              QStringLiteral("60"));
    EXPECT_EQ(MessageStore::message(MessageStore::kRecentSection, 1), QStringLiteral("m2"));
    EXPECT_EQ(MessageStore::message(MessageStore::kRecentSection, 59), QStringLiteral("m60"));
    EXPECT_EQ(MessageStore::message(MessageStore::kRecentSection, 60), QStringLiteral("m61\r\n둘째 줄"));
    EXPECT_EQ(MessageStore::listed(MessageStore::kRecentSection).first(), QStringLiteral("m61\r\n둘째 줄"));
}

TEST_F(MessageStoreTest, OwnBoxGrowsOldestFirst)
{
    MessageStore::addMine(QStringLiteral("a"));
    MessageStore::addMine(QString());
    MessageStore::addMine(QStringLiteral("b"));
    EXPECT_EQ(MessageStore::listed(MessageStore::kMineSection), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(platform::settings::get(kAppTitle, QStringLiteral("내문자함"), QStringLiteral("2문자")),
              QStringLiteral("b"));
}

TEST(MessageTilesTest, RowsScrollingAndArrowMoves)
{
    const struct { int count, maximum; } scroll[] = {{0, 1}, {14, 1}, {15, 1}, {16, 2}, {60, 16}};
    for (const auto &c : scroll)
        EXPECT_EQ(tiles::scrollMaximum(c.count), c.maximum) << c.count;
    EXPECT_EQ(tiles::tileRect(4, 1), QRect(1585, 1045, 1485, 945));
    EXPECT_EQ(tiles::tileRect(3, 2).top(), 0);
    EXPECT_LT(tiles::tileRect(0, 2).top(), 0);

    using tiles::Move;
    const struct { int index; Move move; int target; } moves[] = {
        {8, Move::Down, 11}, {9, Move::Down, -1}, {11, Move::Right, -1}, {0, Move::Left, -1},
        {2, Move::Up, -1},   {3, Move::Up, 0},    {5, Move::Left, 4},
    };
    for (const auto &m : moves)
        EXPECT_EQ(tiles::neighbour(m.index, m.move, 12), m.target) << m.index;
}

} // namespace
} // namespace messaging
