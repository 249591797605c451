/*
 * Drives the product entry dialog (fBProd_Save) through its three callers: the list window's add
 * and edit buttons, a bare SetFormMode(1) plus ShowModal, and the class editor it opens itself.
 * Each check is made both in the widgets and in t_product as read back through stored(). Modal
 * dialogs are reached through whenModal, which runs the given lambda on the next dialog of that
 * type. The test body then checks what the caller did after the dialog returned. Some cases write
 * FBPROD_SAVE_CHKAUTO first, because each new dialog reads that setting to decide between a drawn
 * code and a typed one.
 */
#include "records/ui/fbprod_admin.h"
#include "records/ui/fbprod_save.h"

#include "controls/spread/spreadgrid.h"
#include "common/ui/combohelpers.h"
#include "grid/commedit/frmcommspredit.h"
#include "product_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

using ProductDialogTest = ProductWindowTest;

// Collects every item's text in index order, so a whole combo can be compared against one expected
// list.
QStringList comboTexts(QComboBox *cmb)
{
    QStringList out;
    for (int i = 0; i < cmb->count(); ++i)
        out << cmb->itemText(i);
    return out;
}

// Returns one grid row as texts; the columns are code, store, class, name, norm, price, memo and
// the hidden key.
QStringList gridRow(fBProd_Admin &list, int row)
{
    return list.spList()->sheet()->rowTexts(row);
}

TEST_F(ProductDialogTest, AddingFromTheListKeepsTheDialogOpenForTheNextProduct)
{
    fBProd_Admin list;
    list.show();
    // The fixture's six products give three rows here: 000001 and 000002 of this store, and 000004
    // of the other store in this store's class.
    ASSERT_EQ(list.spList()->sheet()->maxRows(), 3);
    bool ran = false;
    whenModal<fBProd_Save>([&](fBProd_Save *dlg) {
        ran = true;
        EXPECT_EQ(dlg->windowTitle(), q("상품등록 - 『신규등록』"));
        EXPECT_TRUE(dlg->chkCun()->isVisible());
        EXPECT_TRUE(dlg->chkCun()->isChecked());
        EXPECT_TRUE(dlg->chkAuto()->isVisible());
        EXPECT_TRUE(dlg->htField(0)->isReadOnly());
        EXPECT_EQ(comboTexts(dlg->cmbOffice()), QStringList{q("강남점")});
        EXPECT_EQ(dlg->cmbOffice()->currentIndex(), 0);
        EXPECT_EQ(comboTexts(dlg->cmbField(0)), QStringList{q("치킨")});
        EXPECT_EQ(dlg->htField(3)->text(), "0");

        // Selects the class by its item data rather than by index, so the check does not depend on
        // the order of the combo.
        CmbFindItemData(dlg->cmbField(0), kMyClass, true);
        dlg->htField(1)->setText(q("치즈볼"));
        dlg->htField(2)->setText(q("10개"));
        dlg->htField(3)->setText("1,500");
        // Memo text with quotes, a backslash and LIKE wildcards; it has to come back unchanged
        // from both the grid and the table.
        dlg->htField(4)->setText(hostileText());
        dlg->btnSave()->click();

        // Opened from the list for a new product with chkCun ticked, a save keeps the dialog open
        // and empties it for the next entry.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->windowTitle(), q("상품등록 - 『신규등록』"));
        // The code, name, norm and memo fields are emptied; field 3 is the price, which resets to
        // "0" rather than to empty.
        for (int f : {0, 1, 2, 4})
            EXPECT_EQ(dlg->htField(f)->text(), QString()) << f;
        EXPECT_EQ(dlg->htField(3)->text(), "0");
        EXPECT_EQ(dlg->cmbOffice()->currentText(), q("강남점"));
        // A new product starts without a class.
        EXPECT_EQ(dlg->cmbField(0)->currentIndex(), -1);
        EXPECT_EQ(dlg->focusWidget(), dlg->cmbOffice());
    });
    list.btnRecAdd()->click();
    ASSERT_TRUE(ran);

    // The new product is appended as row 4 and made active, so the list ends on what was just
    // added.
    ASSERT_EQ(list.spList()->sheet()->maxRows(), 4);
    EXPECT_EQ(list.spList()->activeRow(), 4);
    // The new product's key comes from the table, since the fixture leaves the next key to the
    // database.
    const int code = m_db.value("SELECT MAX(code) FROM t_product").toInt();
    // The grid keeps the price as the plain number "1500"; the comma typed in the dialog is only
    // display.
    EXPECT_EQ(gridRow(list, 4), (QStringList{"000007", q("강남점"), q("치킨"), q("치즈볼"), q("10개"), "1500",
                                             hostileText(), QString::number(code)}));
    EXPECT_EQ(stored("mcode", code), "000007");
    EXPECT_EQ(stored("bigo", code), hostileText());
    EXPECT_EQ(stored("sprice", code), "1500");
    // kMyClass is 2, so the class picked in the combo is stored as its item data.
    EXPECT_EQ(stored("c_prodclass", code), "2");
    EXPECT_EQ(stored("c_office", code), "2");
    EXPECT_EQ(notices(), QStringList{q("자료가 저장되었습니다.")});
    EXPECT_TRUE(m_boxes->shown.isEmpty()) << m_boxes->lastText().toStdString();
}

