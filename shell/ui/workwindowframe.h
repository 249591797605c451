#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// The frame of an MDI work window (the list, point and report windows): at
// load it takes the top left of the main window's client area at its
// standard size, then the stored layout; on close the layout file is
// written only when the frame moved or changed size since load.
class WorkWindowFrame {
public:
    explicit WorkWindowFrame(QWidget *window) : m_window(window) {}

    // 15300 x 9195 twips, in pixels.
    static QSize standardSize();

    // The MDI sub-window's rectangle, or the window's own outside an MDI area.
    QRect rect() const;
    // Top left of the MDI area at size; outside one the window keeps its place.
    void place(QSize size = standardSize());
    // Reads the layout file and takes the frame a close compares against.
    void loadLayout();
    // On close, once placed: writes the layout file when the frame changed.
    void saveIfChanged() const;

private:
    QWidget *m_window;
    bool m_placed = false;
    QRect m_remembered;
};
