/*
 * Runs scripted steps inside each modal window the application shows. Script filters every event
 * of the application; on each Show of a modal top-level window it records its description and
 * queues a zero-delay call, so visit() runs from within that window's own event loop. visit()
 * waits up to 5 s for activation, takes the next queued list of steps (none once the script is
 * used up), runs them while the window stays visible, then closes whatever is left. press() and
 * releaseKey() share g_heldKey, so a release delivered inside an opened window stops press() from
 * sending a second one.
 */
#include "support/modalscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace modal {
namespace {

constexpr int kActivationWaitMs = 5000;

// Captions match without mnemonic ampersands or outer spaces, so "&Yes " compares as "Yes".
QString withoutMarks(QString caption)
{
    return caption.remove(QLatin1Char('&')).trimmed();
}

void closeIfOpen(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    // Escape first, as a person would; close() only when the window still shows afterwards.
    QTest::keyClick(focusIn(window), Qt::Key_Escape);
    if (window && window->isVisible())
        window->close();
}

} // namespace

QString describe(const QWidget *window)
{
    if (const auto *box = qobject_cast<const QMessageBox *>(window))
        return QStringLiteral("box: ") + box->text();
    const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                         : window->objectName();
    return name + QStringLiteral(": ") + window->windowTitle();
}

QWidget *focusIn(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    // The application's focus widget counts only when it lies in this window; otherwise the
    // window's own focus child, else the window itself.
    if (focus && (focus == window || window->isAncestorOf(focus)))
        return focus;
    QWidget *own = window->focusWidget();
    return own ? own : window;
}

Script::Script()
{
    qApp->installEventFilter(this);
}

Script::~Script()
{
    qApp->removeEventFilter(this);
}

Script &Script::then(std::initializer_list<Step> steps)
{
    return then(std::vector<Step>(steps));
}

Script &Script::then(std::vector<Step> steps)
{
    m_visits.push_back(std::move(steps));
    return *this;
}

bool Script::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (!w->isWindow() || !w->isModal())
        return false;
    m_opened << describe(w);
    // The window's own loop runs the visit.
    QPointer<QWidget> window(w);
    QTimer::singleShot(0, this, [this, window] { visit(window); });
    return false;
}

void Script::visit(QPointer<QWidget> window)
{
    if (!window || !window->isVisible())
        return;
    // Offered the keys even if the desktop never activates it.
    static_cast<void>(QTest::qWaitFor([&] { return !window || QApplication::activeWindow() == window; }, kActivationWaitMs));
    // A window beyond the script gets no steps, so it is only closed.
    std::vector<Step> steps;
    if (!m_visits.empty()) {
        steps = std::move(m_visits.front());
        m_visits.pop_front();
    }
    for (const Step &step : steps) {
        // A step may close the window; the steps after it are then skipped.
        if (!window || !window->isVisible())
            break;
        step(window);
    }
    closeIfOpen(window);
}

namespace {
// The key a press() holds down until a window takes its release.
int g_heldKey = 0;
} // namespace

void press(QWidget *control, int key, Qt::KeyboardModifiers modifiers)
{
    g_heldKey = key;
    QPointer<QWidget> target(control);
    QTest::keyPress(control, Qt::Key(key), modifiers);
    // keyPress returns only after any modal window it opened has ended; a releaseKey step run
    // there has cleared or replaced g_heldKey, so no second release is sent.
    if (g_heldKey != key)
        return;
    g_heldKey = 0;
    QWidget *focus = QApplication::focusWidget();
    // The release goes to whatever holds focus once the press is done, falling back to the control
    // if it still exists.
    if (!focus)
        focus = target;
    if (focus)
        QTest::keyRelease(focus, Qt::Key(key), modifiers);
}

Step releaseKey(int key)
{
    return [key](QWidget *window) {
        if (g_heldKey == key)
            g_heldKey = 0;
        QTest::keyRelease(focusIn(window), Qt::Key(key));
    };
}

Step click(const QString &caption)
{
    return [caption](QWidget *window) {
        const QString wanted = withoutMarks(caption);
        // The first visible button with that caption, in findChildren order, is clicked.
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && withoutMarks(b->text()) == wanted) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button \"" << caption.toStdString() << "\" in " << describe(window).toStdString();
    };
}

Step key(int key, Qt::KeyboardModifiers modifiers)
{
    return [key, modifiers](QWidget *window) { QTest::keyClick(focusIn(window), Qt::Key(key), modifiers); };
}

Step type(const QString &text)
{
    return [text](QWidget *window) { QTest::keyClicks(focusIn(window), text); };
}

Step run(std::function<void(QWidget *window)> fn)
{
    return fn;
}

// The service installed before is kept and put back by the destructor.
ScopedRealMessageBoxes::ScopedRealMessageBoxes()
    : m_previous(platform::setMessageBoxes(std::make_unique<platform::QtMessageBoxService>()))
{
}

ScopedRealMessageBoxes::~ScopedRealMessageBoxes()
{
    platform::setMessageBoxes(std::move(m_previous));
}

} // namespace modal
