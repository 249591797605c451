// The key sweep over the customer and product windows: the two lists, their
// record dialogs and their pickers.
#include "keysweep.h"

using namespace keysweep;

namespace {

// The fixture adds nothing to KeySweepTest; the tests share its setup and helpers.
class RecordKeys : public KeySweepTest {};

TEST_F(RecordKeys, CustomerList)
{
    // A customer's code is twenty characters, unlike the six-character codes of the other tables.
    // The list test's savedWhere requires the typed name in both name and nickname, while the
    // dialog test checks name only.
    runRows(recordListRows({.kind = "fBCust_Admin",
                            .dialog = q("fBCust_Save: 고객관리 등록"),
                            .table = "t_customer",
                            .insertDeletable = "INSERT INTO t_customer (mcode, name, nickname) "
                                               "VALUES ('20990101000900090009', 'KeyDelete', 'KeyDelete')",
                            .fillNew = {typeInto("htField_2", QStringLiteral("Key Tester"))},
                            .savedWhere = "name = 'Key Tester' AND nickname = 'Key Tester'"}));
}

// Products belong to a store: its staff keep them.
TEST_F(RecordKeys, ProductList)
{
    // A store login comes before opening the product list, since products belong to a store; the
    // product dialog and picker tests log in the same way.
    login("GANGNAM");
    // The deletable product row sets c_office to 2 alongside its code and name.
    runRows(recordListRows({.kind = "fBProd_Admin",
                            .dialog = q("fBProd_Save: 상품등록"),
                            .table = "t_product",
                            .insertDeletable = "INSERT INTO t_product (mcode, c_office, mname) "
                                               "VALUES ('099999', 2, 'KeyDelete')",
                            .fillNew = {typeInto("htField_1", QStringLiteral("Key Product"))},
                            .savedWhere = "mname = 'Key Product'"}));
}

TEST_F(RecordKeys, CustomerDialog)
{
    // Customer records take their required text in htField_2, not htField_1 as the other dialogs
    // do. The fill and field must agree, or the required-box case and the save case would test
    // different inputs.
    runRows(recordDialogRows({.listKind = "fBCust_Admin",
                              .dialog = q("fBCust_Save: 고객관리 등록"),
                              .field = "htField_2",
                              .requiredBox = q("box: [성명]은(는) 필수 입력 사항입니다."),
                              .fillNew = {typeInto("htField_2", QStringLiteral("Key Tester"))},
                              .table = "t_customer",
                              .savedWhere = "name = 'Key Tester'"}));
}

TEST_F(RecordKeys, ProductDialog)
{
    login("GANGNAM");
    runRows(recordDialogRows({.listKind = "fBProd_Admin",
                              .dialog = q("fBProd_Save: 상품등록"),
                              .field = "htField_1",
                              .requiredBox = q("box: [상품명]은(는) 필수 입력 사항입니다."),
                              .fillNew = {typeInto("htField_1", QStringLiteral("Key Product"))},
                              .table = "t_product",
                              .savedWhere = "mname = 'Key Product'"}));
}

TEST_F(RecordKeys, CustomerPicker)
{
    // The customer picker passes 0 and the product picker 1, each with its search and record
    // dialog titles.
    runRows(pickerRows(0, q("fBCust_Search: 고객검색"), q("fBCust_Save: 고객관리 등록")));
}

TEST_F(RecordKeys, ProductPicker)
{
    login("GANGNAM");
    runRows(pickerRows(1, q("fBProd_Search: 상품검색"), q("fBProd_Save: 상품등록")));
}

} // namespace
