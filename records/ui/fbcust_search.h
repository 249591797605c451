#pragma once

#include "shell/ui/recordpickerbase.h"

// The customer picker "고객검색" of search kind 0: customers whose card
// number, a phone number or the name equals the search text (8 to 11
// digits are compared as a laid-out phone number), ordered by code; adds
// and edits through its own fBCust_Save.
class fBCust_Search : public RecordPickerBase {
    Q_OBJECT
public:
    explicit fBCust_Search(QWidget *parent = nullptr);

    int ColName() const override { return 3; }
    int ColCode() const override { return 7; }

    // Called by the picker's dialog after a save: 1 appends the row,
    // anything else rewrites the active row.
    Q_INVOKABLE void SyncUpdateCust(int eUpdateMode);

protected:
    RecordDialogBase *CreateDialog() override;
    void DesignListColumns(spread::SpreadModel *sheet) override;
    RecordRows QueryRows(const QString &sTxt, const QString &sWhr) override;
};
