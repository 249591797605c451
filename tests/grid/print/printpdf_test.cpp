// Prints a real grid to PDF and reads the pages back with pdftotext.
#include "grid/print/gridprinter.h"
#include "grid/print/printjob.h"

#include "platform/clock.h"
#include "controls/spread/spreadmodel.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace printing;

namespace {

QString pdfText(const QString &pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    // pdftotext separates pages with form feeds.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, "-"});
    p.waitForFinished(30000);
    return static_cast<int>(QString::fromUtf8(p.readAllStandardOutput()).count(QLatin1Char('\f')));
}

} // namespace

TEST(GridPrinterPdf, KoreanListPrintsOnCountedPagesWithHeadersAndFooters)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    platform::clock::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));

    spread::SpreadModel m;
    m.setMaxCols(4);
    m.setMaxRows(130);
    m.setText(1, 0, "지점");
    m.setText(2, 0, "고객명");
    m.setText(3, 0, "전화번호");
    m.setText(4, 0, "포인트");
    for (int r = 1; r <= 130; ++r) {
        m.setText(1, r, r <= 70 ? "강남지점" : "서초지점");
        m.setText(2, r, QStringLiteral("고객%1").arg(r, 3, 10, QLatin1Char('0')));
        m.setText(3, r, QStringLiteral("010-1234-%1").arg(r, 4, 10, QLatin1Char('0')));
        m.setText(4, r, QString::number(r * 100));
    }
    m.setColWidth(-1, 14);
    m.setColMerge(1, 1);
    // A span that reaches over the first page break.
    m.setText(3, 40, "두줄에걸친칸");

    spread::PrintSettings &ps = m.printSettings();
    ps.header = BuildPrintHeader("고객관리", "본사지점", "");
    ps.footer = BuildPrintFooter("", true, platform::clock::today());

    GridPrinter layout(m, QPageSize(QPageSize::A4));
    layout.layout();
    ASSERT_GE(layout.pageCount(), 3);
    const int breakRow = layout.pageRows(2).front();
    m.addCellSpan(3, breakRow - 1, 1, 2);
    m.setText(3, breakRow - 1, "걸친칸");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    GridPrinter p(m, QPageSize(QPageSize::A4));
    p.layout();
    std::vector<int> all;
    for (int i = 1; i <= p.pageCount(); ++i)
        all.push_back(i);
    ASSERT_TRUE(p.print(printer, all));

    ASSERT_EQ(pdfPages(pdf), p.pageCount());
    for (int page = 1; page <= p.pageCount(); ++page) {
        const QString text = pdfText(pdf, page);
        SCOPED_TRACE(page);
        EXPECT_TRUE(text.contains("고객관리"));
        EXPECT_TRUE(text.contains("본사지점"));
        EXPECT_TRUE(text.contains("고객명")); // column headers on every page
        EXPECT_TRUE(text.contains(QStringLiteral("Page:%1").arg(page)));
        EXPECT_TRUE(text.contains("출력일:2026.12.14"));
        const auto rows = p.pageRows(page);
        EXPECT_TRUE(text.contains(QStringLiteral("고객%1").arg(rows.front(), 3, 10, QLatin1Char('0'))));
        EXPECT_TRUE(text.contains(QStringLiteral("고객%1").arg(rows.back(), 3, 10, QLatin1Char('0'))));
    }
    // The merged branch column shows its value once per page, never across a break.
    EXPECT_EQ(pdfText(pdf, 1).count("강남지점"), 1);
    EXPECT_EQ(pdfText(pdf, 2).count("강남지점"), 1);
    // The span cut at the break shows on both pages.
    EXPECT_TRUE(pdfText(pdf, 1).contains("걸친칸"));
    EXPECT_TRUE(pdfText(pdf, 2).contains("걸친칸"));

    // Only some pages: a page range prints just those.
    const QString part = dir.filePath("part.pdf");
    printer.setOutputFileName(part);
    ASSERT_TRUE(p.print(printer, {2}));
    EXPECT_EQ(pdfPages(part), 1);
    EXPECT_TRUE(pdfText(part, 1).contains("Page:2"));
    // Nothing to print is no success.
    EXPECT_FALSE(p.print(printer, {p.pageCount() + 1}));
}

