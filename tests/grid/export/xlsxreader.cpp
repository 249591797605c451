/*
 * Reads the first worksheet of an .xlsx file into an XlsxSheet, using libzip for the archive and
 * QXmlStreamReader for its XML parts. ReadXlsxFirstSheet loads sheet1.xml, the shared strings, the
 * styles and the workbook while the archive is open, then closes it and parses them. readStyles
 * fills per-format lists for bold, horizontal alignment and number format, and a cell's style
 * index points into those lists. The accessors look cells up by (row, column) and give null, empty
 * or false for an absent cell or an out-of-range style index.
 */
#include "grid/export/xlsxreader.h"

#include <QXmlStreamReader>

#include <zip.h>

namespace {

// Returns empty bytes when the entry is missing, cannot be opened or is read short, so a missing
// part is treated as an empty one.
QByteArray readEntry(zip_t *archive, const char *name)
{
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) != 0)
        return {};
    zip_file_t *f = zip_fopen(archive, name, 0);
    if (!f)
        return {};
    QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
    const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    if (got != static_cast<zip_int64_t>(st.size))
        return {};
    return bytes;
}

// "B12" -> (12, 2)
QPair<int, int> cellRef(QStringView ref)
{
    // Letters build a base-26 column number with A as 1, so AA gives 1*26+1 = 27, and lowercase
    // counts the same; the digits after the letters are the row.
    int col = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {ref.mid(i).toInt(), col};
}

// Collects the joined t texts of each si entry in order, so a list index equals the shared-string
// number stored in a cell's v; empty input gives an empty list.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inSi = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") {
            inSi = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == u"t" && inSi) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == u"si") {
            out.append(current);
            inSi = false;
        }
    }
    return out;
}

void readStyles(const QByteArray &xml, XlsxSheet &sheet)
{
    // Fonts are numbered by their order inside fonts, and a font counts as bold when it has a b
    // child.
    QList<bool> fontBold;
    QMap<int, QString> numFmts;
    QXmlStreamReader r(xml);
    bool inFonts = false, inFont = false, inXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        const auto name = r.name();
        if (r.isStartElement()) {
            if (name == u"numFmt")
                numFmts.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(), r.attributes().value(QLatin1String("formatCode")).toString());
            else if (name == u"fonts")
                inFonts = true;
            else if (name == u"font" && inFonts) {
                inFont = true;
                fontBold.append(false);
            } else if (name == u"b" && inFont)
                fontBold.last() = true;
            else if (name == u"cellXfs")
                inXfs = true;
            else if (name == u"xf" && inXfs) {
                // Only xf entries inside cellXfs are counted, so a position in the style lists
                // equals a cell's s attribute; a fontId beyond the fonts read counts as not bold.
                const int font = r.attributes().value(QLatin1String("fontId")).toInt();
                sheet.styleBold.append(font < fontBold.size() && fontBold[font]);
                sheet.styleHAlign.append(QString());
                const int fmt = r.attributes().value(QLatin1String("numFmtId")).toInt();
                // Format id 0 gives an empty string, a custom numFmt gives its format code, and
                // any other id gives the id as text.
                sheet.styleNumFormat.append(fmt == 0 ? QString() : numFmts.value(fmt, QString::number(fmt)));
            } else if (name == u"alignment" && inXfs && !sheet.styleHAlign.isEmpty())
                sheet.styleHAlign.last() = r.attributes().value(QLatin1String("horizontal")).toString();
        } else if (r.isEndElement()) {
            if (name == u"fonts")
                inFonts = false;
            else if (name == u"font")
                inFont = false;
            else if (name == u"cellXfs")
                inXfs = false;
        }
    }
}

} // namespace

const XlsxCell *XlsxSheet::cell(int row, int col) const
{
    auto it = cells.constFind({row, col});
    // The pointer refers into cells and stays valid only while the sheet is not modified.
    return it == cells.constEnd() ? nullptr : &it.value();
}

QString XlsxSheet::text(int row, int col) const
{
    const XlsxCell *c = cell(row, col);
    return c ? c->text : QString();
}

int XlsxSheet::lastRow() const
{
    // Gives the largest row among the stored cells, or 0 for a sheet without cells.
    int last = 0;
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
        last = std::max(last, it.key().first);
    return last;
}

bool XlsxSheet::bold(int row, int col) const
{
    const XlsxCell *c = cell(row, col);
    return c && c->style < styleBold.size() && styleBold[c->style];
}

QString XlsxSheet::hAlign(int row, int col) const
{
    const XlsxCell *c = cell(row, col);
    return c && c->style < styleHAlign.size() ? styleHAlign[c->style] : QString();
}

QString XlsxSheet::numFormat(int row, int col) const
{
    const XlsxCell *c = cell(row, col);
    return c && c->style < styleNumFormat.size() ? styleNumFormat[c->style] : QString();
}

XlsxSheet ReadXlsxFirstSheet(const QString &path)
{
    XlsxSheet sheet;
    int err = 0;
    zip_t *archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!archive) {
        sheet.error = QStringLiteral("not a zip file");
        return sheet;
    }
    const QByteArray sheetXml = readEntry(archive, "xl/worksheets/sheet1.xml");
    const QStringList shared = sharedStrings(readEntry(archive, "xl/sharedStrings.xml"));
    readStyles(readEntry(archive, "xl/styles.xml"), sheet);
    const QByteArray bookXml = readEntry(archive, "xl/workbook.xml");
    // A missing styles or shared-strings part only leaves those lists empty; a missing or empty
    // sheet1.xml is the one error reported at this point.
    zip_close(archive);
    if (sheetXml.isEmpty()) {
        sheet.error = QStringLiteral("no first worksheet");
        return sheet;
    }

    // The sheet name comes from the first sheet element in the workbook part and stays empty when
    // that part is missing.
    QXmlStreamReader book(bookXml);
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet") {
            sheet.sheetName = book.attributes().value(QLatin1String("name")).toString();
            break;
        }

    QXmlStreamReader r(sheetXml);
    QPair<int, int> at;
    XlsxCell current;
    QString type;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto a = r.attributes();
            if (r.name() == u"col" && a.value(QLatin1String("hidden")) == u"1") {
                // One col element covers every column from min through max.
                for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                    sheet.hiddenCols.insert(c);
            } else if (r.name() == u"row" && a.value(QLatin1String("hidden")) == u"1") {
                sheet.hiddenRows.insert(a.value(QLatin1String("r")).toInt());
            } else if (r.name() == u"c") {
                at = cellRef(a.value(QLatin1String("r")));
                type = a.value(QLatin1String("t")).toString();
                current = XlsxCell{};
                current.style = a.value(QLatin1String("s")).toInt();
                // Only an absent t or t="n" marks a number, so boolean, shared, formula-string and
                // inline cells read as not numbers.
                current.isNumber = type.isEmpty() || type == u"n";
            } else if (r.name() == u"v") {
                const QString v = r.readElementText();
                // Shared-string cells look up their index, and an index outside the list gives an
                // empty string.
                current.text = type == u"s" ? shared.value(v.toInt()) : v;
            } else if (r.name() == u"t") {
                // Inline string texts are appended, so several t elements join into one text.
                current.text += r.readElementText();
            }
        } else if (r.isEndElement() && r.name() == u"c") {
            // A cell is stored when its c element closes, and a later cell with the same address
            // replaces it.
            sheet.cells.insert(at, current);
        }
    }
    // A parse error fails the whole sheet even when some cells were already read.
    if (r.hasError()) {
        sheet.error = r.errorString();
        return sheet;
    }
    sheet.ok = true;
    return sheet;
}
