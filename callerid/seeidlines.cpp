/*
 * Cuts the port's bytes into unit lines and parses them: SeeIDLineFramer holds a partial line
 * across reads, and each line it completes is meant for parseSeeIDLine, which splits off the
 * 16-bit code and decodes the rest.
 */
#include "callerid/seeidlines.h"

#include "platform/cp949.h"

#include <limits>

namespace callerid {

std::optional<SeeIDLine> parseSeeIDLine(const QByteArray &line)
{
    const qsizetype comma = line.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    bool ok = false;
    const int code = line.left(comma).trimmed().toInt(&ok);
    // Only the first comma splits, so "2,010,1" keeps "010,1" as its text; a sign is accepted, but
    // a code such as 40000 fails the range check.
    if (!ok || code < std::numeric_limits<qint16>::min() || code > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return SeeIDLine{qint16(code), platform::cp949::decode(line.mid(comma + 1))};
}

QList<QByteArray> SeeIDLineFramer::feed(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        const QByteArray piece = bytes.mid(from, end < 0 ? -1 : end - from);
        if (!m_skipping)
            m_buffer.append(piece);
        // One byte of slack for the CR that may end the line.
        if (m_buffer.size() > kSeeIDMaxLineLength + 1) {
            m_buffer.clear();
            m_skipping = true;
        }
        if (end < 0)
            break;
        if (m_buffer.endsWith('\r'))
            m_buffer.chop(1);
        // A 257-byte line with no CR stays within the slack above but is still dropped here.
        if (!m_skipping && m_buffer.size() <= kSeeIDMaxLineLength)
            lines.append(m_buffer);
        m_buffer.clear();
        m_skipping = false;
        from = end + 1;
    }
    return lines;
}

} // namespace callerid
