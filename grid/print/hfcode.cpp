/*
 * Builds header and footer code strings and parses such code into lines of left, centre and right
 * text runs, each run carrying its font. The code is a slash-command language: /n starts a line,
 * /l /c /r pick the position, /p is the page number, /fn and /fz set font name and size, /fb /fi
 * /fu /fk set style flags, /fsN keeps the current font in slot N and /fN recalls it.
 * BuildPrintHeader and BuildPrintFooter put PrintFontDefinitions first, so the slots they recall
 * are filled before use.
 */
#include "grid/print/hfcode.h"

#include "common/values.h"

namespace printing {

// Fills font slots 1 to 5, which the built header and footer then select with /f1 to /f5.
QString PrintFontDefinitions()
{
    return QStringLiteral("/fn\"굴림체\"/fz\"16\"/fb1/fu0/fs1"
                          "/fn\"굴림체\"/fz\"10\"/fb1/fu0/fs2"
                          "/fn\"굴림체\"/fz\"10\"/fb0/fu0/fs3"
                          "/fn\"굴림체\"/fz\"10\"/fb1/fu0/fs4"
                          "/fn\"굴림체\"/fz\"9\"/fb0/fu0/fs5");
}

QString BuildPrintHeader(const QString &sTitle, const QString &sHeadLeft, const QString &sHeadCenter)
{
    // Title centred in slot 1, a blank line, then the left text in slot 2 and the centre text in
    // slot 4 on one line.
    return PrintFontDefinitions() + QStringLiteral("/f1/c") + sTitle + QStringLiteral("/n/n/f2/l") + sHeadLeft
           + QStringLiteral("/f4/c") + sHeadCenter + QStringLiteral("/n");
}

QString BuildPrintFooter(const QString &sPrintFootText, bool bPrintFoot, const QDate &today)
{
    QString footer = sPrintFootText;
    // The user's own line breaks become /n, so each typed line prints as its own line.
    footer.replace(QStringLiteral("\r\n"), QStringLiteral("/n"));
    if (bPrintFoot) {
        // The /p run is replaced by the page number when painted; the trailing slash ends the date
        // text.
        footer += PrintFontDefinitions() + QStringLiteral("/n/f3/lPage:/p/f5/c출력일:")
                  + today.toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral("/");
    }
    return footer;
}

QString HfLine::plainText(int position, int page) const
{
    QString s;
    // A /p run contributes the page number, e.g. runs "Page:" and /p on page 3 give "Page:3".
    for (const HfRun &run : parts[static_cast<std::size_t>(position)])
        s += run.pageNumber ? QString::number(page) : run.text;
    return s;
}

namespace {

// The quoted value after "/fn" or "/fz": the opening quote is skipped
// unseen; *next lands after the closing quote (or at the end).
QString quotedValue(const QString &code, qsizetype from, qsizetype *next)
{
    // from is the opening quote's position, so the value starts one past it.
    const qsizetype start = from + 1;
    if (start >= code.size()) {
        *next = code.size();
        return {};
    }
    const qsizetype close = code.indexOf(QLatin1Char('"'), start);
    // An unclosed quote takes the rest of the code as the value.
    if (close < 0) {
        *next = code.size();
        return code.mid(start);
    }
    *next = close + 1;
    return code.mid(start, close - start);
}

} // namespace

std::vector<HfLine> ParseHeaderFooter(const QString &code)
{
    std::vector<HfLine> lines;
    if (code.isEmpty())
        return lines;
    // Non-empty code always yields at least one line, even if it holds only commands.
    lines.emplace_back();
    HfFont current;
    // Slots never filled with /fs hold a default HfFont.
    std::array<HfFont, 10> kept;
    int position = HfLeft;
    const qsizetype n = code.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = code.at(i);
        if (ch != QLatin1Char('/')) {
            // Plain text runs until the next slash, in the current font and position.
            qsizetype end = code.indexOf(QLatin1Char('/'), i);
            if (end < 0)
                end = n;
            lines.back().parts[position].push_back({current, code.mid(i, end - i), false});
            i = end;
            continue;
        }
        if (i + 1 >= n)
            break; // a closing slash ends the last text
        const QChar c = code.at(i + 1);
        if (c == QLatin1Char('n')) {
            // The line keeps the font in effect at its end.
            lines.back().endFont = current;
            lines.emplace_back();
            position = HfLeft;
            i += 2;
        } else if (c == QLatin1Char('l') || c == QLatin1Char('c') || c == QLatin1Char('r')) {
            position = c == QLatin1Char('l') ? HfLeft : c == QLatin1Char('c') ? HfCenter : HfRight;
            i += 2;
        } else if (c == QLatin1Char('p')) {
            lines.back().parts[position].push_back({current, QString(), true});
            i += 2;
        } else if (c == QLatin1Char('f')) {
            const QChar k = i + 2 < n ? code.at(i + 2) : QChar();
            if (k == QLatin1Char('n')) {
                current.name = quotedValue(code, i + 3, &i);
            } else if (k == QLatin1Char('z')) {
                const QString size = quotedValue(code, i + 3, &i);
                const double pt = LeadingNumber(size);
                // Sizes outside (0, 1000), or not numeric, leave the size unchanged.
                if (pt > 0 && pt < 1000)
                    current.size = pt;
            } else if (k == QLatin1Char('b') || k == QLatin1Char('i') || k == QLatin1Char('u') || k == QLatin1Char('k')) {
                // A flag is on unless the next character is '0'; four characters are always
                // consumed, digit included.
                const bool on = !(i + 3 < n && code.at(i + 3) == QLatin1Char('0'));
                if (k == QLatin1Char('b'))
                    current.bold = on;
                else if (k == QLatin1Char('i'))
                    current.italic = on;
                else if (k == QLatin1Char('u'))
                    current.underline = on;
                else
                    current.strikeOut = on;
                i += 4;
            } else if (k == QLatin1Char('s')) {
                if (i + 3 < n && code.at(i + 3).isDigit())
                    kept[static_cast<std::size_t>(code.at(i + 3).digitValue())] = current;
                i += 4;
            } else {
                // /f0 or a non-digit after /f changes nothing.
                const int slot = k.isDigit() ? k.digitValue() : 0;
                if (slot > 0)
                    current = kept[static_cast<std::size_t>(slot)];
                i += 3;
            }
        } else {
            // Unknown commands skip the slash and its letter.
            i += 2;
        }
    }
    lines.back().endFont = current;
    return lines;
}

} // namespace printing
