#pragma once

#include <QString>

class QWidget;

// Window and focus operations the windows share: opening a window kind once,
// closing all windows, the list-window layout on resize (twips), moving
// between fields with the keys, and the required-field check.

// Shows the window (an MDI child stays one), restores it when minimised and
// gives it the focus.
void FormFocus(QWidget *frm);
// The one window of a registered kind, loaded first when needed. False (after
// the error box) when the kind cannot be loaded.
bool FormFocus(const QString &sKind);

// Unloads every loaded window whose name differs from sName (any case),
// hidden ones included. A window may refuse in its close event.
void UnloadFormsExcept(const QString &sName);
// Unloads one window; false when it refused.
bool UnloadForm(QWidget *frm);

// False when the window is minimised or has no inner area: the caller then
// skips its layout. A normal window smaller than the minimum (negative: 4635
// by 5000 twips) is enlarged in place.
bool CheckFormMinSize(QWidget *frm, short iMinWidth = -1, short iMinHeight = -1);
void PlaceRightButton(QWidget *ctl, double sngWidth, short iSlot, double sngExtra = 0);
void FitPanelWidth(QWidget *ctl, double sngWidth, QWidget *ctl2 = nullptr, QWidget *ctl3 = nullptr);
void FitControlHeight(QWidget *ctl, double sngBottom, QWidget *ctl2 = nullptr, QWidget *ctl3 = nullptr);
// The inner (client) size of a window in twips, as the layout rules want it.
double ScaleWidth(const QWidget *frm);
double ScaleHeight(const QWidget *frm);

// Selects the whole text of the control that has the focus.
void SelectAllText();

// Called from key handlers with the Qt key: Enter and Down (KeyToTab) or
// Enter and Right (LRKeyToTab) move to the next field, Up or Left to the
// previous one. The key itself is left to the caller.
void KeyToTab(int key);
void LRKeyToTab(int key);

// True when the field is missing (empty, or "0" when bZeroIsEmpty): the user
// is told which one and the focus goes to it when it can take it.
bool CheckRequiredField(QWidget *ctl, const QString &sLabel, bool bZeroIsEmpty = false);
// The text a control holds (line edit, combo box, spin box, text edit, label, button).
QString ControlText(const QWidget *ctl);