namespace {

struct PdfWord {
    QString text;
    QRectF box; // points, from the page's top-left corner
};

// The words of a page as pdftotext places them, whatever a clip hides.
std::vector<PdfWord> pdfWords(const QString &pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

} // namespace

// A list of more than 10,000 rows printed with row headers of the designed
// width (4 characters): each row number stands whole inside its header, on
// the first page, where 10,000 begins and on the last; a number wider than
// its column prints as '#'s, never as the digits that fit.
TEST(GridPrinterPdf, RowNumbersPrintWholeAndATooWideNumberAsHashes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const int rows = 10005;
    spread::SpreadModel m;
    m.setMaxCols(2);
    m.setMaxRows(rows);
    m.setCellType(2, spread::All, spread::CellType::Number);
    m.setTypeNumberDecPlaces(2, spread::All, 0);
    m.setTypeNumberShowSep(2, spread::All, true);
    for (int r = 1; r <= rows; ++r) {
        m.setText(1, r, QStringLiteral("고객%1").arg(r));
        m.setText(2, r, QString::number(r));
    }
    m.setText(2, rows, QStringLiteral("19096113000"));
    m.setColWidth(2, 8);
    ASSERT_EQ(m.colWidth(0), 4);

    GridPrinter p(m, QPageSize(QPageSize::A4));
    p.layout();
    const std::vector<int> pages{1, p.pageOfRow(9999), p.pageOfRow(10000), p.pageCount()};
    QTemporaryDir dir;
    const QString pdf = dir.filePath("long.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(p.print(printer, pages));

    const double left = p.gridArea().left();
    const double right = left + p.rowHeaderWidth() * p.scale();
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        SCOPED_TRACE(pages[static_cast<std::size_t>(i)]);
        const std::vector<int> printed = p.pageRows(pages[static_cast<std::size_t>(i)]);
        int seen = 0;
        for (const PdfWord &w : pdfWords(pdf, i + 1)) {
            bool number = false;
            const int row = w.text.toInt(&number);
            if (!number || w.box.left() > right + 20 || row < printed.front() || row > printed.back())
                continue;
            ++seen;
            EXPECT_GE(w.box.left(), left) << w.text.toStdString();
            EXPECT_LE(w.box.right(), right) << w.text.toStdString();
        }
        EXPECT_EQ(seen, static_cast<int>(printed.size())) << "every row's number";
    }
    const QString last = pdfText(pdf, static_cast<int>(pages.size()));
    EXPECT_TRUE(last.contains(QStringLiteral("10,004")));
    EXPECT_TRUE(last.contains(QStringLiteral("####")));
    EXPECT_FALSE(last.contains(QStringLiteral("113,000"))) << last.toStdString();
}

// Text cells narrower than their texts print them shortened inside the cell,
// '…' where the rest would be (at the start of a right-aligned one), never
// the whole text cut at the cell's edge; a text that fits prints whole.
TEST(GridPrinterPdf, ATextWiderThanItsCellPrintsShortenedInsideIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char *name;
        QString text;
        spread::HAlign align;
        QString starts; // what the printed text starts and ends with
        QString ends;
    } cases[] = {
        {"an order number, left", QStringLiteral("0000000000001"), spread::HAlign::Left, ellipsis, QStringLiteral("001")},
        {"a name, left", QStringLiteral("김민준 박지훈 최수아 강하은"), spread::HAlign::Left, QStringLiteral("김민준"), ellipsis},
        {"a phone, right", QStringLiteral("010-4567-8901"), spread::HAlign::Right, ellipsis, QStringLiteral("901")},
        {"an address, centred", QStringLiteral("서울 강남구 역삼1동 620-3"), spread::HAlign::Center, QStringLiteral("서울"),
         ellipsis},
        {"a name that fits", QStringLiteral("박지훈"), spread::HAlign::Left, QStringLiteral("박지훈"), QStringLiteral("박지훈")},
    };
    const int cols = static_cast<int>(std::size(cases));
    spread::SpreadModel m;
    m.setMaxCols(cols);
    m.setMaxRows(1);
    for (int c = 1; c <= cols; ++c) {
        m.setText(c, 1, cases[c - 1].text);
        m.setTypeHAlign(c, spread::All, cases[c - 1].align);
        m.setColWidth(c, 8);
    }
    GridPrinter p(m, QPageSize(QPageSize::A4));
    p.layout();
    ASSERT_EQ(p.pageCount(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("narrow.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(p.print(printer, {1}));

    const std::vector<PdfWord> words = pdfWords(pdf, 1);
    double left = p.gridArea().left() + p.rowHeaderWidth() * p.scale();
    for (int c = 1; c <= cols; ++c) {
        const auto &k = cases[c - 1];
        SCOPED_TRACE(k.name);
        const double right = left + p.columnWidth(c) * p.scale();
        // The row's words whose middle is in the column; the column header
        // prints letters only.
        QStringList printed;
        for (const PdfWord &w : words) {
            const double mid = w.box.center().x();
            if (mid > left && mid < right && w.box.top() > p.gridArea().top() + 8) {
                printed << w.text;
                EXPECT_GE(w.box.left(), left - 0.5) << w.text.toStdString();
                EXPECT_LE(w.box.right(), right + 0.5) << w.text.toStdString();
            }
        }
        const QString text = printed.join(QLatin1Char(' '));
        EXPECT_TRUE(text.startsWith(k.starts)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(k.ends)) << text.toStdString();
        if (k.starts != k.text) {
            EXPECT_LT(text.size(), k.text.size()) << text.toStdString();
        }
        left = right;
    }
}
