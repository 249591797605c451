/*
 * Holds the layout and field helpers that the branch and store dialogs share. Positions are kept
 * in twips and turned into pixels by twips::toPixels at each placement, and OfficeRowTop sets the
 * row grid that PlaceOfficeControl, MakeZipButton and PlaceOfficeFooter all place by. Number
 * fields pair MakeNumberField's validator with ShownNumber's display and NumberFieldLength's
 * sizing. The zip helpers send Enter in a zip field either to the lookup or on to the memo.
 * DesignColumns sets the list grids' headers and widths.
 */
#include "organisation/ui/fboffice_fields.h"

#include "organisation/officeentry.h"

#include "common/colorvalue.h"
#include "common/msgbox.h"
#include "common/numberformat.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/ui/zipcodeinput.h"
#include "controls/spread/spreadmodel.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace organisation {

namespace {
constexpr int kOfficeRowHeight = 330;
constexpr long kCodeFieldColour = 8454143;
} // namespace

int OfficeRowTop(int row)
{
    // Rows start 135 twips down and are 405 twips apart, and controls are 330 high, which leaves a
    // 75-twip gap; row 2 starts at 945.
    return 135 + row * 405;
}

void PlaceOfficeControl(QWidget *w, int left, int top, int width)
{
    w->setGeometry(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width),
                   twips::toPixels(kOfficeRowHeight));
}

void SetCodeFieldLook(QLineEdit *field)
{
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, ColorFromValue(kCodeFieldColour));
    field->setPalette(pal);
}

void MakeNumberField(QLineEdit *field)
{
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Accepts an optional minus sign, digits and commas, at most one point, then digits. The empty
    // text also matches, so a field can be cleared.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]*\\.?[0-9]*")), field));
}

int NumberFieldLength(int iTyped)
{
    // Adds one separator for each three digits after the first: 5 gives 5+1=6, 13 gives 13+4=17,
    // and 3 stays 3.
    return iTyped + (iTyped - 1) / 3;
}

QString ShownNumber(double dValue, int iDecimals)
{
    QString shown = FormatNum(dValue, iDecimals, true, true);
    // Places the value does not use are not shown.
    if (shown.contains(QLatin1Char('.'))) {
        while (shown.endsWith(QLatin1Char('0')))
            shown.chop(1);
        if (shown.endsWith(QLatin1Char('.')))
            shown.chop(1);
    }
    return shown;
}

void ValidateComNoField(QLineEdit *field)
{
    const ComNoEntry entry = NormaliseComNo(field->text());
    // The normalised text is written back even when it is invalid; the box and refocus follow.
    field->setText(entry.text);
    if (!entry.valid) {
        MsgInfo(QStringLiteral("유효한 주민등록번호 또는 사업자등록 번호가 아닙니다."));
        SetFocusEx(field, false);
    }
}

void ZipFieldEnter(QLineEdit *zip, QLineEdit *addr, QLineEdit *detail, QWidget *memo)
{
    // The lookup runs only when a zip is typed and the address is still empty; otherwise Enter
    // just moves on to the memo.
    if (addr->text().isEmpty() && !zip->text().isEmpty()) {
        InputZipCode(zip, addr, detail);
        SetFocusEx(detail, false);
    } else {
        SetFocusEx(memo, false);
    }
}

bool ZipFieldKeyPress(QKeyEvent *e, QLineEdit *zip, QLineEdit *addr, QLineEdit *detail, QWidget *memo)
{
    // Both the main Return key and the keypad Enter count.
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    ZipFieldEnter(zip, addr, detail, memo);
    return true;
}

QPushButton *MakeZipButton(QWidget *panel, int index, int row)
{
    auto *button = new QPushButton(panel);
    button->setObjectName(QStringLiteral("btnCharge"));
    button->setProperty(kCtlIndexProperty, index);
    // Without auto-default, the button does not become the dialog's default button when it takes
    // focus.
    button->setAutoDefault(false);
    button->setText(QStringLiteral("…"));
    // The button is a 330-twip square, 1485 twips into the field column, on the row's top.
    button->setGeometry(twips::toPixels(kOfficeLeftField + 1485), twips::toPixels(OfficeRowTop(row)),
                        twips::toPixels(330), twips::toPixels(330));
    return button;
}

void PlaceOfficeFooter(RecordDialogBase *dlg, QWidget *panel, int lastRow)
{
    QFrame *b = dlg->body();
    const auto onPanel = [panel](QWidget *w) {
        // setParent hides a widget: only move what lives elsewhere.
        if (w->parentWidget() != panel)
            w->setParent(panel);
    };
    // The footer starts one row below lastRow, plus 150 twips. For the store dialog's lastRow 12,
    // that is OfficeRowTop(13)=5400, so bottom is 5550, the line sits at 5460 and the body is 6105
    // high.
    const int bottom = OfficeRowTop(lastRow + 1) + 150;
    auto *line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twips::toPixels(180), twips::toPixels(bottom - 90), twips::toPixels(7200), 2);
    onPanel(dlg->chkCun());
    dlg->chkCun()->move(twips::toPixels(270), twips::toPixels(bottom + 45));
    auto *note = new QLabel(QStringLiteral("『 *는 필수입력』"), panel);
    note->move(twips::toPixels(2745), twips::toPixels(bottom + 45));
    onPanel(dlg->btnSave());
    dlg->btnSave()->move(twips::toPixels(4995), twips::toPixels(bottom));
    // Close stays on the body, above a panel that may be disabled.
    dlg->btnClose()->move(twips::toPixels(6165), twips::toPixels(bottom));
    // raise keeps Close above the panel, which covers the whole body.
    dlg->btnClose()->raise();
    b->setGeometry(0, 0, twips::toPixels(7560), twips::toPixels(bottom + 555));
    // The panel fills the body unless it is the body itself.
    if (panel != b)
        panel->setGeometry(b->rect());
    // The dialog's size is fixed to the body, so it cannot be resized.
    dlg->setFixedSize(b->size());
}

void DesignColumns(spread::SpreadModel *sheet, const QStringList &headers, const QList<double> &widths)
{
    // The column count equals the header count. A width list that is too short reads as 0 through
    // value(), which keeps the default width.
    sheet->setMaxCols(static_cast<int>(headers.size()));
    for (int c = 1; c <= headers.size(); ++c) {
        // Headers go in row 0, and columns are counted from 1.
        sheet->setText(c, 0, headers.at(c - 1));
        const double width = widths.value(c - 1);
        if (width > 0)
            sheet->setColWidth(c, width);
    }
}

} // namespace organisation
