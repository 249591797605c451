/*
 * Tests ExcelSheetImport against workbooks built on the fly in a per-test temporary folder: .xls
 * files from xlsfixture, and .xlsx files from the program's own WriteSheetWorkbook export. A
 * caller first lists a file's sheets with getExcelSheetList, which fills the names and count, can
 * write a CP949 log, and hands back a handle. It then copies one sheet, by zero-based index, into
 * a SpreadModel with importExcelSheet, and close releases the handle. expectCustomerSheet holds
 * the shared expectations, so both file kinds must give the same grid. Other tests cover
 * isExcelFile's three answers and failures that leave the handle at -1 and the grid untouched.
 */
#include "grid/export/sheetimport.h"

#include "controls/spread/spreadmodel.h"
#include "grid/export/sheetworkbook.h"
#include "grid/xlsfixture.h"
#include "platform/cp949.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using spread::CellType;
using spread::SpreadModel;

namespace {

// Builds a QString from this file's UTF-8 literals so that Korean texts compare as characters, not
// bytes.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// A customer sheet as users make them: Korean headers, one header that is a
// number, phone numbers as texts and as numbers, gaps.
xlsfixture::Rows customerRows()
{
    // Row 1, column 4 is the number header 2024; row 3 holds the phone as the number 1012345678 in
    // column 2; row 4 has only three cells, so its column 4 is never written.
    return {
        {"성명", "핸드폰", "주소 일반", 2024},
        {"김철수", "010-1234-5678", "서울 강남구", 12.5},
        {"", 1012345678, "", ""},
        {"이영희", "", "부산 해운대구"},
    };
}

class SheetImportTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot return from a function
    // returning a value; after a failed write the path still comes back, and the import that
    // follows fails where it is visible.
    QString writeXls(const QString &name, const std::vector<xlsfixture::Sheet> &sheets)
    {
        const QString p = path(name);
        EXPECT_TRUE(xlsfixture::write(p, sheets));
        return p;
    }

    // The same rows written by our own export, as an .xlsx.
    QString writeXlsx(const QString &name, const xlsfixture::Rows &rows, const QString &sheetName)
    {
        // Sizes the model to the widest row, so short rows such as the customer sheet's last one
        // leave their remaining cells blank.
        SpreadModel m;
        int cols = 0;
        for (const auto &r : rows)
            cols = std::max(cols, static_cast<int>(r.size()));
        m.setMaxCols(cols);
        m.setMaxRows(static_cast<int>(rows.size()));
        // The model is addressed as (col, row) from 1, so rows[r][c] goes to (c + 1, r + 1).
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
                const xlsfixture::Cell &cell = rows[r][c];
                if (cell.number) {
                    // Numbers become Number cells with one decimal place; the expectations still
                    // read "2024", not "2024.0", after import.
                    m.setCellType(c + 1, r + 1, CellType::Number);
                    m.setTypeNumberDecPlaces(c + 1, r + 1, 1);
                    // Writes up to 15 significant digits in 'g' form, so 1012345678 stays whole
                    // (not 1.01e+09) and 12.5 stays "12.5".
                    m.setText(c + 1, r + 1, QString::number(*cell.number, 'g', 15));
                } else {
                    m.setText(c + 1, r + 1, cell.text);
                }
            }
        SheetWorkbookRequest request;
        request.path = path(name);
        request.sheetName = sheetName;
        // With headerRows false the first fixture row is written among the cells, which is where
        // expectCustomerSheet reads the headers, at row 1.
        request.headerRows = false;
        EXPECT_TRUE(WriteSheetWorkbook(m, request).ok);
        return request.path;
    }

    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        // The QFile is closed by its destructor when the function returns, which flushes the bytes
        // before any test reads the file.
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // Each test gets its own directory, removed with the fixture, so file names such as "t.xls"
    // can repeat across tests.
    QTemporaryDir m_dir;
};

