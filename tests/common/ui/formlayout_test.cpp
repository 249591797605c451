/*
 * Checks the twip arithmetic of the form layout helpers against worked cases, then replays the
 * same numbers on real Qt widgets at 15 twips a pixel. DecideFormMinSize decides whether a form
 * can be laid out and what size it should grow to. RightButtonLeft places a button by slot counted
 * from the right edge. FitHeights splits the height below a panel's top between a list grid and a
 * sum grid. The widget test calls CheckFormMinSize, FitPanelWidth, FitControlHeight and
 * PlaceRightButton in that order on one window.
 */
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(FormLayout, MinimumSizeDecisions)
{
    struct Case {
        const char *what;
        // The fields in order are minimised, maximised, inner width, inner height, outer width and
        // outer height, as the minimised, maximised and no-inner cases show.
        FormGeometryTwips form;
        // These are -1 in every case but the order screen, where 15300 by 9510 becomes the asked
        // size even though the form is already 10000 wide.
        short minW, minH;
        bool canLayout, resize;
        double width, height;
    };
    const Case cases[] = {
        {"too narrow grows to 4635", {false, false, 3880, 5500, 4000, 6000}, -1, -1, true, true, 4635, 6000},
        {"large enough stays", {false, false, 4880, 5500, 5000, 6000}, -1, -1, true, false, 5000, 6000},
        {"too low grows to 5000", {false, false, 4880, 4000, 5000, 4500}, -1, -1, true, true, 5000, 5000},
        {"own minimum of the order screen", {false, false, 9880, 5500, 10000, 6000}, 15300, 9510, true, true, 15300, 9510},
        {"minimised", {true, false, 3880, 5500, 4000, 6000}, -1, -1, false, false, 0, 0},
        {"no inner width", {false, false, 0, 5500, 4000, 6000}, -1, -1, false, false, 0, 0},
        {"no inner height", {false, false, 3880, 0, 4000, 6000}, -1, -1, false, false, 0, 0},
        {"maximised is laid out, not resized", {false, true, 3880, 4000, 4000, 4500}, -1, -1, true, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FormMinSizeDecision d = DecideFormMinSize(c.form, c.minW, c.minH);
        EXPECT_EQ(d.canLayout, c.canLayout);
        EXPECT_EQ(d.resize, c.resize);
        // A maximised form is laid out without a size, so width and height are compared only when
        // a resize is expected or when a normal form can be laid out.
        if (c.resize || (c.canLayout && !c.form.maximized)) {
            EXPECT_EQ(d.width, c.width);
            EXPECT_EQ(d.height, c.height);
        }
    }
}

TEST(FormLayout, RightButtonSlots)
{
    struct Case {
        double width;
        short slot;
        double extra;
        double left;
    };
    // Each slot further left moves 1155 twips: 10000 - 1185 = 8815 for slot 1, and 8815 - 6 x 1155
    // = 1885 for slot 7. The extra of 200 comes off as well, and 4635 - 1185 - 2 x 1155 = 1140.
    const Case cases[] = {{10000, 1, 0, 8815}, {10000, 2, 0, 7660}, {10000, 7, 0, 1885}, {10000, 1, 200, 8615},
                          {4635, 3, 0, 1140}};
    for (const Case &c : cases)
        EXPECT_EQ(RightButtonLeft(c.width, c.slot, c.extra), c.left) << c.width << " slot " << c.slot;
}

TEST(FormLayout, ControlHeights)
{
    // Panel at 1200 stretched to 8000, with a list grid and a sum grid of 600.
    ControlHeightFit both = FitHeights(8000, 1200, true, 60, true, 600);
    // 6800 is the stretch height of 8000 less the panel's top of 1200.
    EXPECT_EQ(both.panelHeight, 6800);
    ASSERT_TRUE(both.listHeight && both.sumTop);
    EXPECT_EQ(*both.listHeight, 6065);
    // The sum grid sits 30 twips below the bottom of the 6065-high list, at 60 + 6065 + 30.
    EXPECT_EQ(*both.sumTop, 60 + 6095);

    ControlHeightFit listOnly = FitHeights(8000, 1200, true, 60, false, 600);
    // Without a sum grid the list gets 630 more: the sum grid's 600 plus its 30 gap.
    EXPECT_EQ(*listOnly.listHeight, 6695);
    EXPECT_FALSE(listOnly.sumTop);

    ControlHeightFit panelOnly = FitHeights(8000, 1200, false, 0, true, 600);
    EXPECT_EQ(panelOnly.panelHeight, 6800);
    EXPECT_FALSE(panelOnly.listHeight);
    // The control is 105 twips narrower, which is the 7 pixels the widget test checks on the grid.
    EXPECT_EQ(InnerControlWidth(10000), 9895);
}

// The list windows' resize sequence on real widgets (15 twips a pixel).
TEST(FormLayout, ListWindowResizeOnWidgets)
{
    QWidget frm;
    frm.resize(300, 400); // 4500 x 6000 twips
    frm.move(40, 50);
    QWidget panel(&frm), grid(&panel), sum(&panel), button(&frm);
    panel.setGeometry(0, 80, 100, 100);   // top 1200
    grid.setGeometry(4, 4, 90, 50);       // top 60
    sum.setGeometry(4, 60, 90, 40);       // 600 high
    frm.show();

    ASSERT_TRUE(CheckFormMinSize(&frm));
    // 4635 twips over 15 is 309 pixels, checked on the frame, while the height and position are
    // left as they were.
    EXPECT_EQ(frm.frameGeometry().width(), 309); // grown to 4635 twips
    EXPECT_EQ(frm.height(), 400);
    EXPECT_EQ(frm.pos(), QPoint(40, 50));

    FitPanelWidth(&panel, ScaleWidth(&frm), &grid, &sum);
    EXPECT_EQ(panel.width(), frm.width());
    EXPECT_EQ(grid.width(), frm.width() - 7);
    FitControlHeight(&panel, 8000, &grid, &sum);
    // 6800 / 15 = 453.3, and likewise 6065 and 6095 give 404 and 406 once rounded.
    EXPECT_EQ(panel.height(), 453);           // 6800 twips, rounded
    EXPECT_EQ(grid.height(), 404);            // 6065
    EXPECT_EQ(sum.y(), 4 + 406);              // 60 + 6095
    PlaceRightButton(&button, 10000, 2, 0);
    // 7660 / 15 = 510.7, rounded to 511.
    EXPECT_EQ(button.x(), 511);               // 7660 twips

    frm.showMinimized();
    // A minimised form cannot be laid out, so the check reports false.
    EXPECT_FALSE(CheckFormMinSize(&frm));
}
