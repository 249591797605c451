/*
 * Exercises the chart window through its public widgets and checks what it writes to the settings
 * store, which is cleared before each test. Message boxes and dialogs are captured by recorders
 * for the life of each test, so nothing waits on a user. Each test builds a fresh window with
 * open(), loads values with fill(), and compares pager() snapshots of the page label and the two
 * page buttons. stored() reads a key back, so a test can confirm which option changes were saved
 * and in what form.
 */
#include "grid/chart/frmqzgraph.h"
#include "grid/chart/graphchart.h"

#include "platform/commondialogs.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kApp = QStringLiteral("KeltrovGraphOCX");
const QString kSection = QStringLiteral("Config");
// The refusal text expected when a number box gets a value below one or text that is not a number.
const QString kOnlyPositive = QStringLiteral("1이상의 수치만 입력가능합니다.");

QString stored(const QString &key)
{
    // Returns the saved string for key in the window's section, so an assertion can compare the
    // stored form of an option.
    return platform::settings::get(kApp, kSection, key);
}

class ChartWindowTest : public ::testing::Test {
protected:
    // Removing the whole section makes every window start from its defaults, and lets the first
    // test check that loading writes no key.
    void SetUp() override { platform::settings::remove(kApp, kSection); }

    FrmQzGraph &open()
    {
        // make_unique replaces any earlier window, so each call yields a window freshly loaded
        // from the current settings.
        m_frm = std::make_unique<FrmQzGraph>();
        m_frm->show();
        return *m_frm;
    }

    // n values named 1..n whose value is the name times 100.
    void fill(int n)
    {
        // Clearing first keeps values from an earlier fill from piling up; ReDrawGraph last is
        // what updates the count label and pager. For example, fill(3) adds 100 as "1", 200 as "2"
        // and 300 as "3".
        m_frm->ClearGraph();
        for (int i = 1; i <= n; ++i)
            m_frm->AddData(i * 100.0, QString::number(i));
        m_frm->ReDrawGraph();
    }

    // A snapshot of the page label and the enabled state of the back (0) and forward (1) buttons;
    // the defaulted == lets one EXPECT_EQ compare all three.
    struct Pager {
        QString label;
        bool back;
        bool forward;
        bool operator==(const Pager &) const = default;
    };
    Pager pager() const
    {
        return {m_frm->lblPage()->text(), m_frm->cmdMovePage(0)->isEnabled(), m_frm->cmdMovePage(1)->isEnabled()};
    }

    // Both recorders intercept boxes and dialogs while the fixture lives; colour answers are
    // queued on m_dialogs before the click that asks.
    platform::ScopedMessageRecorder m_boxes;
    platform::ScopedDialogRecorder m_dialogs;
    std::unique_ptr<FrmQzGraph> m_frm;
};

TEST_F(ChartWindowTest, OpensWithTheDefaultOptions)
{
    FrmQzGraph &frm = open();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("그래프"));
    EXPECT_TRUE(frm.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frm.htMax(0)->text(), QStringLiteral("50"));
    EXPECT_EQ(frm.htMax(2)->text(), QStringLiteral("500"));
    EXPECT_EQ(frm.graph()->maxCols(), 50);
    // Only the second and third option boxes start checked; later tests show box 0 is value
    // display and box 2 is bar fill.
    const bool flags[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frm.chkGrpStat(i)->isChecked(), flags[i]) << i;
    EXPECT_EQ(frm.cboGraphType()->currentIndex(), 0);
    EXPECT_EQ(frm.cboUnit()->currentIndex(), 0);
    EXPECT_EQ(frm.graph()->barColor(), QColor(255, 0, 0));
    EXPECT_EQ(frm.graph()->lineColor(), QColor(0, 0, 255));
    // Loading stores nothing.
    EXPECT_TRUE(platform::settings::keys(kApp, kSection).isEmpty());
}

