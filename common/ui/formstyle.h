#pragma once

class QWidget;

// The style pass every window runs when it loads. With bSetIcon the window
// takes the main window's icon; while the colour style is on, caption panels
// drawn in the two design colours get the program's colours and push buttons
// the ordinary pointer. The window also counts as loaded from then on, so
// closing all windows reaches it.
void ApplyFormStyle(QWidget *frm, bool bSetIcon = true);
