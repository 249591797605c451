/*
 * Builds the product dialog and lets RecordDialogBase drive it through the overrides:
 * SetFieldLength sets limits and fills the store list, ClearFields resets the store and class
 * lists, DispRec loads a record, SaveRec inserts or updates, and FieldValidate reformats the
 * price. Controls are placed in twips and converted to pixels. The store selector refills the
 * class selector, and "..." opens the class editor. Reads that fail go to readFailed, and
 * cmbOffice_Click stops refilling once hasReadFailed reports a failure.
 */
#include "records/ui/fbprod_save.h"

#include "common/appstate.h"
#include "common/colorvalue.h"
#include "common/ui/combohelpers.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "grid/commedit/frmcommspredit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QValidator>

namespace {

// Shared by the validator and SetFieldLength, so the typed limit and the length limit stay in
// step.
constexpr int kProdPriceDigits = 10;

// Takes left, top, width and height in twips; the height defaults to 330, the height of a
// single-line field.
void placeProdControl(QWidget *w, int left, int top, int width, int height = 330)
{
    w->setGeometry(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
}

// Digits with thousands separators, a sign and decimals; at most ten
// digits before the point, so the stored price keeps the entry's width.
class ProductPriceValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Returning Invalid, not Intermediate, makes the line edit refuse the keystroke. Only digits
    // before the point count: "1,234.5678" has 4 and passes, while "12,345,678,901" has 11 and is
    // refused. Empty text and a lone "-" match the shape and pass.
    State validate(QString &input, int &) const override
    {
        static const QRegularExpression shape(QStringLiteral("^-?[0-9,]*(\\.[0-9]*)?$"));
        if (!shape.match(input).hasMatch())
            return Invalid;
        const QString whole = input.section(QLatin1Char('.'), 0, 0);
        int digits = 0;
        for (QChar c : whole)
            digits += c.isDigit() ? 1 : 0;
        return digits <= kProdPriceDigits ? Acceptable : Invalid;
    }
};

} // namespace

fBProd_Save::fBProd_Save(QWidget *parent)
    : RecordDialogBase({QStringLiteral("fBProd_Save"),
                        QStringLiteral("상품등록"),
                        QStringLiteral("t_product"),
                        QStringLiteral("fBProd_Admin"),
                        "SyncUpdateProd",
                        {{QStringLiteral("fBProd_Admin"), false}, {QStringLiteral("fBProd_Search"), true}},
                        1},
                       parent)
{
    QFrame *b = body();
    makeCaption(QStringLiteral("*관리번호"), 270, 135);
    makeCaption(QStringLiteral("*가 맹 점"), 3870, 135);
    makeCaption(QStringLiteral("*상품분류"), 270, 630);
    makeCaption(QStringLiteral(" 규    격"), 3870, 630);
    makeCaption(QStringLiteral("*상 품 명"), 270, 1035);
    makeCaption(QStringLiteral(" 판 매 가"), 3870, 1035);
    makeCaption(QStringLiteral(" 메    모"), 270, 1440);

    QLineEdit *code = makeField(0);
    placeProdControl(code, 1845, 135, 780);
    // The code field gets a yellow background.
    QPalette pal = code->palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 128));
    code->setPalette(pal);
    placeProdControl(chkAuto(), 2700, 225, 960, 240);

    m_cmbOffice = new QComboBox(b);
    m_cmbOffice->setObjectName(QStringLiteral("cmbOffice"));
    placeProdControl(m_cmbOffice, 5445, 135, 1770, 315);
    // The object name and index 0 follow the control-array naming that cmbField(0) exposes.
    m_cmbClass = new QComboBox(b);
    m_cmbClass->setObjectName(QStringLiteral("cmbField"));
    m_cmbClass->setProperty(kCtlIndexProperty, 0);
    placeProdControl(m_cmbClass, 1845, 630, 1410, 315);
    m_btnShowFindFld = new QPushButton(QStringLiteral("..."), b);
    m_btnShowFindFld->setObjectName(QStringLiteral("btnShowFindFld"));
    m_btnShowFindFld->setAutoDefault(false);
    placeProdControl(m_btnShowFindFld, 3285, 630, 330);

    QLineEdit *name = makeField(1);
    placeProdControl(name, 1845, 1035, 1770);
    QLineEdit *norm = makeField(2);
    placeProdControl(norm, 5445, 630, 1770);
    QLineEdit *price = makeField(3, 1);
    placeProdControl(price, 5445, 1035, 1770);
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price->setValidator(new ProductPriceValidator(price));
    QLineEdit *memo = makeField(4);
    placeProdControl(memo, 1845, 1440, 5370);

    for (int top : {540, 1845}) {
        auto *line = new QFrame(b);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        // The upper rule starts at 180 twips and the lower at 135; both are 2 pixels high.
        line->setGeometry(twips::toPixels(top == 540 ? 180 : 135), twips::toPixels(top), twips::toPixels(7155), 2);
    }
    chkCun()->move(twips::toPixels(270), twips::toPixels(2025));
    auto *note = new QLabel(QStringLiteral("『 *는 필수입력』"), b);
    note->move(twips::toPixels(2700), twips::toPixels(2025));
    btnSave()->setGeometry(twips::toPixels(4860), twips::toPixels(1935), twips::toPixels(1125), twips::toPixels(375));
    btnClose()->setGeometry(twips::toPixels(6030), twips::toPixels(1935), twips::toPixels(1125), twips::toPixels(375));
    b->setGeometry(0, 0, twips::toPixels(7500), twips::toPixels(2400));
    setFixedSize(b->size());

    // Each widget tabs to the next, so "..." comes last, after the close button.
    QWidget *order[] = {code, m_cmbOffice, m_cmbClass, name, norm, price, memo,
                        btnSave(), chkCun(), chkAuto(), btnClose(), m_btnShowFindFld};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(m_cmbOffice, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 comes from clearing the combo; with no store chosen there is nothing to refill.
        if (index >= 0)
            cmbOffice_Click();
    });
    connect(m_btnShowFindFld, &QPushButton::clicked, this, &fBProd_Save::btnShowFindFld_Click);
}

