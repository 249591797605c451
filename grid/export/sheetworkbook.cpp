/*
 * Writes one grid sheet into a new .xlsx file through libxlsxwriter in constant-memory mode, and
 * checks worksheet names against Excel's rules. WriteSheetWorkbook checks the name and the grid's
 * size first. It then sets column widths and hidden flags, writes the header rows, and then the
 * data rows in order. Last it closes the workbook, through the caller's packing callback when one
 * is given. FormatCache gives every cell with the same look one shared workbook format, ColumnLook
 * asks the model once per column for rows without formats of their own, and StringWriter turns
 * texts into UTF-8 in a single buffer. The first library error ends the writing and removes the
 * file.
 */
#include "grid/export/sheetworkbook.h"

#include "controls/spread/spreadmodel.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Excel's own limits; a grid beyond them cannot go into one sheet.
constexpr int kExcelMaxRows = 1'048'576;
constexpr int kExcelMaxCols = 16'384;
// Excel's limit for the text of one cell; StringWriter cuts longer texts here, counting UTF-16
// units.
constexpr int kExcelMaxString = 32'767;

// One workbook format per distinct look; libxlsxwriter keeps the formats
// alive until the workbook closes.
class FormatCache {
public:
    // The formats it hands out belong to the workbook, so they are valid only until the workbook
    // closes.
    explicit FormatCache(lxw_workbook *book) : m_book(book) {}

    lxw_format *header()
    {
        if (!m_header) {
            m_header = workbook_add_format(m_book);
            format_set_bold(m_header);
            format_set_align(m_header, LXW_ALIGN_CENTER);
            format_set_align(m_header, LXW_ALIGN_VERTICAL_CENTER);
        }
        return m_header;
    }

    // Null for a plain text cell, so that most cells carry no style at all.
    lxw_format *cell(const spread::CellFormat &f, bool number)
    {
        // Alignment code: 2 for centre, 1 for right, 0 for anything else.
        const int align = f.hAlign == spread::HAlign::Center ? 2 : f.hAlign == spread::HAlign::Right ? 1 : 0;
        // Decimal places and separator count only for numbers, so a bold text cell with 3 decimal
        // places and one with 0 share one key and one format.
        const Key key{number, number ? f.decPlaces : 0, number && f.showSep, f.bold, f.italic, f.underline, align};
        if (!number && !f.bold && !f.italic && !f.underline && align == 0)
            return nullptr;
        auto it = m_cells.find(key);
        if (it != m_cells.end())
            return it->second;
        lxw_format *fmt = workbook_add_format(m_book);
        if (number) {
            // For example, a separator with 2 places gives "#,##0.00"; no separator and 0 places
            // gives "0".
            QString pattern = f.showSep ? QStringLiteral("#,##0") : QStringLiteral("0");
            if (f.decPlaces > 0)
                pattern += QLatin1Char('.') + QString(f.decPlaces, QLatin1Char('0'));
            format_set_num_format(fmt, pattern.toLatin1().constData());
        }
        if (f.bold)
            format_set_bold(fmt);
        if (f.italic)
            format_set_italic(fmt);
        if (f.underline)
            format_set_underline(fmt, LXW_UNDERLINE_SINGLE);
        if (align == 2)
            format_set_align(fmt, LXW_ALIGN_CENTER);
        else if (align == 1)
            format_set_align(fmt, LXW_ALIGN_RIGHT);
        // Cached, so the next cell with the same key reuses this format.
        m_cells.emplace(key, fmt);
        return fmt;
    }

private:
    using Key = std::tuple<bool, int, bool, bool, bool, bool, int>;
    lxw_workbook *m_book;
    lxw_format *m_header = nullptr;
    std::map<Key, lxw_format *> m_cells;
};

QString lxwText(lxw_error err)
{
    return QString::fromUtf8(lxw_strerror(err));
}

// Writes string cells through one reused buffer, so a large grid costs no
// allocation per cell. Excel refuses longer texts, so they are cut.
class StringWriter {
public:
    explicit StringWriter(lxw_worksheet *ws) : m_ws(ws) {}

