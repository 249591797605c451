#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <vector>

// The header/footer code language the grid prints its page header and
// footer from: codes begin with a slash ("/l", "/c", "/r", "/n", "/p", font
// codes "/fn", "/fz", "/fb", "/fi", "/fu", "/fk", "/fs" n, "/f" n); all else
// is text. Here are the texts the print service builds and the reading the
// printer lays out.
namespace printing {

// The five font definitions every built header (and a footer with the page
// line) begins with.
QString PrintFontDefinitions();

// Title centred in font 1, an empty line, then the left and centre texts.
QString BuildPrintHeader(const QString &sTitle, const QString &sHeadLeft, const QString &sHeadCenter);

// The caller's lines (CR LF -> "/n"), then, with bPrintFoot, the fonts and
// the "Page:" / print-date line for the given day.
QString BuildPrintFooter(const QString &sPrintFootText, bool bPrintFoot, const QDate &today);

// A font as the codes describe it; an empty name or a size of 0 means the
// printing sheet's own.
struct HfFont {
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const HfFont &) const = default;
};

struct HfRun {
    HfFont font;
    QString text;
    bool pageNumber = false;
};

enum HfPosition { HfLeft = 0, HfCenter = 1, HfRight = 2 };

struct HfLine {
    std::array<std::vector<HfRun>, 3> parts;
    // The font in effect when the line ended: an empty line is that high.
    HfFont endFont;
    bool isEmpty() const { return parts[0].empty() && parts[1].empty() && parts[2].empty(); }
    // The line's text with the page number put in (for tests and tips).
    QString plainText(int position, int page) const;
};

// Reads a code text into lines as the printer lays them out. Unknown codes
// are skipped; a font name or size without its closing quote takes the rest
// of the text.
std::vector<HfLine> ParseHeaderFooter(const QString &code);

} // namespace printing
