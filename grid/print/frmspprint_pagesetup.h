#pragma once

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Page setup of the current job: margins in inches, orientation and the
// preview's zoom, stored for the calling window on OK; opens the
// header/footer editor.
class FrmSPPrint_PageSetup : public QDialog {
    Q_OBJECT
public:
    explicit FrmSPPrint_PageSetup(QWidget *parent = nullptr);
    ~FrmSPPrint_PageSetup() override;

    static FrmSPPrint_PageSetup *instance();

    // A margin box's number, every unfilled position taken as 0.
    static double boxInches(const QLineEdit *box);

    std::array<QRadioButton *, 2> porientation{};
    std::array<QLineEdit *, 4> pagemargin{}; // left, right, top, bottom
    QComboBox *Combo1 = nullptr;
    QPushButton *Command1 = nullptr; // 머릿말/꼬릿말 변경
    std::array<QPushButton *, 2> Command2{}; // OK, Cancel

    void OkClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
