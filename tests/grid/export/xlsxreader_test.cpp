/*
 * Tests the xlsx reader against workbooks built entry by entry with libzip, plus one written by
 * libxlsxwriter. The fixture's write packs a map of part names to XML into a zip inside a
 * temporary folder. customerBook builds a three-sheet workbook whose sheets map to parts through
 * relationships that are out of numeric order. The tests cover listing sheets and fetching them by
 * index and name, how each cell type reads back, addresses inferred for cells without them, and
 * the errors given for files that cannot be read.
 */
#include "grid/export/xlsxreader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xlsxwriter.h>
#include <zip.h>

namespace {

// Namespaces placed on the workbook and sheet parts; customerBook binds the relationship namespace
// to the rel prefix.
const QByteArray kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

QByteArray worksheet(const QByteArray &rows)
{
    // Wraps the given row XML in a worksheet element that carries the main namespace.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMainNs + "\"><sheetData>" + rows
           + "</sheetData></worksheet>";
}

// Workbooks written part by part, so that each test shows the XML it reads.
class XlsxReaderTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QMap<QString, QByteArray> &parts)
    {
        const QString path = m_dir.filePath(name);
        int err = 0;
        zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_NE(zip, nullptr);
        for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
            zip_source_t *src = zip_source_buffer(zip, it.value().constData(), it.value().size(), 0);
            EXPECT_GE(zip_file_add(zip, it.key().toUtf8().constData(), src, ZIP_FL_ENC_UTF_8), 0);
        }
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }

    // Three sheets whose parts are not numbered in the workbook's order, a
    // second relationship prefix, shared strings with runs and phonetic
    // guides.
    QString customerBook()
    {
        QMap<QString, QByteArray> parts;
        // Three sheets whose ids point to sheet2, sheet1 and sheet3 in that order, so the first
        // listed sheet is read from sheet2.xml.
        parts["xl/workbook.xml"] =
            "<workbook xmlns=\"" + kMainNs + "\" xmlns:rel=\"" + kRelNs + "\"><sheets>"
            "<sheet name=\"안내\" sheetId=\"1\" rel:id=\"rId7\"/>"
            "<sheet name=\"고객\" sheetId=\"2\" rel:id=\"rId3\"/>"
            "<sheet name=\"Empty\" sheetId=\"3\" rel:id=\"rId9\"/>"
            "</sheets></workbook>";
        // One target is absolute from the package root and the others are relative to xl/, so both
        // forms have to resolve to the same folder.
        parts["xl/_rels/workbook.xml.rels"] =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId3\" Target=\"worksheets/sheet1.xml\" Type=\"worksheet\"/>"
            "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/sheet2.xml\" Type=\"worksheet\"/>"
            "<Relationship Id=\"rId9\" Target=\"worksheets/sheet3.xml\" Type=\"worksheet\"/>"
            "</Relationships>";
        // The second string keeps its leading and trailing blanks, and the third is split into
        // runs with a phonetic guide whose text is not joined in.
        parts["xl/sharedStrings.xml"] =
            "<sst xmlns=\"" + kMainNs + "\">"
            "<si><t>이름</t></si>"
            "<si><t xml:space=\"preserve\"> 전화 </t></si>"
            "<si><r><t>김</t></r><r><rPr><b/></rPr><t>민준</t></r><rPh sb=\"0\" eb=\"1\"><t>キム</t></rPh></si>"
            "</sst>";
        // Row 3 is absent and AA4 sits in column 27, which gives lastRow 4 and lastCol 27; row 2
        // covers inline, number, formula-with-stored-text and boolean cells.
        parts["xl/worksheets/sheet1.xml"] = worksheet(
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>010-1234-5678</t></is></c>"
            "<c r=\"C2\"><v>1500.5</v></c><c r=\"D2\" t=\"str\"><f>A2</f><v>김민준</v></c>"
            "<c r=\"E2\" t=\"b\"><v>1</v></c></row>"
            "<row r=\"4\"><c r=\"AA4\" t=\"n\"><v>-3</v></c></row>");
        parts["xl/worksheets/sheet2.xml"] = worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>첫 장</t></is></c></row>");
        parts["xl/worksheets/sheet3.xml"] = worksheet("");
        return write("customers.xlsx", parts);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(XlsxReaderTest, ListsSheetsAndReadsOneByName)
{
    XlsxWorkbook book;
    ASSERT_TRUE(book.open(customerBook())) << book.error().toStdString();
    EXPECT_EQ(book.sheetNames(), (QStringList{"안내", "고객", "Empty"}));

    // Index 0 is the first sheet listed in the workbook, which is stored in sheet2.xml.
    const XlsxSheet first = book.sheet(0);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.text(1, 1), "첫 장") << "the part comes from the relationship, not the position";

    const XlsxSheet sheet = book.sheet("고객");
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    EXPECT_EQ(sheet.sheetName, "고객");

    struct Case {
        const char *name;
        int row, col;
        QString text;
        bool isNumber;
    };
    // Only untyped and n-typed cells count as numbers, so the boolean reads as "1" without being a
    // number.
    const Case cases[] = {
        {"shared string", 1, 1, "이름", false},
        {"shared string keeps its blanks", 1, 2, " 전화 ", false},
        {"runs joined, phonetic guide left out", 2, 1, "김민준", false},
        {"inline string", 2, 2, "010-1234-5678", false},
        {"number as written", 2, 3, "1500.5", true},
        {"formula's stored text", 2, 4, "김민준", false},
        {"boolean", 2, 5, "1", false},
        {"column past Z", 4, 27, "-3", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const XlsxCell *cell = sheet.cell(c.row, c.col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text, c.text);
        EXPECT_EQ(cell->isNumber, c.isNumber);
    }
    // Row 3 has no cells, so cell returns null and text returns an empty string.
    EXPECT_EQ(sheet.cell(3, 1), nullptr);
    EXPECT_EQ(sheet.text(3, 1), "");
    EXPECT_EQ(sheet.lastRow(), 4);
    EXPECT_EQ(sheet.lastCol(), 27);

    // A sheet with empty sheetData reads without error and has no rows.
    const XlsxSheet empty = book.sheet("Empty");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.lastRow(), 0);
}