TEST_F(ProductDialogTest, EditingKeepsTheRowInPlaceAndAProductWithoutClassKeepsClassOne)
{
    fBProd_Admin list;
    list.show();
    ASSERT_EQ(list.spList()->sheet()->text(1, 2), "000002");
    // Column 1 of row 2 makes product 3 active, the one without a class.
    list.spList()->setActiveCell(1, 2);
    bool ran = false;
    whenModal<fBProd_Save>([&](fBProd_Save *dlg) {
        ran = true;
        EXPECT_EQ(dlg->windowTitle(), q("상품등록 - 『수정』"));
        EXPECT_FALSE(dlg->chkAuto()->isEnabled());
        EXPECT_TRUE(dlg->htField(0)->isReadOnly());
        EXPECT_FALSE(dlg->chkCun()->isVisible());
        EXPECT_EQ(dlg->htField(0)->text(), "000002");
        EXPECT_EQ(dlg->cmbOffice()->currentText(), q("강남점"));
        // Product 3 has class 1, which is not in the combo (only this store's classes are), so
        // nothing is selected.
        EXPECT_EQ(dlg->cmbField(0)->currentIndex(), -1);
        EXPECT_EQ(dlg->htField(2)->text(), "1.5L");
        // The stored 2500 is shown in the dialog with a thousands separator.
        EXPECT_EQ(dlg->htField(3)->text(), "2,500");
        dlg->htField(1)->setText(q("제로콜라"));
        dlg->btnSave()->click();
        EXPECT_FALSE(dlg->isVisible());
    });
    list.btnRecEdit()->click();
    ASSERT_TRUE(ran);

    EXPECT_EQ(list.spList()->sheet()->maxRows(), 3);
    EXPECT_EQ(list.spList()->activeRow(), 2);
    // The edit rewrites row 2 in place; the row count stays at 3 and the hidden key stays 3.
    EXPECT_EQ(gridRow(list, 2), (QStringList{"000002", q("강남점"), QString(), q("제로콜라"), "1.5L", "2500", QString(), "3"}));
    EXPECT_EQ(stored("mname", 3), q("제로콜라"));
    // With nothing selected in the class combo, the save keeps class 1 and does not clear it.
    EXPECT_EQ(stored("c_prodclass", 3), "1");
    EXPECT_EQ(stored("sprice", 3), "2500");
}

