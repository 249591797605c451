#pragma once

#include <QString>

class QWidget;

namespace spread {
class SpreadGrid;
}

// Per-window layout files: a window's position, size and state, and for each
// of its grids the column widths, font size and row height, in
// "FormIni/<window name><suffix>.ini" under the user's data folder (the
// program's own folder is read-only here). A window is named by its object
// name ("fBCust_Admin"), a grid by its object name ("spList"), followed by
// "_" and its index when it belongs to an indexed set (IsCtlArray).
//
// Call LoadFormIni once the window sits in its frame (an MDI child in its
// sub-window), after the grids are shaped.

// The layout folder; created only by the writers.
QString FormIniFolder();
// The file of a window name (plus suffix); empty when the name is no plain
// file name (empty, with a path separator, "." or ".."), so nothing is ever
// read or written outside the folder.
QString FormIniPath(const QString &sName);
// The section prefix of a grid: its name, and "_" and index when index >= 0.
QString SpreadIniKey(const QWidget *sp, int index);

// Restores the window and every grid on it; a missing file restores nothing,
// and stored values no screen or font can hold are skipped.
void LoadFormIni(QWidget *frm, bool bPositionOnly = false, const QString &sSuffix = QString());
// Restores one grid from a layout file (index -1: not in an indexed set).
void LoadSpreadIni(spread::SpreadGrid *sp, const QString &sPath, int index = -1);

// Stores the window state and, unless maximized, position and size (twips).
// A hidden or minimized window stores nothing. False when the file could not
// be written; the caller reports it.
bool SaveFormIni(QWidget *frm, const QString &sSuffix = QString());
// Stores one column's present width; a hidden grid stores nothing. False
// when the file could not be written.
bool SaveSpreadColWidth(QWidget *frm, spread::SpreadGrid *sp, int col, const QString &sSuffix = QString(),
                        int index = -1);
// Stores one key of the grid's "_General" section; a failure shows the error box.
void SaveSpreadIni_Gn(QWidget *frm, spread::SpreadGrid *sp, const QString &sKey, const QString &sValue,
                      const QString &sSuffix = QString());
// Deletes the file of the name (window name followed by its suffix) when it
// exists; a failure shows the error box.
void DelFormIni(const QString &sName);

// The numeric reading of a stored value: trimmed, a whole number text
// (sign, digits, one point, exponent). The value goes to *value.
bool ReadIniNumber(const QString &text, double *value);
