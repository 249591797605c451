#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtGlobal>

#include <exception>

namespace platform {
namespace {

using Boxes = ServiceHandle<MessageBoxService, QtMessageBoxService>;

int g_holds = 0;

// A box waiting its turn. Those queued under a hold were answered OK at
// once; one asked while the queue shows has a caller waiting for it.
struct Turn {
    explicit Turn(const MessageBoxRequest &r) : request(r) {}
    MessageBoxRequest request;
    bool shown = false;
    int result = IdOk;
    std::exception_ptr error;
};
std::deque<std::shared_ptr<Turn>> g_waiting;
// Frames showing the queue; the box about to show is the queue's; the
// queue's box is still open on the screen (only a real box stays open past
// its answer: its loop returns after the loops opened above it).
int g_serving = 0;
bool g_queueBoxNext = false;
bool g_queueBoxOpen = false;

HeldModalFault &heldModalFault()
{
    static HeldModalFault fault = [](const QString &what) {
        qCritical("A modal window opened while a database scope held its locks: %s", qUtf8Printable(what));
    };
    return fault;
}

// Shows the waiting boxes in order, one at a time, until mine has been
// shown (none: until the queue is empty or a hold begins). A box's own loop
// may open and end another hold or ask another box: they queue behind, and
// the frame below shows them once the box on the screen is closed. A caller
// that waits for its answer shows the queue ahead of it itself, after the
// box on the screen is closed, since the frame below cannot go on before
// it returns.
void serve(const std::shared_ptr<Turn> &mine)
{
    if (!mine && g_serving > 0)
        return; // the frame below goes on once its box is closed
    ++g_serving;
    struct Leave {
        ~Leave() { --g_serving; }
    } leave;
    while (!(mine && mine->shown)) {
        if (!mine && (g_holds > 0 || g_waiting.empty()))
            break;
        if (g_queueBoxOpen || g_holds > 0 || g_waiting.empty()) {
            // Only a real box stays open, so there is an event loop to wait in.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            continue;
        }
        const std::shared_ptr<Turn> next = g_waiting.front();
        g_waiting.pop_front();
        g_queueBoxNext = true;
        try {
            next->result = Boxes::get().show(next->request);
        } catch (...) {
            // Shown from a scope's end, perhaps while an error unwinds: it
            // goes no further than the caller that waits for it, if any.
            next->error = std::current_exception();
        }
        g_queueBoxNext = false;
        g_queueBoxOpen = false;
        next->shown = true;
    }
    if (mine && mine->error)
        std::rethrow_exception(mine->error);
}

// What every caller shows through: the installed service, unless a hold
// makes the box wait or boxes asked earlier are still to show.
class HeldFront : public MessageBoxService {
public:
    int show(const MessageBoxRequest &request) override
    {
        if (g_holds > 0) {
            if (request.buttons == MsgButtons::Ok) {
                g_waiting.push_back(std::make_shared<Turn>(request));
                return IdOk;
            }
            reportHeldModal(QStringLiteral("box: ") + request.text);
            return Boxes::get().show(request);
        }
        if (g_waiting.empty() && g_serving == 0)
            return Boxes::get().show(request);
        const auto mine = std::make_shared<Turn>(request);
        g_waiting.push_back(mine);
        serve(mine);
        return mine->result;
    }
};

QList<int> resultsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return {IdOk};
    case MsgButtons::OkCancel: return {IdOk, IdCancel};
    case MsgButtons::AbortRetryIgnore: return {IdAbort, IdRetry, IdIgnore};
    case MsgButtons::YesNoCancel: return {IdYes, IdNo, IdCancel};
    case MsgButtons::YesNo: return {IdYes, IdNo};
    case MsgButtons::RetryCancel: return {IdRetry, IdCancel};
    }
    return {IdOk};
}

QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case IdOk: return QMessageBox::Ok;
    case IdCancel: return QMessageBox::Cancel;
    case IdAbort: return QMessageBox::Abort;
    case IdRetry: return QMessageBox::Retry;
    case IdIgnore: return QMessageBox::Ignore;
    case IdYes: return QMessageBox::Yes;
    case IdNo: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QString koreanCaption(int result)
{
    switch (result) {
    case IdOk: return QStringLiteral("확인");
    case IdCancel: return QStringLiteral("취소");
    case IdAbort: return QStringLiteral("중단(&A)");
    case IdRetry: return QStringLiteral("다시 시도(&R)");
    case IdIgnore: return QStringLiteral("무시(&I)");
    case IdYes: return QStringLiteral("예(&Y)");
    case IdNo: return QStringLiteral("아니요(&N)");
    }
    return QString();
}

} // namespace

int defaultResult(const MessageBoxRequest &request)
{
    const QList<int> results = resultsOf(request.buttons);
    const int index = qBound(1, request.defaultButton, static_cast<int>(results.size())) - 1;
    return results.at(index);
}

int QtMessageBoxService::show(const MessageBoxRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title);
    box.setText(request.text);
    switch (request.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    const QList<int> results = resultsOf(request.buttons);
    QMessageBox::StandardButtons buttons;
    for (int r : results)
        buttons |= standardButton(r);
    box.setStandardButtons(buttons);
    // Both programs speak Korean; the desktop's own box did too.
    for (int r : results)
        box.button(standardButton(r))->setText(koreanCaption(r));
    box.setDefaultButton(standardButton(defaultResult(request)));
    // A box of the queue is closed once answered, though its loop returns
    // only after the loops opened above it: the next one's turn has come.
    if (g_queueBoxNext) {
        g_queueBoxNext = false;
        g_queueBoxOpen = true;
        QObject::connect(&box, &QDialog::finished, [] { g_queueBoxOpen = false; });
    }
    // Escape answers Cancel or No where the box has one, as on the desktop.
    if (results.contains(IdCancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (results.size() == 1)
        box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (int r : results)
        if (clicked == box.button(standardButton(r)))
            return r;
    return results.contains(IdCancel) ? IdCancel : results.last();
}

int RecordingMessageBoxService::show(const MessageBoxRequest &request)
{
    shown.append(request);
    if (!m_answers.empty()) {
        const int r = m_answers.front();
        m_answers.pop_front();
        return r;
    }
    return defaultResult(request);
}

QStringList RecordingMessageBoxService::texts() const
{
    QStringList out;
    for (const auto &r : shown)
        out << r.text;
    return out;
}

MessageBoxService &messageBoxes()
{
    static HeldFront front;
    return front;
}

std::unique_ptr<MessageBoxService> setMessageBoxes(std::unique_ptr<MessageBoxService> service)
{
    return Boxes::swap(std::move(service));
}

MessageBoxHold::MessageBoxHold()
{
    ++g_holds;
}

void MessageBoxHold::release()
{
    if (!m_held)
        return;
    m_held = false;
    --g_holds;
    if (g_holds == 0)
        serve(nullptr);
}

bool messageBoxesHeld()
{
    return g_holds > 0;
}

HeldModalFault setHeldModalFault(HeldModalFault fault)
{
    HeldModalFault previous = std::move(heldModalFault());
    heldModalFault() = std::move(fault);
    return previous;
}

void reportHeldModal(const QString &what)
{
    if (heldModalFault())
        heldModalFault()(what);
}

} // namespace platform
