#pragma once

#include "common/zipcodepicker.h"
#include "zipcode/ui/zipsearchdialog.h"

// "우편번호 검색": finds addresses by neighbourhood name or zip code and hands
// one back as Post and Addr. The searches of a branch with special areas
// are confined to them. Made and destroyed for every SearchZipCode.
class frmZipcode : public ZipSearchDialog, public ZipcodePicker {
    Q_OBJECT
public:
    explicit frmZipcode(QWidget *parent = nullptr);

    quint8 InitForm(const QString &sData = QString()) override { return ZipSearchDialog::InitForm(sData); }
    void ShowModal(QWidget *owner) override { showModalOver(owner); }
    QString Post() const override { return m_sPost; }
    QString Addr() const override { return m_sAddr; }
    void RefreshSheet() override;

protected:
    bool takeSelection() override;
    quint8 takeOnlyHit() override;

private:
    bool takeRow(int row);

    QString m_sPost;
    QString m_sAddr;
};
