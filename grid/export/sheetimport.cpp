/*
 * Reads .xls and .xlsx workbooks and copies one sheet at a time into a SpreadModel. The first
 * eight bytes of a file choose BiffBook (freexl) or XlsxBook (XlsxWorkbook) behind the Book
 * interface. Each book's read fills a ReadSheet of 1-based rows of text plus the positions of
 * number cells. getExcelSheetList opens a book, logs its sheet list and keeps it in m_books under
 * a short handle. importExcelSheet reads from that book into the grid until close or destruction
 * releases it.
 */
#include "grid/export/sheetimport.h"

#include "controls/spread/spreadmodel.h"
#include "grid/export/xlsxreader.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/userpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <utility>
#include <vector>

namespace {

// A sheet as read, before it goes into the grid.
struct ReadSheet {
    // Index r holds sheet row r + 1; each row list ends at its last stored cell, so lengths
    // differ.
    std::vector<QStringList> rows;      // sheet row 1 first
    // Only cells that were stored, that is, with non-empty text.
    std::vector<std::pair<int, int>> numbers; // (col, row) of number cells, from 1
};

// Shortest text that reads back as the same number, as Excel's General
// format shows it ("1012345678", "12.5").
QString numberText(double v)
{
    // Fifteen significant digits in 'g' form: 0.1 + 0.2 gives "0.3", while 1e15 already switches
    // to "1e+15".
    return QString::number(v, 'g', 15);
}

// Row and col are 1-based, and empty text is dropped, so blank cells neither grow the sheet nor
// count as numbers. Text at row 3, column 2 of an empty sheet grows rows to three and pads row 3
// to ["", text].
void putCell(ReadSheet &out, int row, int col, const QString &text, bool number)
{
    if (text.isEmpty())
        return;
    if (static_cast<int>(out.rows.size()) < row)
        out.rows.resize(row);
    QStringList &cells = out.rows[row - 1];
    while (cells.size() < col)
        cells.append(QString());
    cells[col - 1] = text;
    if (number)
        out.numbers.emplace_back(col, row);
}

enum class Kind { None, Biff, Xlsx };

// The compound-document signature of .xls files and the zip one of .xlsx.
Kind kindOf(const QByteArray &head)
{
    static const QByteArray cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith(cfb))
        return Kind::Biff;
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return Kind::Xlsx;
    return Kind::None;
}

QString freexlError(int rc)
{
    return QStringLiteral("freexl error %1").arg(rc);
}

} // namespace

// What a handle keeps open: the sheet names, and a read of one sheet by 0-based index that fills
// out or sets error.
struct ExcelSheetImport::Book {
    virtual ~Book() = default;
    virtual QStringList sheetNames() const = 0;
    virtual bool read(int index, ReadSheet &out, QString &error) = 0;
};

namespace {

class BiffBook : public ExcelSheetImport::Book {
public:
    // Runs whenever freexl set the handle, including after a later sheet-count or name failure in
    // open.
    ~BiffBook() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    // infoOnly: the names alone, without reading the cells (the file test).
    bool open(const QString &path, QString &error, bool infoOnly = false)
    {
        const QByteArray file = QFile::encodeName(path);
        // The info-only open is used by isExcelFile, which never calls read on that book.
        const int rc = infoOnly ? freexl_open_info(file.constData(), &m_handle) : freexl_open(file.constData(), &m_handle);
        if (rc != FREEXL_OK) {
            error = freexlError(rc);
            return false;
        }
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            error = QStringLiteral("no sheet count");
            return false;
        }
        // A sheet whose name cannot be fetched fails the whole open.
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
                error = QStringLiteral("no name for sheet %1").arg(i);
                return false;
            }
            m_names.append(QString::fromUtf8(name));
        }
        return true;
    }

    QStringList sheetNames() const override { return m_names; }

    bool read(int index, ReadSheet &out, QString &error) override
    {
        // Checked here, so freexl only ever receives an index of an existing sheet.
        if (index < 0 || index >= m_names.size()) {
            error = QStringLiteral("no sheet %1").arg(index);
            return false;
        }
        int rc = freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(m_handle, &rows, &cols);
        if (rc != FREEXL_OK) {
            error = freexlError(rc);
            return false;
        }
        // Every cell within the sheet's dimensions is fetched; freexl counts from 0, the ReadSheet
        // from 1.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                rc = freexl_get_cell_value(m_handle, r, c, &v);
                if (rc != FREEXL_OK) {
                    error = freexlError(rc);
                    return false;
                }
                const int row = static_cast<int>(r) + 1, col = c + 1;
                // Ints and doubles become number texts flagged as numbers. Text, shared-string
                // text, date and time cells take freexl's text. Any other type is left out.
                switch (v.type) {
                case FREEXL_CELL_INT:
                    putCell(out, row, col, QString::number(v.value.int_value), true);
                    break;
                case FREEXL_CELL_DOUBLE:
                    putCell(out, row, col, numberText(v.value.double_value), true);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    putCell(out, row, col, QString::fromUtf8(v.value.text_value), false);
                    break;
                default:
                    break;
                }
            }
        }
        return true;
    }

private:
    const void *m_handle = nullptr;
    QStringList m_names;
};

class XlsxBook : public ExcelSheetImport::Book {
public:
    bool open(const QString &path, QString &error)
    {
        if (!m_book.open(path)) {
            error = m_book.error();
            return false;
        }
        return true;
    }

    QStringList sheetNames() const override { return m_book.sheetNames(); }

