#pragma once

#include "shell/ui/frmmain.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace callerid {

// "발신번호 표시기 포트설정": the device kind and the COM ports of the basic
// and the extension unit. OK closes the units in force and stores the
// choice; the units open with it when caller ID is next turned on.
class FrmSeeIDOptions : public QDialog {
    Q_OBJECT
public:
    explicit FrmSeeIDOptions(QWidget *owner = nullptr);

    // The main window whose units OK closes; held until the dialog closes.
    void SetMainForm(frmMain *main) { m_main = main; }

    // "사용안함" and 1 to 20 in each list, showing the stored port; with
    // nothing stored the basic unit shows 1 and the extension unit 2.
    void FillPortLists();

    QRadioButton *optPort[3];
    QComboBox *cmbCIDPortNo[2];
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmdOK_Click();

    QPointer<frmMain> m_main;
};

} // namespace callerid
