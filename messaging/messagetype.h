#pragma once

#include <QString>

// The three message types of the send window and what each one asks for.
namespace messaging {

enum class MessageType { Text = 0, Voice = 1, Fax = 2 };

struct MessageTypeInfo {
    int typeCode;          // sent to the gateway
    int byteLimit;         // of the text box, in CP949 bytes
    QString limitLabel;
    QString subProcCaption; // caption of the type button
    int subProcFontSize;
    bool textEnabled;
    bool clearsText;        // fax takes a file path, not a text
};

const MessageTypeInfo &typeInfo(MessageType type);

} // namespace messaging
