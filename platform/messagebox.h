#pragma once

#include "platform/servicehandle.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QWidget;

// The one way the programs show a modal message box. Windows call the
// helpers built on it; tests install a recorder that answers for the user.
namespace platform {

enum class MsgIcon { None, Information, Warning, Question, Critical };

// The buttons and results keep the desktop's numbers, which callers compare.
enum class MsgButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum MsgResult { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };

struct MessageBoxRequest {
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 1; // 1 = first button, 2 = second, 3 = third
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual int show(const MessageBoxRequest &request) = 0;
};

// Shows a QMessageBox over the active window.
class QtMessageBoxService : public MessageBoxService {
public:
    int show(const MessageBoxRequest &request) override;
};

// Records every box and answers from a queue; with the queue empty it
// answers as Enter would (the default button).
class RecordingMessageBoxService : public MessageBoxService {
public:
    int show(const MessageBoxRequest &request) override;
    void answerNext(int result) { m_answers.push_back(result); }

    QList<MessageBoxRequest> shown;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QStringList texts() const;

private:
    std::deque<int> m_answers;
};

// The result Enter gives for a request: its default button.
int defaultResult(const MessageBoxRequest &request);

// The service the programs show their boxes through: the installed one,
// behind the hold below.
MessageBoxService &messageBoxes();
// Installs a service; the previous one is returned so a test can restore it.
std::unique_ptr<MessageBoxService> setMessageBoxes(std::unique_ptr<MessageBoxService> service);

// Convenience: install a recorder for the lifetime of this object.
using ScopedMessageRecorder = ScopedRecorder<RecordingMessageBoxService, &setMessageBoxes>;

// While a hold lives (a database scope that may hold row locks other
// workstations wait for), no box opens: one with only OK waits, answered
// OK at once, and every waiting box shows in order when the last hold
// ends. A box that needs an answer cannot wait; asking one under a hold is
// a fault of the caller (it must end its scope first): the fault is
// reported and the box shown all the same, so the user can still answer.
// Holds nest. Boxes show in the order they were asked: one asked while
// the waiting boxes show (from a box's own loop) waits until those before
// it have shown and been closed, then shows, and its caller gets its
// answer.
class MessageBoxHold {
public:
    MessageBoxHold();
    ~MessageBoxHold() { release(); }
    MessageBoxHold(const MessageBoxHold &) = delete;
    MessageBoxHold &operator=(const MessageBoxHold &) = delete;

    // Ends this hold early; the last one to end shows what waited.
    void release();

private:
    bool m_held = true;
};

bool messageBoxesHeld();

// Told of a box that needs an answer, or of another modal window, opened
// under a hold. The default writes a critical log line; tests fail.
using HeldModalFault = std::function<void(const QString &what)>;
HeldModalFault setHeldModalFault(HeldModalFault fault);
void reportHeldModal(const QString &what);

} // namespace platform
