/*
 * Maps each message type to a fixed description held in function-local statics, so the returned
 * reference stays valid for the program's whole run.
 */
#include "messaging/messagetype.h"

namespace messaging {

const MessageTypeInfo &typeInfo(MessageType type)
{
    static const MessageTypeInfo text{1, 80, QStringLiteral(" / 80 Byte"), QStringLiteral("문자함"), 9, true, false};
    static const MessageTypeInfo voice{2, 1024, QStringLiteral(" /1024Byte"), QStringLiteral("미리듣기"), 8, true,
                                       false};
    static const MessageTypeInfo fax{5, 1024, QStringLiteral(" /1024Byte"), QStringLiteral("파일첨부"), 8, false,
                                     true};
    switch (type) {
    case MessageType::Text: return text;
    case MessageType::Voice: return voice;
    case MessageType::Fax: return fax;
    }
    // Reached only for a value outside the three enumerators; it falls back to the text type.
    return text;
}

} // namespace messaging