    lxw_error write(int row, int col, QStringView text, lxw_format *fmt)
    {
        if (text.size() > kExcelMaxString)
            text = text.left(kExcelMaxString);
        // requiredSpace is an upper bound for the UTF-8 bytes; the extra byte holds the
        // terminating NUL that worksheet_write_string needs.
        m_utf8.resize(static_cast<std::size_t>(m_encoder.requiredSpace(text.size())) + 1);
        char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
        *end = '\0';
        return worksheet_write_string(m_ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), m_utf8.data(),
                                      fmt);
    }

private:
    lxw_worksheet *m_ws;
    // Stateless: each cell converts on its own, with nothing carried over from the previous text.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::string m_utf8;
};

// A column's look for the rows without formats of their own, resolved on
// first use; the workbook formats too, so that a format enters the file
// only once a cell uses it.
struct ColumnLook {
    bool resolved = false;
    spread::CellFormat format;
    // Separate flags because a null format is a valid answer (plain text), so null cannot mean
    // "not asked yet".
    bool textLooked = false;
    bool numberLooked = false;
    lxw_format *text = nullptr;
    lxw_format *number = nullptr;

    lxw_format *workbookFormat(FormatCache &formats, bool forNumber)
    {
        bool &looked = forNumber ? numberLooked : textLooked;
        lxw_format *&fmt = forNumber ? number : text;
        if (!looked) {
            fmt = formats.cell(format, forNumber);
            looked = true;
        }
        return fmt;
    }
};

} // namespace

bool IsValidSheetName(const QString &name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    // The length counts UTF-16 units. "Q1:Q2" fails on its ':', and "'Data'" fails on its
    // apostrophes.
    if (name.isEmpty() || name.size() > 31 || name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar c : name)
        if (forbidden.contains(c))
            return false;
    return true;
}

