#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QPrinter;

// Our chart control: named values drawn as bars, a line or both, a page
// of values at a time, on a QChart. The window that carries it sets the
// options and asks for a page; nothing is drawn until it does.
class GraphChart : public QChartView {
    Q_OBJECT
public:
    enum GraphType { Bars = 0, Line = 1, BarsAndLine = 2 };

    explicit GraphChart(QWidget *parent = nullptr);

    void addData(double value, const QString &name);
    void clear();
    int dataCount() const { return static_cast<int>(m_values.size()); }
    // Pages at the present values per page; 0 without values.
    short pageCount() const;
    // Draws a page (clamped to the pages there are); without one, the page
    // drawn last.
    void draw(short page);
    void draw();
    short drawnPage() const { return m_page; }
    // Prints the chart on one page of the named printer ("" the default).
    bool print(const QString &printerName = QString());

    void fillGraphTypes(QComboBox *list) const;
    void fillDataUnits(QComboBox *list) const;

    void setMaxCols(short values) { m_maxCols = values < 1 ? 1 : values; }
    short maxCols() const { return m_maxCols; }
    // In twips, as the window's other sizes.
    void setBottomMargin(long twips) { m_bottomMargin = twips < 0 ? 0 : twips; }
    long bottomMargin() const { return m_bottomMargin; }
    void setGraphType(long type) { m_type = type; }
    long graphType() const { return m_type; }
    void setDataUnit(long unit) { m_unit = unit; }
    long dataUnit() const { return m_unit; }
    void setBarColor(const QColor &c) { m_barColor = c; }
    QColor barColor() const { return m_barColor; }
    void setLineColor(const QColor &c) { m_lineColor = c; }
    QColor lineColor() const { return m_lineColor; }
    void setShowValues(bool on) { m_showValues = on; }
    bool showValues() const { return m_showValues; }
    void setHorizontalLines(bool on) { m_hLines = on; }
    bool horizontalLines() const { return m_hLines; }
    void setFilledBars(bool on) { m_filledBars = on; }
    bool filledBars() const { return m_filledBars; }
    void setRotatedLabels(bool on) { m_rotated = on; }
    bool rotatedLabels() const { return m_rotated; }

    // The names and values on the page drawn last, values in the data unit.
    QStringList drawnNames() const { return m_drawnNames; }
    QList<double> drawnValues() const { return m_drawnValues; }

    // Tests send the printout to a file instead of a printer.
    using PrinterSetup = std::function<void(QPrinter &)>;
    static PrinterSetup setPrinterSetup(PrinterSetup setup);

private:
    double unitDivisor() const;

    QList<double> m_values;
    QStringList m_names;
    short m_maxCols = 50;
    long m_bottomMargin = 500;
    long m_type = Bars;
    long m_unit = 0;
    QColor m_barColor = Qt::red;
    QColor m_lineColor = Qt::blue;
    bool m_showValues = false;
    bool m_hLines = true;
    bool m_filledBars = true;
    bool m_rotated = false;
    short m_page = 1;
    QStringList m_drawnNames;
    QList<double> m_drawnValues;
};
