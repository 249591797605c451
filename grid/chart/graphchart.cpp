/*
 * Keeps every value added and draws one page of them at a time on a QChart. Each draw rebuilds the
 * series and axes from scratch and records the names and values it showed. The values shown are
 * divided by the chosen unit's divisor. Options set through the header's setters take effect only
 * on the next draw. Printing renders the current view onto one landscape page, and a shared hook
 * can adjust the printer first.
 */
#include "grid/chart/graphchart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// One entry of the data-unit list: its caption and what stored values are divided by; its index is
// the value setDataUnit takes.
struct Unit {
    const char16_t *caption;
    double divisor;
};
constexpr Unit kUnits[] = {{u"단위없음", 1.0}, {u"천", 1e3}, {u"만", 1e4}, {u"백만", 1e6}};
constexpr const char16_t *kTypes[] = {u"막대", u"꺾은선", u"막대+꺾은선"};

// A single hook shared by every GraphChart, living for the whole program.
GraphChart::PrinterSetup &printerSetup()
{
    static GraphChart::PrinterSetup setup;
    return setup;
}

} // namespace

GraphChart::GraphChart(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->hide();
    chart()->setBackgroundRoundness(0);
}

GraphChart::PrinterSetup GraphChart::setPrinterSetup(PrinterSetup setup)
{
    // The old hook is handed back so a caller can put it back when done.
    PrinterSetup previous = std::move(printerSetup());
    printerSetup() = std::move(setup);
    return previous;
}

void GraphChart::addData(double value, const QString &name)
{
    m_values.append(value);
    m_names.append(name);
}

void GraphChart::clear()
{
    m_values.clear();
    m_names.clear();
    // The drawn copies go too, so drawnNames and drawnValues stay empty until the next draw.
    m_drawnNames.clear();
    m_drawnValues.clear();
    chart()->removeAllSeries();
    for (QAbstractAxis *axis : chart()->axes())
        chart()->removeAxis(axis), delete axis;
}

short GraphChart::pageCount() const
{
    if (m_values.isEmpty())
        return 0;
    // Rounds up: 120 values at 50 per page give (120 + 49) / 50 = 3 pages.
    const qsizetype pages = (m_values.size() + m_maxCols - 1) / m_maxCols;
    // Capped so the count fits in a short.
    return static_cast<short>(std::min<qsizetype>(pages, 32767));
}

double GraphChart::unitDivisor() const
{
    // Any unit outside the table divides by 1, as the first entry does.
    return m_unit >= 0 && m_unit < long(std::size(kUnits)) ? kUnits[m_unit].divisor : 1.0;
}

void GraphChart::fillGraphTypes(QComboBox *list) const
{
    list->clear();
    for (const char16_t *t : kTypes)
        list->addItem(QString::fromUtf16(t));
}

void GraphChart::fillDataUnits(QComboBox *list) const
{
    list->clear();
    for (const Unit &u : kUnits)
        list->addItem(QString::fromUtf16(u.caption));
}

void GraphChart::draw()
{
    draw(m_page);
}

void GraphChart::draw(short page)
{
    const short pages = pageCount();
    // A page past the end is pulled back to the last one: page 5 of 3 draws page 3. With no
    // values, pageCount is 0, and max(0, 1) still gives page 1.
    m_page = std::clamp<short>(page, 1, std::max<short>(pages, 1));

    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes())
        c->removeAxis(axis), delete axis;
    m_drawnNames.clear();
    m_drawnValues.clear();

    // Page 3 at 50 per page with 120 values covers indexes 100 to 119; the last page may be short.
    const qsizetype first = qsizetype(m_page - 1) * m_maxCols;
    const qsizetype last = std::min<qsizetype>(first + m_maxCols, m_values.size());
    const double divisor = unitDivisor();
    for (qsizetype i = first; i < last; ++i) {
        m_drawnNames.append(m_names[i]);
        m_drawnValues.append(m_values[i] / divisor);
    }

    // The bottom margin leaves room under the axis for long names.
    c->setMargins(QMargins(8, 8, 8, static_cast<int>(m_bottomMargin / 15)));

    auto *axisX = new QBarCategoryAxis;
    // With nothing to show, the axis still gets a single empty category.
    axisX->append(m_drawnNames.isEmpty() ? QStringList{QString()} : m_drawnNames);
    axisX->setLabelsAngle(m_rotated ? -90 : 0);
    axisX->setGridLineVisible(false);
    auto *axisY = new QValueAxis;
    axisY->setGridLineVisible(m_hLines);
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    if (m_unit > 0 && m_unit < long(std::size(kUnits)))
        axisY->setTitleText(QStringLiteral("(단위: ") + QString::fromUtf16(kUnits[m_unit].caption) + QLatin1Char(')'));
    // Both bounds start at 0, so the axis always takes in zero.
    double lo = 0, hi = 0;
    for (double v : m_drawnValues) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // All zeros, or an empty page, would give an empty range; this widens it to 0..1.
    if (hi == lo)
        hi = lo + 1;
    // Each bound is pushed out by 10%. Values 10 and 40 give 0..44; -5 and 20 give -5.5..22.
    axisY->setRange(lo < 0 ? lo * 1.1 : 0, hi > 0 ? hi * 1.1 : 0);
    c->addAxis(axisX, Qt::AlignBottom);
    c->addAxis(axisY, Qt::AlignLeft);

    if (m_type == Bars || m_type == BarsAndLine) {
        auto *set = new QBarSet(QString());
        for (double v : m_drawnValues)
            set->append(v);
        set->setPen(QPen(m_barColor));
        set->setBrush(m_filledBars ? QBrush(m_barColor) : QBrush(Qt::NoBrush));
        set->setLabelColor(Qt::black);
        auto *bars = new QBarSeries;
        bars->append(set);
        bars->setLabelsVisible(m_showValues);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        c->addSeries(bars);
        bars->attachAxis(axisX);
        bars->attachAxis(axisY);
    }
    if (m_type == Line || m_type == BarsAndLine) {
        auto *line = new QLineSeries;
        for (qsizetype i = 0; i < m_drawnValues.size(); ++i)
            line->append(double(i), m_drawnValues[i]);
        line->setPen(QPen(m_lineColor, 2));
        line->setPointsVisible(true);
        line->setPointLabelsVisible(m_showValues);
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        c->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
    }
}

bool GraphChart::print(const QString &printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    printer.setPageOrientation(QPageLayout::Landscape);
    // The hook runs after the name and orientation are set, so it can override either.
    if (printerSetup())
        printerSetup()(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The chart as on screen, scaled to the page and keeping its proportions.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution()).translated(
        -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    QSizeF size = QSizeF(viewport()->size());
    size.scale(page.size(), Qt::KeepAspectRatio);
    render(&painter, QRectF(page.topLeft(), size), viewport()->rect());
    // False when the printer could not be opened or the page could not be finished.
    return painter.end();
}
