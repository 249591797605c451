/*
 * Builds the customer edit dialog on RecordDialogBase from a table of field positions, then
 * supplies the hooks the base calls: field lengths, loading, saving, required fields, and
 * per-field key, validate and change handlers. DispRec fills the fields from CustomerTable::read,
 * and SaveRec copies them back into a CustomerRecord for insert or update. g_iCode holds the row
 * key between the two and for the list callbacks. Each zip field (9 and 14) works with the two
 * fields after it: its button, Enter in it and any change to it all act on that address and detail
 * line.
 */
#include "records/ui/fbcust_save.h"

#include "common/colorvalue.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/ui/zipcodeinput.h"
#include "records/customercode.h"
#include "records/customertable.h"

#include <QCheckBox>

#include <algorithm>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

constexpr int kCustFieldHeight = 330;

// Every field has the same height, and all positions are given in twips and converted to pixels.
void placeCust(QWidget *w, int left, int top, int width)
{
    w->setGeometry(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width),
                   twips::toPixels(kCustFieldHeight));
}

QFrame *separator(int top, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twips::toPixels(180), twips::toPixels(top), twips::toPixels(7380 - 180), 2);
    return line;
}

// Where each field sits: index, caption (none for the detail lines), left,
// top, width; the caption stands at 270 or, right of the phone column, 3915.
struct CustField {
    int index;
    const char *caption;
    int left, top, width;
};

// Indices 9 to 11 and 14 to 16 must stay consecutive, because addressAfterZip and detailAfterZip
// find a zip field's address and detail line by adding 1 and 2.
const CustField kCustFields[] = {
    {0, "*관리번호", 1845, 135, 1815},  {1, " 카드번호", 1845, 630, 1815},  {2, "*성    명", 1845, 1035, 1815},
    {3, "*약    칭", 1845, 1440, 1815}, {4, " 핸 드 폰", 1845, 1845, 1815}, {5, " 전화번호", 5490, 1035, 1815},
    {6, " 전화번호", 5490, 1440, 1815}, {7, " 전화번호", 5490, 1845, 1815}, {8, " 전화번호", 5490, 2250, 1815},
    {9, " 우편번호", 1845, 2250, 1455}, {10, " 주    소", 1845, 2655, 5460}, {11, nullptr, 1845, 3060, 5460},
    {14, " 우편번호", 1845, 3465, 1455}, {15, " 주    소", 1845, 3870, 5460}, {16, nullptr, 1845, 4275, 5460},
    {12, " E Mail", 1845, 4680, 5460},   {13, "메    모", 1845, 5085, 5460},
};

// The card field takes as many characters as the stored number holds,
// the dashes aside: they are typed or shown but never stored.
class CustCardValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The text is judged by its stored form, so dashes do not count toward kCardIdMaxChars.
    // Intermediate is never returned, so a keystroke that would pass the limit is refused.
    State validate(QString &input, int &) const override
    {
        return CardIdStored(input).size() <= kCardIdMaxChars ? Acceptable : Invalid;
    }
};

// Fields 4 to 8 are the mobile field and the four phone fields.
bool isPhoneField(int index)
{
    return index >= 4 && index <= 8;
}

// The field that follows a zip field: its address, then the detail line.
int addressAfterZip(int zipIndex)
{
    return zipIndex + 1;
}

int detailAfterZip(int zipIndex)
{
    return zipIndex + 2;
}

} // namespace

