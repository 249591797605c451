/*
 * Starts a private Xvfb server for the test program and drives that screen as a second X client.
 * XvfbDisplay::start skips a mere test listing; otherwise run() forks Xvfb with -displayfd, reads
 * the display number it writes to a pipe, and only then sets DISPLAY and the xcb platform, so any
 * failure leaves Qt offscreen with error() or missing() saying why. The one display object is a
 * function-local static, so its destructor stops the server and removes the log when the program
 * exits. XClient opens its own xcb connection to DISPLAY, and each request that changes the screen
 * ends in sync(), a round trip, before returning.
 */
#include "support/xserver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

// Long enough for a busy machine to start it; it takes a moment.
constexpr int kStartMsecs = 60000;

// Only an exact "--gtest_list_tests" counts; a listing runs no test, so it needs no server.
bool listingOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

// Built on first use and destroyed after main returns, which is when the destructor stops the
// server; without start() it stays at m_pid -1, so running() is false.
XvfbDisplay &XvfbDisplay::own()
{
    static XvfbDisplay display;
    return display;
}

const XvfbDisplay &XvfbDisplay::instance()
{
    return own();
}

void XvfbDisplay::start(int argc, char **argv)
{
    if (listingOnly(argc, argv))
        return;
    XvfbDisplay &display = own();
    display.run();
}

