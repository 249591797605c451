#pragma once

#include "records/producttable.h"
#include "shell/ui/recorddialogbase.h"

class QComboBox;
class QPushButton;

// The product dialog "상품등록": code (automatic by default, the box shown
// here), the user's store, a class of that store (kept in the class editor
// behind "..."), name, size (norm), price and memo. Saves call back
// SyncUpdateProd on fBProd_Admin and fBProd_Search; a save for the picker
// also becomes the search result (the product name).
class fBProd_Save : public RecordDialogBase {
    Q_OBJECT
public:
    explicit fBProd_Save(QWidget *parent = nullptr);

    QComboBox *cmbOffice() const { return m_cmbOffice; }
    // Only index 0 exists: the class selector.
    QComboBox *cmbField(int index) const { return index == 0 ? m_cmbClass : nullptr; }
    QPushButton *btnShowFindFld() const { return m_btnShowFindFld; }

    // Opens the class editor for the user's store, then refills the class
    // selector and keeps the class that was selected when it is still there.
    void btnShowFindFld_Click();

protected:
    void SetFieldLength() override;
    void ClearFields() override;
    void DispRec(int iCode) override;
    bool SaveRec() override;
    QList<RequiredField> requiredFields() override;
    QWidget *firstFieldAfterCode() override;
    void FieldValidate(int index) override;

private:
    ProductTable table() const;
    void cmbOffice_Click();
    void showPrice(double value);

    QComboBox *m_cmbOffice = nullptr;
    QComboBox *m_cmbClass = nullptr;
    QPushButton *m_btnShowFindFld = nullptr;
};
