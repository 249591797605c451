/*
 * Checks the product lookup as reached through SearchOrRegister with search kind 1, after
 * records::install has registered the windows it uses. The fixture saves the windows registered
 * for kind 1 beforehand and puts them back afterwards. A single match is returned without any
 * window appearing; several matches open the fBProd_Search picker; no match asks whether to
 * register the text and then opens fBProd_Save with the text as the name. The found flag is true
 * only for the single-match path. Products added or edited from inside the picker update its grid
 * and become the selected result.
 */
#include "records/install.h"
#include "records/ui/fbprod_save.h"
#include "records/ui/fbprod_search.h"

#include "controls/spread/spreadgrid.h"
#include "common/msgbox.h"
#include "product_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ProductPickerTest : public ProductWindowTest {
protected:
    void SetUp() override
    {
        ProductWindowTest::SetUp();
        // Clears kind 1 and keeps what was registered, so TearDown can restore it.
        m_previous = RegisterSearchKind(1, {});
        records::install();
    }
    void TearDown() override
    {
        RegisterSearchKind(1, m_previous);
        ProductWindowTest::TearDown();
    }

    struct Result {
        QString name;
        int code = -1;
        bool found = false;
    };
    // The caller's code starts at -1, so a declined register can be told apart from a real key.
    Result search(const char *text)
    {
        Result r;
        r.name = SearchOrRegister(1, q(text), r.code, r.found);
        return r;
    }

    SearchKindWindows m_previous;
};

TEST_F(ProductPickerTest, OneHitIsTakenWithoutShowingThePicker)
{
    // The middle of a memo is enough.
    const Result r = search("옛날");
    // Only product 2 in scope has that text in its memo, so it is returned directly.
    EXPECT_EQ(r.name, q("후라이드"));
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(m_boxes->shown.isEmpty()) << m_boxes->lastText().toStdString();
}

TEST_F(ProductPickerTest, SeveralHitsShowOnlyTheStoresProductsByNameForAPick)
{
    bool ran = false;
    whenModal<fBProd_Search>([&](fBProd_Search *picker) {
        ran = true;
        EXPECT_EQ(picker->windowTitle(), q("상품검색"));
        spread::SpreadModel *sheet = picker->spList()->sheet();
        // 양념 (000004) is in this store's class but sold by the other store.
        ASSERT_EQ(sheet->maxRows(), 3);
        // Rows are sorted by name, so 숨은메뉴 comes first; the columns are code, name, norm, price,
        // memo and the hidden key.
        EXPECT_EQ(sheet->rowTexts(1), (QStringList{"000003", q("숨은메뉴"), QString(), "1000", QString(), "4"}));
        EXPECT_EQ(sheet->text(2, 2), q("콜라"));
        EXPECT_EQ(sheet->text(2, 3), q("후라이드"));
        EXPECT_EQ(sheet->displayText(4, 3), "18,000");
        EXPECT_TRUE(sheet->colHidden(6));
        // Picking row 2 returns 콜라 (key 3); found stays false because the user picked it.
        picker->SelectRow(2);
    });
    const Result r = search("0000");
    ASSERT_TRUE(ran);
    EXPECT_EQ(r.name, q("콜라"));
    EXPECT_EQ(r.code, 3);
    EXPECT_FALSE(r.found);
}

TEST_F(ProductPickerTest, NoHitRegistersThroughTheDialogWhenTheUserAgrees)
{
    bool ran = false;
    whenModal<fBProd_Save>([&](fBProd_Save *dlg) {
        ran = true;
        // The searched text is passed in as the name of the new product.
        EXPECT_EQ(dlg->htField(1)->text(), q("치즈볼"));
        EXPECT_EQ(dlg->windowTitle(), q("상품등록 - 『신규등록』"));
        EXPECT_FALSE(dlg->chkCun()->isVisible());
        dlg->htField(3)->setText("3,000");
        dlg->btnSave()->click();
        EXPECT_FALSE(dlg->isVisible());
    });
    const Result r = search("치즈볼");
    ASSERT_TRUE(ran);
    EXPECT_EQ(m_boxes->texts(),
              QStringList{q("[치즈볼]은(는) 등록된 상품(이)가 아닙니다.\r\n입력하신 상품(을)를 추가하시겠습니까?")});
    EXPECT_EQ(r.name, q("치즈볼"));
    EXPECT_FALSE(r.found);
    // Keys up to 7 are taken by the samples, so the registered product gets a larger key.
    ASSERT_GT(r.code, 7);
    EXPECT_EQ(stored("mname", r.code), q("치즈볼"));
    EXPECT_EQ(stored("c_office", r.code), "2");
    EXPECT_EQ(stored("sprice", r.code), "3000");

    // Declined: nothing registered, the code left as the caller set it.
    m_boxes->answerNext(vbNo);
    const Result declined = search("피클");
    EXPECT_EQ(declined.name, QString());
    EXPECT_EQ(declined.code, -1);
    // The count of 8 includes the product registered above, so the declined search added nothing.
    EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_product"), "8");
}

TEST_F(ProductPickerTest, ProductsAddedOrEditedInThePickerFollowInItsGridAndBecomeTheResult)
{
    fBProd_Search picker;
    // "0000" matches the codes of all three of this store's products, giving the same rows as the
    // picker test above.
    picker.Refresh_sheet(q("0000"), QString());
    ASSERT_EQ(picker.spList()->sheet()->maxRows(), 3);
    picker.spList()->setActiveCell(1, 2);
    whenModal<fBProd_Save>([](fBProd_Save *dlg) {
        dlg->htField(1)->setText(q("콜라 1.25L"));
        dlg->btnSave()->click();
    });
    picker.btnRecEdit()->click();
    // The edited row is refreshed in place at row 2, keeping its code and key.
    EXPECT_EQ(picker.spList()->sheet()->rowTexts(2),
              (QStringList{"000002", q("콜라 1.25L"), "1.5L", "2500", QString(), "3"}));
    // Saving from the picker also sets the global selection to the saved product.
    EXPECT_EQ(g_sSelName, q("콜라 1.25L"));
    EXPECT_EQ(g_iSelCode, 3);
}

} // namespace
