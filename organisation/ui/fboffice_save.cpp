/*
 * Runs the branch record dialog on top of RecordDialogBase. The constructor lays out thirteen
 * line-edit fields from a placement table, adds the zip-code button and sets the tab order. The
 * base then calls SetFieldLength to cap lengths, DispRec to fill the fields from a BranchRecord
 * read by code, and requiredFields and SaveRec to check and store. It also calls the per-index
 * key, validate and change hooks. Every method uses the same field indices: 7 is the zip code, 8
 * and 9 the address lines, and 11 and 12 the numeric fields, which are formatted through
 * ShownNumber.
 */
#include "organisation/ui/fboffice_save.h"

#include "organisation/branchrecord.h"
#include "organisation/officeentry.h"
#include "organisation/ui/fboffice_fields.h"

#include "common/appstate.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/ui/zipcodeinput.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace organisation;

fBOffice_Save::fBOffice_Save(QWidget *parent)
    : RecordDialogBase({QStringLiteral("fBOffice_Save"),
                        QStringLiteral("지사등록"),
                        QStringLiteral("local_office"),
                        QStringLiteral("fBOffice_Admin"),
                        "SyncUpdateOffice",
                        {{QStringLiteral("fBOffice_Admin"), false}, {QStringLiteral("fBOffice_Search"), true}},
                        1},
                       parent)
{
    QFrame *b = body();
    // (field, caption, row, right column, wide)
    struct Place {
        int index;
        const char *caption;
        int row;
        bool right;
        bool wide;
    };
    // Entries run in screen order, not index order, so fields 11 and 12 sit on row 4 above the zip
    // code on row 5. Field 9 has no caption because it is the second address line, under field 8.
    const Place places[] = {
        {0, "*관리번호", 0, false, false},    {1, "*지 사 명", 1, false, false},
        {2, " 대표자명", 1, true, false},     {3, " 사업.주민번호", 2, false, false},
        {4, " 전화번호", 2, true, false},     {5, " 팩스번호", 3, false, false},
        {6, " 휴대폰No", 3, true, false},     {11, " 포인트회수일", 4, false, false},
        {12, " 포인트사용단위", 4, true, false}, {7, " 우편번호", 5, false, false},
        {8, " 주    소", 6, false, true},    {9, nullptr, 7, false, true},
        {10, " 메    모", 8, false, true},
    };
    for (const Place &p : places) {
        // Fields 11 and 12 are numeric: makeField gets 1 instead of 0 for them, and
        // MakeNumberField is applied after they are placed.
        const bool number = p.index == 11 || p.index == 12;
        QLineEdit *field = makeField(p.index, number ? 1 : 0);
        const int top = OfficeRowTop(p.row);
        if (p.caption)
            makeCaption(QString::fromUtf8(p.caption), p.right ? kOfficeRightLabel : kOfficeLeftLabel, top,
                        kOfficeLabelWidth);
        int width = p.wide ? kOfficeWideWidth : kOfficeFieldWidth;
        // The zip-code field gets its own width instead of the usual field width, leaving room on
        // row 5 for the button that MakeZipButton adds.
        if (p.index == 7)
            width = 1455;
        PlaceOfficeControl(field, p.right ? kOfficeRightField : kOfficeLeftField, top, width);
        if (number)
            MakeNumberField(field);
    }
    SetCodeFieldLook(htField(0));
    // The automatic-code check box goes on row 0 to the right of the code field, 30 twips below
    // the row top.
    chkAuto()->move(twips::toPixels(3780), twips::toPixels(OfficeRowTop(0) + 30));

    m_btnCharge = MakeZipButton(b, 7, 5);
    // The button's click runs the zip search, which fills fields 7, 8 and 9.
    connect(m_btnCharge, &QPushButton::clicked, this, &fBOffice_Save::btnCharge_Click);
    PlaceOfficeFooter(this, b, 8);

    // Tab order follows the screen order of the placement table, so 11 and 12 fall between 6 and
    // 7. The loop links each neighbouring pair, which is twelve links for thirteen fields.
    const int order[] = {0, 1, 2, 3, 4, 5, 6, 11, 12, 7, 8, 9, 10};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(htField(order[i]), htField(order[i + 1]));
    // After the memo, focus moves through the footer controls and reaches the zip button last,
    // although the button sits beside field 7.
    setTabOrder(htField(10), btnSave());
    setTabOrder(btnSave(), chkCun());
    setTabOrder(chkCun(), chkAuto());
    setTabOrder(chkAuto(), btnClose());
    setTabOrder(btnClose(), m_btnCharge);
}

