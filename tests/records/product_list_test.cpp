/*
 * Checks the product list window (fBProd_Admin) against the fixture's six products: which rows it
 * loads, how it searches, and when it refuses a delete. The load check covers the grid's columns,
 * the hidden key column and the numeric price cell. The delete test runs one case after another
 * against the same database, and each case opens a fresh list on it. One case renames t_saledetail
 * and the case after it renames it back, so the order of the cases matters.
 */
#include "records/ui/fbprod_admin.h"

#include "controls/spread/spreadgrid.h"
#include "common/msgbox.h"
#include "product_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace {

using ProductListTest = ProductWindowTest;

TEST_F(ProductListTest, LoadListsTheStoreScopeWithPricesAsNumbersAndTheKeyHidden)
{
    fBProd_Admin list;
    list.show();
    EXPECT_EQ(list.windowTitle(), q("상품관리"));
    spread::SpreadModel *sheet = list.spList()->sheet();
    // Only three of the six products are in scope: this store's 000001 and 000002, and 000004 of
    // the other store in this store's class; 000003 of this store is left out because its class
    // belongs to another store.
    ASSERT_EQ(sheet->maxRows(), 3);
    EXPECT_EQ(sheet->rowTexts(1), (QStringList{"000001", q("강남점"), q("치킨"), q("후라이드"), q("한마리"), "18000",
                                               q("바삭한 옛날맛"), "2"}));
    // Without a class, and another store's product in this store's class.
    EXPECT_EQ(sheet->text(1, 2), "000002");
    EXPECT_EQ(sheet->text(3, 2), QString());
    EXPECT_EQ(sheet->text(1, 3), "000004");
    EXPECT_EQ(sheet->text(2, 3), q("마포점"));
    double price = 0;
    // Column 6 holds a number, not text, so its value and its grouped display can be checked
    // separately.
    EXPECT_TRUE(sheet->numberValue(6, 1, &price));
    EXPECT_EQ(price, 18000);
    EXPECT_EQ(sheet->displayText(6, 1), "18,000");
    EXPECT_TRUE(sheet->colHidden(8));
    // The selected code is the hidden key of the active first row, product 2.
    EXPECT_EQ(list.GetSelCode(), 2);
    EXPECT_EQ(list.cmbSearch()->currentText(), q("전체"));
    EXPECT_TRUE(notices().isEmpty());

    list.cmbSearch()->setCurrentText(q("메모"));
    list.htField()->setText(q("바삭"));
    // Searching the memo column finds 바삭 only in product 2's memo.
    list.btnQuery()->click();
    EXPECT_EQ(sheet->maxRows(), 1);
    EXPECT_EQ(sheet->text(1, 1), "000001");

    list.htField()->setText(q("없는상품"));
    list.btnQuery()->click();
    // No match empties the grid and starts one notice instead of showing a box.
    EXPECT_EQ(sheet->maxRows(), 0);
    EXPECT_EQ(notices(), QStringList{q("검색된 결과가 없습니다.")});
    EXPECT_TRUE(m_boxes->shown.isEmpty()) << m_boxes->lastText().toStdString();
}

TEST_F(ProductListTest, DeleteRefusesUsedPlaceholderAndUncountableProducts)
{
    const QString inUse = q("해당자료가 다른곳에 사용되고 있어 삭제할 수 없습니다.");
    const QString question = q("선택된 자료를 정말로 삭제 하시겠습니까?");
    struct Case {
        const char *name;
        // The key is read from this row before arrange runs, so the placeholder case still checks
        // product 3 in the table.
        int row;                        // grid row made active (0: none)
        std::function<void(fBProd_Admin &)> arrange;
        int answer;                     // to the question, when one is asked
        QStringList boxes;              // texts, or the start of an error box
        bool removed;
    };
    const std::vector<Case> cases{
        {"used by a sale line", 1,
         [this](fBProd_Admin &) { sql("INSERT INTO t_saledetail (c_sale, c_product) VALUES (1, 2)"); }, 0, {inUse},
         false},
        {"the count fails: refused without a question", 2,
         [this](fBProd_Admin &) { ASSERT_TRUE(m_db.exec("RENAME TABLE t_saledetail TO t_saledetail_gone")); }, 0,
         {"Error ", "Error "}, false},
        {"the placeholder", 2,
         [this](fBProd_Admin &l) {
             ASSERT_TRUE(m_db.exec("RENAME TABLE t_saledetail_gone TO t_saledetail"));
             // Writing 1 into the hidden key column makes the active row look like key 1, the
             // placeholder, which the window refuses to delete.
             l.spList()->sheet()->setText(8, 2, "1");
         },
         0, {q("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요.")}, false},
        {"answered no", 2, [](fBProd_Admin &) {}, vbNo, {question}, false},
        {"answered yes", 2, [](fBProd_Admin &) {}, vbYes, {question}, true},
        {"empty grid", 0,
         [](fBProd_Admin &l) {
             l.htField()->setText(q("없는상품"));
             l.QueryList();
         },
         0, {q("먼저 그리드에서 삭제할 자료를 선택하세요.")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fBProd_Admin list;
        list.show();
        if (c.row > 0)
            list.spList()->setActiveCell(1, c.row);
        // An empty grid gives 0, and the table check below is skipped for that case.
        const int code = c.row > 0 ? list.spList()->sheet()->text(8, c.row).toInt() : 0;
        c.arrange(list);
        const int rowsBefore = list.spList()->sheet()->maxRows();
        m_boxes->shown.clear();
        m_launches->started.clear();
        // An answer of 0 leaves the recorder's default; only the question cases set yes or no.
        if (c.answer)
            m_boxes->answerNext(c.answer);
        list.btnRecDel()->click();

        const QStringList texts = m_boxes->texts();
        ASSERT_EQ(texts.size(), c.boxes.size()) << texts.join(" / ").toStdString();
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts[i].startsWith(c.boxes[i])) << texts[i].toStdString();
        if (c.boxes.first() == "Error ") {
            // The layer's box, then the window's trapped error.
            EXPECT_TRUE(texts.last().endsWith(q(" in procedure RecDelete of Form fBProd_Admin")))
                << texts.last().toStdString();
        }
        // Only a real key is checked in the table; product 3 survives every case except the one
        // answered yes.
        if (code > 1) {
            EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_product WHERE code = " + QByteArray::number(code)),
                      c.removed ? "0" : "1");
        }
        // Only a delete that went through removes one grid row and starts the deleted notice.
        EXPECT_EQ(list.spList()->sheet()->maxRows(), c.removed ? rowsBefore - 1 : rowsBefore);
        EXPECT_EQ(notices(), c.removed ? QStringList{q("자료를 삭제하였습니다.")} : QStringList{});
    }
}

} // namespace
