// Prints a real grid to PDF and reads the pages back with pdftotext.
#include "grid/print/gridprinter.h"
#include "grid/print/printjob.h"

#include "platform/clock.h"
#include "controls/spread/spreadmodel.h"

#include <QPrinter>
#include <QProcess>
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
