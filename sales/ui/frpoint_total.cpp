#include "sales/ui/frpoint_total.h"

fRPoint_Total::fRPoint_Total(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fRPoint_Total"));
}
