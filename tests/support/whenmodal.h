#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Runs fn on the modal dialog of type T as soon as it shows, and closes it
// afterwards when fn left it open, so a failing check never hangs the test.
// Call it before the code that opens the dialog.
template <typename T>
void whenModal(std::function<void(T *)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        fn(dlg);
        if (dlg->isVisible())
            dlg->reject();
    });
    timer->start();
}