// Checks the customer sheet as read back; the model's text and cellType take (col, row), so
// text(2, 3) is the phone given as a number in the third fixture row.
void expectCustomerSheet(const SpreadModel &m)
{
    EXPECT_EQ(m.maxCols(), 4);
    EXPECT_EQ(m.dataRowCnt(), 4);
    EXPECT_EQ(m.text(1, 1), u8("성명"));
    EXPECT_EQ(m.text(3, 1), u8("주소 일반"));
    EXPECT_EQ(m.text(2, 2), u8("010-1234-5678"));
    EXPECT_EQ(m.text(1, 4), u8("이영희"));
    // The empty string in the third row reads back as a null QString, not as a blank text.
    EXPECT_EQ(m.text(1, 3), QString());
    // Numbers keep their digits and lose no zeros at the front they never had.
    EXPECT_EQ(m.cellType(4, 1), CellType::Number);
    EXPECT_EQ(m.text(4, 1), u8("2024"));
    EXPECT_EQ(m.text(4, 2), u8("12.5"));
    // The phone typed as a number comes back as a Number cell, while the same kind of phone typed
    // as text at (2, 2) must stay text.
    EXPECT_EQ(m.cellType(2, 3), CellType::Number);
    EXPECT_EQ(m.text(2, 3), u8("1012345678"));
    EXPECT_NE(m.cellType(1, 1), CellType::Number);
    EXPECT_NE(m.cellType(2, 2), CellType::Number);
}

TEST_F(SheetImportTest, XlsSheetsAreListedLoggedAndCopied)
{
    // Two sheets, so sheet indexes 0 and 1 can both be imported through one handle.
    const QString file = writeXls(u8("고객.xls"), {{u8("고객명단"), customerRows()},
                                                  {u8("Sheet2"), {{"a", "b"}, {1, 2}}}});
    ASSERT_EQ(ExcelSheetImport::isExcelFile(file), ExcelSheetImport::Readable);

    ExcelSheetImport import;
    QStringList names;
    int count = 0;
    short handle = -1;
    // The "logs" subfolder does not exist yet; the test reads the log afterwards, so
    // getExcelSheetList has to create it.
    const QString log = path(QStringLiteral("logs/ILOGFILE.TXT"));
    ASSERT_TRUE(import.getExcelSheetList(file, names, count, log, handle)) << import.lastError().toStdString();
    EXPECT_EQ(names, QStringList({u8("고객명단"), u8("Sheet2")}));
    EXPECT_EQ(count, 2);
    EXPECT_GE(handle, 0);
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    // The log is decoded as CP949 and must list each sheet as "index: name" from 0, and end its
    // run with "Result: OK".
    const QString logText = platform::cp949::decode(logFile.readAll());
    EXPECT_TRUE(logText.contains(u8("0: 고객명단"))) << logText.toStdString();
    EXPECT_TRUE(logText.contains(u8("Result: OK")));

    SpreadModel m;
    ASSERT_TRUE(import.importExcelSheet(handle, 0, m)) << import.lastError().toStdString();
    expectCustomerSheet(m);

    // The second sheet replaces the first, formats included.
    m.setFontBold(-1, 2, true);
    // Importing into a used model must clear the texts and the bold set above; the second sheet's
    // two rows and two columns then set the model's size.
    ASSERT_TRUE(import.importExcelSheet(handle, 1, m));
    EXPECT_EQ(m.maxCols(), 2);
    EXPECT_EQ(m.maxRows(), 2);
    EXPECT_EQ(m.text(2, 2), u8("2"));
    EXPECT_FALSE(m.cellFormat(1, 2).bold);
}

TEST_F(SheetImportTest, XlsxFromOurExportReadsTheSame)
{
    const QString file = writeXlsx(u8("고객.xlsx"), customerRows(), u8("고객명단"));
    ASSERT_EQ(ExcelSheetImport::isExcelFile(file), ExcelSheetImport::Readable);
    ExcelSheetImport import;
    QStringList names;
    int count = 0;
    short handle = -1;
    // The export wrote a single sheet under the given name, so the list holds just that name.
    ASSERT_TRUE(import.getExcelSheetList(file, names, count, path(QStringLiteral("ILOGFILE.TXT")), handle));
    EXPECT_EQ(names, QStringList({u8("고객명단")}));
    SpreadModel m;
    ASSERT_TRUE(import.importExcelSheet(handle, 0, m)) << import.lastError().toStdString();
    expectCustomerSheet(m);
}