TEST_F(ProductDialogTest, ASaveWithoutCallerOrClassStoresClassOneAndClosesOnce)
{
    fBProd_Save dlg;
    // Mode 1 with no list behind it; chkCun stays hidden and a save closes the dialog.
    dlg.SetFormMode(1);
    bool ran = false;
    whenModal<fBProd_Save>([&](fBProd_Save *shown) {
        ran = true;
        EXPECT_FALSE(shown->chkCun()->isVisible());
        shown->htField(1)->setText(q("무분류"));
        // Not a number: stored as 0.
        shown->htField(3)->setText("12x");
        shown->btnSave()->click();
        EXPECT_FALSE(shown->isVisible());
    });
    dlg.ShowModal();
    ASSERT_TRUE(ran);
    const int code = dlg.g_iCode;
    // Sample keys run up to 7, so a new row must have a larger key.
    ASSERT_GT(code, 7);
    EXPECT_EQ(stored("c_prodclass", code), "1");
    EXPECT_EQ(stored("c_office", code), "2");
    EXPECT_EQ(stored("sprice", code), "0");
    // With the drawn code, the next code after 000006 is 000007, padded to g_iCodeLen (6) digits.
    EXPECT_EQ(stored("mcode", code), "000007");
}

TEST_F(ProductDialogTest, MissingRequiredEntriesRefuseTheSaveInOrder)
{
    struct Case {
        const char *name;
        bool automatic;
        std::function<void(fBProd_Save &)> fill;
        const char *message;
    };
    // The cases follow the order in which the checks are made: with a typed code, an empty code is
    // reported before the name that is also empty.
    const std::vector<Case> cases{
        {"typed code missing", false, [](fBProd_Save &d) { d.htField(1)->setText(q("이름")); },
         "[관리번호]은(는) 필수 입력 사항입니다."},
        {"name missing", true, [](fBProd_Save &d) { d.htField(2)->setText(q("규격")); },
         "[상품명]은(는) 필수 입력 사항입니다."},
        {"no store selected", true,
         [](fBProd_Save &d) {
             d.htField(1)->setText(q("이름"));
             d.cmbOffice()->setCurrentIndex(-1);
         },
         "[가맹점]은(는) 필수 입력 사항입니다."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each dialog reads this setting when it is built, so it is written before construction:
        // "0" asks for a typed code, "1" draws one.
        platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FBPROD_SAVE_CHKAUTO"),
                                c.automatic ? QStringLiteral("1") : QStringLiteral("0"));
        m_boxes->shown.clear();
        fBProd_Save dlg;
        dlg.SetFormMode(1);
        dlg.show();
        c.fill(dlg);
        dlg.btnSave()->click();
        EXPECT_TRUE(dlg.isVisible());
        // Exactly one box per refused save, titled as a required-entry warning; the count of 7
        // shows nothing was inserted.
        ASSERT_EQ(m_boxes->shown.size(), 1);
        EXPECT_EQ(m_boxes->shown.first().title, q("필수입력"));
        EXPECT_EQ(m_boxes->shown.first().text, q(c.message));
        EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_product"), "7");
        dlg.reject();
    }
}

// Another workstation deleted the store after the dialog listed it: the
// save stores nothing, one box names what is gone, the dialog stays.
TEST_F(ProductDialogTest, AStoreDeletedMeanwhileStoresNothingWithOneBox)
{
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "drawn code" : "typed code");
        platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FBPROD_SAVE_CHKAUTO"),
                                automatic ? QStringLiteral("1") : QStringLiteral("0"));
        // The loop deletes office 2 further down, so the second pass puts it back; on the first
        // pass IGNORE leaves the fixture's row as it is.
        ASSERT_TRUE(m_db.exec("INSERT IGNORE INTO office (code, mcode, c_loffice, mname) VALUES (2, '020001', 2, 'x')"));
        m_boxes->shown.clear();
        fBProd_Save dlg;
        dlg.SetFormMode(1);
        dlg.show();
        // The store has to be chosen while it is still in the table; it is deleted only after the
        // dialog has listed it.
        ASSERT_GE(CmbFindItemData(dlg.cmbOffice(), 2, true), 0);
        if (!automatic)
            dlg.htField(0)->setText("P00009");
        dlg.htField(1)->setText(q("이름"));
        // Deleting the store between filling in the form and saving makes the save find that the
        // store has gone.
        ASSERT_TRUE(m_db.exec("DELETE FROM office WHERE code = 2"));
        QTest::mouseClick(dlg.btnSave(), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(m_boxes->shown.size(), 1);
        EXPECT_EQ(m_boxes->shown.first().text, q("가맹점정보가 다른 곳에서 삭제되어 자료를 저장하지 않았습니다."));
        EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_product"), "7");
        dlg.reject();
    }
}

