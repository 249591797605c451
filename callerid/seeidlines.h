#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace callerid {

// The line framing of the kind-0 units (one-line delivery units) and the
// kind-2 units (all-in-one terminals).
//
// A unit sends lines of bytes, each ended by LF (a CR right before the LF is
// dropped, so CR LF works as well). A line is
//
//   <code>,<text>
//
// where <code> is a 16-bit signed decimal integer, blanks around it allowed,
// and <text> is everything after the first comma, in CP949.
//   kind 0: <code> is the event kind; kinds 1 and 2 carry a caller's number
//           in <text>, handed over unchanged; any other kind (such as the
//           unit's state reports) is ignored.
//   kind 2: <code> is the telephone line, <text> the number; both are
//           handed over without leading and trailing blanks.
// A line without a comma or whose code is not such an integer is ignored,
// and so is a line longer than 256 bytes (up to its LF).
inline constexpr int kSeeIDMaxLineLength = 256;

struct SeeIDLine {
    qint16 code = 0;
    QString text;
};

// One line as the framer hands it over.
std::optional<SeeIDLine> parseSeeIDLine(const QByteArray &line);

// Cuts the bytes a unit sends into lines, however the port hands them over.
class SeeIDLineFramer {
public:
    // The lines completed by these bytes, oldest first, without their CR LF.
    QList<QByteArray> feed(const QByteArray &bytes);
    qsizetype pending() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    bool m_skipping = false; // inside an overlong line, up to its LF
};

} // namespace callerid