    // The cell map's key is (row, column), already 1-based.
    bool read(int index, ReadSheet &out, QString &error) override
    {
        const XlsxSheet sheet = m_book.sheet(index);
        if (!sheet.ok) {
            error = sheet.error;
            return false;
        }
        for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it) {
            QString text = it.value().text;
            // Number text goes through numberText so both readers give the same form; text that
            // does not parse stays as written but is still flagged a number.
            if (it.value().isNumber) {
                bool ok = false;
                const double v = text.toDouble(&ok);
                if (ok)
                    text = numberText(v);
            }
            putCell(out, it.key().first, it.key().second, text, it.value().isNumber);
        }
        return true;
    }

private:
    XlsxWorkbook m_book;
};

// Does nothing without a log path. It makes the folder first, and an open or write failure is
// ignored, so the listing's result never depends on the log.
void writeListingLog(const QString &logPath, const QString &path, const QStringList &names, const QString &error)
{
    if (logPath.isEmpty())
        return;
    QString text = QStringLiteral("Excel sheet list ")
                   + platform::clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("\r\n");
    text += QStringLiteral("File: ") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n");
    if (error.isEmpty()) {
        text += QStringLiteral("Sheets: %1\r\n").arg(names.size());
        for (int i = 0; i < names.size(); ++i)
            text += QStringLiteral("%1: %2\r\n").arg(i).arg(names[i]);
        text += QStringLiteral("Result: OK\r\n");
    } else {
        text += QStringLiteral("Result: failed: ") + error + QStringLiteral("\r\n");
    }
    platform::paths::makeFolders(QFileInfo(logPath).absolutePath());
    QFile log(logPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(platform::cp949::encode(text));
}

} // namespace

ExcelSheetImport::ExcelSheetImport() = default;
ExcelSheetImport::~ExcelSheetImport() = default;

int ExcelSheetImport::isExcelFile(const QString &path)
{
    QFile f(path);
    // A directory or an unreadable path is CannotOpen; a readable file with a wrong or too-short
    // head is NotExcel.
    if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly))
        return CannotOpen;
    const Kind kind = kindOf(f.read(8));
    f.close();
    // The readers themselves decide whether the rest of the file is theirs.
    QString error;
    if (kind == Kind::Biff)
        return BiffBook().open(path, error, true) ? Readable : NotExcel;
    if (kind == Kind::Xlsx)
        return XlsxBook().open(path, error) ? Readable : NotExcel;
    return NotExcel;
}

bool ExcelSheetImport::getExcelSheetList(const QString &path, QStringList &names, int &count,
                                         const QString &logPath, short &handle)
{
    // Set first so every failure path leaves -1.
    handle = -1;
    m_error.clear();
    std::unique_ptr<Book> book;
    QFile f(path);
    // An unreadable file reads as Kind::None and fails with the not-a-workbook message.
    const Kind kind = f.open(QIODevice::ReadOnly) ? kindOf(f.read(8)) : Kind::None;
    f.close();
    if (kind == Kind::Biff) {
        auto biff = std::make_unique<BiffBook>();
        if (biff->open(path, m_error))
            book = std::move(biff);
    } else if (kind == Kind::Xlsx) {
        auto xlsx = std::make_unique<XlsxBook>();
        if (xlsx->open(path, m_error))
            book = std::move(xlsx);
    } else {
        m_error = QStringLiteral("not an Excel workbook");
    }
    if (book && book->sheetNames().isEmpty()) {
        m_error = QStringLiteral("no sheets");
        book.reset();
    }
    // Written before the result is returned, so failures are logged with their m_error.
    writeListingLog(logPath, path, book ? book->sheetNames() : QStringList(), m_error);
    if (!book)
        return false;
    names = book->sheetNames();
    count = static_cast<int>(names.size());
    // Handles go round within 16 bits; one that is still open is skipped.
    do {
        handle = m_nextHandle;
        m_nextHandle = m_nextHandle == 32767 ? 0 : static_cast<short>(m_nextHandle + 1);
    } while (m_books.count(handle));
    m_books[handle] = std::move(book);
    return true;
}

bool ExcelSheetImport::importExcelSheet(short handle, int index, spread::SpreadModel &sheet)
{
    m_error.clear();
    auto it = m_books.find(handle);
    if (it == m_books.end()) {
        m_error = QStringLiteral("no workbook open under %1").arg(handle);
        return false;
    }
    ReadSheet read;
    // The read goes into a local ReadSheet, so a failed read returns before the grid is touched.
    if (!it->second->read(index, read, m_error))
        return false;
    int cols = 0;
    for (const QStringList &r : read.rows)
        cols = std::max(cols, static_cast<int>(r.size()));
    // The caller's suspension state is put back afterwards rather than updates simply switched on.
    const bool suspended = sheet.updatesSuspended();
    sheet.setUpdatesSuspended(true);
    // The row count goes to 0 before the rows are set from row 1, then to the count read; an empty
    // sheet ends with 0 rows and 0 columns.
    sheet.setMaxRows(0);
    sheet.setMaxCols(cols);
    const int rows = static_cast<int>(read.rows.size());
    if (rows > 0)
        sheet.setRows(1, std::move(read.rows));
    sheet.setMaxRows(rows);
    for (const auto &[col, row] : read.numbers) {
        sheet.setCellType(col, row, spread::CellType::Number);
        // Ten places: the grid then writes the number without trailing zeros.
        sheet.setTypeNumberDecPlaces(col, row, 10);
    }
    sheet.setUpdatesSuspended(suspended);
    return true;
}

void ExcelSheetImport::close(short handle)
{
    // An unknown handle changes nothing.
    m_books.erase(handle);
}
