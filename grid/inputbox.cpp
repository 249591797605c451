/*
 * Shows the one-line input box, or passes the request to the answerer installed by
 * SetInputBoxAnswerer instead.
 */
#include "grid/inputbox.h"

#include <QInputDialog>

namespace {

InputBoxAnswerer &answerer()
{
    static InputBoxAnswerer a;
    return a;
}

} // namespace

QString InputBox(QWidget *parent, const QString &sPrompt, const QString &sTitle, const QString &sDefault)
{
    // A set answerer replaces the dialog entirely, and parent goes unused.
    if (answerer())
        return answerer()(InputBoxRequest{sPrompt, sTitle, sDefault});
    bool ok = false;
    const QString text = QInputDialog::getText(parent, sTitle, sPrompt, QLineEdit::Normal, sDefault, &ok);
    return ok ? text : QString();
}

void SetInputBoxAnswerer(InputBoxAnswerer a)
{
    answerer() = std::move(a);
}