TEST_F(XlsxReaderTest, CellsWithoutAddressesFollowThePreviousOne)
{
    QMap<QString, QByteArray> parts;
    parts["xl/workbook.xml"] = "<workbook xmlns=\"" + kMainNs + "\"><sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>";
    // Trace: row 1 has no r, so its cells go to A1 and B1; row 5 starts at C5 and the next cell
    // becomes D5; the last row follows as row 6 and starts at A6.
    parts["xl/worksheets/sheet1.xml"] = worksheet(
        "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>2</v></c></row>"
        "<row r=\"5\"><c r=\"C5\"><v>3</v></c><c><v>4</v></c></row>"
        "<row><c><v>5</v></c></row>");
    XlsxWorkbook book;
    ASSERT_TRUE(book.open(write("plain.xlsx", parts))) << book.error().toStdString();
    const XlsxSheet sheet = book.sheet("S");
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    EXPECT_EQ(sheet.text(1, 1), "a");
    EXPECT_EQ(sheet.text(1, 2), "2");
    EXPECT_EQ(sheet.text(5, 3), "3");
    EXPECT_EQ(sheet.text(5, 4), "4");
    EXPECT_EQ(sheet.text(6, 1), "5");
    EXPECT_EQ(sheet.cells.size(), 5);
}

TEST_F(XlsxReaderTest, ReadsWhatTheExcelWriterWrites)
{
    const QString path = m_dir.filePath("written.xlsx");
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *first = workbook_add_worksheet(wb, "목록");
    lxw_worksheet *second = workbook_add_worksheet(wb, "고객명단");
    // libxlsxwriter counts rows and columns from 0, so (1, 1) is B2 and reads back at (2, 2).
    worksheet_write_string(first, 0, 0, "x", nullptr);
    worksheet_write_string(second, 0, 0, "똠양꿍 뷁", nullptr);
    worksheet_write_number(second, 1, 1, 42, nullptr);
    // workbook_close writes the file, and it has to succeed before the reader opens the file.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    XlsxWorkbook book;
    ASSERT_TRUE(book.open(path)) << book.error().toStdString();
    EXPECT_EQ(book.sheetNames(), (QStringList{"목록", "고객명단"}));
    const XlsxSheet sheet = book.sheet("고객명단");
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    EXPECT_EQ(sheet.text(1, 1), "똠양꿍 뷁");
    EXPECT_EQ(sheet.text(2, 2), "42");
    EXPECT_TRUE(sheet.cell(2, 2)->isNumber);
}

TEST_F(XlsxReaderTest, ReportsWhatItCannotRead)
{
    QFile text(m_dir.filePath("notes.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("name,phone\n");
    text.close();

    QMap<QString, QByteArray> noBook;
    noBook["docProps/app.xml"] = "<Properties/>";
    QMap<QString, QByteArray> broken;
    broken["xl/workbook.xml"] = "<workbook xmlns=\"" + kMainNs + "\"><sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>";
    // The c element is never closed, so the sheet XML fails to parse even though the workbook part
    // is readable.
    broken["xl/worksheets/sheet1.xml"] = "<worksheet><sheetData><row><c><v>1</v></row>";

    struct Case {
        const char *name;
        QString path;
        bool opens;
    };
    // Only the broken-sheet case opens, and in every case reading the first sheet fails with an
    // error text, both through XlsxWorkbook and through ReadXlsxFirstSheet.
    const Case cases[] = {
        {"missing file", m_dir.filePath("none.xlsx"), false},
        {"not a zip", text.fileName(), false},
        {"zip without a workbook", write("nobook.xlsx", noBook), false},
        {"broken sheet XML", write("broken.xlsx", broken), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XlsxWorkbook book;
        EXPECT_EQ(book.open(c.path), c.opens);
        // The error is empty exactly when open succeeds.
        EXPECT_EQ(book.error().isEmpty(), c.opens);
        const XlsxSheet sheet = book.sheet(0);
        EXPECT_FALSE(sheet.ok);
        EXPECT_FALSE(sheet.error.isEmpty());
        const XlsxSheet first = ReadXlsxFirstSheet(c.path);
        EXPECT_FALSE(first.ok);
        EXPECT_FALSE(first.error.isEmpty());
    }

    XlsxWorkbook book;
    ASSERT_TRUE(book.open(customerBook()));
    const XlsxSheet missing = book.sheet("고객2");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains("고객2"));
    // Indexes 3 and -1 lie outside the three sheets numbered 0 to 2.
    EXPECT_FALSE(book.sheet(3).ok);
    EXPECT_FALSE(book.sheet(-1).ok);
}
