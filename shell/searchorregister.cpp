/*
 * Runs the search-or-register flow. A per-kind registry of factories supplies a picker and an edit
 * dialog. SearchOrRegister fills the picker's grid from the typed text, then takes a single hit,
 * shows the picker modally for several hits, or offers registration when there are none. Results
 * travel through g_sSelName, g_iSelCode and g_vSelRow, which each search clears first and the
 * picker or dialog then sets. CopySearchRow fills g_vSelRow from a grid row after a direct hit.
 */
#include "shell/searchorregister.h"

#include "controls/spread/spreadgrid.h"
#include "common/entryrules.h"
#include "common/msgbox.h"
#include "common/values.h"

#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>

int g_iSearchKind = 0;
QString g_sSelName;
int g_iSelCode = 0;
QList<QStringList> g_vSelRow;

namespace {

// A function-local static, so the map exists before any subsystem registers, whatever order static
// initialisers run in.
QHash<int, SearchKindWindows> &registry()
{
    static QHash<int, SearchKindWindows> kinds;
    return kinds;
}

// Gives the kind's noun for the messages. An unknown kind gives an empty string, so the text still
// builds.
QString noun(int iKind)
{
    switch (iKind) {
    case 0: return QStringLiteral("고객");
    case 1: return QStringLiteral("상품");
    case 2: return QStringLiteral("가맹점");
    case 3: return QStringLiteral("지사");
    default: return QString();
    }
}

// Gives an empty string when the sheet reports no text for the cell.
QString cellText(spread::SpreadGrid *sp, int col, int row)
{
    QString text;
    if (!sp->sheet()->getText(col, row, &text))
        return QString();
    return text;
}

// A field the dialog does not have (null) is skipped without error.
void setField(RecordDialog &dialog, int index, const QString &text)
{
    if (QLineEdit *field = dialog.htField(index))
        field->setText(text);
}

} // namespace

// take removes the old entry first. A pair with neither factory set is not stored, so passing an
// empty SearchKindWindows unregisters the kind.
SearchKindWindows RegisterSearchKind(int iKind, SearchKindWindows windows)
{
    SearchKindWindows previous = registry().take(iKind);
    if (windows.picker || windows.dialog)
        registry().insert(iKind, std::move(windows));
    return previous;
}

SearchKindWindows RegisteredSearchKind(int iKind)
{
    return registry().value(iKind);
}

// Accepts " 12", "-3.5", ".5" and "1e3". Rejects an empty string, because at least one digit is
// required.
bool IsNumericText(const QString &s)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(s).hasMatch();
}

// Row 0 and column 0 of row 1 stay empty, so indices match grid columns. For example, maxCols 3
// gives two lists of 4 entries each.
void CopySearchRow(spread::SpreadGrid *sp, int &lRow)
{
    if (lRow == -1)
        lRow = sp->activeRow();
    const int cols = sp->sheet()->maxCols();
    g_vSelRow = {QStringList(), QStringList()};
    for (int c = 0; c <= cols; ++c) {
        g_vSelRow[0].append(QString());
        g_vSelRow[1].append(c == 0 ? QString() : cellText(sp, c, lRow));
    }
}

QString SearchOrRegister(int iKind, const QString &sText, int &lCode, bool &bFound, const QString &sWhere,
                         bool bQuickAdd, bool *pFailed)
{
    if (pFailed)
        *pFailed = false;
    g_sSelName.clear();
    g_iSelCode = 0;
    // A single empty row until a hit or pick replaces it.
    g_vSelRow = {QStringList{QString()}};
    g_iSearchKind = iKind;

    const SearchKindWindows windows = registry().value(iKind);
    // Both factories are needed. With either missing, the search returns "" and leaves lCode and
    // bFound untouched.
    if (!windows.picker || !windows.dialog) {
        qWarning("SearchOrRegister: no windows registered for kind %d", iKind);
        return QString();
    }
    std::unique_ptr<SearchPicker> picker = windows.picker();
    std::unique_ptr<RecordDialog> dialog = windows.dialog();
    const bool numeric = IsNumericText(sText);
    // Picks the dialog field for the typed text. For kind 0, numeric text goes to field 4 and
    // other text to field 2; every other kind uses field 1.
    const int field = iKind == 0 ? (numeric ? 4 : 2) : 1;

    picker->txtinput()->setText(sText);
    picker->Refresh_sheet(sText, sWhere);
    spread::SpreadGrid *grid = picker->spList();
    const int rows = grid->sheet()->maxRows();

    QString result;
    // Checked before the row counts, so a failed read never reaches the registration branches.
    if (rows == 0 && picker->searchReadFailed()) {
        // Nothing was read: "not registered" would be a guess, and a
        // registration a second record of one that may well be there.
        if (pFailed)
            *pFailed = true;
    } else if (rows == 1) {
        result = cellText(grid, picker->ColName(), 1);
        // The code column's leading number. Exactly one hit counts as found without asking the
        // user.
        lCode = static_cast<int>(LeadingNumber(cellText(grid, picker->ColCode(), 1)));
        bFound = true;
    } else if (rows > 1) {
        // Several hits: the user chooses. Closing without a pick leaves the cleared globals, so ""
        // and code 0 come back.
        picker->ShowModal();
        result = g_sSelName;
        lCode = g_iSelCode;
        bFound = false;
    } else if (!sText.isEmpty()) {
        // Quick add saves straight away with the formatted number and fixed texts in fields 2 and
        // 3. A code still 0 after the save means nothing was stored.
        if (numeric && bQuickAdd) {
            dialog->SetFormMode(1, picker->window());
            setField(*dialog, field, FormatTelNo(sText));
            setField(*dialog, 2, QStringLiteral("일반고객"));
            setField(*dialog, 3, QStringLiteral("일반고객"));
            dialog->btnSave_Click();
            result = g_sSelName;
            lCode = g_iSelCode;
            bFound = false;
            if (pFailed && g_iSelCode == 0)
                *pFailed = true;
        } else {
            const QString word = noun(iKind);
            const QString question = QLatin1Char('[') + sText + QStringLiteral("]은(는) 등록된 ") + word
                                     + QStringLiteral("(이)가 아닙니다.\r\n입력하신 ") + word
                                     + QStringLiteral("(을)를 추가하시겠습니까?");
            if (MsgQuestion(question, QString(), true) == vbYes) {
                dialog->SetFormMode(1, picker->window());
                setField(*dialog, field, sText);
                dialog->ShowModal();
                result = g_sSelName;
                lCode = g_iSelCode;
                bFound = false;
            }
        }
    } else {
        MsgInfo(QStringLiteral("등록된 ") + noun(iKind) + QStringLiteral("(이)가 없습니다."));
        dialog->SetFormMode(1, nullptr);
        dialog->ShowModal();
        // A dialog with no calling window hands nothing back.
        result.clear();
        lCode = 0;
        bFound = false;
    }

    // Only the single-hit path copies the row here.
    if (bFound) {
        int row = -1;
        CopySearchRow(grid, row);
    }
    // The dialog goes first, then the picker, since the dialog may hold the picker's window as its
    // calling window.
    dialog.reset();
    picker.reset();
    return result;
}
