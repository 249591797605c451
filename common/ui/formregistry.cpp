/*
 * Keeps the process-wide books of window kinds and loaded windows, keyed by the lower-cased kind.
 * load() returns the live instance of a kind, or builds one through its factory, records it,
 * tracks it and wraps it in an MDI frame. m_instances and m_tracked hold QPointers, which turn
 * null when Qt deletes a window; dead entries are purged in track() and forget() and skipped in
 * lookups. invoke() reaches a loaded window's methods through its meta-object.
 */
#include "common/ui/formregistry.h"

#include <QMdiArea>
#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>

#include <array>

FormRegistry &FormRegistry::instance()
{
    // A function-local static: it is built on the first call, and there is one per process.
    static FormRegistry registry;
    return registry;
}

void FormRegistry::registerKind(const QString &kind, Factory factory)
{
    // QHash::insert replaces any factory already stored under the same lower-case key.
    m_factories.insert(key(kind), std::move(factory));
}

void FormRegistry::unregisterKind(const QString &kind)
{
    m_factories.remove(key(kind));
}

bool FormRegistry::isRegistered(const QString &kind) const
{
    return m_factories.contains(key(kind));
}

QWidget *FormRegistry::loaded(const QString &kind) const
{
    // An unknown kind, or a window that has been deleted, yields a null QPointer, so a closed kind
    // reads as not loaded even before forget() runs.
    return m_instances.value(key(kind)).data();
}

namespace {

// The child frame's close command answers the desktop's close keys, Ctrl+W
// among them here; the work windows' grids use Ctrl+W themselves (show the
// hidden rows), so the frame keeps Ctrl+F4 alone.
void keepCtrlWForTheWindow(QMdiSubWindow *sub)
{
    QMenu *menu = sub->systemMenu();
    if (!menu)
        return;
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    for (QAction *action : menu->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.removeAll(ctrlW) > 0)
            action->setShortcuts(keys);
    }
}

} // namespace

QWidget *FormRegistry::load(const QString &kind)
{
    if (QWidget *existing = loaded(kind))
        return existing;
    const auto factory = m_factories.constFind(key(kind));
    if (factory == m_factories.constEnd())
        return nullptr;
    QWidget *form = (*factory)();
    // A factory that returns null leaves no entry behind, so the next call tries the factory
    // again.
    if (!form)
        return nullptr;
    // The kind becomes the object name only when the factory left the name empty.
    if (form->objectName().isEmpty())
        form->setObjectName(kind);
    // Closing a work window unloads it: the next FormFocus loads it afresh.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The window is recorded before it goes into the MDI area, so loaded() finds it from then on.
    m_instances.insert(key(kind), form);
    track(form);
    if (m_mdiArea) {
        QMdiSubWindow *sub = m_mdiArea->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        keepCtrlWForTheWindow(sub);
        // A form that closes itself takes its frame along.
        QObject::connect(form, &QObject::destroyed, sub, [sub] { sub->close(); });
    }
    return form;
}

void FormRegistry::track(QWidget *form)
{
    if (!form)
        return;
    // Dead pointers are purged first, so the list does not grow with windows that have been
    // deleted, and a window is appended at most once.
    m_tracked.removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
    for (const QPointer<QWidget> &p : std::as_const(m_tracked))
        if (p == form)
            return;
    m_tracked.append(form);
}

void FormRegistry::forget(QWidget *form)
{
    m_tracked.removeIf([form](const QPointer<QWidget> &p) { return p.isNull() || p == form; });
    // erase() returns the next iterator, so the loop advances only when it keeps an entry.
    for (auto it = m_instances.begin(); it != m_instances.end();) {
        if (it.value().isNull() || it.value() == form)
            it = m_instances.erase(it);
        else
            ++it;
    }
}

QList<QWidget *> FormRegistry::loadedForms() const
{
    QList<QWidget *> forms;
    // The main window, the tracked windows and the MDI children can overlap, so each window is
    // added only once.
    auto add = [&forms](QWidget *w) {
        if (w && !forms.contains(w))
            forms.append(w);
    };
    // The order is the main window, then the tracked windows in the order they were tracked, then
    // any MDI children not listed yet.
    add(m_mainWindow);
    for (const QPointer<QWidget> &p : m_tracked)
        add(p.data());
    if (m_mdiArea)
        for (QMdiSubWindow *sub : m_mdiArea->subWindowList())
            add(sub->widget());
    return forms;
}

void FormRegistry::setMainWindow(QWidget *mainWindow, QMdiArea *area)
{
    m_mainWindow = mainWindow;
    m_mdiArea = area;
}

bool FormRegistry::invoke(const QString &kind, const char *method, const QVariantList &args, QVariant *result) const
{
    QWidget *form = loaded(kind);
    // QMetaMethod::invoke takes at most ten arguments.
    if (!form || args.size() > 10)
        return false;
    const QMetaObject *meta = form->metaObject();
    // The most derived class first: its operation hides a base class's of that name.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.name() != method || m.parameterCount() != args.size()
            || (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot))
            continue;
        // The copy is converted in place, so the caller's arguments keep their types.
        QVariantList converted = args;
        std::array<QGenericArgument, 10> generic{};
        for (int a = 0; a < converted.size(); ++a) {
            // A failed conversion returns false at once; no other method of the same name and
            // count is tried.
            if (!converted[a].convert(m.parameterMetaType(a)))
                return false;
            // QGenericArgument only points into converted, which stays alive until the call below
            // returns.
            generic[a] = QGenericArgument(m.parameterMetaType(a).name(), converted[a].constData());
        }
        const QMetaType returnType = m.returnMetaType();
        QVariant returned;
        QGenericReturnArgument ret;
        // For a void method ret stays empty, and result receives an invalid QVariant.
        if (returnType.isValid() && returnType.id() != QMetaType::Void) {
            returned = QVariant(returnType);
            ret = QGenericReturnArgument(returnType.name(), returned.data());
        }
        // With DirectConnection the method runs now, on the calling thread; argument slots left
        // unused stay default-constructed and are not passed.
        const bool called = m.invoke(form, Qt::DirectConnection, ret, generic[0], generic[1], generic[2],
                                     generic[3], generic[4], generic[5], generic[6], generic[7], generic[8],
                                     generic[9]);
        if (called && result)
            *result = returned;
        // Only the first match, found from the highest method index downward, is ever called.
        return called;
    }
    return false;
}
