#include "sales/ui/frpoint_office.h"

fRPoint_Office::fRPoint_Office(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fRPoint_Office"));
}
