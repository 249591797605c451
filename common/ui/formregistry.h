#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

#include <QMdiArea>

// The windows the program has loaded, and the window kinds it can load.
// Each subsystem registers its window kinds by name ("fBCust_Admin") with a
// factory; FormFocus keeps one instance per kind. Windows loaded some other
// way (hidden helper windows, dialogs) are announced with track(), so that
// closing all windows reaches them too. Names compare without regard to case.
class FormRegistry {
public:
    using Factory = std::function<QWidget *()>;

    static FormRegistry &instance();

    // A kind registered again takes the new factory.
    void registerKind(const QString &kind, Factory factory);
    void unregisterKind(const QString &kind);
    bool isRegistered(const QString &kind) const;
    // The registered kinds, in lower case, so a test can leave the books
    // as it found them.
    QStringList kinds() const { return m_factories.keys(); }

    // The loaded window of the kind, or null.
    QWidget *loaded(const QString &kind) const;
    // The loaded window of the kind, made first when needed: named after the
    // kind, unloaded when closed, an MDI child when the main window is up.
    // Null when the kind is not registered.
    QWidget *load(const QString &kind);

    // Calls a public operation of the loaded window of the kind by its name:
    // a Q_INVOKABLE method (or slot) taking as many arguments as given, each
    // converted to its parameter's type. The window is not loaded for it.
    // False when no such window is loaded, it has no such operation, or an
    // argument does not convert; result (when given) gets the return value.
    // Windows of different subsystems reach each other this way by name.
    bool invoke(const QString &kind, const char *method, const QVariantList &args = {},
                QVariant *result = nullptr) const;

    void track(QWidget *form);
    // An unloaded window leaves the books at once, before Qt deletes it.
    void forget(QWidget *form);
    // Every loaded window, the main window included, oldest first.
    QList<QWidget *> loadedForms() const;

    // The main window and the area its children live in.
    void setMainWindow(QWidget *mainWindow, QMdiArea *area);
    QWidget *mainWindow() const { return m_mainWindow; }
    QMdiArea *mdiArea() const { return m_mdiArea; }

private:
    FormRegistry() = default;
    static QString key(const QString &kind) { return kind.toLower(); }

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_instances;
    QList<QPointer<QWidget>> m_tracked;
    QPointer<QWidget> m_mainWindow;
    QPointer<QMdiArea> m_mdiArea;
};
