/*
 * Reads an .xlsx file with libzip and QXmlStreamReader. XlsxWorkbook::open keeps the archive open
 * and reads, once, the sheet names, the sheet-to-entry map from the relationship part, the shared
 * strings and the cell formats. sheet() then reads one worksheet entry on demand and decodes its
 * cells with readCells into an XlsxSheet. That XlsxSheet carries its own copy of the format
 * tables, so bold, alignment and number format are looked up by a cell's style index. Failures
 * come back as text in error.
 */
#include "grid/export/xlsxreader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>

namespace {

// Returns the whole entry, or empty when it is missing, has no known size or reads short; a
// zero-byte entry also comes back empty, so callers treat empty as missing.
QByteArray readEntry(zip_t *archive, const QString &name)
{
    const QByteArray entry = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, entry.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return {};
    zip_file_t *f = zip_fopen(archive, entry.constData(), 0);
    if (!f)
        return {};
    QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
    const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    if (got != static_cast<zip_int64_t>(st.size))
        return {};
    return bytes;
}

// "B12" -> (12, 2); a part that is missing reads as 0.
QPair<int, int> cellRef(QStringView ref)
{
    int col = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters count in base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28.
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    // The rest is the row; "B" alone gives row 0, because an empty string converts to 0.
    return {ref.mid(i).toInt(), col};
}

// The text of a string item (<si> or <is>), the reader standing on its start:
// its plain <t> or the <t> of each run, but not the phonetic guides (<rPh>)
// that Korean and Japanese workbooks put beside a text.
QString readStringItem(QXmlStreamReader &r)
{
    // The item's own name, so the loop stops at its matching end tag, whichever of si or is it is.
    const QString item = r.name().toString();
    QString text;
    // Depth of rPh nesting; a t element counts only at depth 0.
    int phonetic = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"rPh")
                ++phonetic;
            else if (r.name() == u"t" && phonetic == 0)
                text += r.readElementText();
        } else if (r.isEndElement()) {
            if (r.name() == u"rPh")
                --phonetic;
            else if (r.name() == item)
                break;
        }
    }
    return text;
}

// A string's place in the list is the index that cells with t="s" refer to; an empty part yields
// an empty list.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"si")
            out.append(readStringItem(r));
    return out;
}

// One entry per xf of cellXfs, in order, so a cell's s attribute indexes all three lists alike.
struct Styles {
    QList<bool> bold;
    QList<QString> hAlign;
    QList<QString> numFormat;
};

Styles readStyles(const QByteArray &xml)
{
    Styles s;
    QList<bool> fontBold;
    QMap<int, QString> numFmts;
    QXmlStreamReader r(xml);
    // The flags limit reading to the fonts and cellXfs sections, because font and xf elements also
    // occur elsewhere in the part.
    bool inFonts = false, inFont = false, inXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        const auto name = r.name();
        const auto a = r.attributes();
        if (r.isStartElement()) {
            if (name == u"numFmt") {
                numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (name == u"fonts") {
                inFonts = true;
            } else if (name == u"font" && inFonts) {
                inFont = true;
                fontBold.append(false);
            } else if (name == u"b" && inFont) {
                // A b element without val counts as bold, since an absent value is not "0".
                fontBold.last() = a.value(QLatin1String("val")) != u"0";
            } else if (name == u"cellXfs") {
                inXfs = true;
            } else if (name == u"xf" && inXfs) {
                const int font = a.value(QLatin1String("fontId")).toInt();
                // A fontId beyond the fonts read gives not bold.
                s.bold.append(font < fontBold.size() && fontBold[font]);
                s.hAlign.append(QString());
                const int fmt = a.value(QLatin1String("numFmtId")).toInt();
                // Id 0 gives empty; a built-in id with no numFmt entry gives the id as text, for
                // example "14".
                s.numFormat.append(fmt == 0 ? QString() : numFmts.value(fmt, QString::number(fmt)));
            } else if (name == u"alignment" && inXfs && !s.hAlign.isEmpty()) {
                s.hAlign.last() = a.value(QLatin1String("horizontal")).toString();
            }
        } else if (r.isEndElement()) {
            if (name == u"fonts")
                inFonts = false;
            else if (name == u"font")
                inFont = false;
            else if (name == u"cellXfs")
                inXfs = false;
        }
    }
    return s;
}

