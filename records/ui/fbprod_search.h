#pragma once

#include "shell/ui/recordpickerbase.h"

class fBProd_Save;

// The product picker of the generic search's kind 1 ("상품검색"): the
// user's store's products whose code, name, size (norm) or memo holds
// the text, by name; adds and edits through its own product dialog.
class fBProd_Search : public RecordPickerBase {
    Q_OBJECT
public:
    explicit fBProd_Search(QWidget *parent = nullptr);

    int ColName() const override { return 2; }
    int ColCode() const override { return 6; }

    // Called by the picker's product dialog after a save: 1 appends the
    // product, anything else rewrites the active row.
    Q_INVOKABLE void SyncUpdateProd(int eUpdateMode);

    fBProd_Save *prodDialog();

protected:
    RecordDialogBase *CreateDialog() override;
    void DesignListColumns(spread::SpreadModel *sheet) override;
    // The condition is accepted and not used: the store is the user's.
    RecordRows QueryRows(const QString &sTxt, const QString &sWhr) override;
};
