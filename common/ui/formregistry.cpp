#include "common/ui/formregistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>

FormRegistry &FormRegistry::instance()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::registerKind(const QString &kind, Factory factory)
{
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
    return m_instances.value(key(kind)).data();
}

QWidget *FormRegistry::load(const QString &kind)
{
    if (QWidget *existing = loaded(kind))
        return existing;
    const auto factory = m_factories.constFind(key(kind));
    if (factory == m_factories.constEnd())
        return nullptr;
    QWidget *form = (*factory)();
    if (!form)
        return nullptr;
    if (form->objectName().isEmpty())
        form->setObjectName(kind);
    // Closing a work window unloads it: the next FormFocus loads it afresh.
    form->setAttribute(Qt::WA_DeleteOnClose);
    m_instances.insert(key(kind), form);
    track(form);
    if (m_mdiArea) {
        QMdiSubWindow *sub = m_mdiArea->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A form that closes itself takes its frame along.
        QObject::connect(form, &QObject::destroyed, sub, [sub] { sub->close(); });
    }
    return form;
}

void FormRegistry::track(QWidget *form)
{
    if (!form)
        return;
    m_tracked.removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
    for (const QPointer<QWidget> &p : std::as_const(m_tracked))
        if (p == form)
            return;
    m_tracked.append(form);
}

void FormRegistry::forget(QWidget *form)
{
    m_tracked.removeIf([form](const QPointer<QWidget> &p) { return p.isNull() || p == form; });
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
    auto add = [&forms](QWidget *w) {
        if (w && !forms.contains(w))
            forms.append(w);
    };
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
