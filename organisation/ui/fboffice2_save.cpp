/*
 * Builds and runs the store dialog. The constructor lays out every captioned control on pnlMain
 * from one table, and the base dialog then calls the overrides to size fields, clear, show a
 * record, check required fields and save. SaveRec gathers the fields into a StoreRecord and hands
 * it, with UpdateStore and InsertStore, to SaveOfficeRecord, which picks one of them by the dialog
 * mode. A store login is stopped twice: SetFieldLength disables the panel and hides the rate
 * controls, and btnSave_Click returns before saving. Zip lookup, business-number checks and rate
 * formatting run from the per-field key, validate and change hooks.
 */
#include "organisation/ui/fboffice2_save.h"

#include "organisation/officeentry.h"
#include "organisation/storerecord.h"
#include "organisation/ui/fboffice_fields.h"
#include "organisation/usertable.h"

#include "common/appstate.h"
#include "common/ui/combohelpers.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/ui/zipcodeinput.h"
#include "controls/date/datefield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace organisation;

namespace {

// Width in twips shared by the code field and fields 14, 15 and 17; chkAuto and the "%" labels are
// placed just past it.
constexpr int kStoreRateWidth = 1215;

bool isStoreLogin()
{
    // Office code 1 counts as the administrator; every other code is treated as a store login in
    // this dialog.
    return g_iOfficeCode != 1;
}

bool isRateField(int index)
{
    // These are the three percentage fields; each gets the narrow width and a "%" label, while
    // field 16 is a number field without one.
    return index == 14 || index == 15 || index == 17;
}

} // namespace

fBOffice2_Save::fBOffice2_Save(QWidget *parent)
    : RecordDialogBase({QStringLiteral("fBOffice2_Save"),
                        QStringLiteral("가맹점등록"),
                        QStringLiteral("office"),
                        QStringLiteral("fBOffice2_Admin"),
                        "SyncUpdateOffice2",
                        {{QStringLiteral("fBOffice2_Admin"), false}, {QStringLiteral("fBOffice2_Search"), true}},
                        1},
                       parent)
{
    QFrame *b = body();
    m_pnlMain = new QFrame(b);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));

    // One layout row. index -1 and -2 pick the combo and the date field, and any other index picks
    // an htField. A null caption places no label. right picks the column, and wide picks the wide
    // width.
    struct Place {
        int index; // -1: cmbOffice, -2: hdField(0)
        const char *caption;
        int row;
        bool right;
        bool wide;
    };
    const Place places[] = {
        {0, "*관리번호", 0, false, false},   {-1, "*담당지사", 0, true, false},
        {1, "*가맹점명", 1, false, false},   {2, " 대표자명", 1, true, false},
        {3, " 사업.주민번호", 2, false, false}, {-2, " 개업일자", 2, true, false},
        {4, " 업    태", 3, false, false},   {5, " 종    목", 3, true, false},
        {6, " 전화번호", 4, false, false},   {7, " 팩스번호", 4, true, false},
        {8, " 휴대폰No", 5, false, false},   {9, " 담 당 자", 5, true, false},
        {14, " 지사적립율", 6, false, false}, {15, " 회원적립율", 6, true, false},
        {16, " 적정포인트", 7, false, false}, {17, " 비회원적립율", 7, true, false},
        {18, " 단말기번호", 8, false, false}, {10, " 우편번호", 9, false, false},
        {11, " 주    소", 10, false, true},  {12, nullptr, 11, false, true},
        {13, " 메    모", 12, false, true},
    };
    // Numbers the "%" labels as they are made. Fields 14, 15 and 17 appear in that order, so their
    // labels get kCtlIndexProperty 0, 1 and 2.
    int percent = 0;
    for (const Place &p : places) {
        const int top = OfficeRowTop(p.row);
        const int left = p.right ? kOfficeRightField : kOfficeLeftField;
        // Only the second address line, field 12, has a null caption and so gets no label.
        QLabel *caption = p.caption ? makeCaption(QString::fromUtf8(p.caption),
                                                  p.right ? kOfficeRightLabel : kOfficeLeftLabel, top,
                                                  kOfficeLabelWidth, Qt::AlignCenter, m_pnlMain)
                                    : nullptr;
        QWidget *control = nullptr;
        if (p.index == -1) {
            m_cmbOffice = new QComboBox(m_pnlMain);
            m_cmbOffice->setObjectName(QStringLiteral("cmbOffice"));
            control = m_cmbOffice;
        } else if (p.index == -2) {
            m_hdField = new DateField(m_pnlMain);
            m_hdField->setObjectName(QStringLiteral("hdField"));
            // The date field carries index 0, matching hdField(0).
            m_hdField->setProperty(kCtlIndexProperty, 0);
            control = m_hdField;
        } else {
            // Fields 14 to 17 are numbers: makeField gets 1 for them and 0 for text, and
            // MakeNumberField adds right alignment and the validator.
            const bool number = p.index >= 14 && p.index <= 17;
            QLineEdit *field = makeField(p.index, number ? 1 : 0);
            field->setParent(m_pnlMain);
            if (number)
                MakeNumberField(field);
            control = field;
        }
        // The zip field, 1455 twips wide, ends 30 twips before the button that MakeZipButton puts
        // 1485 twips into the column.
        int width = p.wide ? kOfficeWideWidth : kOfficeFieldWidth;
        if (p.index == 0 || isRateField(p.index))
            width = kStoreRateWidth;
        else if (p.index == 10)
            width = 1455;
        PlaceOfficeControl(control, left, top, width);
        if (p.index >= 14 && p.index <= 17) {
            // All of fields 14 to 17 go in here, the threshold 16 included, together with their
            // captions, so a store login sees none of them.
            m_rateControls << control << caption;
            if (isRateField(p.index)) {
                auto *sign = new QLabel(QStringLiteral("%"), m_pnlMain);
                sign->setObjectName(QStringLiteral("lblField"));
                sign->setProperty(kCtlIndexProperty, percent++);
                // The "%" label sits 60 twips past the field's right edge, at left + 1215 + 60.
                PlaceOfficeControl(sign, left + kStoreRateWidth + 60, top, 300);
                m_rateControls << sign;
            }
        }
    }
    SetCodeFieldLook(htField(0));
    // chkAuto moves onto pnlMain, beside the code field: 90 twips past its end and 30 twips below
    // the row top.
    chkAuto()->setParent(m_pnlMain);
    chkAuto()->move(twips::toPixels(kOfficeLeftField + kStoreRateWidth + 90), twips::toPixels(OfficeRowTop(0) + 30));

    m_btnCharge = MakeZipButton(m_pnlMain, 10, 9);
    connect(m_btnCharge, &QPushButton::clicked, this, &fBOffice2_Save::btnCharge_Click);
    // The footer goes below row 12, the memo row. It moves chkCun and Save onto pnlMain, so
    // disabling the panel disables them too.
    PlaceOfficeFooter(this, m_pnlMain, 12);

    // The tab order follows the screen, left then right on each row, not the field indexes, so
    // fields 14 to 18 come before zip field 10.
    QList<QWidget *> order{htField(0), m_cmbOffice, htField(1), htField(2), htField(3), m_hdField,
                           htField(4), htField(5),  htField(6), htField(7), htField(8), htField(9),
                           htField(14), htField(15), htField(16), htField(17), htField(18), htField(10),
                           htField(11), htField(12), htField(13), btnSave(), chkCun(), chkAuto(),
                           btnClose(), m_btnCharge};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

