#pragma once

#include <QString>

class QWidget;

// Small control operations the windows share.

// The control is enabled and shown within its window (also before the
// window itself is shown).
bool CanFocus(const QWidget *ctl);
// Gives the control the focus when bForce, or when CanFocus; otherwise
// leaves the focus where it is.
void SetFocusEx(QWidget *ctl, bool bForce = false);

// The text with one blank appended for every character that takes two bytes
// in CP949 (and for every NUL), so captions of mixed Hangul and Latin text
// keep their width on the buttons.
QString PadDBCS(const QString &sText);
// The same on a button's caption, a label's or a line edit's text.
void PadDBCS(QWidget *ctl);

// The title look of a caption panel: light grey back, blue-green bold text
// of 16 points, raised bevel.
void SetTitleStyle(QWidget *panel);

// Controls that belong to an indexed set carry their index in this dynamic
// property; the windows set it when they build such sets.
inline constexpr char kCtlIndexProperty[] = "Index";
// True when the control belongs to an indexed set.
bool IsCtlArray(const QWidget *ctl);
