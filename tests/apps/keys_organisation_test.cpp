// The key sweep over the branch, store and user windows: the three lists,
// their record dialogs and the two pickers.
#include "keysweep.h"

using namespace keysweep;

namespace {

// The fixture adds nothing to KeySweepTest, so each test here runs on its setup and helpers
// unchanged.
class OrganisationKeys : public KeySweepTest {};

// One fill for a new store, shared by StoreList and StoreDialog: an office is chosen by code
// before the name is typed, and that name is what their savedWhere "mname = 'Key Store'" looks
// for.
const Visit kNewStore = {chooseCode("cmbOffice", 2), typeInto("htField_1", QStringLiteral("Key Store"))};
// A new user needs a branch chosen as well as an office, and the login id typed here is the one
// both user tests find through savedWhere "loginid = 'KEYUSER'".
const Visit kNewUser = {choose("cmbBranch", 0), chooseCode("cmbOffice", 2),
                        typeInto("htField_1", QStringLiteral("KEYUSER"))};

TEST_F(OrganisationKeys, BranchList)
{
    // The deletable row gets a fixed code, so a delete has a known target. The name typed by
    // fillNew must be the one savedWhere matches, or a save that worked would read as missing.
    runRows(recordListRows({.kind = "fBOffice_Admin",
                            .dialog = q("fBOffice_Save: 지사등록"),
                            .table = "local_office",
                            .insertDeletable = "INSERT INTO local_office (mcode, mname) VALUES ('000099', 'KeyDelete')",
                            .fillNew = {typeInto("htField_1", QStringLiteral("Key Branch"))},
                            .savedWhere = "mname = 'Key Branch'"}));
}

TEST_F(OrganisationKeys, StoreList)
{
    // Unlike the branch row, the deletable store row also sets c_loffice, given as 2 here.
    runRows(recordListRows({.kind = "fBOffice2_Admin",
                            .dialog = q("fBOffice2_Save: 가맹점등록"),
                            .table = "office",
                            .insertDeletable =
                                "INSERT INTO office (mcode, c_loffice, mname) VALUES ('019999', 2, 'KeyDelete')",
                            .fillNew = kNewStore,
                            .savedWhere = "mname = 'Key Store'"}));
}

TEST_F(OrganisationKeys, UserList)
{
    // The deletable user needs a login id, a name and c_loffice besides its code, and 'KEYDEL'
    // keeps it apart from the 'KEYUSER' that a new save creates.
    runRows(recordListRows({.kind = "fBUser_Admin",
                            .dialog = q("fBUser_Save: 사용자등록"),
                            .table = "local_user",
                            .insertDeletable = "INSERT INTO local_user (mcode, loginid, local_name, c_loffice) "
                                               "VALUES ('000099', 'KEYDEL', 'KeyDelete', 2)",
                            .fillNew = kNewUser,
                            .savedWhere = "loginid = 'KEYUSER'"}));
}

TEST_F(OrganisationKeys, BranchDialog)
{
    // Each dialog test pairs a field with the box text expected for that dialog's required item.
    // The fill and savedWhere repeat the list test's values, so both tests look for the same saved
    // row.
    runRows(recordDialogRows({.listKind = "fBOffice_Admin",
                              .dialog = q("fBOffice_Save: 지사등록"),
                              .field = "htField_1",
                              .requiredBox = q("box: [지사명]은(는) 필수 입력 사항입니다."),
                              .fillNew = {typeInto("htField_1", QStringLiteral("Key Branch"))},
                              .table = "local_office",
                              .savedWhere = "mname = 'Key Branch'"}));
}

TEST_F(OrganisationKeys, StoreDialog)
{
    runRows(recordDialogRows({.listKind = "fBOffice2_Admin",
                              .dialog = q("fBOffice2_Save: 가맹점등록"),
                              .field = "htField_1",
                              .requiredBox = q("box: [담당지사]은(는) 필수 입력 사항입니다."),
                              .fillNew = kNewStore,
                              .table = "office",
                              .savedWhere = "mname = 'Key Store'"}));
}

// The administrator's saves check no required field: a branch's staff.
TEST_F(OrganisationKeys, UserDialog)
{
    // Per the comment above, this test logs in as a branch first. The branch and store dialog
    // tests make no login call.
    login("SEOUL");
    runRows(recordDialogRows({.listKind = "fBUser_Admin",
                              .dialog = q("fBUser_Save: 사용자등록"),
                              .field = "htField_1",
                              .requiredBox = q("box: [로그인ID]은(는) 필수 입력 사항입니다."),
                              .fillNew = kNewUser,
                              .table = "local_user",
                              .savedWhere = "loginid = 'KEYUSER'"}));
}

TEST_F(OrganisationKeys, BranchPicker)
{
    // Each picker test passes a number followed by its search window's title and its record
    // dialog's title. Branch and store use different numbers, 3 and 2.
    runRows(pickerRows(3, q("fBOffice_Search: 지사검색"), q("fBOffice_Save: 지사등록")));
}

TEST_F(OrganisationKeys, StorePicker)
{
    runRows(pickerRows(2, q("fBOffice2_Search: 가맹점검색"), q("fBOffice2_Save: 가맹점등록")));
}

} // namespace