ProductTable fBProd_Save::table() const
{
    return ProductTable(g_iOfficeCode);
}

void fBProd_Save::SetFieldLength()
{
    htField(0)->setMaxLength(g_iCodeLen);
    htField(1)->setMaxLength(30);
    htField(2)->setMaxLength(30);
    // Ten digits and their three separators.
    htField(3)->setMaxLength(kProdPriceDigits + 3);
    htField(4)->setMaxLength(200);
    // On failure the dialog is marked with readFailed, which later class refills check.
    if (!table().fillOfficeCombo(m_cmbOffice))
        readFailed();
}

void fBProd_Save::ClearFields()
{
    RecordDialogBase::ClearFields();
    {
        // The user's store is the only entry; the class list is filled
        // afresh below either way, so a new product starts without a class.
        const QSignalBlocker quiet(m_cmbOffice);
        // The blocker stops a second refill from the signal. The call below then refills even when
        // the index did not change, which emits no signal.
        m_cmbOffice->setCurrentIndex(m_cmbOffice->count() > 0 ? 0 : -1);
    }
    cmbOffice_Click();
}

void fBProd_Save::cmbOffice_Click()
{
    // The classes are the user's store's, which is the one entry offered.
    // Without them a save would take the product out of its class.
    if (!hasReadFailed() && !table().fillClassCombo(m_cmbClass))
        readFailed();
}

void fBProd_Save::DispRec(int iCode)
{
    ProductRecord rec;
    // When the read fails, readRecord returns false and the fields are left as they were.
    if (!readRecord([&] { return ProductTable::read(iCode, &rec); }))
        return;
    htField(0)->setText(rec.mcode);
    // Both selectors are matched by item data, the stored codes, not by their text.
    CmbSetByItemData(m_cmbOffice, rec.officeCode);
    CmbSetByItemData(m_cmbClass, rec.classCode);
    htField(1)->setText(rec.mname);
    htField(2)->setText(rec.norm);
    showPrice(rec.sprice);
    htField(4)->setText(rec.bigo);
    // The code drives a later update in SaveRec and the code column written by SyncUpdateProd.
    g_iCode = rec.code;
    focusFirstField();
}

bool fBProd_Save::SaveRec()
{
    ProductRecord rec;
    rec.code = g_iCode;
    rec.mcode = htField(0)->text();
    rec.officeCode = CmbGetItemData(m_cmbOffice, 1);
    rec.classCode = CmbGetItemData(m_cmbClass, 1);
    rec.mname = htField(1)->text();
    rec.norm = htField(2)->text();
    rec.sprice = ProductTable::PriceValue(htField(3)->text());
    rec.bigo = htField(4)->text();
    // Mode 1 is a new record; any other mode updates the record in g_iCode.
    if (mode() != 1)
        return ProductTable::update(rec);
    const bool automatic = chkAuto()->isChecked();
    const bool saved = ProductTable::insert(&rec, automatic);
    // With an automatic code, insert fills rec.mcode, so the field shows the code that was given
    // and a following SyncUpdateProd copies it.
    if (automatic && saved)
        htField(0)->setText(rec.mcode);
    if (saved)
        g_iCode = rec.code;
    return saved;
}

QList<RecordDialogBase::RequiredField> fBProd_Save::requiredFields()
{
    // The class is not required, so a product can be saved without one.
    return {{htField(1), QStringLiteral("상품명")}, {m_cmbOffice, QStringLiteral("가맹점")}};
}

QWidget *fBProd_Save::firstFieldAfterCode()
{
    return m_cmbOffice;
}

void fBProd_Save::FieldValidate(int index)
{
    if (index == 3)
        showPrice(ProductTable::PriceValue(htField(3)->text()));
}

void fBProd_Save::showPrice(double value)
{
    htField(3)->setText(ProductTable::PriceText(value));
}

void fBProd_Save::btnShowFindFld_Click()
{
    // -1 means no class was selected, in which case nothing is reselected after the refill.
    const int selected = CmbGetItemData(m_cmbClass, -1);
    {
        // The editor lives in its own scope, so it is destroyed before the class list is read
        // again.
        frmCommSprEdit editor(this);
        editor.SetFormMode(QStringLiteral("상품분류 관리"), QStringLiteral("t_prodclass"), QStringLiteral("code"),
                           QStringLiteral("mname"), table().classFilter());
        editor.exec();
    }
    // On a failed read the selection is not restored.
    if (!table().fillClassCombo(m_cmbClass)) {
        readFailed();
        return;
    }
    if (selected != -1)
        CmbFindItemData(m_cmbClass, selected, true);
}
