/*
 * Finds and selects combo-box items by their integer item data. Each scan is linear and stops at
 * the first match, so duplicate codes always resolve to the earliest item.
 */
#include "common/ui/combohelpers.h"

#include <QComboBox>

namespace {
qint32 itemValue(const QComboBox *cmb, int index)
{
    // An item without data reads as 0, so looking for 0 also matches such items.
    return cmb->itemData(index).toInt();
}
} // namespace

int CmbFindItemData(QComboBox *cmb, qint32 lData, bool bSelect)
{
    for (int i = 0; i < cmb->count(); ++i) {
        if (itemValue(cmb, i) == lData) {
            if (bSelect)
                cmb->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

qint32 CmbGetItemData(QComboBox *cmb, qint32 lDefault)
{
    const int index = cmb->currentIndex();
    return index < 0 ? lDefault : itemValue(cmb, index);
}

void CmbSetByItemData(QComboBox *cmb, qint32 lData)
{
    cmb->setCurrentIndex(-1);
    for (int i = 0; i < cmb->count(); ++i) {
        if (itemValue(cmb, i) == lData) {
            cmb->setCurrentIndex(i);
            return;
        }
    }
}
