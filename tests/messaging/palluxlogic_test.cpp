/*
 * Tests messaging helpers that need no gateway: splitting the command line into a recipient file
 * and a message file, reading CP949 input files, pre-send checks on message, recipients and number
 * kinds, refusing characters CP949 cannot carry, the recent and own sections of MessageStore, and
 * the geometry and arrow navigation of message tiles. Input files are written as raw bytes into a
 * QTemporaryDir. MessageStoreTest clears both store sections before each of its tests.
 */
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

#include <fcntl.h>
#include <unistd.h>

namespace messaging {
namespace {

// Writes the bytes unchanged, so CP949 content stays CP949; a failed ASSERT here returns only from
// this helper, not from the test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Relative names resolve against the given folder, and the first blank splits the two names, so
// the message name may itself hold blanks, as "my msg.txt" does.
TEST(CommandLineTest, FirstBlankSplitsTheTwoFiles)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("to.txt")), "a,1\r\n");
    writeFile(dir.filePath(QStringLiteral("my msg.txt")), "hello");
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray to = folder + "/to.txt";
    const QByteArray msg = folder + "/my msg.txt";
    // Absolute names without a blank before the one that splits them,
    // though the suite may run from a folder whose path has blanks: the
    // folder through a descriptor of it.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const QByteArray byFd = "/proc/self/fd/" + QByteArray::number(fd);
    const struct {
        QByteArray text, tel, msg;
    } cases[] = {
        {QByteArray(), QByteArray(), QByteArray()},
        {"to.txt", to, QByteArray()},
        {"to.txt my msg.txt", to, msg},
        {"nothing.txt my msg.txt", QByteArray(), msg},
        {"\"to.txt\"", QByteArray(), QByteArray()},
        {"to.txt missing.txt", to, QByteArray()},
        {byFd + "/to.txt " + byFd + "/my msg.txt", byFd + "/to.txt", byFd + "/my msg.txt"},
    };
    for (const auto &c : cases) {
        const CommandLineFiles files = parseCommandLine(c.text, folder);
        EXPECT_EQ(files.telNoFile, c.tel) << c.text.toStdString();
        EXPECT_EQ(files.msgFile, c.msg) << c.text.toStdString();
    }
    ::close(fd);
    // argumentText joins the arguments with single blanks, as a shell would have split them.
    EXPECT_EQ(argumentText({"a", "b c"}), QByteArray("a b c"));
}

TEST(InputFilesTest, RecipientFileKeepsTheDigitsAfterTheFirstComma)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("to.txt"));
    // "홍길동, 010-1234 5678" keeps the digits after the first comma, "(02) 555-0101" has no comma
    // and keeps all its digits, "김,철수,011-22" gives 01122, and lines with nothing after the comma
    // are dropped.
    writeFile(path, platform::cp949::encode(QStringLiteral("홍길동, 010-1234 5678\r\n,\r\n(02) 555-0101\r\n"
                                                           "김,철수,011-22\r\n이름만,\r\n")));
    const FileReadResult r = readTelNoFile(QFile::encodeName(path));
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.numbers, (QStringList{QStringLiteral("01012345678"), QStringLiteral("025550101"),
                                      QStringLiteral("01122")}));

    // Only the start and end of the error text are fixed, so the part in the parentheses may vary.
    const FileReadResult missing = readTelNoFile(QFile::encodeName(dir.filePath(QStringLiteral("none.txt"))));
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("Error 53 (")));
    EXPECT_TRUE(missing.error.endsWith(QStringLiteral(") in procedure ReadTelNoFromFile of Form frmMain")));
}

TEST(InputFilesTest, MessageFileIsJoinedAndCutAtADoubleByteBoundary)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("msg.txt"));
    const QByteArray path = QFile::encodeName(name);
    writeFile(name, platform::cp949::encode(QStringLiteral("첫줄\r\n둘째줄\r\n")));
    // Lines are joined with CRLF and the trailing line break is dropped.
    EXPECT_EQ(readMsgFile(path, 1024).text, QStringLiteral("첫줄\r\n둘째줄"));

    // 79 ASCII bytes and a Hangul syllable: the limit of 80 would halve it.
    writeFile(name, QByteArray(79, 'a') + platform::cp949::encode(QStringLiteral("가\r\nmore")));
    // The limit counts bytes: 79 bytes plus a two-byte syllable make 81, so a limit of 80 drops
    // the syllable rather than splitting it, and 81 keeps it.
    EXPECT_EQ(readMsgFile(path, 80).text, QString(79, u'a'));
    EXPECT_EQ(readMsgFile(path, 81).text, QString(79, u'a') + QStringLiteral("가"));

    writeFile(name, QByteArray());
    // An empty file gives empty text.
    EXPECT_EQ(readMsgFile(path, 80).text, QString());
}

