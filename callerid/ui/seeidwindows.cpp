/*
 * Creates the log and waiting-call windows only when they are asked for, with the main window as
 * parent, and registers each with the form registry. The QPointers become null when a window
 * deletes itself on close, so the next request builds a fresh one.
 */
#include "callerid/ui/seeidwindows.h"

#include "callerid/ui/frmseeidlist.h"
#include "callerid/ui/frmseeidstanbylist.h"
#include "common/ui/formctrl.h"
#include "common/ui/formregistry.h"

namespace callerid {

SeeIDWindows::~SeeIDWindows()
{
    // The windows show calls, which goes with this object.
    delete m_stanby.data();
    delete m_log.data();
}

FrmSeeidList *SeeIDWindows::logWindow()
{
    if (!m_log) {
        m_log = new FrmSeeidList(m_calls, FormRegistry::instance().mainWindow());
        m_log->setAttribute(Qt::WA_DeleteOnClose);
        FormRegistry::instance().track(m_log);
    }
    return m_log;
}

FrmSeeIDStanbyList *SeeIDWindows::stanbyWindow()
{
    if (!m_stanby) {
        m_stanby = new FrmSeeIDStanbyList(m_calls, FormRegistry::instance().mainWindow());
        m_stanby->setAttribute(Qt::WA_DeleteOnClose);
        FormRegistry::instance().track(m_stanby);
        // Both lambdas use m_stanby as their context, so they are disconnected when it is deleted.
        // Unloading the waiting list also unloads the log.
        QObject::connect(m_stanby, &FrmSeeIDStanbyList::logWanted, m_stanby, [this] { FormFocus(logWindow()); });
        QObject::connect(m_stanby, &FrmSeeIDStanbyList::unloading, m_stanby, [this] { UnloadForm(m_log); });
    }
    return m_stanby;
}

} // namespace callerid