fBCust_Save::fBCust_Save(QWidget *parent)
    : RecordDialogBase({QStringLiteral("fBCust_Save"),
                        QStringLiteral("고객관리 등록"),
                        QStringLiteral("t_customer"),
                        QStringLiteral("fBCust_Admin"),
                        "SyncUpdateCust",
                        {{QStringLiteral("fBCust_Admin"), false},
                         {QStringLiteral("fSSale"), false},
                         {QStringLiteral("fBCust_Search"), true}},
                        2},
                       parent)
{
    QFrame *b = body();
    // Allows any run of digits, parentheses, plus, tilde, space and hyphen, including empty text.
    // The one validator is shared by the five phone fields.
    const auto *phoneChars = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9()+~ -]*")), this);
    QWidget *previous = nullptr;
    for (const CustField &f : kCustFields) {
        QLineEdit *field = makeField(f.index, isPhoneField(f.index) ? 3 : 0);
        placeCust(field, f.left, f.top, f.width);
        if (isPhoneField(f.index))
            field->setValidator(phoneChars);
        // Captions of the right-hand phone column (left 5490) go at 3915 and the rest at 270; the
        // detail lines have none.
        if (f.caption)
            makeCaption(QString::fromUtf8(f.caption), f.left == 5490 ? 3915 : 270, f.top, 1515,
                        Qt::AlignVCenter | Qt::AlignLeft);
        // Tab order follows the table: the second address before e-mail and memo.
        if (previous)
            setTabOrder(previous, field);
        previous = field;
    }
    htField(1)->setValidator(new CustCardValidator(htField(1)));
    QPalette pal = htField(0)->palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 128));
    htField(0)->setPalette(pal);

    // Codes come from the settings alone here: users cannot change the box.
    chkAuto()->move(twips::toPixels(3780), twips::toPixels(225));
    chkAuto()->hide();

    m_btnCharge9 = new QPushButton(b);
    m_btnCharge9->setObjectName(QStringLiteral("btnCharge_9"));
    m_btnCharge14 = new QPushButton(b);
    m_btnCharge14->setObjectName(QStringLiteral("btnCharge_14"));
    // Each button sits at the top of its zip field, just right of it: the field spans 1845 + 1455
    // = 3300, and the button starts at 3330.
    for (auto [button, top] : {std::pair{m_btnCharge9, 2250}, std::pair{m_btnCharge14, 3465}}) {
        button->setAutoDefault(false);
        button->setGeometry(twips::toPixels(3330), twips::toPixels(top), twips::toPixels(330), twips::toPixels(330));
    }
    // The index passed is the zip field's own index, which btnCharge_Click uses to find the
    // address and detail line.
    connect(m_btnCharge9, &QPushButton::clicked, this, [this] { btnCharge_Click(9); });
    connect(m_btnCharge14, &QPushButton::clicked, this, [this] { btnCharge_Click(14); });

    separator(540, b);
    separator(5505, b);
    chkCun()->move(twips::toPixels(270), twips::toPixels(5715));
    auto *note = new QLabel(QStringLiteral("『 *는 필수입력』"), b);
    note->move(twips::toPixels(2745), twips::toPixels(5715));
    btnSave()->move(twips::toPixels(4995), twips::toPixels(5625));
    btnClose()->move(twips::toPixels(6165), twips::toPixels(5625));

    // previous is now the last field in the table, memo (13), so the tab order continues from it
    // to the buttons.
    setTabOrder(previous, btnSave());
    setTabOrder(btnSave(), chkCun());
    setTabOrder(chkCun(), chkAuto());
    setTabOrder(chkAuto(), btnClose());
    setTabOrder(btnClose(), m_btnCharge9);
    setTabOrder(m_btnCharge9, m_btnCharge14);

    // The designed height leaves the button row partly outside the client
    // area once the title bar is taken off: the window grows to show it.
    const int height = std::max(twips::toPixels(6180 - 480), btnSave()->geometry().bottom() + twips::toPixels(135));
    b->setGeometry(0, 0, twips::toPixels(7665 - 120), height);
    setFixedSize(b->size());
}

QPushButton *fBCust_Save::btnCharge(int index) const
{
    // Any index other than 9 or 14 gives nullptr.
    return index == 9 ? m_btnCharge9 : index == 14 ? m_btnCharge14 : nullptr;
}

void fBCust_Save::SetFieldLength()
{
    const std::pair<int, int> lengths[] = {{0, 20}, {2, 30}, {3, 30}, {4, 20},  {5, 20},   {6, 20},  {7, 20},
                                           {8, 20}, {9, 15}, {10, 100}, {11, 100}, {12, 100}, {13, 200}};
    for (const auto &[index, length] : lengths)
        htField(index)->setMaxLength(length);
    // The validator counts the card number; the length leaves room for a
    // dash between any two of its characters.
    htField(1)->setMaxLength(2 * kCardIdMaxChars - 1);
    // The second address: as wide as its columns (characters, as the
    // server counts them in euckr).
    for (const auto &[index, length] : {std::pair{14, 20}, std::pair{15, 255}, std::pair{16, 255}})
        htField(index)->setMaxLength(length);
}

