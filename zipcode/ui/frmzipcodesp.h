#pragma once

#include "zipcode/ui/zipsearchdialog.h"

class QComboBox;

// "우편번호 검색" for the special areas: the user chooses the column a name
// search looks in and selects several rows; the pick goes to the caller's
// text (fBSpecialZip's g_sParam) as records "zip;SIDO;GUGUN;DONG;BUNJI;SEQ|".
// Never confined to the branch's areas.
class frmZipcodeSP : public ZipSearchDialog {
    Q_OBJECT
public:
    // sParam is emptied now and receives the pick.
    explicit frmZipcodeSP(QString &sParam, QWidget *parent = nullptr);

    void RefreshSheet() override;
    QComboBox *cmbSearch() const { return m_cmbSearch; }

protected:
    bool takeSelection() override;
    quint8 takeOnlyHit() override;

private:
    QString &m_sParam;
    QComboBox *m_cmbSearch = nullptr;
};
