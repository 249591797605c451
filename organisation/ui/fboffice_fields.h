#pragma once

#include "shell/ui/recorddialogbase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
namespace spread {
class SpreadModel;
}

// What the branch and store windows build alike: entry
// fields placed in twips, number fields with separators, grid columns.
namespace organisation {

// The branch and store dialogs' two columns of captioned fields, in twips.
constexpr int kOfficeLeftLabel = 270;
constexpr int kOfficeLeftField = 1845;
constexpr int kOfficeRightLabel = 3915;
constexpr int kOfficeRightField = 5490;
constexpr int kOfficeFieldWidth = 1815;
constexpr int kOfficeWideWidth = 5460;
constexpr int kOfficeLabelWidth = 1515;
// The top of a dialog row, in twips.
int OfficeRowTop(int row);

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
// A key in the zip field: Enter goes to ZipFieldEnter and is taken (true);
// any other key is left to the field (false).
bool ZipFieldKeyPress(QKeyEvent *e, QLineEdit *zip, QLineEdit *addr, QLineEdit *detail, QWidget *memo);

// The zip button (btnCharge) beside a zip field on the given row; it
// carries the field's index.
QPushButton *MakeZipButton(QWidget *panel, int index, int row);
// The strip below the last field row: a sunken line, chkCun, the note on
// required fields, Save and Close, all on panel (Close always on body());
// then body(), panel and the dialog sized to it.
void PlaceOfficeFooter(RecordDialogBase *dlg, QWidget *panel, int lastRow);

// The end of a save: an edit (mode 2) updates record g_iCode; a new record
// is inserted, a drawn code (chkAuto) shown in field 0 even when the insert
// failed, and g_iCode becomes its code. False when nothing was stored.
template <typename Record>
bool SaveOfficeRecord(RecordDialogBase *dlg, Record &rec, int (*update)(int, const Record &),
                      int (*insert)(Record &, bool));

// Grid headers (row 0) and widths, column 1 first; a width of 0 keeps the
// grid's default.
void DesignColumns(spread::SpreadModel *sheet, const QStringList &headers, const QList<double> &widths);

} // namespace organisation

template <typename Record>
bool organisation::SaveOfficeRecord(RecordDialogBase *dlg, Record &rec, int (*update)(int, const Record &),
                                    int (*insert)(Record &, bool))
{
    if (dlg->mode() != 1)
        return update(dlg->g_iCode, rec) > 0;
    const bool autoCode = dlg->chkAuto()->isChecked();
    const int code = insert(rec, autoCode);
    // A drawn code stays in the field, also when the insert failed.
    if (autoCode)
        dlg->htField(0)->setText(rec.mcode);
    if (code <= 0)
        return false;
    dlg->g_iCode = code;
    return true;
}
