#include "messaging/ui/palluxicon.h"

// The library is static: its resources are linked in only when asked for.
// Outside any namespace, where the resource's own function lives.
static void initPalluxResources()
{
    Q_INIT_RESOURCE(pallux);
}

namespace messaging {

QIcon palluxIcon()
{
    initPalluxResources();
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/pallux/pallux-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace messaging
