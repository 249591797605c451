#pragma once

#include "grid/print/hfeditortable.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

namespace spread {
class SpreadGrid;
}

// Edits the current job's page header or footer as nine lines of a left, a
// centre and a right text, each with its own font, and page-number cells.
// Changes reach the job's grid only; nothing is stored.
class FrmSPPrint_HeaderFooter : public QDialog {
    Q_OBJECT
public:
    explicit FrmSPPrint_HeaderFooter(QWidget *parent = nullptr);
    ~FrmSPPrint_HeaderFooter() override;

    static FrmSPPrint_HeaderFooter *instance();

    void InitSpread();
    void GetHeaderDetail(const QString &detailtext);
    QString GetCellData(short Col, short Row);
    void SaveConfiguration();

    // The right mouse button released over the table: the active cell gets
    // or loses its page number.
    void TogglePageNumber();
    // The font button beside a text cell took a font.
    void SetCellFont(int col, int row, const QFont &font);

    std::array<QRadioButton *, 2> Option3{}; // Header Text, FooterText
    QPushButton *Command1 = nullptr; // OK
    QPushButton *Command2 = nullptr; // Cancel
    QPushButton *Command3 = nullptr; // Save Header/Footer Text
    QPushButton *Command4 = nullptr; // Reset Text
    QPushButton *Command5 = nullptr; // 기본값
    spread::SpreadGrid *fpSpread1 = nullptr;

private:
    void applyToChoice(int n);
    void resetText();
    void fontButton(int col, int row);
    void tableToGrid();
    void fitRowHeight(int row);
    void gridToTable();
    bool editingHeader() const;

    printing::HeaderFooterTable m_table;
};
