#pragma once

#include "messaging/messagetype.h"

#include <QString>
#include <QStringList>

// The checks a send makes before anything reaches the gateway: a message
// (or a file for fax), some recipients, and recipients of the kind the type
// can reach (text: mobile numbers only; fax: no mobile numbers).
namespace messaging {

enum class SendCheck { Ok, NoFile, NoMessage, NoRecipients };

SendCheck checkMessageAndRecipients(MessageType type, const QString &text, const QStringList &recipients);
QString checkMessage(SendCheck check);

// The gateway takes CP949 only: a message, or a fax file's path, holding a
// character CP949 lacks would go with '?' in its place (a fax file that is
// not there). The box that refuses it, naming the file (its name, or the
// whole path when the character is in a folder's name) or the character;
// empty when the text can go. *at: where that character stands in text.
QString uncarriedRefusal(MessageType type, const QString &text, qsizetype *at = nullptr);

bool isUnfit(MessageType type, const QString &number);
// Index of the first number the type cannot reach, -1 when none.
int firstUnfitIndex(MessageType type, const QStringList &recipients);
// The question asked at the first unfit number.
QString unfitQuestion(MessageType type);
// The list without the unfit numbers from index on.
QStringList withoutUnfitFrom(MessageType type, const QStringList &recipients, int index);

} // namespace messaging
