#include "common/ui/combohelpers.h"

#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// 전체 (0), 본사 (1), 서울 (7), 부산 (9), 서울2 (7)
void fill(QComboBox &cmb)
{
    cmb.addItem(QStringLiteral("전체"), 0);
    cmb.addItem(QStringLiteral("본사"), 1);
    cmb.addItem(QStringLiteral("서울"), 7);
    cmb.addItem(QStringLiteral("부산"), 9);
    cmb.addItem(QStringLiteral("서울2"), 7);
    cmb.addItem(QStringLiteral("메모"));        // no item data counts as 0
    cmb.setCurrentIndex(-1);
}
} // namespace

TEST(ComboHelpers, FindTheFirstItemByItsValue)
{
    QComboBox cmb;
    fill(cmb);
    EXPECT_EQ(CmbFindItemData(&cmb, 7, false), 2);
    EXPECT_EQ(cmb.currentIndex(), -1);
    EXPECT_EQ(CmbFindItemData(&cmb, 9, true), 3);
    EXPECT_EQ(cmb.currentIndex(), 3);
    EXPECT_EQ(CmbFindItemData(&cmb, 42, true), -1);
    EXPECT_EQ(cmb.currentIndex(), 3); // a miss leaves the selection
}

TEST(ComboHelpers, GetItemDataOfTheSelection)
{
    QComboBox cmb;
    fill(cmb);
    EXPECT_EQ(CmbGetItemData(&cmb, 1), 1); // nothing selected: the default
    EXPECT_EQ(CmbGetItemData(&cmb, -5), -5);
    cmb.setCurrentIndex(3);
    EXPECT_EQ(CmbGetItemData(&cmb, 1), 9);
    cmb.setCurrentIndex(5);
    EXPECT_EQ(CmbGetItemData(&cmb, 1), 0);
}

TEST(ComboHelpers, SetByItemDataClearsFirst)
{
    QComboBox cmb;
    fill(cmb);
    cmb.setCurrentIndex(3);
    QSignalSpy changed(&cmb, &QComboBox::currentIndexChanged);
    CmbSetByItemData(&cmb, 7);
    EXPECT_EQ(cmb.currentIndex(), 2);
    EXPECT_EQ(changed.count(), 2); // cleared, then selected: the window reacts to both

    CmbSetByItemData(&cmb, 42); // no such value: nothing stays selected
    EXPECT_EQ(cmb.currentIndex(), -1);
    EXPECT_EQ(CmbGetItemData(&cmb, 1), 1);
}
