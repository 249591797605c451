#pragma once

#include "grid/export/sheetimport.h"
#include "records/importcustomers.h"

#include <QList>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace spread {
class SpreadGrid;
}

// "자료 가져오기": customers from a sheet of an Excel workbook. The sheet is
// copied into the grid, its first row gives the column headers the 13
// field lists offer, and CustomerImport does the run. An MDI child with one
// instance; the file path and the skip/overwrite choice are remembered
// (g_sAppTitle, section "DataImp").
class FrmTool_ImpData : public QWidget {
    Q_OBJECT
public:
    explicit FrmTool_ImpData(QWidget *parent = nullptr);
    ~FrmTool_ImpData() override;

    // The controls, by their names, for the tests.
    QLineEdit *txtPathExcel() const { return m_txtPathExcel; }
    QPushButton *btnGetXLSFile() const { return m_btnGetXLSFile; }
    QComboBox *cmbSheet() const { return m_cmbSheet; }
    QLineEdit *txtStartRow() const { return m_txtStartRow; }
    QLineEdit *txtEndRow() const { return m_txtEndRow; }
    QLabel *lblDataCnt() const { return m_lblDataCnt; }
    spread::SpreadGrid *spList() const { return m_spList; }
    QComboBox *cmbEditMode() const { return m_cmbEditMode; }
    QPushButton *btnImport() const { return m_btnImport; }
    QPushButton *btnClose() const { return m_btnClose; }
    QProgressBar *ProgressBar1() const { return m_progressBar1; }
    QLabel *lblCol1(int i) const { return m_lblCol1.value(i); }
    QComboBox *cmbColumn(int i) const { return m_cmbColumn.value(i); }
    QPlainTextEdit *txtLog() const { return m_txtLog; }
    short workbookHandle() const { return m_iWorkbook; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Form_Load();
    QString ShowOpenDialog(const QString &sCurPath, const QString &sFilter, const QString &sTitle);
    void btnGetXLSFile_Click();
    void OpenExcelFile(const QString &sPath);
    void LoadExcelSheet(short iIndex);
    void FillColumnCombos();
    void AutoMatchColumns();
    void btnImport_Click();
    void ImportExl_Product(bool bCheckOnly);
    void CheckFieldLength(QString &sValue, short iMaxBytes, const QString &sName, int lRow);
    void AddLog(const QString &sText);
    void syncImport();

    bool m_loaded = false;
    short m_iWorkbook = -1;
    ExcelSheetImport m_sheets;
    std::unique_ptr<CustomerImport> m_import;

    QLineEdit *m_txtPathExcel = nullptr;
    QPushButton *m_btnGetXLSFile = nullptr;
    QComboBox *m_cmbSheet = nullptr;
    QLineEdit *m_txtStartRow = nullptr;
    QLineEdit *m_txtEndRow = nullptr;
    QLabel *m_lblDataCnt = nullptr;
    spread::SpreadGrid *m_spList = nullptr;
    QComboBox *m_cmbEditMode = nullptr;
    QPushButton *m_btnImport = nullptr;
    QPushButton *m_btnClose = nullptr;
    QProgressBar *m_progressBar1 = nullptr;
    QList<QLabel *> m_lblCol1;
    QList<QComboBox *> m_cmbColumn;
    QPlainTextEdit *m_txtLog = nullptr;
};
