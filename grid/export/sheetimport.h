#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace spread {
class SpreadModel;
}

// The grid's import of Excel sheets, as the customer import uses it: test a
// file, list its sheets into a log, copy one sheet into the grid. Older
// workbooks (.xls, BIFF) are read with freexl, newer ones (.xlsx) with
// XlsxWorkbook; which one a file is comes from its first bytes, not its name.
//
// A copied sheet keeps its places: sheet row r, column c is grid row r,
// column c (the first sheet row is grid row 1, not the header row). Number
// cells become number cells (cell type 13) whose text is the number as
// written, without trailing zeros; dates read as "yyyy-mm-dd" texts.
class ExcelSheetImport {
public:
    // What isExcelFile answers.
    enum FileTest { NotExcel = 0, Readable = 1, CannotOpen = 2 };

    ExcelSheetImport();
    ~ExcelSheetImport();
    ExcelSheetImport(const ExcelSheetImport &) = delete;
    ExcelSheetImport &operator=(const ExcelSheetImport &) = delete;

    // NotExcel for a file that is no workbook or one neither reader takes,
    // CannotOpen for a path that cannot be read at all, else Readable.
    static int isExcelFile(const QString &path);

    // Opens the workbook and gives its sheet names in the workbook's order.
    // The listing (or why it failed) is written to logPath, replacing an
    // earlier log; a log that cannot be written does not fail the listing.
    // On success the workbook stays open under handle (0 or more) until
    // it is closed or this object goes; on failure handle is -1.
    bool getExcelSheetList(const QString &path, QStringList &names, int &count, const QString &logPath,
                           short &handle);

    // Replaces the grid's rows and columns with the sheet of that index
    // (from 0) of an open workbook. False, with the grid left as it was,
    // for a handle not open or an index not in the workbook.
    bool importExcelSheet(short handle, int index, spread::SpreadModel &sheet);

    void close(short handle);

    // Why the last call failed, for the log and the tests.
    QString lastError() const { return m_error; }

    struct Book;

private:
    std::map<short, std::unique_ptr<Book>> m_books;
    short m_nextHandle = 0;
    QString m_error;
};