TEST_F(ProductDialogTest, UntickingAutomaticCodesIsRememberedAndATypedCodeIsStored)
{
    {
        fBProd_Save dlg;
        dlg.SetFormMode(1);
        dlg.show();
        EXPECT_TRUE(dlg.htField(0)->isReadOnly());
        // Unticking is written to the setting at once, makes the code field editable and empties
        // it.
        dlg.chkAuto()->setChecked(false);
        EXPECT_EQ(setting(QStringLiteral("FBPROD_SAVE_CHKAUTO")), "0");
        EXPECT_FALSE(dlg.htField(0)->isReadOnly());
        EXPECT_EQ(dlg.htField(0)->text(), QString());
        dlg.reject();
    }
    // A fresh dialog reads the remembered "0", so it starts with a typed code and an editable
    // field.
    fBProd_Save next;
    next.SetFormMode(1);
    next.show();
    EXPECT_FALSE(next.chkAuto()->isChecked());
    EXPECT_FALSE(next.htField(0)->isReadOnly());
    next.htField(0)->setText("P00001");
    next.htField(1)->setText(q("수동코드"));
    next.btnSave()->click();
    EXPECT_FALSE(next.isVisible());
    EXPECT_EQ(stored("mcode", next.g_iCode), "P00001");
}

TEST_F(ProductDialogTest, TheClassEditorRoundTripKeepsTheSelectedClass)
{
    fBProd_Save dlg;
    dlg.SetFormMode(1);
    dlg.show();
    // Class 2 is selected before the editor opens, so the refill afterwards has a selection to
    // restore.
    CmbFindItemData(dlg.cmbField(0), kMyClass, true);
    bool ran = false;
    whenModal<frmCommSprEdit>([&](frmCommSprEdit *editor) {
        ran = true;
        EXPECT_EQ(editor->windowTitle(), q("상품분류 관리"));
        // What a user adds there: a class of this store, and one that
        // another store's user added meanwhile.
        sql("INSERT INTO t_prodclass (code, mname, c_office) VALUES (8, '사이드', 2), (9, '남의분류', 3)");
    });
    dlg.btnShowFindFld()->click();
    ASSERT_TRUE(ran);
    // After the editor closes, the combo is filled again with only this store's classes: the new
    // class 8 appears and class 9 of store 3 does not.
    EXPECT_EQ(comboTexts(dlg.cmbField(0)), (QStringList{q("치킨"), q("사이드")}));
    // The selection is restored by class, not by position, so 치킨 stays selected even though the
    // list grew.
    EXPECT_EQ(dlg.cmbField(0)->currentText(), q("치킨"));

    // Nothing selected before: nothing selected after.
    dlg.cmbField(0)->setCurrentIndex(-1);
    // An editor that changes nothing still triggers the refill, and an empty selection stays
    // empty.
    whenModal<frmCommSprEdit>([](frmCommSprEdit *) {});
    dlg.btnShowFindFld()->click();
    EXPECT_EQ(dlg.cmbField(0)->currentIndex(), -1);
    dlg.reject();
}

TEST_F(ProductDialogTest, ThePriceTakesDigitsAndShowsThousandsOnLeaving)
{
    fBProd_Save dlg;
    dlg.SetFormMode(1);
    dlg.show();
    dlg.activateWindow();
    // Focus events only arrive in an active window, and the thousands formatting runs when focus
    // leaves the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, 20000));
    QLineEdit *price = dlg.htField(3);
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, "12a34567.5x");
    // Typed letters are dropped while digits and the point are kept.
    EXPECT_EQ(price->text(), "1234567.5");
    dlg.htField(4)->setFocus();
    // Leaving the field regroups the integer part by thousands and pads the fraction to two
    // places.
    EXPECT_EQ(price->text(), "1,234,567.50");

    // Ten digits at most before the point.
    price->setFocus();
    price->clear();
    QTest::keyClicks(price, "123456789012");
    // Once ten digits stand before the point, the last two keystrokes of the twelve are refused.
    EXPECT_EQ(price->text(), "1234567890");
    dlg.reject();
}

} // namespace
