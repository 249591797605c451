#include "sales/ui/fspoint.h"

fSpoint::fSpoint(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fSpoint"));
}
