#pragma once

#include "callerid/ui/frmseeidlist.h"
#include "callerid/ui/frmseeidstanbylist.h"

#include <QPointer>

namespace callerid {

class SeeIDCalls;

// The log and waiting-call windows of the run, each created hidden the
// first time it is needed and again after an unload, showing what calls
// holds. Both are tracked, so closing all windows reaches them too.
class SeeIDWindows {
public:
    explicit SeeIDWindows(SeeIDCalls &calls) : m_calls(calls) {}
    ~SeeIDWindows();
    SeeIDWindows(const SeeIDWindows &) = delete;
    SeeIDWindows &operator=(const SeeIDWindows &) = delete;

    FrmSeeidList *logWindow();
    FrmSeeIDStanbyList *stanbyWindow();
    // The loaded windows, or null; nothing is created.
    FrmSeeidList *loadedLogWindow() const { return m_log; }
    FrmSeeIDStanbyList *loadedStanbyWindow() const { return m_stanby; }

private:
    SeeIDCalls &m_calls;
    QPointer<FrmSeeidList> m_log;
    QPointer<FrmSeeIDStanbyList> m_stanby;
};

} // namespace callerid
