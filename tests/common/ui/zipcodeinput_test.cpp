/*
 * Tests SearchZipCode and InputZipCode through a scripted ZipcodePicker that SetUp installs with
 * SetZipcodePickerFactory. Every picker the factory makes shares one Script: the test sets what
 * InitForm returns and whether ShowModal yields a pick, then reads back the texts searched, the
 * show count and how many pickers still exist. Message boxes go to a ScopedMessageRecorder, so a
 * test can check that none or exactly one was shown. TearDown puts the earlier factory back and
 * checks that every picker was destroyed.
 */
#include "common/ui/zipcodeinput.h"
#include "common/zipcodepicker.h"

#include "platform/messagebox.h"
#include "support/qtext.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// What the stand-in window does and what it was asked.
struct Script {
    // NotFound is the default, so a test that sets nothing takes the not-found path, as
    // NothingFoundSaysSoAndKeepsTheTexts relies on.
    quint8 initResult = ZipcodePicker::NotFound;
    // Read only when ShowModal is reached, that is when InitForm returned PickNeeded.
    bool userPicks = false; // in the shown window
    QString post = QStringLiteral("123-456");
    QString addr = QStringLiteral("서울 강남구 역삼동");
    // Each InitForm argument is appended in call order, so a test reads the latest search with
    // last().
    QStringList searched;
    int shown = 0;
    // Raised by each construction and lowered by each destruction, so zero means no picker
    // outlived its search.
    int alive = 0;
};

class StandInZipWindow : public ZipcodePicker {
public:
    explicit StandInZipWindow(Script &s) : m_s(s) { ++m_s.alive; }
    ~StandInZipWindow() override { --m_s.alive; }
    quint8 InitForm(const QString &sData) override
    {
        m_s.searched << sData;
        // With OneFound the result is filled in already during InitForm, which is how a single
        // match is taken while shown stays 0.
        if (m_s.initResult == OneFound)
            take();
        return m_s.initResult;
    }
    void ShowModal(QWidget *) override
    {
        ++m_s.shown;
        // Without a pick, m_post and m_addr stay empty, as after closing the window.
        if (m_s.userPicks)
            take();
    }
    QString Post() const override { return m_post; }
    QString Addr() const override { return m_addr; }

private:
    void take()
    {
        m_post = m_s.post;
        m_addr = m_s.addr;
    }
    // Held by reference, so the fixture's script must outlive every picker the factory makes.
    Script &m_s;
    QString m_post, m_addr;
};

class ZipSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda builds a new picker on each call, and the factory it replaces is kept for
        // TearDown.
        m_previous = SetZipcodePickerFactory([this] { return std::make_unique<StandInZipWindow>(script); });
    }
    void TearDown() override
    {
        // The factory is restored before the check, so a failed expectation still leaves the next
        // test the earlier factory.
        SetZipcodePickerFactory(m_previous);
        EXPECT_EQ(script.alive, 0); // unloaded in every case
    }
    Script script;
    ScopedMessageRecorder rec;

private:
    ZipcodePickerFactory m_previous;
};
} // namespace

TEST_F(ZipSearchTest, OneMatchIsTakenWithoutShowingTheWindow)
{
    script.initResult = ZipcodePicker::OneFound;
    QString zip = q("old"), addr = q("old");
    EXPECT_TRUE(SearchZipCode(q("역삼동"), zip, addr));
    EXPECT_EQ(zip, q("123-456"));
    EXPECT_EQ(addr, q("서울 강남구 역삼동"));
    EXPECT_EQ(script.shown, 0);
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(ZipSearchTest, NothingFoundSaysSoAndKeepsTheTexts)
{
    QString zip = q("old"), addr = q("old");
    EXPECT_FALSE(SearchZipCode(q("없는동"), zip, addr));
    EXPECT_EQ(zip, q("old"));
    EXPECT_EQ(addr, q("old"));
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_EQ(rec->shown[0].text, q("해당 주소를 찾을 수 없습니다."));
    EXPECT_EQ(rec->shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(rec->shown[0].title, q("Vadidezu"));
}

TEST_F(ZipSearchTest, SeveralMatchesLetTheUserPickOrClose)
{
    script.initResult = ZipcodePicker::PickNeeded;
    QString zip = q("old"), addr = q("old");
    // The first search has userPicks false, so the window is shown once and closed with no pick.
    EXPECT_FALSE(SearchZipCode(q("신사동"), zip, addr)); // closed without a pick
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(zip, q("old"));
    EXPECT_EQ(addr, q("old"));

    // The same Script serves the second search, so shown counts on from 1 to 2.
    script.userPicks = true;
    EXPECT_TRUE(SearchZipCode(q("신사동"), zip, addr));
    EXPECT_EQ(script.shown, 2);
    EXPECT_EQ(zip, q("123-456"));
    EXPECT_EQ(addr, q("서울 강남구 역삼동"));
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(ZipSearchTest, InputZipCodeSearchesWithTheFieldAndMovesOn)
{
    QWidget dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *txtZip = new QLineEdit;
    auto *txtAddr = new QLineEdit;
    auto *next = new QLineEdit;
    auto *button = new QPushButton(q("..."));
    for (QWidget *w : {static_cast<QWidget *>(txtZip), static_cast<QWidget *>(txtAddr),
                       static_cast<QWidget *>(next), static_cast<QWidget *>(button)})
        layout->addWidget(w);
    dialog.show();
    // The window is made active so that the focus moves InputZipCode makes can take effect.
    QApplication::setActiveWindow(&dialog);

    struct Case { const char *typed; const char *searched; };
    // Only six digits are reshaped, with a '-' after the third: "123456" is searched as "123-456".
    // Five or seven digits, letters, other text and empty text are searched as typed.
    const Case cases[] = {
        {"123456", "123-456"}, {"12345", "12345"}, {"12345a", "12345a"}, {"", ""}, {"역삼동", "역삼동"},
        {"1234567", "1234567"},
    };
    for (const Case &c : cases) {
        txtZip->setText(q(c.typed));
        InputZipCode(txtZip, txtAddr, next);
        EXPECT_EQ(script.searched.last(), q(c.searched));
        EXPECT_EQ(txtZip->text(), q(c.typed)); // a failed search leaves the field as typed
    }
    QApplication::processEvents();
    // After the failed searches the focus is left on the zip field.
    EXPECT_EQ(QApplication::focusWidget(), txtZip);

    script.initResult = ZipcodePicker::OneFound;
    txtZip->setText(q("역삼"));
    txtAddr->setText(q("이전 주소"));
    InputZipCode(txtZip, txtAddr, next);
    // This lets pending events, focus changes among them, be delivered before focusWidget is read.
    QApplication::processEvents();
    EXPECT_EQ(txtZip->text(), q("123-456"));
    EXPECT_EQ(txtAddr->text(), q("서울 강남구 역삼동"));
    // With one match found, both fields are overwritten and the focus moves on to next.
    EXPECT_EQ(QApplication::focusWidget(), next);
}
