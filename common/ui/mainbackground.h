#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class QMdiArea;
class QWidget;

// The main window's background: a colour and, optionally, a logo tiled over
// the inner area or centred in it. Settings: application "Keltrov공통",
// section "메인배경". The logo is decoded once per load; each redraw only
// composes it onto an image of the area's size.
namespace mainbg {

inline const QString kApp = QStringLiteral("Keltrov공통");
inline const QString kSection = QStringLiteral("메인배경");
inline const QString kColorKey = QStringLiteral("배경색상");
inline const QString kLogoKey = QStringLiteral("로고파일경로");
inline const QString kLayoutKey = QStringLiteral("로고배치형태");
constexpr long kDefaultColor = 15856113;

QString DefaultLogoPath();
// The logo built into the program, shown for the default path while no
// picture file is installed there.
QString BuiltInLogoPath();

// Where the logo's copies go on an area of the given pixel size (layout 0
// tiled, 1 centred), computed in twips as the windows did: a centred logo
// larger than the area gets negative positions; a tiled one gets one column
// and row past an exact fit.
QList<QPoint> LogoPositions(QSize area, QSize logo, int layout);
QImage Compose(QSize area, const QColor &back, const QImage &logo, int layout);

} // namespace mainbg

// The login window's background picture from the program folder's
// Image/loginbg.jpg, when that file exists. False when it exists but cannot
// be read as a picture.
bool LoadLoginBG(QWidget *frm);

class MainBackground {
public:
    explicit MainBackground(QMdiArea *area);

    void LoadMainBG();
    void ReDrawMainBG();
    void UnloadMainBG();
    void SetMainBGLayout(int layout);
    // The seven commands of the background submenu, 1 to 7 in menu order.
    void MainBGMenu(int command);

    bool logoLoaded() const { return m_loaded; }
    QSize logoSize() const { return m_logo.size(); }
    int layout() const { return m_layout; }
    QColor backColor() const { return m_backColor; }
    // What the area shows now: null while the colour alone shows.
    const QImage &picture() const { return m_picture; }

private:
    void reloadLogo();
    void takeColor(long value);
    bool hostMinimized() const;

    QPointer<QMdiArea> m_area;
    bool m_loaded = false;
    QImage m_logo;
    int m_layout = 0;
    QColor m_backColor;
    QImage m_picture;
};