void fBOffice_Save::SetFieldLength()
{
    // The code length comes from g_iCodeLen. The numeric fields 11 and 12 take their lengths from
    // NumberFieldLength.
    const QList<std::pair<int, int>> lengths{{0, g_iCodeLen}, {1, 30}, {2, 30},  {3, 20},   {4, 20},
                                             {5, 20},         {6, 20}, {7, 7},   {8, 100},  {9, 100},
                                             {10, 200},       {11, NumberFieldLength(5)}, {12, NumberFieldLength(20)}};
    for (const auto &[index, length] : lengths)
        htField(index)->setMaxLength(length);
}

void fBOffice_Save::DispRec(int iCode)
{
    BranchRecord rec;
    // When readRecord reports failure, the fields and g_iCode keep what they held before.
    if (!readRecord([&] { return ReadBranch(iCode, rec); }))
        return;
    // Field 7 before 8: a change of the zip code empties the address.
    const QStringList texts{rec.mcode, rec.mname, rec.ceoname, rec.comno,  rec.tel,
                            rec.fax,   rec.hp,    rec.zipcode, rec.addr1, rec.addr2,
                            rec.bigo,  ShownNumber(double(rec.repoint), 0), ShownNumber(rec.pointunit, 6)};
    // The texts are listed in index order, so i is the field index for all thirteen fields.
    for (int i = 0; i < texts.size(); ++i)
        htField(i)->setText(texts.at(i));
    // The search form's SyncUpdateOffice reads this code back through dlg->g_iCode for the grid's
    // hidden code column.
    g_iCode = iCode;
    focusFirstField();
}

QList<RecordDialogBase::RequiredField> fBOffice_Save::requiredFields()
{
    // Only the branch name, field 1, is checked here.
    return {{htField(1), QStringLiteral("지사명")}};
}

bool fBOffice_Save::SaveRec()
{
    BranchRecord rec;
    rec.mcode = htField(0)->text();
    rec.mname = htField(1)->text();
    rec.ceoname = htField(2)->text();
    rec.comno = htField(3)->text();
    rec.tel = htField(4)->text();
    rec.fax = htField(5)->text();
    rec.hp = htField(6)->text();
    rec.zipcode = htField(7)->text();
    rec.addr1 = htField(8)->text();
    rec.addr2 = htField(9)->text();
    rec.bigo = htField(10)->text();
    // The reclaim days are parsed as a whole number and the point unit as a number. These are the
    // same shapes DispRec shows, with 0 and 6 decimals.
    rec.repoint = FieldWholeNumber(htField(11)->text());
    rec.pointunit = FieldNumber(htField(12)->text());
    // SaveOfficeRecord chooses between UpdateBranch and InsertBranch, and its result is this
    // method's result.
    return SaveOfficeRecord(this, rec, &UpdateBranch, &InsertBranch);
}

void fBOffice_Save::btnCharge_Click()
{
    InputZipCode(htField(7), htField(8), htField(9));
}

bool fBOffice_Save::FieldKeyPress(int index, QKeyEvent *e)
{
    // Only field 7 handles keys itself. For every other index this returns false.
    return index == 7 && ZipFieldKeyPress(e, htField(7), htField(8), htField(9), htField(10));
}

void fBOffice_Save::FieldValidate(int index)
{
    // On leaving a field: field 3 goes through ValidateComNoField, while 11 and 12 are parsed and
    // written back in the same format DispRec uses.
    if (index == 3) {
        ValidateComNoField(htField(3));
    } else if (index == 11) {
        htField(11)->setText(ShownNumber(double(FieldWholeNumber(htField(11)->text())), 0));
    } else if (index == 12) {
        htField(12)->setText(ShownNumber(FieldNumber(htField(12)->text()), 6));
    }
}

void fBOffice_Save::FieldChange(int index)
{
    if (index == 7)
        htField(8)->clear();
}