// Strings past one record's size go on in CONTINUE records.
TEST_F(SheetImportTest, XlsWithManyRowsReadsEveryRow)
{
    // A header row plus 3000 rows of distinct strings, so the sheet's string data runs past one
    // record.
    xlsfixture::Rows rows{{"성명", "핸드폰"}};
    for (int i = 1; i <= 3000; ++i)
        rows.push_back({u8("고객%1 홍길동").arg(i), QStringLiteral("010-%1").arg(i, 8, 10, QLatin1Char('0'))});
    const QString file = writeXls(QStringLiteral("many.xls"), {{QStringLiteral("Sheet1"), rows}});
    ExcelSheetImport import;
    QStringList names;
    int count = 0;
    short handle = -1;
    // An empty log path asks for no log.
    ASSERT_TRUE(import.getExcelSheetList(file, names, count, QString(), handle)) << import.lastError().toStdString();
    SpreadModel m;
    ASSERT_TRUE(import.importExcelSheet(handle, 0, m));
    ASSERT_EQ(m.dataRowCnt(), 3001);
    // Samples the first data row, two middle rows and the last; grid row r holds fixture i = r - 1
    // because row 1 is the header, so row 3001 holds i = 3000.
    for (int r : {2, 700, 1500, 3001}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(m.text(1, r), u8("고객%1 홍길동").arg(r - 1));
        EXPECT_EQ(m.text(2, r), QStringLiteral("010-%1").arg(r - 1, 8, 10, QLatin1Char('0')));
    }
}

TEST_F(SheetImportTest, FileTestAnswers)
{
    // A folder named like an .xls exists but cannot be read as a file, which must answer
    // CannotOpen, not NotExcel.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.xls"));
    // Eight header bytes followed by 600 filler bytes; the file opens but its contents do not make
    // a workbook, so the answer is NotExcel.
    QByteArray brokenCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    brokenCompound.append(QByteArray(600, '\x07'));
    const struct {
        const char *name;
        QString path;
        int expected;
    } cases[] = {
        {"xls", writeXls(QStringLiteral("a.xls"), {{QStringLiteral("S"), {{"x"}}}}), ExcelSheetImport::Readable},
        {"xlsx", writeXlsx(QStringLiteral("a.xlsx"), {{"x"}}, QStringLiteral("S")), ExcelSheetImport::Readable},
        {"text named .xls", writeBytes(QStringLiteral("t.xls"), "name,phone\r\n"), ExcelSheetImport::NotExcel},
        {"empty file", writeBytes(QStringLiteral("e.xls"), {}), ExcelSheetImport::NotExcel},
        {"broken compound document", writeBytes(QStringLiteral("b.xls"), brokenCompound), ExcelSheetImport::NotExcel},
        {"zip without workbook", writeBytes(QStringLiteral("z.xlsx"), QByteArray("PK\x03\x04", 4) + QByteArray(40, '\0')),
         ExcelSheetImport::NotExcel},
        {"folder", path(QStringLiteral("folder.xls")), ExcelSheetImport::CannotOpen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The expected answer is held as an int, so each enum result is compared through its
        // integer value.
        EXPECT_EQ(ExcelSheetImport::isExcelFile(c.path), c.expected);
    }
}

TEST_F(SheetImportTest, FailuresLeaveNoWorkbookAndTheGridAlone)
{
    ExcelSheetImport import;
    QStringList names{QStringLiteral("before")};
    int count = 7;
    short handle = 3;
    const QString log = path(QStringLiteral("ILOGFILE.TXT"));
    // The failed call must set the handle to -1 though it came in as 3, and must leave the names
    // as they were, not empty them.
    EXPECT_FALSE(import.getExcelSheetList(writeBytes(QStringLiteral("t.xls"), "plain text"), names, count, log, handle));
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(names, QStringList({QStringLiteral("before")}));
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    // The log is written on failure too, ending with "Result: failed".
    EXPECT_TRUE(logFile.readAll().contains("Result: failed"));

    SpreadModel m;
    m.setMaxCols(2);
    m.setMaxRows(1);
    m.setText(1, 1, QStringLiteral("kept"));
    // Handle 0 before any successful listing names no workbook.
    EXPECT_FALSE(import.importExcelSheet(0, 0, m));
    ASSERT_TRUE(import.getExcelSheetList(writeXls(QStringLiteral("a.xls"), {{QStringLiteral("S"), {{"x"}}}}), names,
                                         count, log, handle));
    // The workbook has one sheet, so index 1 is out of range.
    EXPECT_FALSE(import.importExcelSheet(handle, 1, m));
    import.close(handle);
    // After close the handle no longer works.
    EXPECT_FALSE(import.importExcelSheet(handle, 0, m));
    // None of the three failed imports may touch the grid's text or size.
    EXPECT_EQ(m.text(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(m.maxCols(), 2);
}

} // namespace