TEST(SendChecksTest, MessageRecipientsAndNumberKinds)
{
    // A fax file name of blanks only counts as no file; an empty voice message and an empty
    // recipient list each give their own result.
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
    // Fax finds its first unfit number at index 1 and Text at index 0, while Voice finds none.
    EXPECT_EQ(firstUnfitIndex(MessageType::Fax, list), 1);
    EXPECT_EQ(firstUnfitIndex(MessageType::Text, list), 0);
    EXPECT_EQ(firstUnfitIndex(MessageType::Voice, list), -1);
    // Removing unfit numbers from index 1 on drops both 0101 and 0119 for fax, keeping 0212 and
    // 0313.
    EXPECT_EQ(withoutUnfitFrom(MessageType::Fax, list, 1), (QStringList{list[0], list[2]}));
    EXPECT_EQ(unfitQuestion(MessageType::Fax),
              QStringLiteral("받는사람 목록에 핸드폰 전화번호가 포함되어 있습니다.\r\n"
                             "팩스전송은 핸드폰 전화번호로 할 수 없습니다.\r\n\r\n"
                             "핸드폰 전화번호를 모두 삭제 할까요?"));
    EXPECT_TRUE(unfitQuestion(MessageType::Text).contains(QStringLiteral("문자전송은 일반 전화번호로")));
}

// The gateway takes CP949 only: what it would get with '?' in place of a
// character is named, the file by its name (or its path, when a folder's
// name holds the character), the message by the character.
TEST(SendChecksTest, WhatTheGatewayCannotCarryIsNamed)
{
    // The emoji lies outside the Basic Multilingual Plane, so it takes two UTF-16 units in a
    // QString.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char *name;
        MessageType type;
        QString text;
        qsizetype at;
        // at is the index of the first uncarried character, or -1 when everything can go: é in
        // "/home/kim/café.txt" sits at index 13 and ü in "/home/jürgen/a.txt" at index 7.
        QString refusal; // empty: it can go
    } cases[] = {
        {"a Hangul fax path", MessageType::Fax, QStringLiteral("/home/김/견적서 (최종).hwp"), -1, QString()},
        {"a fax file named with é", MessageType::Fax, QStringLiteral("/home/kim/café.txt"), 13,
         QStringLiteral("파일 이름에 팩스로 보낼 수 없는 문자(é, U+00E9)가 포함되어 있습니다.\r\ncafé.txt")},
        {"a fax file in a folder named with ü", MessageType::Fax, QStringLiteral("/home/jürgen/a.txt"), 7,
         QStringLiteral("파일 경로에 팩스로 보낼 수 없는 문자(ü, U+00FC)가 포함되어 있습니다.\r\n/home/jürgen/a.txt")},
        {"a voice text in Hangul with signs", MessageType::Voice, QStringLiteral("내일 10시 회의 ☆ 50% €"), -1,
         QString()},
        {"a voice text with an emoji", MessageType::Voice, QStringLiteral("안녕\r\n") + emoji + QStringLiteral("!"), 4,
         QStringLiteral("메시지에 보낼 수 없는 문자(") + emoji + QStringLiteral(", U+1F600)가 포함되어 있습니다.")},
        {"a text message cut in the middle of a pair", MessageType::Text, QStringLiteral("ab") + QChar(0xD83D), 2,
         QStringLiteral("메시지에 보낼 수 없는 문자(") + QChar(0xD83D) + QStringLiteral(", U+D83D)가 포함되어 있습니다.")},
        {"a text message with a zero-width space", MessageType::Text, QStringLiteral("a") + QChar(0x200B), 1,
         QStringLiteral("메시지에 보낼 수 없는 문자(") + QChar(0x200B) + QStringLiteral(", U+200B)가 포함되어 있습니다.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // at starts at -2, so the check sees uncarriedRefusal write -1 when nothing is refused.
        qsizetype at = -2;
        EXPECT_EQ(uncarriedRefusal(c.type, c.text, &at), c.refusal);
        EXPECT_EQ(at, c.at);
    }
}

class MessageStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both sections are removed so every test starts from empty boxes.
        platform::settings::remove(kAppTitle, MessageStore::kRecentSection);
        platform::settings::remove(kAppTitle, MessageStore::kMineSection);
    }
};

