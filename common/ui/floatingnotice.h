#pragma once

#include <QLabel>

class QTimer;

// The window of the notice program: a small frameless label that never takes
// the focus, stays on top and closes itself after the duration (ms) has run
// out and a short fade.
class FloatingNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr int kDefaultDuration = 500;
    static constexpr int kFadeMs = 700;

    explicit FloatingNotice(const QString &text, int durationMs, QWidget *parent = nullptr);

    int duration() const { return m_duration; }
    // Shows the notice near the bottom of the screen and starts the clock.
    void present();

private:
    void fadeOut();

    int m_duration;
    QTimer *m_timer;
};
