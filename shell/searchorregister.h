#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLineEdit;
class QWidget;
namespace spread {
class SpreadGrid;
}

// Turning what a user typed into one record of a kind (0 customer, 1
// product, 2 franchise store, 3 branch) through the kind's picker and edit
// dialog, which the record subsystems register here.

// The search result. Pickers set g_sSelName and g_iSelCode when the user
// picks a row; edit dialogs set them after a save whose calling window is
// a picker.
extern int g_iSearchKind;
extern QString g_sSelName;
extern int g_iSelCode;
// [0..1][0..column count]; row 1 holds the picked grid row's texts.
extern QList<QStringList> g_vSelRow;

// What the search needs of a picker window (fBCust_Search and its kin).
// Making one loads the window hidden with an empty txtinput; destroying it
// closes it, so a picker made for the search must not delete itself on close.
class SearchPicker {
public:
    virtual ~SearchPicker() = default;
    virtual QWidget *window() = 0;
    virtual QLineEdit *txtinput() = 0;
    virtual spread::SpreadGrid *spList() = 0;
    virtual int ColName() const = 0;
    virtual int ColCode() const = 0;
    // Fills the grid with the hits, active cell row 1, column 1.
    virtual void Refresh_sheet(const QString &sTxt, const QString &sWhr) = 0;
    // The last Refresh_sheet could not read (its box has said so): its
    // empty grid says nothing about what is stored.
    virtual bool searchReadFailed() const { return false; }
    // Modal until the user picks a row (setting g_sSelName, g_iSelCode and
    // g_vSelRow) or closes the window.
    virtual void ShowModal() = 0;
};

// What the search needs of an edit dialog (fBCust_Save and its kin); made
// loaded and hidden, closed by destroying it.
class RecordDialog {
public:
    virtual ~RecordDialog() = default;
    // Mode 1 adds a record, 2 edits iCode; Frm is the calling window that a
    // save hands back to (none: no hand-back).
    virtual void SetFormMode(int Mode, QWidget *Frm = nullptr, int iCode = 0) = 0;
    virtual QLineEdit *htField(int index) = 0;
    // Checks the required fields, saves and hands back; refuses with the
    // required-field box when one is missing.
    virtual void btnSave_Click() = 0;
    // Modal until the user saves or closes the dialog.
    virtual void ShowModal() = 0;
};

struct SearchKindWindows {
    std::function<std::unique_ptr<SearchPicker>()> picker;
    std::function<std::unique_ptr<RecordDialog>()> dialog;
};

// The record subsystems register their windows per kind; tests register
// stand-ins. Returns what was registered before.
SearchKindWindows RegisterSearchKind(int iKind, SearchKindWindows windows);
// What is registered for a kind (empty functions when nothing is), so a
// window can open a kind's edit dialog without knowing its subsystem.
SearchKindWindows RegisteredSearchKind(int iKind);

// The name of the record found, picked or registered, or "". lCode and
// bFound are written back as the routine decides (a declined registration
// leaves both as they were). A search that could not read asks nothing and
// registers nothing: "", lCode and bFound as they were. *pFailed (when
// given): the search could not read, or a quick registration stored
// nothing; a box has said why, and the caller keeps what was typed.
QString SearchOrRegister(int iKind, const QString &sText, int &lCode, bool &bFound,
                         const QString &sWhere = QString(), bool bQuickAdd = false, bool *pFailed = nullptr);

// Copies the texts of a grid row into g_vSelRow[1][column]; lRow -1 takes
// the active row and gives back its number.
void CopySearchRow(spread::SpreadGrid *sp, int &lRow);

// What the search takes for a number: blanks around, a sign, digits with
// one decimal point and an exponent ("010-1234-5678" is not one).
bool IsNumericText(const QString &s);
