#pragma once

#include "shell/ui/recorddialogbase.h"

class QPushButton;

// The customer dialog "고객관리 등록": fields 0 to 16 of t_customer, codes
// always automatic unless the settings say otherwise (chkAuto is hidden),
// the card number shown grouped, the name copied into the short name, and
// the two zip fields completed through the zip-code window. Calls back
// fBCust_Admin, fSSale and fBCust_Search (which also gets the name and key
// as the search result).
class fBCust_Save : public RecordDialogBase {
    Q_OBJECT
public:
    explicit fBCust_Save(QWidget *parent = nullptr);

    // The zip buttons next to fields 9 and 14.
    QPushButton *btnCharge(int index) const;

protected:
    void SetFieldLength() override;
    void DispRec(int iCode) override;
    bool SaveRec() override;
    QList<RequiredField> requiredFields() override;
    bool FieldKeyPress(int index, QKeyEvent *e) override;
    void FieldValidate(int index) override;
    void FieldChange(int index) override;

private:
    void btnCharge_Click(int index);

    QPushButton *m_btnCharge9 = nullptr;
    QPushButton *m_btnCharge14 = nullptr;
};
