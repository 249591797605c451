#pragma once

#include <QString>

class QPlainTextEdit;

// The message box's text as the gateway and the message boxes take it: line
// breaks are CR LF, and byte counts include both bytes.
namespace messaging {

QString boxText(const QPlainTextEdit *box);
void setBoxText(QPlainTextEdit *box, const QString &text);

} // namespace messaging
