#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QWidget;
namespace spread {
class SpreadModel;
}

// What the branch and store windows build alike: entry
// fields placed in twips, number fields with separators, grid columns.
namespace organisation {

// Places a control in twips at the dialogs' row height.
void PlaceOfficeControl(QWidget *w, int left, int top, int width);
// The management-code field's light-yellow background.
void SetCodeFieldLook(QLineEdit *field);

// A number field: right-aligned, digits, separators, a point and a sign.
void MakeNumberField(QLineEdit *field);
// The longest text a number field of this many typed characters shows
// with its separators, so a shown value is never cut.
int NumberFieldLength(int iTyped);
// The value as the field shows it: separators, iDecimals places at most,
// no trailing zeros after the point.
QString ShownNumber(double dValue, int iDecimals);

// Field 3 left: laid out as a resident or business number, or refused
// with the box and the focus back on it (the text stays).
void ValidateComNoField(QLineEdit *field);
// Enter in a zip field: when the address is empty and the zip is not, the
// zip lookup, then on to the detail line; otherwise on to the memo.
void ZipFieldEnter(QLineEdit *zip, QLineEdit *addr, QLineEdit *detail, QWidget *memo);

// Grid headers (row 0) and widths, column 1 first; a width of 0 keeps the
// grid's default.
void DesignColumns(spread::SpreadModel *sheet, const QStringList &headers, const QList<double> &widths);

} // namespace organisation
