#pragma once

#include "shell/ui/recordlistbase.h"

class QPushButton;

// The customer list "고객관리": every customer but the placeholder with the
// balance of his sales, searched by one field or all, added and edited
// through fBCust_Save, deleted unless a sale or a point-log row refers to
// him; "가져오기" opens the customer import.
class fBCust_Admin : public RecordListBase {
    Q_OBJECT
public:
    explicit fBCust_Admin(QWidget *parent = nullptr);

    QPushButton *btnExcelIn() const { return m_btnExcelIn; }

    // Called by the customer dialog after a save: 1 appends the new
    // customer's row, anything else rewrites the active row. The ID and
    // balance cells are left as they are.
    Q_INVOKABLE void SyncUpdateCust(int eUpdateMode);

    static constexpr int kCodeCol = 11;
    static constexpr int kPointCol = 10;

protected:
    RecordDialogBase *CreateDialog() override;
    void DesignListColumns(spread::SpreadModel *sheet) override;
    int CodeCol() const override { return kCodeCol; }
    QStringList SearchItems() const override;
    RecordRows QueryRows(const QString &searchField, const QString &text) override;
    int ReferenceCount(int iCode) override;
    DeleteOutcome DeleteRecord(int iCode) override;

private:
    QPushButton *m_btnExcelIn = nullptr;
};
