/*
 * Turns one typed lower-case letter into an upper-case insert. Ctrl, Alt or Meta chords and any
 * other text give false, and the box is left untouched.
 */
#include "shell/ui/loginidkeys.h"

#include <QKeyEvent>
#include <QLineEdit>

bool InsertTypedLetterUpper(const QKeyEvent *key, QLineEdit *box)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = key->text();
    if (typed.size() != 1 || !typed.at(0).isLower())
        return false;
    box->insert(typed.toUpper());
    return true;
}