// The relationship id of a <sheet>, whatever prefix its namespace has.
QString relationId(const QXmlStreamAttributes &attributes)
{
    // Matches the local name "id" in any namespace, so r:id is found whatever its prefix; an id
    // with no namespace is skipped.
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

QMap<QString, QString> relationTargets(const QByteArray &xml)
{
    QMap<QString, QString> targets;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != u"Relationship")
            continue;
        QString target = r.attributes().value(QLatin1String("Target")).toString();
        // "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml", and
        // "/xl/worksheets/sheet2.xml" loses its slash.
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        targets.insert(r.attributes().value(QLatin1String("Id")).toString(), target);
    }
    return targets;
}

bool readCells(const QByteArray &xml, const QStringList &shared, XlsxSheet &sheet)
{
    QXmlStreamReader r(xml);
    // The last row and column seen, for rows and cells that leave out their address.
    int row = 0, col = 0;
    QPair<int, int> at;
    XlsxCell current;
    QString type;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto a = r.attributes();
            const auto name = r.name();
            if (name == u"col" && a.value(QLatin1String("hidden")) == u"1") {
                // min to max, both included.
                for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                    sheet.hiddenCols.insert(c);
            } else if (name == u"row") {
                // A row or cell may leave out its address: it follows the previous one.
                row = a.hasAttribute(QLatin1String("r")) ? a.value(QLatin1String("r")).toInt() : row + 1;
                // Reset so that an address-less first cell of a row lands in column 1.
                col = 0;
                if (a.value(QLatin1String("hidden")) == u"1")
                    sheet.hiddenRows.insert(row);
            } else if (name == u"c") {
                at = a.hasAttribute(QLatin1String("r")) ? cellRef(a.value(QLatin1String("r"))) : qMakePair(row, col + 1);
                // A reference with letters but no digits takes the current row.
                if (at.first == 0)
                    at.first = row;
                col = at.second;
                type = a.value(QLatin1String("t")).toString();
                current = XlsxCell{};
                current.style = a.value(QLatin1String("s")).toInt();
                // No t attribute, or t="n", means a number; every other type is text.
                current.isNumber = type.isEmpty() || type == u"n";
            } else if (name == u"v") {
                const QString v = r.readElementText();
                // A shared index out of range gives an empty text.
                current.text = type == u"s" ? shared.value(v.toInt()) : v;
            } else if (name == u"is") {
                current.text = readStringItem(r);
            }
        } else if (r.isEndElement() && r.name() == u"c" && at.first > 0 && at.second > 0) {
            // Stored at the cell's end tag; a cell whose row or column came out as 0 is dropped,
            // and a repeated address replaces the earlier cell.
            sheet.cells.insert(at, current);
        }
    }
    // Cells read before the XML error stay in the sheet.
    if (r.hasError()) {
        sheet.error = r.errorString();
        return false;
    }
    return true;
}

} // namespace

// The pointer points into cells and is valid only while cells is unchanged.
const XlsxCell *XlsxSheet::cell(int row, int col) const
{
    auto it = cells.constFind({row, col});
    return it == cells.constEnd() ? nullptr : &it.value();
}

QString XlsxSheet::text(int row, int col) const
{
    const XlsxCell *c = cell(row, col);
    return c ? c->text : QString();
}

// Scans every cell on each call.
int XlsxSheet::lastRow() const
{
    int last = 0;
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
        last = std::max(last, it.key().first);
    return last;
}

int XlsxSheet::lastCol() const
{
    int last = 0;
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
        last = std::max(last, it.key().second);
    return last;
}

