/*
 * Keeps the Hangul request as a dynamic property on the window and, when that window has focus,
 * asks the input method to query its hints again so the request is read at once.
 */
#include "platform/inputmode.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QVariant>
#include <QWidget>

namespace platform::inputmode {
namespace {
constexpr const char *kProperty = "vdzHangulInput";
}

void setHangul(QWidget *window, bool hangul)
{
    if (!window)
        return;
    window->setProperty(kProperty, hangul);
    if (window->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImHints);
}

std::optional<bool> requestedHangul(const QWidget *window)
{
    if (!window)
        return std::nullopt;
    const QVariant v = window->property(kProperty);
    if (!v.isValid())
        return std::nullopt;
    return v.toBool();
}

} // namespace platform::inputmode
