#pragma once

// Header only: vdz_testsupport does not link the common layer; the tests
// that include this do.
#include "common/popupnote.h"
#include "platform/processlauncher.h"

#include <QStringList>

// The texts of the floating notices started through the recorder, in order.
inline QStringList startedNoticeTexts(const platform::RecordingProcessLauncher &launches)
{
    QStringList out;
    for (const platform::ProcessStart &start : launches.started)
        out << SplitNoticeArgument(start.arguments.value(0)).text;
    return out;
}
