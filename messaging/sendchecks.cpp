/*
 * Implements the pre-send checks: a missing message or file, an empty recipient list, characters
 * CP949 cannot hold, and numbers the chosen type cannot reach. Each check comes with the text of
 * the box that reports it. The unfit-number helpers work in turn: firstUnfitIndex finds where
 * unfitQuestion is asked, and withoutUnfitFrom then drops the unfit numbers from that index on.
 */
#include "messaging/sendchecks.h"

#include "messaging/modmain.h"
#include "platform/cp949.h"

namespace messaging {

SendCheck checkMessageAndRecipients(MessageType type, const QString &text, const QStringList &recipients)
{
    // Whitespace alone counts as empty. The text is checked before the recipients, so with both
    // missing the text is reported.
    if (text.trimmed().isEmpty())
        return type == MessageType::Fax ? SendCheck::NoFile : SendCheck::NoMessage;
    if (recipients.isEmpty())
        return SendCheck::NoRecipients;
    return SendCheck::Ok;
}

QString checkMessage(SendCheck check)
{
    switch (check) {
    case SendCheck::NoFile: return QStringLiteral("보낼 파일을 선택하세요.");
    case SendCheck::NoMessage: return QStringLiteral("메시지를 입력하세요.");
    case SendCheck::NoRecipients: return QStringLiteral("받는 사람을 입력하세요.");
    case SendCheck::Ok: break;
    }
    return {};
}

QString uncarriedRefusal(MessageType type, const QString &text, qsizetype *at)
{
    const qsizetype first = platform::cp949::firstUnheld(text);
    if (at)
        *at = first;
    if (first < 0)
        return {};
    // The character itself, and its code for one that shows as nothing.
    qsizetype units = 1;
    // units starts at 1, unless heldWidthAt changes it, and decides whether the character is read
    // as a surrogate pair.
    platform::cp949::heldWidthAt(text, first, &units);
    const QString character = text.mid(first, units);
    const char32_t value =
        units == 2 ? QChar::surrogateToUcs4(text.at(first), text.at(first + 1)) : text.at(first).unicode();
    // Hex in upper case, padded to at least four digits: 0xA9 gives U+00A9 and 0x1F600 gives
    // U+1F600.
    const QString code = QStringLiteral("U+") + QString::number(uint(value), 16).toUpper().rightJustified(4, u'0');
    const QString named = QStringLiteral("(") + character + QStringLiteral(", ") + code + QStringLiteral(")");
    if (type != MessageType::Fax)
        return QStringLiteral("메시지에 보낼 수 없는 문자") + named + QStringLiteral("가 포함되어 있습니다.");
    const qsizetype slash = text.lastIndexOf(u'/');
    // With no slash lastIndexOf gives -1, so any position counts as in the file name and mid(0)
    // shows the whole text.
    const bool inFileName = first > slash;
    return (inFileName ? QStringLiteral("파일 이름에 팩스로 보낼 수 없는 문자")
                       : QStringLiteral("파일 경로에 팩스로 보낼 수 없는 문자"))
           + named + QStringLiteral("가 포함되어 있습니다.") + QStringLiteral("\r\n")
           + (inFileName ? text.mid(slash + 1) : text);
}

bool isUnfit(MessageType type, const QString &number)
{
    if (type == MessageType::Text)
        return !IsMobileNo(number);
    if (type == MessageType::Fax)
        return IsMobileNo(number);
    // Voice never counts as unfit.
    return false;
}

int firstUnfitIndex(MessageType type, const QStringList &recipients)
{
    for (int i = 0; i < recipients.size(); ++i)
        if (isUnfit(type, recipients.at(i)))
            return i;
    return -1;
}

QString unfitQuestion(MessageType type)
{
    const bool text = type == MessageType::Text;
    const QString kind = text ? QStringLiteral("일반 전화번호") : QStringLiteral("핸드폰 전화번호");
    const QString name = text ? QStringLiteral("문자") : QStringLiteral("팩스");
    return QStringLiteral("받는사람 목록에 ") + kind + QStringLiteral("가 포함되어 있습니다.") + QStringLiteral("\r\n")
           + name + QStringLiteral("전송은 ") + kind + QStringLiteral("로 할 수 없습니다.") + QStringLiteral("\r\n\r\n")
           + kind + QStringLiteral("를 모두 삭제 할까요?");
}

QStringList withoutUnfitFrom(MessageType type, const QStringList &recipients, int index)
{
    // Numbers before index are kept as they are; only those from index on are filtered.
    QStringList out = recipients.mid(0, index);
    for (int i = index; i < recipients.size(); ++i)
        if (!isUnfit(type, recipients.at(i)))
            out << recipients.at(i);
    return out;
}

} // namespace messaging
