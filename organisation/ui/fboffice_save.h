#pragma once

#include "shell/ui/recorddialogbase.h"

class QPushButton;

// The branch dialog (지사등록): fields 0 code, 1 name, 2 representative,
// 3 business or resident number, 4 telephone, 5 fax, 6 mobile, 7 zip code
// with its button, 8 and 9 address, 10 memo, 11 reclaim days, 12 point
// unit. Calls back SyncUpdateOffice on fBOffice_Admin and fBOffice_Search.
class fBOffice_Save : public RecordDialogBase {
    Q_OBJECT
public:
    explicit fBOffice_Save(QWidget *parent = nullptr);

    // The zip button beside field 7 (btnCharge(7)).
    QPushButton *btnCharge() const { return m_btnCharge; }
    void btnCharge_Click();

protected:
    void SetFieldLength() override;
    void DispRec(int iCode) override;
    bool SaveRec() override;
    QList<RequiredField> requiredFields() override;
    bool FieldKeyPress(int index, QKeyEvent *e) override;
    void FieldValidate(int index) override;
    void FieldChange(int index) override;

private:
    QPushButton *m_btnCharge = nullptr;
};
