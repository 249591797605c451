#pragma once

#include "platform/messagebox.h"

#include <QGuiApplication>
#include <QList>
#include <QPair>
#include <QString>

namespace messaging::testing {

// Each box with whether the hourglass was up when it came.
class CursorAtBoxes : public platform::MessageBoxService {
public:
    int show(const platform::MessageBoxRequest &request) override
    {
        seen << qMakePair(request.text, QGuiApplication::overrideCursor() != nullptr);
        return platform::defaultResult(request);
    }
    QList<bool> hourglass() const
    {
        QList<bool> up;
        for (const auto &box : seen)
            up << box.second;
        return up;
    }
    QList<QPair<QString, bool>> seen;
};

} // namespace messaging::testing
