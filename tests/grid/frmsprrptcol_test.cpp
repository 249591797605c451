/*
 * Tests the dialog that picks which columns of a grid go into reports. The fixture's grid has five
 * titled columns with column 2 hidden. The dialog keeps each column's choice as 1 or 0 in the
 * form's layout file, under the grid's _RPTCOL section. entries() reads the list back as pairs of
 * column number and tick, which the tests compare with what the file held and with what the dialog
 * saves.
 */
#include "grid/formini.h"
#include "grid/privateprofile.h"
#include "grid/ui/frmsprrptcol.h"
#include "gridtestsupport.h"

#include "platform/cp949.h"
#include "platform/messagebox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A grid of five columns with header texts; column 2 hidden.
class ReportColumnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(FormIniFolder()).removeRecursively();
        f.fill({{"1", "2", "3", "4", "5"}}, 5);
        // Titles go in row 0, the header row, and the list shows them as item text.
        const char *titles[] = {"코드", "숨김", "이름", "전화", "비고"};
        for (int c = 1; c <= 5; ++c)
            f.grid->sheet()->setText(c, 0, QString::fromUtf8(titles[c - 1]));
        f.grid->sheet()->setColHidden(2, true);
    }
    void TearDown() override { QDir(FormIniFolder()).removeRecursively(); }

    void store(const QString &text)
    {
        QDir().mkpath(FormIniFolder());
        QFile file(FormIniPath("fTest_Admin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::cp949::encode(text));
    }

    QList<std::pair<int, bool>> entries(const FrmSprRPTCol &dlg) const
    {
        QList<std::pair<int, bool>> out;
        // Each item carries its column number under Qt::UserRole. Hidden columns leave gaps, so
        // the list position differs from the column.
        for (int i = 0; i < dlg.List1->count(); ++i)
            out.append({dlg.List1->item(i)->data(Qt::UserRole).toInt(),
                        dlg.List1->item(i)->checkState() == Qt::Checked});
        return out;
    }

    platform::ScopedMessageRecorder boxes;
    TestListForm f;
};

using Entries = QList<std::pair<int, bool>>;

} // namespace

TEST_F(ReportColumnsTest, WithoutALayoutFileEveryVisibleColumnIsTicked)
{
    FrmSprRPTCol dlg;
    dlg.SetParam(f.form.get(), f.grid);
    EXPECT_EQ(dlg.windowTitle(), "보고서용 컬럼설정");
    // Hidden column 2 gets no item, and without a file every visible column starts ticked.
    EXPECT_EQ(entries(dlg), (Entries{{1, true}, {3, true}, {4, true}, {5, true}}));
    EXPECT_EQ(dlg.List1->item(1)->text(), "이름");
}

TEST_F(ReportColumnsTest, StoredChoicesTickTheListAndMissingKeysCountAsTicked)
{
    // 0 unticks, while 1 and also 10 tick. Column 4 has no key and stays ticked, and the key for
    // hidden column 2 has no item to act on.
    store("[spList_RPTCOL]\r\n1=1\r\n2=0\r\n3=0\r\n5=10\r\n");
    FrmSprRPTCol dlg;
    dlg.SetParam(f.form.get(), f.grid);
    EXPECT_EQ(entries(dlg), (Entries{{1, true}, {3, false}, {4, true}, {5, true}}));
}

TEST_F(ReportColumnsTest, SaveWritesVisibleColumnsAndLeavesHiddenOnesAsTheyWere)
{
    store("[spList_RPTCOL]\r\n2=0\r\n");
    FrmSprRPTCol dlg;
    dlg.SetParam(f.form.get(), f.grid);
    dlg.show();
    // Item 2 is column 4, because hidden column 2 has no item.
    dlg.List1->item(2)->setCheckState(Qt::Unchecked); // column 4
    dlg.cmdSave->click();
    const QString file = FormIniPath("fTest_Admin");
    auto value = [&](int col) { return privateprofile::getString(file, "spList_RPTCOL", QString::number(col)); };
    EXPECT_EQ(value(1), "1");
    // Column 2 keeps the 0 stored before, since only listed columns are written.
    EXPECT_EQ(value(2), "0");
    EXPECT_EQ(value(3), "1");
    EXPECT_EQ(value(4), "0");
    EXPECT_EQ(value(5), "1");
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "저장을 완료하였습니다.");
    EXPECT_EQ(boxes->shown[0].title, "Vadidezu");
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ReportColumnsTest, ClosingAfterAChangeAsksFirstAndNoKeepsTheDialogOpen)
{
    FrmSprRPTCol dlg;
    dlg.SetParam(f.form.get(), f.grid);
    dlg.show();
    dlg.chkAll->click();
    // The two clicks end with the all box cleared, which unticks every item.
    dlg.chkAll->click(); // unticks all
    EXPECT_EQ(entries(dlg), (Entries{{1, false}, {3, false}, {4, false}, {5, false}}));
    boxes->answerNext(platform::IdNo);
    // Answering No to the unsaved-changes question keeps the dialog open.
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "수정된 내용이 저장되지 않았습니다. 그래도, 닫으시겠습니까?");
    EXPECT_EQ(boxes->shown[0].defaultButton, 2);
    boxes->answerNext(platform::IdYes);
    dlg.cmdClose->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(QFile::exists(FormIniPath("fTest_Admin")));
}

TEST_F(ReportColumnsTest, ClosingRightAfterOpeningDoesNotAsk)
{
    store("[spList_RPTCOL]\r\n3=0\r\n");
    FrmSprRPTCol dlg;
    dlg.SetParam(f.form.get(), f.grid);
    dlg.show();
    // Loading stored choices does not count as a change, so closing straight after opening asks
    // nothing.
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(boxes->shown.isEmpty());
}