void fBOffice2_Save::SetFieldLength()
{
    // A store login only looks: nothing on the panel, no rates.
    const bool storeLogin = isStoreLogin();
    // Disabling pnlMain also disables chkCun, btnSave and chkAuto, which now live on it; btnClose
    // stays usable because it sits on the body.
    m_pnlMain->setEnabled(!storeLogin);
    for (QWidget *w : m_rateControls)
        w->setVisible(!storeLogin);

    // Number fields get room for separators: NumberFieldLength(5) is 6 and NumberFieldLength(13)
    // is 17.
    const QList<std::pair<int, int>> lengths{
        {0, g_iCodeLen}, {1, 30}, {2, 30},  {3, 20},  {4, 50},  {5, 50},  {6, 20},  {7, 20},  {8, 20},  {9, 20},
        {10, 20},        {11, 100}, {12, 100}, {13, 200}, {14, NumberFieldLength(5)}, {15, NumberFieldLength(5)},
        {16, NumberFieldLength(13)}, {17, NumberFieldLength(5)}, {18, 16}};
    for (const auto &[index, length] : lengths)
        htField(index)->setMaxLength(length);
    // The branch list is filled within the login's scope; a failed read goes to readFailed.
    if (!UserTable(UserLoginScope::current()).fillBranchCombo(m_cmbOffice))
        readFailed();
}

void fBOffice2_Save::ClearFields()
{
    // The base clears first. The three rates then show StoreRecord's defaults, so a new store
    // starts at 6, 4 and 4.
    RecordDialogBase::ClearFields();
    m_hdField->clearDate();
    const StoreRecord fresh;
    htField(14)->setText(ShownNumber(fresh.orate, 2));
    htField(15)->setText(ShownNumber(fresh.crate, 2));
    htField(17)->setText(ShownNumber(fresh.ncrate, 2));
    // A new store starts on the login's own branch, g_iLOfficeCode.
    CmbSetByItemData(m_cmbOffice, g_iLOfficeCode);
}

