#include "sales/ui/frsale.h"

fRSale::fRSale(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fRSale"));
}
