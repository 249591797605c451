/*
 * Drives the MDI area's background through settings stored under mainbg::kApp and kSection, with a
 * recorder capturing message boxes, so every expected write and notice can be checked. LoadMainBG
 * reads the colour, logo path and layout. ReDrawMainBG paints them into a picture the size of the
 * area's viewport. MainBGMenu and SetMainBGLayout change them afterwards. Each test loads before
 * it redraws. LogoPositions is checked separately as plain geometry on sizes.
 */
#include "common/ui/mainbackground.h"

#include "platform/commondialogs.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"
#include "common/colorvalue.h"
#include "support/qtext.h"

#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void setBG(const QString &key, const QString &value)
{
    platform::settings::set(mainbg::kApp, mainbg::kSection, key, value);
}

QString getBG(const QString &key)
{
    // The "<absent>" default tells a key never written apart from one written empty, as removing
    // the logo does.
    return platform::settings::get(mainbg::kApp, mainbg::kSection, key, "<absent>");
}

class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The section is cleared first so a layout, logo or colour from an earlier test cannot
        // leak in.
        platform::settings::remove(mainbg::kApp, mainbg::kSection);
        QImage logo(40, 30, QImage::Format_RGB32);
        logo.fill(Qt::red);
        logoPath = dir.filePath("logo.png");
        // The 40 x 30 red picture is the colour the redraw tests look for in the painted result.
        ASSERT_TRUE(logo.save(logoPath));
        window.setCentralWidget(area);
        window.resize(400, 300);
        // Shown as the central widget, the area's viewport gets the real size the picture is
        // compared against.
        window.show();
    }
    void TearDown() override { platform::settings::remove(mainbg::kApp, mainbg::kSection); }

    QTemporaryDir dir;
    QString logoPath;
    QMainWindow window;
    // The area is handed to the window in SetUp, which then owns it.
    QMdiArea *area = new QMdiArea;
    platform::ScopedMessageRecorder boxes;
};
} // namespace

