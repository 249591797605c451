/*
 * Declares the chart window that carries a GraphChart and the controls around it. Callers reach
 * each child widget through the inline getters. They fill and redraw the chart only through
 * AddData, ClearGraph and ReDrawGraph. The private handlers react to the top panel: paging,
 * printing, chart type, data unit, flags, number boxes and colors.
 */
#pragma once

#include <QString>
#include <QWidget>

#include <array>

class GraphChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// A general chart window: a caller fills it with named values (ClearGraph,
// AddData per value, ReDrawGraph) and it shows them as bars or a line, page
// by page, with the chart options on its top panel kept in the settings
// under "KeltrovGraphOCX".
class FrmQzGraph : public QWidget {
    Q_OBJECT
public:
    explicit FrmQzGraph(QWidget *parent = nullptr);
    ~FrmQzGraph() override;

    void AddData(double fData, const QString &sName);
    void ClearGraph();
    void ReDrawGraph();

    GraphChart *graph() const { return m_graph; }
    // The page the window last asked for, counted from 1.
    short currentPage() const { return m_iPage; }
    QLabel *lblPage() const { return m_lblPage; }
    QLabel *lblDataCnt() const { return m_lblDataCnt; }
    // Index must be 0 or 1; std::array's operator[] does no range check.
    QPushButton *cmdMovePage(int index) const { return m_cmdMovePage[index]; }
    // Index 0 gives m_htMax0; every other index gives m_htMax2.
    QLineEdit *htMax(int index) const { return index == 0 ? m_htMax0 : m_htMax2; }
    QToolButton *cmdRefresh() const { return m_cmdRefresh; }
    // Index 0 or 1, each button paired with the same slot of m_colors.
    QPushButton *btnColor(int index) const { return m_btnColor[index]; }
    QCheckBox *chkGrpStat(int index) const { return m_chkGrpStat[index]; }
    QComboBox *cboGraphType() const { return m_cboGraphType; }
    QComboBox *cboUnit() const { return m_cboUnit; }
    QPushButton *btnPrint() const { return m_btnPrint; }
    QPushButton *btnClose() const { return m_btnClose; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Refresh();
    void UpdatePager();
    void MovePage(int index);
    void PrintGraph();
    void GraphTypeChosen(int index);
    void DataUnitChosen(int index);
    void FlagClicked(int index);
    void NumberChanged(QLineEdit *box, const QString &key);
    void ColorClicked(int index);
    void ApplyColorButton(int index, long value);
    // The number typed in a box, read without touching any member.
    static int NumberIn(const QLineEdit *box);

    GraphChart *m_graph = nullptr;
    // Pages are counted from 1, so a new window starts on the first.
    short m_iPage = 1;
    QLabel *m_lblPage = nullptr;
    QLabel *m_lblDataCnt = nullptr;
    std::array<QPushButton *, 2> m_cmdMovePage{};
    QLineEdit *m_htMax0 = nullptr;
    QLineEdit *m_htMax2 = nullptr;
    QToolButton *m_cmdRefresh = nullptr;
    std::array<QPushButton *, 2> m_btnColor{};
    // The color values behind the two color buttons, in the same order as m_btnColor.
    std::array<long, 2> m_colors{};
    // Four option boxes, indexed as FlagClicked's argument.
    std::array<QCheckBox *, 4> m_chkGrpStat{};
    QComboBox *m_cboGraphType = nullptr;
    QComboBox *m_cboUnit = nullptr;
    QPushButton *m_btnPrint = nullptr;
    QPushButton *m_btnClose = nullptr;
    bool m_settingBox = false;
};
