/*
 * Checks the cash-card pieces that need no server. These are the setters that validate amounts,
 * card numbers and cancel fields into gCashReq, and CutLeftB's byte-wise cutting. They also
 * include card masking in single values and free text, WriteLog's line format, escaping, file
 * modes and failure box, and the time-limit and port readers. Each setter either stores a value or
 * shows one box and returns false with the field untouched. The tests seed fields with "before" to
 * tell those two outcomes apart. ScopedSettingsFolder and CashCardScope give each test its own
 * settings and log location.
 */
#include "sales/cashcard.h"

#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "cashcard_fixture.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"

#include <QDate>
#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <sys/stat.h>

// The request's fields as the order screen fills them, the reply's cutting,
// the log and the link's settings: no server needed.
class CashCardFieldsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearCashCardRec(); }
    void TearDown() override { ClearCashCardRec(); }

    ScopedSettingsFolder settings;
    platform::ScopedMessageRecorder boxes;
    CashCardScope link;
};

// Rows of the amount and of the card number: a value the field cannot carry
// is refused with a box and leaves the field as it was.
TEST_F(CashCardFieldsTest, AmountsAndCardNumbersTheFieldsCannotCarryAreRefused)
{
    // Both factories wrap a setter call in std::function, so amount and card cases share one table
    // and one loop.
    const auto amount = [](double v) { return std::function<bool()>([v] { return SetCashCardAmount(v); }); };
    const auto card = [](const char *v) { return std::function<bool()>([v] { return SetCashCardNumber(q(v)); }); };
    const char *badAmount = "카드 결제 금액이 올바르지 않습니다.";
    const char *badCard = "카드번호가 올바르지 않습니다.";
    struct Case {
        const char *name;
        std::function<bool()> fill;
        // A pointer to the gCashReq member the case checks after its fill.
        QString CashCardReq::*field;
        const char *value;   // the field after a fill that is taken
        const char *refusal; // the box's first line, nullptr: taken
    } cases[] = {
        {"approval of 15000", amount(15000), &CashCardReq::amount, "00015000", nullptr},
        {"zero", amount(0), &CashCardReq::amount, "00000000", nullptr},
        {"largest amount", amount(99999999), &CashCardReq::amount, "99999999", nullptr},
        {"nine digits", amount(100000000), &CashCardReq::amount, nullptr, badAmount},
        {"negative", amount(-1), &CashCardReq::amount, nullptr, badAmount},
        {"fraction", amount(1500.5), &CashCardReq::amount, nullptr, badAmount},
        {"tiny fraction", amount(0.01), &CashCardReq::amount, nullptr, badAmount},
        {"not a number", amount(std::numeric_limits<double>::quiet_NaN()), &CashCardReq::amount, nullptr, badAmount},
        {"infinite", amount(std::numeric_limits<double>::infinity()), &CashCardReq::amount, nullptr, badAmount},
        {"dashes of the import dropped", card("1234-5678-9012-3456"), &CashCardReq::cardNo, "1234567890123456", nullptr},
        {"plain sixteen digits", card("1234567890123456"), &CashCardReq::cardNo, "1234567890123456", nullptr},
        {"short number", card("1234"), &CashCardReq::cardNo, "1234", nullptr},
        {"no card", card(""), &CashCardReq::cardNo, "", nullptr},
        {"only dashes", card("--"), &CashCardReq::cardNo, "", nullptr},
        {"blanks around", card(" 1234-5678 "), &CashCardReq::cardNo, "12345678", nullptr},
        {"seventeen digits", card("12345678901234567"), &CashCardReq::cardNo, nullptr, badCard},
        {"seventeen digits with dashes", card("1234-5678-9012-3456-7"), &CashCardReq::cardNo, nullptr, badCard},
        {"letter", card("1234-56A8"), &CashCardReq::cardNo, nullptr, badCard},
        {"blank inside", card("1234 5678"), &CashCardReq::cardNo, nullptr, badCard},
        {"full-width digits", card("１２３４"), &CashCardReq::cardNo, nullptr, badCard},
        {"Korean", card("카드"), &CashCardReq::cardNo, nullptr, badCard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding "before" shows whether a refused fill touched the field.
        gCashReq.*c.field = QStringLiteral("before");
        boxes->shown.clear();
        EXPECT_EQ(c.fill(), c.refusal == nullptr);
        if (!c.refusal) {
            EXPECT_EQ(gCashReq.*c.field, QString::fromLatin1(c.value));
            EXPECT_TRUE(boxes->shown.isEmpty());
        } else {
            EXPECT_EQ(gCashReq.*c.field, QStringLiteral("before"));
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_TRUE(boxes->lastText().startsWith(q(c.refusal))) << boxes->lastText().toStdString();
        }
    }
}

TEST_F(CashCardFieldsTest, ACancelNeedsTheApprovalsNumberAndDate)
{
    struct Case {
        const char *name;
        const char *number;
        QDate date;
        const char *refusal; // nullptr: taken
    } cases[] = {
        {"taken", "87654321", QDate(2009, 1, 10), nullptr},
        {"shorter number", "4321", QDate(2009, 1, 10), nullptr},
        {"empty number", "", QDate(2009, 1, 10), "취소할 승인번호가 올바르지 않습니다."},
        {"blank number", "        ", QDate(2009, 1, 10), "취소할 승인번호가 올바르지 않습니다."},
        {"nine bytes", "987654321", QDate(2009, 1, 10), "취소할 승인번호가 올바르지 않습니다."},
        {"no date", "87654321", QDate(), "취소할 승인일자가 올바르지 않습니다."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gCashReq.approvalNo = QStringLiteral("before");
        gCashReq.approvalDate = QStringLiteral("before");
        boxes->shown.clear();
        const bool ok = SetCashCardApproval(QString::fromLatin1(c.number), c.date);
        EXPECT_EQ(ok, c.refusal == nullptr);
        if (!c.refusal) {
            EXPECT_EQ(gCashReq.approvalNo, QString::fromLatin1(c.number));
            // The approval date is stored as yyyyMMdd text.
            EXPECT_EQ(gCashReq.approvalDate, c.date.toString(QStringLiteral("yyyyMMdd")));
        } else {
            EXPECT_EQ(gCashReq.approvalNo, QStringLiteral("before"));
            EXPECT_EQ(gCashReq.approvalDate, QStringLiteral("before"));
            EXPECT_EQ(boxes->lastText(), q(c.refusal));
        }
    }
}

TEST_F(CashCardFieldsTest, CutLeftBCutsBytesAndNeverHalvesACharacterInTheRest)
{
    struct Case {
        const char *name;
        const char *text;
        int bytes;
        const char *cut;
        const char *rest;
    } cases[] = {
        {"plain", "ABCDEF", 2, "AB", "CDEF"},
        {"whole text", "ABC", 3, "ABC", ""},
        {"beyond the end", "ABC", 8, "ABC", ""},
        {"nothing", "ABC", 0, "", "ABC"},
        {"whole double-byte characters", "잔액ABC", 4, "잔액", "ABC"},
        // The half in front becomes a blank; the character stays whole behind.
        {"double-byte character cut in half", "AB가CD", 3, "AB ", "가CD"},
        {"empty text", "", 4, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = q(c.text);
        EXPECT_EQ(CutLeftB(text, c.bytes), q(c.cut));
        EXPECT_EQ(text, q(c.rest));
    }
}

TEST_F(CashCardFieldsTest, TheLogShowsAtMostTheFirstSixAndLastFourDigits)
{
    struct Case {
        const char *name;
        const char *card;
        const char *shown;
    } cases[] = {
        {"sixteen digits", "1234567812345678", "123456******5678"},
        {"thirteen digits", "1234567890123", "123456***0123"},
        {"twelve digits", "123456789012", "********9012"},
        {"eight digits", "12345678", "****5678"},
        {"seven digits", "1234567", "*******"},
        {"no card", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MaskCardNumber(QString::fromLatin1(c.card)), QString::fromLatin1(c.shown));
    }
}

// Digits as a CP949 reply carries them full-width (A3 B0..A3 B9), with
// the full-width dash (A3 AD) for '-' and '*' for the full-width '*' a
// masked one becomes; any other character as it is.
QString fullWidth(const char *ascii)
{
    QByteArray bytes;
    for (const char *p = ascii; *p; ++p) {
        if (*p >= '0' && *p <= '9')
            bytes += QByteArray("\xA3") + char(0xB0 + (*p - '0'));
        else if (*p == '-')
            bytes += "\xA3\xAD";
        else if (*p == '*')
            bytes += "\xA3\xAA";
        else
            bytes += *p;
    }
    // Decoding with platform::cp949::decode makes each case hold the characters that decoding
    // yields for these bytes.
    return platform::cp949::decode(bytes);
}

// The text with a NUL where it has '|'.
QString withNuls(const char *ascii)
{
    return QString::fromLatin1(ascii).replace(QLatin1Char('|'), QChar(u'\0'));
}

TEST_F(CashCardFieldsTest, TheCardIsMaskedWhereverATextHoldsIt)
{
    // A card made almost entirely of ones, so the masked positions cannot be told apart by value.
    const char *visa = "4111111111111111";
    struct Case {
        const char *name;
        const char *card;
        QString text;
        // Cases where shown equals text are ones in which no card piece is recognised and nothing
        // may change.
        QString shown;
    } cases[] = {
        {"whole", "4518902367145283", "ab4518902367145283cd", "ab451890******5283cd"},
        {"with dashes", "4518902367145283", "4518-9023-6714-5283", "4518-90**-****-5283"},
        {"with blanks", "4518902367145283", "4518 9023 6714 5283", "4518 90** **** 5283"},
        {"cut after twelve digits", "4518902367145283", "451890236714", "451890******"},
        {"its last ten digits", "4518902367145283", "x2367145283", "x******5283"},
        {"six digits from the middle", "4518902367145283", "[902367]", "[90****]"},
        {"beside other digits and blanks", "4518902367145283", "00012000  4518902367145283",
         "00012000  451890******5283"},
        {"twice", "4518902367145283", "4518902367145283/4518902367145283", "451890******5283/451890******5283"},
        {"the card given with dashes", "4518-9023-6714-5283", "4518902367145283", "451890******5283"},
        {"a shorter card", "12345678", "card 12345678, cut 123456", "card ****5678, cut ****56"},
        // Either half of a card that repeats itself: both readings masked.
        {"a piece that fits twice", "1234567812345678", "12345678", "****56**"},
        {"five digits are no card", "4518902367145283", "67145", "67145"},
        {"the first six alone are shown anyway", "4518902367145283", "451890", "451890"},
        {"other numbers", "4518902367145283", "20090113140510 00012000", "20090113140510 00012000"},
        {"the server's own mask", "4518902367145283", "4518-90**-****-5283", "4518-90**-****-5283"},
        {"no card", "", "1234567812345678", "1234567812345678"},
        // Whatever single character a server puts between the digits.
        {"dots", visa, "4111.1111.1111.1111", "4111.11**.****.1111"},
        {"slashes", visa, "4111/1111/1111/1111", "4111/11**/****/1111"},
        {"a NUL between any two digits", visa, withNuls("4|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"),
         withNuls("4|1|1|1|1|1|*|*|*|*|*|*|1|1|1|1")},
        {"a stray byte between the groups", "4518902367145283",
         platform::cp949::decode(QByteArray("4518\xff" "9023\xff" "6714\xff" "5283")),
         platform::cp949::decode(QByteArray("4518\xff" "90**\xff" "****\xff" "5283"))},
        {"a dot and a blank", "4518902367145283", "4518. 9023. 6714. 5283", "4518. 90**. ****. 5283"},
        // Up to four bytes of anything between two digits, line breaks too,
        // and any grouping.
        {"two dots", "4518902367145283", "4518..9023..6714..5283", "4518..90**..****..5283"},
        {"two colons", "9410123456789012", "9410::1234::5678::9012", "9410::12**::****::9012"},
        {"a dot and a slash", "9410123456789012", "9410./1234./5678./9012", "9410./12**./****./9012"},
        {"line breaks", "9410123456789012", "9410\r\n1234\r\n5678\r\n9012", "9410\r\n12**\r\n****\r\n9012"},
        {"line breaks in groups of five, five and six", "9410123456789012", "94101\r\n23456\r\n789012",
         "94101\r\n2****\r\n**9012"},
        {"cut after ten digits across a line break", "9410123456789012", "94101\r\n23456", "94101\r\n2****"},
        {"four bytes: two double-byte signs", "9410123456789012",
         QStringLiteral("9410") + q("※※") + "1234" + q("※※") + "5678" + q("※※") + "9012",
         QStringLiteral("9410") + q("※※") + "12**" + q("※※") + "****" + q("※※") + "9012"},
        {"two line breaks", "9410123456789012", "9410\r\n\r\n1234\r\n\r\n5678\r\n\r\n9012",
         "9410\r\n\r\n12**\r\n\r\n****\r\n\r\n9012"},
        {"five bytes part two numbers", "4518902367145283", "4518.....9023\r\n\t\r\n6714", "4518.....9023\r\n\t\r\n6714"},
        {"three double-byte signs part two numbers", "9410123456789012",
         QStringLiteral("94101") + q("※※※") + "23456", QStringLiteral("94101") + q("※※※") + "23456"},
        // CP949 full-width digits, alone or among other separators.
        {"full-width", visa, fullWidth("4111111111111111"), fullWidth("411111******1111")},
        {"full-width with dashes", "4518902367145283", fullWidth("4518-9023-6714-5283"),
         fullWidth("4518-90**-****-5283")},
        {"full-width with dots", visa, fullWidth("4111.1111.1111.1111"), fullWidth("4111.11**.****.1111")},
        {"full-width with full-width blanks", visa,
         fullWidth("4111") + QChar(0x3000) + fullWidth("1111") + QChar(0x3000) + fullWidth("1111") + QChar(0x3000)
             + fullWidth("1111"),
         fullWidth("4111") + QChar(0x3000) + fullWidth("11**") + QChar(0x3000) + fullWidth("****") + QChar(0x3000)
             + fullWidth("1111")},
        {"full-width and plain digits mixed", "4518902367145283",
         fullWidth("4518") + "9023" + fullWidth("6714") + "5283", fullWidth("4518") + "90**" + fullWidth("****") + "5283"},
        {"a full-width piece cut", "4518902367145283", fullWidth("[902367]"), fullWidth("[90****]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MaskCardNumberIn(c.text, QString::fromLatin1(c.card)), c.shown);
    }
}

TEST_F(CashCardFieldsTest, EachCallWritesOneLineWithItsControlCharactersEscaped)
{
    // The fixed clock gives every line the same stamp, which the forged-line case copies to look
    // like a real line.
    platform::clock::ScopedFixedClock clock(QDateTime(QDate(2009, 1, 13), QTime(14, 5, 9)));
    const QString stamp = QStringLiteral("2009-01-13 ") + QLocale::system().pmText() + QStringLiteral(" 02:05:09 ");
    struct Case {
        const char *name;
        QString text;
        QString written;
    } cases[] = {
        {"a forged line", QStringLiteral("OUT:x\r\n") + stamp + QStringLiteral("IN:fake"),
         QStringLiteral("OUT:x\\r\\n") + stamp + QStringLiteral("IN:fake")},
        {"NUL and bell", QStringLiteral("OUT:a") + QChar(u'\0') + QStringLiteral("b\x07" "c"),
         QStringLiteral("OUT:a\\x00b\\x07c")},
        {"tab, escape and delete", QStringLiteral("OUT:a\tb\x1b[2Jc\x7f"), QStringLiteral("OUT:a\\tb\\x1B[2Jc\\x7F")},
        {"a backslash stays readable", QStringLiteral("OUT:C:\\n"), QStringLiteral("OUT:C:\\\\n")},
        {"bytes that were no CP949", QStringLiteral("OUT:") + platform::cp949::decode(QByteArray("\xff!")),
         QStringLiteral("OUT:\\uFFFD!")},
        {"other line ends", QStringLiteral("OUT:a") + QChar(0x85) + QStringLiteral("b") + QChar(0x2028),
         QStringLiteral("OUT:a\\x85b\\u2028")},
        {"korean text as it is", q("OUT:잔액 10,000원"), q("OUT:잔액 10,000원")},
    };
    // Counts the lines written so far, to check that each WriteLog call appends exactly one.
    int lines = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteLog(c.text);
        const QStringList written = link.logLines();
        ASSERT_EQ(written.size(), ++lines);
        EXPECT_EQ(written.constLast(), stamp + c.written);
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(CashCardFieldsTest, TheLogAndItsFolderAreTheOwnersOnly)
{
    struct Case {
        const char *name;
        mode_t umask;
        mode_t oldFolder; // 0: as made
        mode_t oldLog;    // 0: no log yet
    } cases[] = {
        {"a new log without a umask", 0, 0, 0},
        {"a new log with the usual umask", 022, 0, 0},
        {"an old log and folder open to all", 022, 0755, 0644},
    };
    // modeOf returns the permission bits, or 010000 when stat fails, a value that no expected mode
    // matches.
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777 + 1;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the log makes each case start either from no log or from the old one it creates
        // itself.
        QFile::remove(link.logPath());
        if (c.oldLog) {
            QFile old(link.logPath());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
            ASSERT_EQ(::chmod(QFile::encodeName(link.logPath()).constData(), c.oldLog), 0);
        }
        if (c.oldFolder) {
            // Opening the folder to everyone checks that WriteLog narrows a folder that already
            // exists, not only one it creates.
            ASSERT_EQ(::chmod(QFile::encodeName(link.dataPath()).constData(), c.oldFolder), 0);
        }
        // The umask applies only around the call and is restored, so later tests see the usual
        // one.
        const mode_t previous = ::umask(c.umask);
        WriteLog(QStringLiteral("IN:x"));
        ::umask(previous);
        // Whatever the umask or earlier modes, the log ends up 0600 and its folder 0700.
        EXPECT_EQ(modeOf(link.logPath()), 0600u);
        EXPECT_EQ(modeOf(link.dataPath()), 0700u);
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(CashCardFieldsTest, LogLinesCarryTheTwelveHourStampAndAreAppended)
{
    const QLocale locale = QLocale::system();
    {
        platform::clock::ScopedFixedClock clock(QDateTime(QDate(2009, 1, 13), QTime(14, 5, 9)));
        WriteLog(QStringLiteral("IN:first"));
    }
    {
        // Half past midnight is written as 12:30 with the locale's am marker.
        platform::clock::ScopedFixedClock clock(QDateTime(QDate(2009, 1, 14), QTime(0, 30, 0)));
        WriteLog(q("OUT:잔액"));
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
    // Both lines are present, so the second call appended rather than replaced the log.
    EXPECT_EQ(link.logLines(), QStringList({QStringLiteral("2009-01-13 ") + locale.pmText() + QStringLiteral(" 02:05:09 IN:first"),
                                            QStringLiteral("2009-01-14 ") + locale.amText() + q(" 12:30:00 OUT:잔액")}));
}

TEST_F(CashCardFieldsTest, ALogThatCannotBeWrittenShowsTheBoxAndTheCallerGoesOn)
{
    // A folder with the log's name makes opening the log for writing fail.
    ASSERT_TRUE(QDir(link.dataPath()).mkdir(QStringLiteral("cashcardlog.txt"))); // a folder in the file's place
    WriteLog(QStringLiteral("IN:x"));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(boxes->shown[0].buttons, platform::MsgButtons::Ok);
    // The box text names the procedure and module; the caller gets no other sign of the failure.
    EXPECT_TRUE(boxes->lastText().startsWith(QStringLiteral("Error 75 (")));
    EXPECT_TRUE(boxes->lastText().endsWith(QStringLiteral(") in procedure WriteLog of Module modCashCard")))
        << boxes->lastText().toStdString();
}

TEST_F(CashCardFieldsTest, TheTimeLimitAndPortComeFromTheSettingsWithSafeDefaults)
{
    struct Case {
        const char *name;
        const char *timeout; // nullptr: unset
        int ms;
    } cases[] = {
        {"unset", nullptr, 30000}, {"five seconds", "5", 5000}, {"zero", "0", 30000},
        {"negative", "-3", 30000}, {"not a number", "abc", 30000}, {"over an hour", "7200", 30000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.timeout)
            CashCardScope::set("CashCardTimeout", QString::fromLatin1(c.timeout));
        else
            platform::settings::remove(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("CashCardTimeout"));
        EXPECT_EQ(CashCardTimeLimitMs(), c.ms);
    }
    struct PortCase {
        const char *name;
        const char *port;
        quint16 value;
    } ports[] = {{"port", "7001", 7001}, {"beyond the range", "70000", 0}, {"not a number", "x1", 0}, {"empty", "", 0}};
    for (const PortCase &c : ports) {
        SCOPED_TRACE(c.name);
        CashCardScope::set("CashCardPort", QString::fromLatin1(c.port));
        EXPECT_EQ(CashCardServerPort(), c.value);
    }
}
