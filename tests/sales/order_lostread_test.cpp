// The order screen's customer search when a read it needs cannot be made:
// the path breaks at the read and stays broken, or goes silent there and
// stays so (a cable pulled). One box says nothing was read; no question, no registration,
// nobody chosen, and what was typed stays in the field for another
// search, which finds or registers as ever once the path is back.
#include "order_fixture.h"

#include "database/lockretry.h"
#include "sales/ui/fssale.h"
#include "support/commitcut.h"
#include "support/connecteddb.h"
#include "support/modalscript.h"
#include "support/silentpath.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

// The picker's search, and the quick registration's draw of a code.
const QByteArray kPickerRead = "FROM t_customer WHERE code <> 1 AND (cardid = ";
const QByteArray kCodeDraw = "SELECT mcode FROM t_customer WHERE mcode LIKE";

const QString kQuestion = QStringLiteral("[정우진]은(는) 등록된 고객(이)가 아닙니다.\r\n입력하신 고객(을)를 추가하시겠습니까?");

// What the cashier searches by: typed into the customer field and Enter,
// or a caller's number handed over by the main window.
struct Search {
    const char *name;
    const char *text;
    bool call;
    int foundLater; // once the path is back: the customer found, 0 one registered, -1 the question
};

class OrderLostRead : public OrderScreenDbTest {
protected:
    void SetUp() override
    {
        OrderScreenDbTest::SetUp();
        if (HasFatalFailure())
            return;
        DBClose();
    }

    fSSale &open()
    {
        m_frm = std::make_unique<fSSale>();
        m_frm->show();
        QApplication::setActiveWindow(m_frm.get());
        boxes->shown.clear();
        return *m_frm;
    }
    void search(const Search &s)
    {
        if (s.call) {
            EXPECT_TRUE(m_frm->InputFromSeeID(QString::fromUtf8(s.text))) << "the number is taken";
            return;
        }
        QLineEdit *field = m_frm->htField(0);
        field->setFocus();
        field->setText(QString::fromUtf8(s.text));
        modal::press(field, Qt::Key_Return);
    }
    int customers() { return db.value("SELECT COUNT(*) FROM t_customer").toInt(); }

    // Nothing of the search happened, and its text waits in the field.
    void expectNothingDone(const Search &s, int customersBefore)
    {
        EXPECT_EQ(customers(), customersBefore) << "nobody registered";
        EXPECT_EQ(m_frm->htField(0)->text(), QString::fromUtf8(s.text)) << "kept for another search";
        EXPECT_EQ(m_frm->chosenCustomer(), 0);
        EXPECT_EQ(m_frm->cardCustomer(), 0);
        EXPECT_EQ(m_frm->openSale(), 0);
    }
    // The path back: the same search finds, registers or asks as ever.
    void expectSearchedLater(const Search &s, int customersBefore)
    {
        modal::Script script;
        if (s.foundLater < 0)
            script.then({modal::click(QStringLiteral("아니요(&N)"))});
        search(s);
        if (s.foundLater < 0) {
            EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + kQuestion});
        } else {
            EXPECT_TRUE(script.opened().isEmpty()) << script.opened().join('|').toStdString();
        }
        if (s.foundLater > 0) {
            EXPECT_EQ(m_frm->chosenCustomer(), s.foundLater);
        }
        if (s.foundLater == 0) {
            EXPECT_EQ(customers(), customersBefore + 1);
            EXPECT_EQ(m_frm->chosenCustomer(), lastCode("t_customer"));
        }
    }

    // The search with the path lost as lose() arms it: one box, nothing
    // done; then, the path back (restore()), the search as ever.
    void expectLostThenSearched(const Search &s, const std::function<void()> &lose,
                                const std::function<void()> &restore,
                                const QString &box = LostConnectionNotReadText())
    {
        const int before = customers();
        {
            modal::Script script;
            script.then({modal::click(QStringLiteral("확인"))});
            lose();
            search(s);
            EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + box});
        }
        restore();
        expectNothingDone(s, before);
        expectSearchedLater(s, before);
    }

    std::unique_ptr<fSSale> m_frm;
};

} // namespace

// The picker's read breaks and the path stays broken: before, a member's
// name was "not registered" with Yes focused, and a caller's number a new
// customer at once.
TEST_F(OrderLostRead, ASearchThatCouldNotReadAsksNothingAndRegistersNobody)
{
    CommitCutRelay relay(TestDatabase::port());
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port(), QStringLiteral("::ffff:127.0.0.1")));
    open();
    const Search cases[] = {
        {"a member's name", "김민준", false, kMember},
        {"a name nobody has", "정우진", false, -1},
        {"a number nobody has", "01099998888", false, 0},
        {"a card number", "1234", false, kMember},
        {"a caller's number", "01077776666", true, 0},
    };
    modal::ScopedRealMessageBoxes real;
    for (const Search &c : cases) {
        SCOPED_TRACE(c.name);
        expectLostThenSearched(
            c,
            [&] {
                relay.cutAtNextStatement(kPickerRead);
                relay.refuseConnections(true);
            },
            [&] { relay.refuseConnections(false); });
    }
}

// Cut once, the path back at once: the read is made again and answers.
TEST_F(OrderLostRead, ASearchCutOnceIsMadeAgainAndFinds)
{
    CommitCutRelay relay(TestDatabase::port());
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port(), QStringLiteral("::ffff:127.0.0.1")));
    open();
    relay.cutAtNextStatement(kPickerRead);
    search({"a member's name", "김민준", false, kMember});
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(m_frm->chosenCustomer(), kMember);
    EXPECT_EQ(m_frm->cardCustomer(), kMember);
}

// The path goes silent at the picker's read and stays silent, a cable
// pulled: the same, once the program has given the silence up. The layer
// tells it as the break above, each kind of search alike: a caller's
// number, registered at once by a search that read nothing, shows it.
TEST_F(OrderLostRead, ASearchOverAPathGoneSilentAsksNothingAndRegistersNobody)
{
    SilentPathRelay relay(TestDatabase::port());
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    open();
    const Search call{"a caller's number", "01077776666", true, 0};
    modal::ScopedRealMessageBoxes real;
    expectLostThenSearched(call, [&] { relay.pullCableAt(kPickerRead); }, [&] { relay.plugCable(); });
    EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
}

// A number nobody has is registered at once; the registration's own draw
// of the customer's code is lost, broken or silent: nothing is saved, one
// box says so, and the number stays for another search, which registers
// it once.
TEST_F(OrderLostRead, AQuickRegistrationWhoseDrawIsLostRegistersNobody)
{
    SilentPathRelay relay(TestDatabase::port());
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    open();
    const struct {
        Search search;
        bool silent;
    } cases[] = {
        {{"typed, the path breaking", "01099998888", false, 0}, false},
        {{"a caller's, the path going silent", "01077776666", true, 0}, true},
    };
    modal::ScopedRealMessageBoxes real;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search.name);
        // The draw's scope holds its named lock when it is lost: a save.
        expectLostThenSearched(
            c.search,
            [&] {
                if (c.silent)
                    relay.silence(SilentPathRelay::AtStatement, kCodeDraw);
                else
                    relay.breakAt(kCodeDraw);
            },
            [] {}, LostConnectionNotSavedText());
        EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
    }
}
