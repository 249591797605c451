#pragma once

#include <QtGlobal>

class QComboBox;

// Combo-box items carry the record's code beside their text as item data
// (Qt::UserRole, an integer); items without data count as 0. These find and
// select items by that value.

// Index of the first item carrying lData, -1 when none; selects it when bSelect.
int CmbFindItemData(QComboBox *cmb, qint32 lData, bool bSelect);
// Item data of the selected item; lDefault when nothing is selected.
qint32 CmbGetItemData(QComboBox *cmb, qint32 lDefault = 0);
// Clears the selection, then selects the first item carrying lData; with no
// such item nothing stays selected. Both steps raise the box's change signals.
void CmbSetByItemData(QComboBox *cmb, qint32 lData);