bool XlsxSheet::bold(int row, int col) const
{
    const XlsxCell *c = cell(row, col);
    // A style index beyond the table gives not bold.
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

// Owns the open archive; it is discarded, with nothing written, when Parts is destroyed.
struct XlsxWorkbook::Parts {
    ~Parts()
    {
        if (archive)
            zip_discard(archive);
    }
    zip_t *archive = nullptr;
    QStringList names;
    // Runs parallel to names: entries[i] is the part of names[i].
    QStringList entries; // the XML part of each sheet
    QStringList shared;
    Styles styles;
};

XlsxWorkbook::XlsxWorkbook() = default;
XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::open(const QString &path)
{
    // Cleared first, so after a failed open sheet() reports that no workbook is open.
    m_parts.reset();
    m_error.clear();
    auto parts = std::make_unique<Parts>();
    int err = 0;
    parts->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!parts->archive) {
        m_error = QStringLiteral("not a zip file");
        return false;
    }
    const QByteArray book = readEntry(parts->archive, QStringLiteral("xl/workbook.xml"));
    if (book.isEmpty()) {
        m_error = QStringLiteral("no workbook part");
        return false;
    }
    const QMap<QString, QString> targets =
        relationTargets(readEntry(parts->archive, QStringLiteral("xl/_rels/workbook.xml.rels")));
    QXmlStreamReader r(book);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != u"sheet")
            continue;
        parts->names.append(r.attributes().value(QLatin1String("name")).toString());
        // The fallback goes by position: the third sheet reads xl/worksheets/sheet3.xml.
        const QString fallback = QStringLiteral("xl/worksheets/sheet%1.xml").arg(parts->entries.size() + 1);
        parts->entries.append(targets.value(relationId(r.attributes()), fallback));
    }
    if (r.hasError()) {
        m_error = r.errorString();
        return false;
    }
    parts->shared = sharedStrings(readEntry(parts->archive, QStringLiteral("xl/sharedStrings.xml")));
    // A missing part gives empty tables, so every style lookup falls back to its default.
    parts->styles = readStyles(readEntry(parts->archive, QStringLiteral("xl/styles.xml")));
    // Only a fully opened workbook replaces the state.
    m_parts = std::move(parts);
    return true;
}

QStringList XlsxWorkbook::sheetNames() const
{
    return m_parts ? m_parts->names : QStringList();
}

XlsxSheet XlsxWorkbook::sheet(const QString &name) const
{
    // An exact match; with repeated names, the first one wins.
    const qsizetype index = m_parts ? m_parts->names.indexOf(name) : -1;
    if (index < 0) {
        XlsxSheet missing;
        missing.sheetName = name;
        missing.error = QStringLiteral("no sheet named ") + name;
        return missing;
    }
    return sheet(static_cast<int>(index));
}

XlsxSheet XlsxWorkbook::sheet(int index) const
{
    XlsxSheet sheet;
    if (!m_parts || index < 0 || index >= m_parts->names.size()) {
        sheet.error = m_parts ? QStringLiteral("no sheet %1").arg(index) : QStringLiteral("no workbook open");
        return sheet;
    }
    sheet.sheetName = m_parts->names[index];
    // Copied, so the sheet still answers format questions after the workbook is gone.
    sheet.styleBold = m_parts->styles.bold;
    sheet.styleHAlign = m_parts->styles.hAlign;
    sheet.styleNumFormat = m_parts->styles.numFormat;
    // The archive is read again on each call.
    const QByteArray xml = readEntry(m_parts->archive, m_parts->entries[index]);
    if (xml.isEmpty()) {
        sheet.error = QStringLiteral("no worksheet part ") + m_parts->entries[index];
        return sheet;
    }
    sheet.ok = readCells(xml, m_parts->shared, sheet);
    return sheet;
}

XlsxSheet ReadXlsxFirstSheet(const QString &path)
{
    // The workbook closes when book goes out of scope; the sheet it returns holds its own data.
    XlsxWorkbook book;
    if (!book.open(path)) {
        XlsxSheet failed;
        failed.error = book.error();
        return failed;
    }
    return book.sheet(0);
}
