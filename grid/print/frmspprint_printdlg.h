#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The print dialog over the preview: the nine print options (stored for the
// calling window at each click), what to print, the printer set-up, the
// page setup and the print itself.
class FrmSPPrint_PrintDlg : public QDialog {
    Q_OBJECT
public:
    explicit FrmSPPrint_PrintDlg(QWidget *parent = nullptr);
    ~FrmSPPrint_PrintDlg() override;

    static FrmSPPrint_PrintDlg *instance();

    // Prints the job's grid with the chosen range; true when pages went to
    // the printer.
    bool PrintSpread();

    std::array<QRadioButton *, 4> Option1{};
    std::array<QLineEdit *, 2> Text1{};
    std::array<QCheckBox *, 9> Check1{};
    QPushButton *Command1 = nullptr; // 세부설정
    QPushButton *Command2 = nullptr; // 인쇄
    QPushButton *Command3 = nullptr; // 닫기
    QPushButton *Command4 = nullptr; // 프린터 설정

    // The print button's work, without the dialog's own closing when
    // printing failed.
    void PrintClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void optionClicked(int n, bool on);
    void rangeClicked(int n);
};
