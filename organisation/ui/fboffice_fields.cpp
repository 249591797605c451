#include "organisation/ui/fboffice_fields.h"

#include "organisation/officeentry.h"

#include "common/colorvalue.h"
#include "common/msgbox.h"
#include "common/numberformat.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/ui/zipcodeinput.h"
#include "controls/spread/spreadmodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace organisation {

namespace {
constexpr int kOfficeRowHeight = 330;
constexpr long kCodeFieldColour = 8454143;
} // namespace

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
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]*\\.?[0-9]*")), field));
}

int NumberFieldLength(int iTyped)
{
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
    field->setText(entry.text);
    if (!entry.valid) {
        MsgInfo(QStringLiteral("유효한 주민등록번호 또는 사업자등록 번호가 아닙니다."));
        SetFocusEx(field, false);
    }
}

void ZipFieldEnter(QLineEdit *zip, QLineEdit *addr, QLineEdit *detail, QWidget *memo)
{
    if (addr->text().isEmpty() && !zip->text().isEmpty()) {
        InputZipCode(zip, addr, detail);
        SetFocusEx(detail, false);
    } else {
        SetFocusEx(memo, false);
    }
}

void DesignColumns(spread::SpreadModel *sheet, const QStringList &headers, const QList<double> &widths)
{
    sheet->setMaxCols(static_cast<int>(headers.size()));
    for (int c = 1; c <= headers.size(); ++c) {
        sheet->setText(c, 0, headers.at(c - 1));
        const double width = widths.value(c - 1);
        if (width > 0)
            sheet->setColWidth(c, width);
    }
}

} // namespace organisation
