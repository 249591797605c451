#pragma once

#include "shell/ui/recordlistbase.h"

class fBProd_Save;

// "상품관리": the products of the user's store's classes (and the store's
// products without a class) in a locked grid, searched by one field or
// all, added and edited through the window's own product dialog, deleted
// unless a sale line uses them.
class fBProd_Admin : public RecordListBase {
    Q_OBJECT
public:
    explicit fBProd_Admin(QWidget *parent = nullptr);

    // Called by the product dialog after a save: 1 appends the new
    // product as the last row, anything else rewrites the active row.
    Q_INVOKABLE void SyncUpdateProd(int eUpdateMode);

    fBProd_Save *prodDialog() const;

protected:
    RecordDialogBase *CreateDialog() override;
    void DesignListColumns(spread::SpreadModel *sheet) override;
    int CodeCol() const override { return 8; }
    QStringList SearchItems() const override;
    RecordRows QueryRows(const QString &searchField, const QString &text) override;
    int ReferenceCount(int iCode) override;
    DeleteOutcome DeleteRecord(int iCode) override;
};
