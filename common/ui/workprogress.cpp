#include "common/ui/workprogress.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

int g_running = 0;

} // namespace

// Neither Esc nor the title bar closes it: the work behind it cannot stop
// half way, so only its end does.
class WorkProgress::Window : public QDialog {
public:
    Window(QWidget *parent, const QString &caption, const QString &label)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("WorkProgress"));
        setWindowTitle(caption);
        setWindowModality(Qt::ApplicationModal);
        line = new QLabel(label, this);
        line->setWordWrap(true);
        bar = new QProgressBar(this);
        bar->setRange(0, 0);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 16, 18, 16);
        layout->setSpacing(12);
        layout->addWidget(line);
        layout->addWidget(bar);
        setFixedWidth(420);
    }

    QLabel *line = nullptr;
    QProgressBar *bar = nullptr;
    bool ended = false;

protected:
    void reject() override {}
    void closeEvent(QCloseEvent *e) override
    {
        if (ended)
            QDialog::closeEvent(e);
        else
            e->ignore();
    }
};

WorkProgress::WorkProgress(QWidget *over, const QString &caption, const QString &label)
{
    ++g_running;
    // Work run without windows (a tool, a bench) shows nothing.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QWidget *parent = over ? over->window() : QApplication::activeWindow();
    m_window = new Window(parent, caption, label);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_window->show();
    // The window system's news too: a box closed just now has exposed what
    // it covered, and the first stage may take seconds.
    refresh(true);
}

WorkProgress::~WorkProgress()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (m_window) {
            m_window->ended = true;
            m_window->hide();
            delete m_window;
        }
        QGuiApplication::restoreOverrideCursor();
    }
    --g_running;
}

bool WorkProgress::running()
{
    return g_running > 0;
}

void WorkProgress::setStage(const QString &label, int total)
{
    if (!m_window)
        return;
    m_window->line->setText(label);
    m_window->bar->setRange(0, qMax(0, total));
    m_window->bar->setValue(0);
    refresh();
}

void WorkProgress::setProgress(int done, const QString &label)
{
    if (!m_window)
        return;
    if (!label.isNull())
        m_window->line->setText(label);
    if (m_window->bar->maximum() > 0)
        m_window->bar->setValue(qBound(0, done, m_window->bar->maximum()));
    refresh();
}

void WorkProgress::refresh(bool withWindowSystem)
{
    if (platform::messageBoxesHeld()) {
        platform::reportHeldModal(QStringLiteral("progress: ") + m_window->line->text());
        return;
    }
    if (withWindowSystem)
        QGuiApplication::sync();
    else
        QCoreApplication::processEvents();
}