void fBCust_Save::DispRec(int iCode)
{
    CustomerRecord rec;
    // readRecord returns false when there is no row or the read failed, and the fields are then
    // left as they were.
    if (!readRecord([&] { return CustomerTable::read(iCode, &rec); }))
        return;
    // In field order: a zip code set after its address would empty it.
    const std::pair<int, const QString *> values[] = {
        {0, &rec.mcode},     {2, &rec.name},    {3, &rec.nickname}, {4, &rec.hp},        {5, &rec.tel1},
        {6, &rec.tel2},      {7, &rec.tel3},    {8, &rec.tel4},     {9, &rec.zipcode},   {10, &rec.addr1},
        {11, &rec.addr2},    {12, &rec.email},  {13, &rec.bigo},    {14, &rec.zipcode2}, {15, &rec.addr21},
        {16, &rec.addr22},
    };
    for (const auto &[index, value] : values)
        htField(index)->setText(*value);
    // The card number is set on its own because it is shown grouped, not as it is stored.
    htField(1)->setText(CardIdShown(rec.cardid));
    // g_iCode is the key that SaveRec updates and that the list callbacks write into their code
    // column.
    g_iCode = rec.code;
    focusFirstField();
}

bool fBCust_Save::SaveRec()
{
    CustomerRecord rec;
    rec.mcode = htField(0)->text();
    rec.cardid = CardIdStored(htField(1)->text());
    rec.name = htField(2)->text();
    rec.nickname = htField(3)->text();
    rec.hp = htField(4)->text();
    rec.tel1 = htField(5)->text();
    rec.tel2 = htField(6)->text();
    rec.tel3 = htField(7)->text();
    rec.tel4 = htField(8)->text();
    rec.zipcode = htField(9)->text();
    rec.addr1 = htField(10)->text();
    rec.addr2 = htField(11)->text();
    rec.email = htField(12)->text();
    rec.bigo = htField(13)->text();
    rec.zipcode2 = htField(14)->text();
    rec.addr21 = htField(15)->text();
    rec.addr22 = htField(16)->text();
    // Mode 1 inserts a new row. With automatic codes, the drawn code is written back into field 0
    // so the dialog and the list callback show it. Any other mode updates row g_iCode.
    if (mode() == 1) {
        const bool autoCode = chkAuto()->isChecked();
        if (!CustomerTable::insert(&rec, autoCode))
            return false;
        if (autoCode)
            htField(0)->setText(rec.mcode);
        g_iCode = rec.code;
        return true;
    }
    rec.code = g_iCode;
    return CustomerTable::update(rec);
}

QList<RecordDialogBase::RequiredField> fBCust_Save::requiredFields()
{
    // Only the name and short name are checked here.
    return {{htField(2), QStringLiteral("성명")}, {htField(3), QStringLiteral("약칭")}};
}

void fBCust_Save::btnCharge_Click(int index)
{
    InputZipCode(htField(index), htField(addressAfterZip(index)), htField(detailAfterZip(index)));
}

bool fBCust_Save::FieldKeyPress(int index, QKeyEvent *e)
{
    // Only Enter or Return in a zip field is handled; returning false leaves every other key to
    // the base.
    if ((index != 9 && index != 14) || (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter))
        return false;
    // A zip code whose address is still empty opens the zip window and then moves to the detail
    // line. Otherwise focus goes on to the e-mail field (12).
    if (!htField(index)->text().isEmpty() && htField(addressAfterZip(index))->text().isEmpty()) {
        btnCharge_Click(index);
        SetFocusEx(htField(detailAfterZip(index)), false);
    } else {
        SetFocusEx(htField(12), false);
    }
    return true;
}

void fBCust_Save::FieldValidate(int index)
{
    if (index == 1) {
        const QString stored = CardIdStored(htField(1)->text());
        const QString shown = CardIdShown(stored);
        // Only a number is laid out; other text stays as typed.
        if (shown != stored)
            htField(1)->setText(shown);
    } else if (index == 2) {
        // Leaving the name field overwrites the short name with the name, even a short name
        // already typed.
        htField(3)->setText(htField(2)->text());
    }
}

void fBCust_Save::FieldChange(int index)
{
    // Clearing the address means a changed zip code leaves no old address behind, and Enter in the
    // zip field then looks it up again.
    if (index == 9 || index == 14)
        htField(addressAfterZip(index))->clear();
}