void fBOffice2_Save::DispRec(int iCode)
{
    StoreRecord rec;
    // When readRecord reports false, the fields and g_iCode are left as they were.
    if (!readRecord([&] { return ReadStore(iCode, rec); }))
        return;
    htField(0)->setText(rec.mcode);
    CmbSetByItemData(m_cmbOffice, rec.c_loffice);
    // These nine values fill fields 1 to 9 in order.
    const QStringList texts{rec.mname, rec.ceoname, rec.comno, rec.mstate, rec.item,
                            rec.tel,   rec.fax,     rec.hp,    rec.charge};
    for (int i = 0; i < texts.size(); ++i)
        htField(i + 1)->setText(texts.at(i));
    m_hdField->setDateText(rec.opendate);
    htField(14)->setText(ShownNumber(rec.orate, 2));
    htField(15)->setText(ShownNumber(rec.crate, 2));
    htField(17)->setText(ShownNumber(rec.ncrate, 2));
    htField(16)->setText(ShownNumber(rec.justpoint, 2));
    // Field 10 before 11: a change of the zip code empties the address.
    htField(10)->setText(rec.zipcode);
    htField(11)->setText(rec.addr1);
    htField(12)->setText(rec.addr2);
    htField(13)->setText(rec.bigo);
    htField(18)->setText(rec.custno);
    // g_iCode is set only after every field is filled; SaveOfficeRecord updates this code in edit
    // mode.
    g_iCode = iCode;
    focusFirstField();
}

QList<RecordDialogBase::RequiredField> fBOffice2_Save::requiredFields()
{
    // Only the branch and the store name must be filled.
    return {{m_cmbOffice, QStringLiteral("담당지사")}, {htField(1), QStringLiteral("가맹점명")}};
}

void fBOffice2_Save::btnSave_Click()
{
    // Returns before the base save, so a store login stores nothing, even through F2.
    if (isStoreLogin())
        return;
    RecordDialogBase::btnSave_Click();
}

bool fBOffice2_Save::SaveRec()
{
    StoreRecord rec;
    rec.mcode = htField(0)->text();
    rec.c_loffice = CmbGetItemData(m_cmbOffice, 0);
    rec.mname = htField(1)->text();
    rec.ceoname = htField(2)->text();
    rec.comno = htField(3)->text();
    rec.mstate = htField(4)->text();
    rec.item = htField(5)->text();
    rec.tel = htField(6)->text();
    rec.fax = htField(7)->text();
    rec.hp = htField(8)->text();
    rec.charge = htField(9)->text();
    rec.opendate = m_hdField->dateText();
    // FieldNumber turns the shown rate text back into a double.
    rec.orate = FieldNumber(htField(14)->text());
    rec.crate = FieldNumber(htField(15)->text());
    rec.ncrate = FieldNumber(htField(17)->text());
    rec.justpoint = FieldNumber(htField(16)->text());
    rec.custno = htField(18)->text();
    rec.zipcode = htField(10)->text();
    rec.addr1 = htField(11)->text();
    rec.addr2 = htField(12)->text();
    rec.bigo = htField(13)->text();
    // In edit mode UpdateStore runs; otherwise InsertStore runs, and a drawn code is written back
    // into field 0.
    return SaveOfficeRecord(this, rec, &UpdateStore, &InsertStore);
}

void fBOffice2_Save::btnCharge_Click()
{
    InputZipCode(htField(10), htField(11), htField(12));
}

bool fBOffice2_Save::FieldKeyPress(int index, QKeyEvent *e)
{
    // Only Enter in zip field 10 is taken; every other key and field returns false to the base.
    return index == 10 && ZipFieldKeyPress(e, htField(10), htField(11), htField(12), htField(13));
}

void fBOffice2_Save::FieldValidate(int index)
{
    if (index == 3) {
        // The field is reformatted, or refused with a box that puts the focus back on it.
        ValidateComNoField(htField(3));
    } else if (index >= 14 && index <= 17) {
        // Re-shows a number field 14 to 17 the same way DispRec does: at most two places, with
        // trailing zeros dropped.
        htField(index)->setText(ShownNumber(FieldNumber(htField(index)->text()), 2));
    }
}

void fBOffice2_Save::FieldChange(int index)
{
    // A new zip code empties the first address line, which is why DispRec sets the zip before the
    // address.
    if (index == 10)
        htField(11)->clear();
}