TEST_F(MessageStoreTest, RecentBoxRotatesAtSixty)
{
    for (int i = 1; i <= 59; ++i)
        MessageStore::saveRecent(QStringLiteral("m%1").arg(i));
    // An empty message is not stored, so the count stays at 59.
    MessageStore::saveRecent(QString()); // not stored
    EXPECT_EQ(MessageStore::count(MessageStore::kRecentSection), 59);
    MessageStore::saveRecent(QStringLiteral("m60"));
    EXPECT_EQ(MessageStore::count(MessageStore::kRecentSection), 60);
    EXPECT_EQ(platform::settings::get(kAppTitle, QStringLiteral("최근문자함"), QStringLiteral("60문자")),
              QStringLiteral("m60"));

    MessageStore::saveRecent(QStringLiteral("m61\r\n둘째 줄"));
    EXPECT_EQ(platform::settings::get(kAppTitle, QStringLiteral("최근문자함"), QStringLiteral("갯수")),
              QStringLiteral("60"));
    // Once 60 entries are held, the 61st drops the oldest: slot 1 then holds m2, slot 60 the
    // newest, the count stays 60, and listed puts the newest first.
    EXPECT_EQ(MessageStore::message(MessageStore::kRecentSection, 1), QStringLiteral("m2"));
    EXPECT_EQ(MessageStore::message(MessageStore::kRecentSection, 59), QStringLiteral("m60"));
    EXPECT_EQ(MessageStore::message(MessageStore::kRecentSection, 60), QStringLiteral("m61\r\n둘째 줄"));
    EXPECT_EQ(MessageStore::listed(MessageStore::kRecentSection).first(), QStringLiteral("m61\r\n둘째 줄"));
}

TEST_F(MessageStoreTest, OwnBoxGrowsOldestFirst)
{
    MessageStore::addMine(QStringLiteral("a"));
    // An empty message is skipped here too, so "b" takes slot 2 and listed gives the oldest first.
    MessageStore::addMine(QString());
    MessageStore::addMine(QStringLiteral("b"));
    EXPECT_EQ(MessageStore::listed(MessageStore::kMineSection), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(platform::settings::get(kAppTitle, QStringLiteral("내문자함"), QStringLiteral("2문자")),
              QStringLiteral("b"));
}

TEST(MessageTilesTest, RowsScrollingAndArrowMoves)
{
    // scrollMaximum stays 1 up to 15 tiles, becomes 2 at 16 and reaches 16 at 60.
    const struct { int count, maximum; } scroll[] = {{0, 1}, {14, 1}, {15, 1}, {16, 2}, {60, 16}};
    for (const auto &c : scroll)
        EXPECT_EQ(tiles::scrollMaximum(c.count), c.maximum) << c.count;
    EXPECT_EQ(tiles::tileRect(4, 1), QRect(1585, 1045, 1485, 945));
    // With a second argument of 2, tile 3 sits at top 0 and tile 0 above it, at a negative top.
    EXPECT_EQ(tiles::tileRect(3, 2).top(), 0);
    EXPECT_LT(tiles::tileRect(0, 2).top(), 0);

    using tiles::Move;
    // Up and Down move by three (8 down is 11, 3 up is 0); a move off an edge or past the last of
    // 12 tiles gives -1 instead of wrapping.
    const struct { int index; Move move; int target; } moves[] = {
        {8, Move::Down, 11}, {9, Move::Down, -1}, {11, Move::Right, -1}, {0, Move::Left, -1},
        {2, Move::Up, -1},   {3, Move::Up, 0},    {5, Move::Left, 4},
    };
    for (const auto &m : moves)
        EXPECT_EQ(tiles::neighbour(m.index, m.move, 12), m.target) << m.index;
}

} // namespace
} // namespace messaging
