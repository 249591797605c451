#pragma once

#include "shell/ui/recorddialogbase.h"

#include <QList>

class DateField;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// The store dialog (가맹점등록): fields 0 code, 1 name, 2 representative,
// 3 business or resident number, 4 type and 5 line of business, 6 telephone,
// 7 fax, 8 mobile, 9 person in charge, 10 zip code with its button, 11 and
// 12 address, 13 memo, 14 branch share, 15 member and 17 non-member rates,
// 16 point threshold, 18 terminal number; the branch list cmbOffice and the
// opening date hdField(0). Everything but btnClose lies on pnlMain, which a
// store login sees disabled, its rates and threshold hidden. Calls back
// SyncUpdateOffice2 on fBOffice2_Admin and fBOffice2_Search.
class fBOffice2_Save : public RecordDialogBase {
    Q_OBJECT
public:
    explicit fBOffice2_Save(QWidget *parent = nullptr);

    QFrame *pnlMain() const { return m_pnlMain; }
    QComboBox *cmbOffice() const { return m_cmbOffice; }
    DateField *hdField(int index) const { return index == 0 ? m_hdField : nullptr; }
    QPushButton *btnCharge() const { return m_btnCharge; }
    void btnCharge_Click();

    // A store login can save nothing: F2 and this do nothing there.
    void btnSave_Click() override;

protected:
    void SetFieldLength() override;
    void ClearFields() override;
    void DispRec(int iCode) override;
    bool SaveRec() override;
    QList<RequiredField> requiredFields() override;
    bool FieldKeyPress(int index, QKeyEvent *e) override;
    void FieldValidate(int index) override;
    void FieldChange(int index) override;

private:
    QFrame *m_pnlMain = nullptr;
    QComboBox *m_cmbOffice = nullptr;
    DateField *m_hdField = nullptr;
    QPushButton *m_btnCharge = nullptr;
    // Fields 14 to 17 with their captions and "%" labels: what a store
    // login does not see.
    QList<QWidget *> m_rateControls;
};