void XvfbDisplay::run()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_missing = true;
        m_error = QStringLiteral("Xvfb is not installed (the Debian package xvfb), so no window can be covered");
        return;
    }
    // Both ends are close-on-exec so no other child inherits them; the child clears the flag on
    // the write end alone, so Xvfb holds only the end it writes its display number to.
    int number[2];
    if (::pipe2(number, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("no pipe for Xvfb's display: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // QDir::temp follows TMPDIR, which the test main points at the build folder before this hook
    // runs; the pid in the name keeps two test programs from sharing a log.
    m_log = QDir::temp().filePath(QStringLiteral("xvfb-%1.log").arg(::getpid()));
    // Encoded before fork, so between fork and exec the child only opens, duplicates and execs,
    // with no Qt work.
    const QByteArray path = QFile::encodeName(program);
    const QByteArray log = QFile::encodeName(m_log);
    const QByteArray fd = QByteArray::number(number[1]);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Ends with this program, however it ends (a crash, a stop): a
        // server left running would hold its display and files in /tmp.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come, so a changed
        // parent pid ends the child at once.
        if (::getppid() != parent)
            ::_exit(127);
        ::fcntl(number[1], F_SETFD, 0);
        // Output goes to the log that run() shows on failure; any failure exits with 127, and the
        // parent then simply sees no display line.
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execl(path.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1600x1200x24", "-nolisten",
                "tcp", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(number[1]);
    // The parent closed its write end first, so once the child exits the pipe reads end of file
    // instead of waiting out the timeout.
    if (pid < 0) {
        ::close(number[0]);
        m_error = QStringLiteral("Xvfb could not be started: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_pid = pid;
    // Written once the server takes clients.
    QByteArray line;
    pollfd p{number[0], POLLIN, 0};
    // Each poll waits up to kStartMsecs afresh; the loop stops at a newline, a timeout, an error
    // or end of file, and a line such as "99\n" becomes DISPLAY ":99".
    while (!line.endsWith('\n') && ::poll(&p, 1, kStartMsecs) > 0) {
        char buffer[16];
        const ssize_t got = ::read(number[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, got);
    }
    ::close(number[0]);
    bool isNumber = false;
    const int display = line.trimmed().toInt(&isNumber);
    // A partial line or one that is not a number fails: the log's last 2000 bytes become the
    // error, and the server is killed and reaped with m_pid reset so the destructor does not
    // signal it again.
    if (!line.endsWith('\n') || !isNumber) {
        QFile file(m_log);
        file.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(file.readAll().right(2000));
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return;
    }
    qputenv("DISPLAY", ":" + QByteArray::number(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
}

// SIGTERM and a wait, so the server has let go of its display before the program ends.
XvfbDisplay::~XvfbDisplay()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (!m_log.isEmpty())
        QFile::remove(m_log);
}

// xcb_connect with nullptr reads DISPLAY and reports the screen it names; on error m_conn stays
// null and ok() is false.
XClient::XClient()
{
    int screenNumber = 0;
    xcb_connection_t *conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_conn = conn;
    m_root = screens.data->root;
    m_rootVisual = screens.data->root_visual;
}

XClient::~XClient()
{
    if (m_conn) {
        uncover();
        xcb_disconnect(m_conn);
    }
}

// X handles one connection's requests in order, so a reply to GetInputFocus means every earlier
// request is done.
void XClient::sync()
{
    free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
}

QImage XClient::grab(const QRect &rect)
{
    // Filled black first, so a failed request or a short reply returns a black image of the asked
    // size.
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        m_conn,
        xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(rect.x()), qint16(rect.y()),
                      quint16(rect.width()), quint16(rect.height()), ~0u),
        nullptr);
    if (!reply)
        return image;
    // A screen of depth 24 gives 32 bits a pixel, as QImage keeps them; the
    // fourth byte is not a colour's.
    const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(reply));
    // Needs 4 bytes per pixel: a 100x50 grab needs 20000; the alpha byte is forced opaque.
    if (xcb_get_image_data_length(reply) >= int(rect.width() * rect.height() * 4)) {
        for (int y = 0; y < rect.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < rect.width(); ++x)
                row[x] = 0xff000000u | pixels[y * rect.width() + x];
        }
    }
    free(reply);
    return image;
}

void XClient::cover(const QRect &rect, QRgb colour)
{
    uncover();
    m_cover = xcb_generate_id(m_conn);
    // Values follow the mask's bit order, background pixel before override-redirect, which keeps a
    // window manager from moving or framing the cover.
    const quint32 values[] = {colour & 0xffffffu, 1};
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_cover, m_root, qint16(rect.x()), qint16(rect.y()),
                      quint16(rect.width()), quint16(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_rootVisual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_conn, m_cover);
    sync();
}

// Zero means no cover, since xcb never hands out id 0, so uncover() can be called when nothing is
// shown.
void XClient::uncover()
{
    if (!m_cover)
        return;
    xcb_destroy_window(m_conn, m_cover);
    m_cover = 0;
    sync();
}

// Drawing makes no Expose, so the window's own program is not told to repaint over the colour.
void XClient::stain(quint32 window, const QRect &rect, QRgb colour)
{
    const xcb_gcontext_t gc = xcb_generate_id(m_conn);
    const quint32 values[] = {colour & 0xffffffu};
    xcb_create_gc(m_conn, gc, window, XCB_GC_FOREGROUND, values);
    const xcb_rectangle_t r{qint16(rect.x()), qint16(rect.y()), quint16(rect.width()), quint16(rect.height())};
    xcb_poly_fill_rectangle(m_conn, window, gc, 1, &r);
    xcb_free_gc(m_conn, gc);
    sync();
}

void XClient::unmap(quint32 window)
{
    xcb_unmap_window(m_conn, window);
    sync();
}

void XClient::map(quint32 window)
{
    xcb_map_window(m_conn, window);
    sync();
}

// Only the root's direct children, so a child's geometry is already in root coordinates; a failed
// attributes reply counts as not viewable.
QList<QRect> XClient::shownWindows(quint32 except)
{
    QList<QRect> shown;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
    if (!tree)
        return shown;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (children[i] == except)
            continue;
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable)
            continue;
        if (xcb_get_geometry_reply_t *g =
                xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, children[i]), nullptr)) {
            shown << QRect(g->x, g->y, g->width, g->height);
            free(g);
        }
    }
    free(tree);
    return shown;
}
