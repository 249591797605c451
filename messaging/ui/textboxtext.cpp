#include "messaging/ui/textboxtext.h"

#include <QPlainTextEdit>

namespace messaging {

QString boxText(const QPlainTextEdit *box)
{
    QString text = box->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void setBoxText(QPlainTextEdit *box, const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A cut between CR and LF leaves a lone CR, which is no line break.
    plain.remove(u'\r');
    box->setPlainText(plain);
}

} // namespace messaging
