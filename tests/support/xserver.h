#pragma once

// A real X server of a test program's own (Xvfb, on a display it finds
// free), for what the offscreen platform never does to a window: cover and
// uncover it, take it off the screen and put it back, as the other windows
// and the window manager of a desktop do. XClient is another program on
// that screen, which does so and reads the screen's pixels as shown.
//
// A program whose windows live there defines the test main's hook:
//
//     void beforeTestApplication(int argc, char **argv)
//     {
//         XvfbDisplay::start(argc, argv);
//     }
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

#include <sys/types.h>

struct xcb_connection_t;

// The test main's hook (tests/support/testmain.cpp), run before the
// application is made.
void beforeTestApplication(int argc, char **argv);

class XvfbDisplay {
public:
    // Before the application is made: starts the server (not for a mere
    // listing of the tests) and points Qt at it (DISPLAY, the xcb
    // platform). Without Xvfb the program stays offscreen.
    static void start(int argc, char **argv);
    static const XvfbDisplay &instance();

    bool running() const { return m_pid > 0; }
    // Xvfb is not installed: the tests skip, saying so (error()).
    bool missing() const { return m_missing; }
    QString error() const { return m_error; }

    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

private:
    XvfbDisplay() = default;
    static XvfbDisplay &own();
    void run();

    pid_t m_pid = -1;
    bool m_missing = false;
    QString m_error;
    QString m_log;
};

// Another client of the display in DISPLAY, used from one thread. Every
// call returns once the server has done what it asked.
class XClient {
public:
    XClient();
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool ok() const { return m_conn != nullptr; }

    // The screen's pixels in rect (root coordinates), as shown, opaque.
    QImage grab(const QRect &rect);
    // A window of one colour over rect, on top of all, no window manager's;
    // gone with uncover().
    void cover(const QRect &rect, QRgb colour);
    void uncover();
    // Colour painted straight into another client's window (its
    // coordinates), as an uncovered window shows what covered it until
    // its program puts its own picture back.
    void stain(quint32 window, const QRect &rect, QRgb colour);
    // Off the screen and back, as a window manager minimises a window and
    // restores it.
    void unmap(quint32 window);
    void map(quint32 window);
    // The windows shown on the screen (the root's children, mapped and
    // viewable) but `except`, in root coordinates.
    QList<QRect> shownWindows(quint32 except);

private:
    void sync();

    xcb_connection_t *m_conn = nullptr;
    quint32 m_root = 0;
    quint32 m_rootVisual = 0;
    quint32 m_cover = 0;
};