// MaxCols 0 is raised to 1 in both the box and the chart, GraphType 9 leaves the combo with no
// selection (-1) while the chart falls back to Bars, and DataUnit 2 is taken as stored.
TEST_F(ChartWindowTest, StoredOptionsOutOfRangeAreTamed)
{
    platform::settings::set(kApp, kSection, QStringLiteral("MaxCols"), QStringLiteral("0"));
    platform::settings::set(kApp, kSection, QStringLiteral("GraphType"), QStringLiteral("9"));
    platform::settings::set(kApp, kSection, QStringLiteral("DataUnit"), QStringLiteral("2"));
    FrmQzGraph &frm = open();
    EXPECT_EQ(frm.htMax(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(frm.graph()->maxCols(), 1);
    EXPECT_EQ(frm.cboGraphType()->currentIndex(), -1);
    EXPECT_EQ(frm.graph()->graphType(), GraphChart::Bars);
    EXPECT_EQ(frm.cboUnit()->currentIndex(), 2);
    EXPECT_EQ(frm.graph()->dataUnit(), 2);
}

TEST_F(ChartWindowTest, PagesThroughTheValuesAndDrawsEachPage)
{
    FrmQzGraph &frm = open();
    // 120 values at 50 per page give pages 1–50, 51–100 and 101–120, so "1/3", 20 names on the
    // last page and a last value of 120 × 100 = 12000.
    fill(120);
    EXPECT_EQ(frm.lblDataCnt()->text(), QStringLiteral("총 120건"));
    EXPECT_EQ(pager(), (Pager{QStringLiteral("1/3"), false, true}));
    EXPECT_EQ(frm.graph()->drawnNames().size(), 50);

    QTest::mouseClick(frm.cmdMovePage(1), Qt::LeftButton);
    EXPECT_EQ(pager(), (Pager{QStringLiteral("2/3"), true, true}));
    EXPECT_EQ(frm.graph()->drawnNames().first(), QStringLiteral("51"));
    QTest::mouseClick(frm.cmdMovePage(1), Qt::LeftButton);
    EXPECT_EQ(pager(), (Pager{QStringLiteral("3/3"), true, false}));
    EXPECT_EQ(frm.graph()->drawnNames().size(), 20);
    EXPECT_EQ(frm.graph()->drawnValues().last(), 12000.0);
    QTest::mouseClick(frm.cmdMovePage(0), Qt::LeftButton);
    EXPECT_EQ(pager(), (Pager{QStringLiteral("2/3"), true, true}));

    // Fewer values per page: the page in view stays within the new count.
    frm.htMax(0)->setText(QStringLiteral("100"));
    QTest::mouseClick(frm.cmdRefresh(), Qt::LeftButton);
    EXPECT_EQ(pager(), (Pager{QStringLiteral("2/2"), true, false}));
    EXPECT_EQ(stored(QStringLiteral("MaxCols")), QStringLiteral("100"));

    // The bars are drawn in the bar colour.
    const QImage shot = frm.graph()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            red += shot.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_GT(red, 50);
}

TEST_F(ChartWindowTest, OnePageOrNoneKeepsBothPageButtonsOff)
{
    FrmQzGraph &frm = open();
    // Ten values fit one page, so neither button is enabled.
    fill(10);
    EXPECT_EQ(pager(), (Pager{QStringLiteral("1/1"), false, false}));
    // ClearGraph alone blanks the count label; only a redraw with no values shows "0/0" and a
    // count of zero.
    frm.ClearGraph();
    EXPECT_EQ(frm.lblDataCnt()->text(), QString());
    frm.ReDrawGraph();
    EXPECT_EQ(pager(), (Pager{QStringLiteral("0/0"), false, false}));
    EXPECT_EQ(frm.lblDataCnt()->text(), QStringLiteral("총 0건"));
}

TEST_F(ChartWindowTest, NumberBoxesTakeWholeNumbersOfAtLeastOne)
{
    FrmQzGraph &frm = open();
    // One row per typed value: which box, the text, whether the refusal box appears, the box text
    // afterwards, and the key and value saved.
    struct Case {
        int box;
        const char *typed;
        bool refused;
        const char *boxAfter;
        const char *key;
        const char *storedAfter;
    };
    // Zero, letters, empty text and -5 are refused, replaced by 1 and saved as 1; 12.6 is kept in
    // the box but saved rounded to 13.
    const Case cases[] = {
        {0, "0", true, "1", "MaxCols", "1"},        {0, "abc", true, "1", "MaxCols", "1"},
        {0, "", true, "1", "MaxCols", "1"},         {0, "12.6", false, "12.6", "MaxCols", "13"},
        {2, "-5", true, "1", "MGBottom", "1"},      {2, "800", false, "800", "MGBottom", "800"},
    };
    for (const Case &c : cases) {
        // Clearing the recorded boxes lets each case see only its own refusal.
        m_boxes->shown.clear();
        frm.htMax(c.box)->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(m_boxes->texts(), c.refused ? QStringList{kOnlyPositive} : QStringList{}) << c.typed;
        EXPECT_EQ(frm.htMax(c.box)->text(), QString::fromUtf8(c.boxAfter)) << c.typed;
        EXPECT_EQ(stored(QString::fromUtf8(c.key)), QString::fromUtf8(c.storedAfter)) << c.typed;
    }
    // The chart gets the number at the next refresh.
    QTest::keyClick(frm.htMax(2), Qt::Key_Return);
    EXPECT_EQ(frm.graph()->bottomMargin(), 800);
    EXPECT_EQ(frm.graph()->maxCols(), 13);
}

TEST_F(ChartWindowTest, OptionChangesAreStoredAndRedrawn)
{
    FrmQzGraph &frm = open();
    fill(5);
    // Box 0 starts unchecked, so the click saves "1" and turns value display on; box 2 starts
    // checked, so its click saves "0".
    QTest::mouseClick(frm.chkGrpStat(0), Qt::LeftButton);
    EXPECT_EQ(stored(QStringLiteral("값보기")), QStringLiteral("1"));
    EXPECT_TRUE(frm.graph()->showValues());
    QTest::mouseClick(frm.chkGrpStat(2), Qt::LeftButton);
    EXPECT_EQ(stored(QStringLiteral("막대채움")), QStringLiteral("0"));

    frm.cboGraphType()->setCurrentIndex(GraphChart::Line);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to run the window's handler.
    emit frm.cboGraphType()->activated(GraphChart::Line);
    EXPECT_EQ(stored(QStringLiteral("GraphType")), QStringLiteral("1"));
    const auto series = frm.graph()->chart()->series();
    ASSERT_EQ(series.size(), 1);
    EXPECT_NE(qobject_cast<QLineSeries *>(series.first()), nullptr);

    frm.cboUnit()->setCurrentIndex(1);
    emit frm.cboUnit()->activated(1);
    EXPECT_EQ(stored(QStringLiteral("DataUnit")), QStringLiteral("1"));
    // Unit 1 scales the drawn values: the first value, 100, is drawn as 0.1.
    EXPECT_EQ(frm.graph()->drawnValues().first(), 0.1);
}

TEST_F(ChartWindowTest, AColourIsTakenOnlyWhenTheDialogIsNotCancelled)
{
    FrmQzGraph &frm = open();
    fill(3);
    // A nullopt answer acts as a cancelled dialog: the bar colour stays red and no colour key is
    // written.
    m_dialogs->colorAnswers.push_back(std::nullopt);
    QTest::mouseClick(frm.btnColor(0), Qt::LeftButton);
    ASSERT_EQ(m_dialogs->colorRequests.size(), 1);
    EXPECT_EQ(m_dialogs->colorRequests[0].title, QStringLiteral("막대색 선택"));
    EXPECT_EQ(m_dialogs->colorRequests[0].initial, QColor(255, 0, 0));
    EXPECT_EQ(frm.graph()->barColor(), QColor(255, 0, 0));
    EXPECT_FALSE(platform::settings::contains(kApp, kSection, QStringLiteral("막대색")));

    // Green (0,255,0) is saved as the integer 255 × 256 = 65280 and passed to the line colour.
    m_dialogs->colorAnswers.push_back(QColor(0, 255, 0));
    QTest::mouseClick(frm.btnColor(1), Qt::LeftButton);
    EXPECT_EQ(m_dialogs->colorRequests.last().title, QStringLiteral("꺾은선색 선택"));
    EXPECT_EQ(stored(QStringLiteral("꺾은선색")), QStringLiteral("65280"));
    EXPECT_EQ(frm.graph()->lineColor(), QColor(0, 255, 0));
}

TEST_F(ChartWindowTest, F7PrintsTheChartAndEscCloses)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    // The hook sends the print job to a PDF in the temporary folder; the previous hook is returned
    // so it can be put back right after F7.
    auto previous = GraphChart::setPrinterSetup([&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    });
    FrmQzGraph &frm = open();
    fill(8);
    // F7 works even while a number box has focus; a PDF over 1000 bytes and no message box show
    // the print went through.
    QTest::keyClick(frm.htMax(0), Qt::Key_F7);
    GraphChart::setPrinterSetup(previous);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_TRUE(m_boxes->shown.isEmpty());

    // Esc from the unit combo hides the window.
    QTest::keyClick(frm.cboUnit(), Qt::Key_Escape);
    EXPECT_FALSE(frm.isVisible());
}

} // namespace