TEST(BackgroundLayout, LogoPositions)
{
    struct Case {
        const char *what;
        QSize area, logo;
        int layout;
        int count;
        QPoint first, last;
    };
    // Tiling: 100 / 30 + 1 = 4 columns and 50 / 20 + 1 = 3 rows, the last at (90, 40). Centred:
    // ((101 - 40) / 2, (50 - 20) / 2) = (30, 15). The oversized logo gives (-21 / 2, -20 / 2) =
    // (-10, -10).
    const Case cases[] = {
        {"tiles cover the area", {100, 50}, {30, 20}, 0, 4 * 3, {0, 0}, {90, 40}},
        {"an exact fit gets one column and row more", {90, 40}, {30, 20}, 0, 4 * 3, {0, 0}, {90, 40}},
        {"centred", {101, 50}, {40, 20}, 1, 1, {30, 15}, {30, 15}},
        {"centred larger than the area is cut on both sides", {20, 10}, {41, 30}, 1, 1, {-10, -10}, {-10, -10}},
        {"no picture, no copies", {100, 50}, {0, 0}, 0, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QPoint> at = mainbg::LogoPositions(c.area, c.logo, c.layout);
        ASSERT_EQ(at.size(), c.count);
        if (c.count) {
            EXPECT_EQ(at.first(), c.first);
            EXPECT_EQ(at.last(), c.last);
        }
    }
    // Columns are the outer loop.
    const QList<QPoint> at = mainbg::LogoPositions({60, 40}, {30, 20}, 0);
    // With 3 rows to a column, the fourth position starts the second column at x 30.
    EXPECT_EQ(at.mid(0, 4), (QList<QPoint>{{0, 0}, {0, 20}, {0, 40}, {30, 0}}));
}

TEST_F(BackgroundTest, DefaultsWithoutSettingsShowTheBuiltInLogo)
{
    MainBackground bg(area);
    bg.LoadMainBG();
    // 15856113 is the colour used when nothing is stored; the error test expects the same value.
    EXPECT_EQ(ColorValue(bg.backColor()), 15856113);
    EXPECT_TRUE(mainbg::DefaultLogoPath().endsWith("/Image/mainbg.jpg"));
    // No picture file beside the tests: the program's own logo stands in.
    const QImage builtIn(mainbg::BuiltInLogoPath());
    ASSERT_FALSE(builtIn.isNull());
    ASSERT_TRUE(bg.logoLoaded());
    // With no stored path the built-in logo is loaded, so its size is the one reported.
    EXPECT_EQ(bg.logoSize(), builtIn.size());
    EXPECT_EQ(bg.layout(), 0);
    bg.ReDrawMainBG();
    const QImage &pic = bg.picture();
    ASSERT_EQ(pic.size(), area->viewport()->size());
    EXPECT_EQ(pic.pixelColor(0, 0), builtIn.pixelColor(0, 0));
    EXPECT_EQ(getBG(mainbg::kColorKey), "<absent>"); // loading never writes
    EXPECT_EQ(getBG(mainbg::kLogoKey), "<absent>");
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(BackgroundTest, TheDefaultLogoCommandBringsTheBuiltInLogoBack)
{
    MainBackground bg(area);
    bg.LoadMainBG();
    bg.ReDrawMainBG();
    // Command 4 removes the logo, so the redrawn picture is dropped.
    bg.MainBGMenu(4); // no logo
    EXPECT_FALSE(bg.logoLoaded());
    EXPECT_TRUE(bg.picture().isNull());

    bg.MainBGMenu(5);
    EXPECT_EQ(getBG(mainbg::kLogoKey), mainbg::DefaultLogoPath());
    ASSERT_TRUE(bg.logoLoaded());
    EXPECT_EQ(bg.logoSize(), QImage(mainbg::BuiltInLogoPath()).size());
    EXPECT_FALSE(bg.picture().isNull());

    // A path of the user's that names no file is no logo, not the built-in one.
    setBG(mainbg::kLogoKey, dir.filePath("gone.png"));
    MainBackground other(area);
    other.LoadMainBG();
    // A stored path that names no file gives no logo and shows no box.
    EXPECT_FALSE(other.logoLoaded());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(BackgroundTest, StoredLayoutOutOfRangeTiles)
{
    setBG(mainbg::kLogoKey, logoPath);
    // 7 is no known layout and reads as 0, which tiles.
    setBG(mainbg::kLayoutKey, "7");
    // ColorValue keeps red in the low byte, which is why the colour menu below stores QColor(0, 0,
    // 255) as 0xFF0000.
    setBG(mainbg::kColorKey, "16711680"); // blue
    MainBackground bg(area);
    bg.LoadMainBG();
    ASSERT_TRUE(bg.logoLoaded());
    EXPECT_EQ(bg.logoSize(), QSize(40, 30));
    EXPECT_EQ(bg.layout(), 0);
    bg.ReDrawMainBG();
    const QImage &pic = bg.picture();
    ASSERT_EQ(pic.size(), area->viewport()->size());
    EXPECT_EQ(pic.pixelColor(pic.width() - 1, pic.height() - 1), QColor(Qt::red)); // tiles reach the corner

    bg.SetMainBGLayout(1);
    const QImage &centred = bg.picture();
    // Centred, the corner is left in the stored background colour.
    EXPECT_EQ(centred.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(centred.pixelColor(centred.width() / 2, centred.height() / 2), QColor(Qt::red));
    EXPECT_EQ(getBG(mainbg::kLayoutKey), "7"); // only the menu writes the layout
}

TEST_F(BackgroundTest, UnreadablePictureShowsTheErrorBoxAndGoesOn)
{
    const QString bad = dir.filePath("bad.jpg");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    setBG(mainbg::kLogoKey, bad);
    MainBackground bg(area);
    bg.LoadMainBG();
    ASSERT_EQ(boxes->shown.size(), 1);
    // Only the unreadable picture raises this box; the load still completes and the colour alone
    // is painted.
    EXPECT_EQ(boxes->lastText(), "Error 481 (Invalid picture) in procedure LoadMainBG of Module modCompileEnv");
    bg.ReDrawMainBG(); // the colour alone
    EXPECT_EQ(bg.picture().pixelColor(5, 5), ColorFromValue(15856113));
}

TEST_F(BackgroundTest, MenuCommands)
{
    setBG(mainbg::kLogoKey, logoPath);
    MainBackground bg(area);
    bg.LoadMainBG();
    bg.ReDrawMainBG();
    platform::ScopedDialogRecorder dialogs;

    bg.MainBGMenu(1); // tiled already: nothing
    EXPECT_EQ(getBG(mainbg::kLayoutKey), "<absent>");
    bg.MainBGMenu(2);
    // Command 2 centres and stores "1"; command 1 then stores "0".
    EXPECT_EQ(getBG(mainbg::kLayoutKey), "1");
    EXPECT_EQ(bg.layout(), 1);
    bg.MainBGMenu(1);
    EXPECT_EQ(getBG(mainbg::kLayoutKey), "0");

    // Colour while tiled: stored, with the notice.
    dialogs->colorAnswers.push_back(QColor(0, 0, 255));
    // Command 6 asks for a colour, and the recorder answers with the queued blue.
    bg.MainBGMenu(6);
    EXPECT_EQ(dialogs->colorRequests.at(0).title, q("배경색상 선택"));
    EXPECT_EQ(getBG(mainbg::kColorKey), QString::number(0xFF0000));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), q("로고가 타일형으로 배치되어 있으면 배경색이 적용되지 않습니다.\r\n\r\n"
                                   "가운데 배치 또는 로고를 없앨 경우만 적용됩니다."));
    EXPECT_EQ(boxes->shown[0].title, "Vadidezu");
    // The one queued answer is used up, so this request gets none.
    bg.MainBGMenu(6); // cancelled: nothing
    EXPECT_EQ(boxes->shown.size(), 1);

    // Removing the logo leaves the colour alone at once.
    bg.MainBGMenu(4);
    // The logo key is written empty rather than removed.
    EXPECT_EQ(getBG(mainbg::kLogoKey), QString());
    EXPECT_FALSE(bg.logoLoaded());
    EXPECT_TRUE(bg.picture().isNull());
    // The new colour reaches the area's background at once, without a redraw call.
    EXPECT_EQ(area->background().color(), QColor(0, 0, 255));

    // Choosing a logo starts from the stored path and reloads it.
    dialogs->fileAnswers.push_back(logoPath);
    // Command 3 asks for a file and stores and loads the answer.
    bg.MainBGMenu(3);
    EXPECT_EQ(dialogs->fileRequests.at(0).title, q("메인 Logo이미지 선택"));
    EXPECT_EQ(getBG(mainbg::kLogoKey), logoPath);
    EXPECT_TRUE(bg.logoLoaded());

    bg.MainBGMenu(5);
    EXPECT_EQ(getBG(mainbg::kLogoKey), mainbg::DefaultLogoPath());
    // Command 7 stores the default colour and raises the second and last box.
    bg.MainBGMenu(7);
    EXPECT_EQ(getBG(mainbg::kColorKey), "15856113");
    bg.MainBGMenu(7); // already the default: no second notice
    EXPECT_EQ(boxes->shown.size(), 2);
    // Only checks that a number outside the commands returns.
    bg.MainBGMenu(8); // not a command
}

TEST_F(BackgroundTest, MinimisedWindowIsNotRedrawn)
{
    setBG(mainbg::kLogoKey, logoPath);
    MainBackground bg(area);
    bg.LoadMainBG();
    window.showMinimized();
    bg.ReDrawMainBG();
    // The picture stays empty while the window is minimised.
    EXPECT_TRUE(bg.picture().isNull());
}
