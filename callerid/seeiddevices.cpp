#include "callerid/seeiddevices.h"

#include "shell/ui/frmmain.h"

namespace callerid {

SeeIDDevices::SeeIDDevices(NumberSink sink, QObject *parent)
    : QObject(parent)
    , m_sink(std::move(sink))
{
}

SeeIDDevices::~SeeIDDevices() = default;

void SeeIDDevices::OpenSeeID(frmMain &main)
{
    main.m_bCIDOpened = true;
}

void SeeIDDevices::CloseSeeID(frmMain &main)
{
    main.m_bCIDOpened = false;
}

} // namespace callerid
