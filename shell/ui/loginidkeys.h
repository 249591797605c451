#pragma once

class QKeyEvent;
class QLineEdit;

// Login id boxes turn typed letters into upper case; pasted text keeps its
// case. True when the key was a lower-case letter typed without Ctrl, Alt
// or Meta and has been inserted into the box in upper case.
bool InsertTypedLetterUpper(const QKeyEvent *key, QLineEdit *box);