SheetWorkbookResult WriteSheetWorkbook(const spread::SpreadModel &sheet, const SheetWorkbookRequest &request)
{
    SheetWorkbookResult result;
    const int cols = sheet.maxCols();
    const int rows = sheet.maxRows();
    // The header row count comes from the model, and only when the request asks for header rows.
    const int header = request.headerRows ? sheet.colHeaderRows() : 0;
    // Sizes are filled in before the checks, so a refused grid still reports its size.
    result.headerRows = header;
    result.dataRows = rows;
    result.cols = cols;

    if (!IsValidSheetName(request.sheetName)) {
        result.error = QStringLiteral("Invalid worksheet name: ") + request.sheetName;
        return result;
    }
    // For example, 1 header row above 1,048,576 data rows is one row too many.
    if (header + rows > kExcelMaxRows || cols > kExcelMaxCols) {
        result.error = QStringLiteral("The grid has more rows or columns than an Excel sheet holds (%1 rows, %2 columns).")
                           .arg(kExcelMaxRows)
                           .arg(kExcelMaxCols);
        return result;
    }

    // Constant memory: rows stream out to a temporary file as they are
    // written, so a large grid costs no more memory than a small one.
    const QByteArray path = QDir::toNativeSeparators(request.path).toLocal8Bit();
    // Kept alive until after workbook_close, because options.tmpdir points into it.
    const QByteArray tmpDir = QDir::tempPath().toLocal8Bit();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        result.error = QStringLiteral("Cannot create the workbook ") + request.path;
        return result;
    }
    const QByteArray sheetName = request.sheetName.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(book, sheetName.constData());
    FormatCache formats(book);
    lxw_error err = LXW_NO_ERROR;
    // Keeps only the first error, so the message names the cause and not what followed from it.
    auto keep = [&err](lxw_error e) {
        if (e != LXW_NO_ERROR && err == LXW_NO_ERROR)
            err = e;
    };

    for (int c = 1; c <= cols; ++c) {
        lxw_row_col_options colOpt{};
        colOpt.hidden = sheet.colHidden(c) ? 1 : 0;
        // Grid columns count from 1 and Excel columns from 0, hence c - 1.
        keep(worksheet_set_column_opt(ws, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1),
                                      sheet.colWidth(c), nullptr, &colOpt));
    }

    StringWriter strings(ws);
    // The header format is created only when header rows are written, so an unused bold format
    // never enters the file.
    lxw_format *headerFmt = header > 0 ? formats.header() : nullptr;
    for (int h = 0; h < header && err == LXW_NO_ERROR; ++h) {
        const int gridRow = spread::HeaderRowBase + h;
        for (int c = 1; c <= cols; ++c) {
            const QString text = sheet.headerDisplayText(c, gridRow);
            if (text.isEmpty())
                keep(worksheet_write_blank(ws, static_cast<lxw_row_t>(h), static_cast<lxw_col_t>(c - 1), headerFmt));
            else
                keep(strings.write(h, c - 1, text, headerFmt));
        }
    }

    // One entry more than the column count, so the 1-based c indexes it directly; entry 0 stays
    // unused.
    std::vector<ColumnLook> columns(static_cast<std::size_t>(cols) + 1);
    spread::CellFormat own;
    for (int r = 1; r <= rows && err == LXW_NO_ERROR; ++r) {
        // With 2 header rows, grid row 1 goes to Excel row 2 (0-based), the third row of the
        // sheet.
        const int xlRow = header + r - 1;
        if (sheet.rowHidden(r)) {
            lxw_row_col_options rowOpt{};
            rowOpt.hidden = 1;
            // The default height is kept; only the hidden flag is set.
            keep(worksheet_set_row_opt(ws, static_cast<lxw_row_t>(xlRow), LXW_DEF_ROW_HEIGHT, nullptr, &rowOpt));
        }
        // In rows without their own formats, the format read from the first such row of a column
        // stands for every later such row of that column.
        const bool plain = !sheet.rowHasOwnFormats(r);
        for (int c = 1; c <= cols; ++c) {
            ColumnLook *look = plain ? &columns[static_cast<std::size_t>(c)] : nullptr;
            if (look && !look->resolved) {
                look->format = sheet.cellFormat(c, r);
                look->resolved = true;
            }
            if (!look)
                own = sheet.cellFormat(c, r);
            const spread::CellFormat &f = look ? look->format : own;
            // A number cell whose value does not read as a number falls through and is written as
            // its text.
            if (f.type == spread::CellType::Number) {
                double value = 0;
                if (sheet.numberValue(c, r, &value)) {
                    lxw_format *fmt = look ? look->workbookFormat(formats, true) : formats.cell(f, true);
                    keep(worksheet_write_number(ws, static_cast<lxw_row_t>(xlRow), static_cast<lxw_col_t>(c - 1),
                                                value, fmt));
                    continue;
                }
            }
            // Button cells export their caption.
            const QString text = f.type == spread::CellType::Button ? f.buttonText : sheet.text(c, r);
            // Empty cells are not written at all.
            if (text.isEmpty())
                continue;
            lxw_format *fmt = look ? look->workbookFormat(formats, false) : formats.cell(f, false);
            keep(strings.write(xlRow, c - 1, text, fmt));
        }
        // With 4,500 rows it is called at 2,000, 4,000 and 4,500.
        if (request.rowsWritten && (r % kSheetProgressRows == 0 || r == rows))
            request.rowsWritten(r, rows);
    }

    lxw_error closeErr = LXW_NO_ERROR;
    // pack writes closeErr by reference, so packing must run it before it returns.
    const std::function<void()> pack = [book, &closeErr] { closeErr = workbook_close(book); };
    if (request.packing)
        request.packing(pack);
    else
        pack();
    keep(closeErr);
    // err holds the first error from writing or from closing.
    if (err != LXW_NO_ERROR) {
        result.error = lxwText(err);
        // A half-written file must not look like an export.
        QFile::remove(request.path);
        return result;
    }
    result.ok = true;
    return result;
}
