/*
 * Manages the main window's MDI background and the login window's picture. LoadMainBG reads the
 * colour, logo path and layout from the settings and decodes the logo, and ReDrawMainBG composes
 * the logo over the colour at the viewport's size. MainBGMenu stores a changed setting and then
 * reloads or redraws. A null m_picture means the colour alone is shown; takeColor touches the area
 * only in that case.
 */
#include "common/ui/mainbackground.h"

#include "platform/settingsstore.h"
#include "platform/userpaths.h"
#include "common/ui/cmdialog.h"
#include "common/colorvalue.h"
#include "common/ui/formlayout.h"
#include "common/msgbox.h"
#include "common/values.h"

#include <QBrush>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMdiArea>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace mainbg {

QString DefaultLogoPath()
{
    return QDir(platform::paths::programFolder()).filePath(QStringLiteral("Image/mainbg.jpg"));
}

QString BuiltInLogoPath()
{
    return QStringLiteral(":/vadidezu/mainbg.png");
}

QList<QPoint> LogoPositions(QSize area, QSize logo, int layout)
{
    QList<QPoint> positions;
    // An empty logo yields no positions; a logo of width or height zero would otherwise make the
    // tiling loops step by zero forever.
    if (logo.isEmpty())
        return positions;
    const int t = twips::kPerPixel;
    const long innerW = long(area.width()) * t, innerH = long(area.height()) * t;
    const long logoW = long(logo.width()) * t, logoH = long(logo.height()) * t;
    if (layout == 1) {
        // Example: an area of 800 by 600 pixels and a logo of 200 by 100 give (12000 - 3000) / 2 /
        // 15 = 300 and (9000 - 1500) / 2 / 15 = 250.
        positions.append(QPoint(int((innerW - logoW) / 2 / t), int((innerH - logoH) / 2 / t)));
        return positions;
    }
    // Any layout other than 1 tiles. Example: an area 400 pixels wide and a logo 200 wide put
    // columns at 0, 200 and 400, the last one starting at the edge.
    for (long x = 0; x <= innerW; x += logoW)
        for (long y = 0; y <= innerH; y += logoH)
            positions.append(QPoint(int(x / t), int(y / t)));
    return positions;
}

QImage Compose(QSize area, const QColor &back, const QImage &logo, int layout)
{
    // The image has no alpha and is filled with the colour first, so the logo is drawn over a
    // solid background.
    QImage image(area, QImage::Format_RGB32);
    image.fill(back);
    QPainter painter(&image);
    for (const QPoint &at : LogoPositions(area, logo.size(), layout))
        painter.drawImage(at, logo);
    return image;
}

} // namespace mainbg

namespace {

const QString kModule = QStringLiteral("Module modCompileEnv");

long settingNumber(const QString &key, const QString &defaultValue)
{
    // The stored text (or the default) is read as a leading number and rounded to a long.
    return std::lround(LeadingNumber(platform::settings::get(mainbg::kApp, mainbg::kSection, key, defaultValue)));
}

QString storedLogoPath()
{
    return platform::settings::get(mainbg::kApp, mainbg::kSection, mainbg::kLogoKey, mainbg::DefaultLogoPath());
}

// A site may put its own picture at the default path; until then the
// program's own logo stands in for it, so a fresh installation shows one.
QString logoFile(const QString &path)
{
    // Only the default path falls back to the built-in logo; any other missing file stays missing,
    // and LoadMainBG then shows the colour alone.
    if (path == mainbg::DefaultLogoPath() && !QFileInfo(path).isFile())
        return mainbg::BuiltInLogoPath();
    return path;
}

void storeSetting(const QString &key, const QString &value)
{
    platform::settings::set(mainbg::kApp, mainbg::kSection, key, value);
}

void tiledColorNotice()
{
    MsgPlain(QStringLiteral("로고가 타일형으로 배치되어 있으면 배경색이 적용되지 않습니다.\r\n\r\n"
                            "가운데 배치 또는 로고를 없앨 경우만 적용됩니다."),
             platform::MsgIcon::Information);
}

} // namespace

bool LoadLoginBG(QWidget *frm)
{
    const QString path = QDir(platform::paths::programFolder()).filePath(QStringLiteral("Image/loginbg.jpg"));
    // With no window or no file there is nothing to do, and that counts as success.
    if (!frm || !QFileInfo::exists(path))
        return true;
    QPixmap picture;
    if (!picture.load(path))
        return false;
    QPalette pal = frm->palette();
    pal.setBrush(QPalette::Window, QBrush(picture));
    frm->setPalette(pal);
    // Without autoFillBackground the palette brush would not be painted behind the window.
    frm->setAutoFillBackground(true);
    return true;
}

MainBackground::MainBackground(QMdiArea *area)
    : m_area(area)
    , m_backColor(ColorFromValue(mainbg::kDefaultColor))
{
    // The library is static: its resources are linked in only when asked for.
    Q_INIT_RESOURCE(mainbg);
}

bool MainBackground::hostMinimized() const
{
    return m_area && m_area->window()->isMinimized();
}

void MainBackground::takeColor(long value)
{
    m_backColor = ColorFromValue(value);
    // While a composed picture shows, the new colour is only stored, and it reaches the area
    // through the next ReDrawMainBG.
    if (m_area && m_picture.isNull())
        m_area->setBackground(QBrush(m_backColor));
}

void MainBackground::LoadMainBG()
{
    takeColor(settingNumber(mainbg::kColorKey, QString::number(mainbg::kDefaultColor)));
    // m_loaded stays false when the path is empty (the logo was removed) or the file is absent, so
    // ReDrawMainBG shows the colour alone.
    m_loaded = false;
    const QString path = logoFile(storedLogoPath());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    m_logo = reader.read();
    if (m_logo.isNull())
        ShowTrappedError({481, QStringLiteral("Invalid picture")}, QStringLiteral("LoadMainBG"), kModule);
    m_loaded = true;
    m_layout = int(settingNumber(mainbg::kLayoutKey, QStringLiteral("0")));
    // A stored layout outside 0 to 1 is read as 0, tiled.
    if (m_layout < 0 || m_layout > 1)
        m_layout = 0;
}

void MainBackground::ReDrawMainBG()
{
    // While the host is minimised nothing changes, and the last picture stays.
    if (!m_area || hostMinimized())
        return;
    if (!m_loaded) {
        // Clearing m_picture lets a later takeColor set the colour on the area directly.
        m_picture = QImage();
        m_area->setBackground(QBrush(m_backColor));
        return;
    }
    const QSize size = m_area->viewport()->size();
    // An empty viewport, as before the window is shown, leaves the background as it is.
    if (size.isEmpty())
        return;
    m_picture = mainbg::Compose(size, m_backColor, m_logo, m_layout);
    m_area->setBackground(QBrush(m_picture));
    m_area->viewport()->update();
}

void MainBackground::UnloadMainBG()
{
    // m_picture is kept, so the area goes on showing the old composition until the next redraw.
    if (!m_loaded)
        return;
    m_loaded = false;
    m_logo = QImage();
}

void MainBackground::SetMainBGLayout(int layout)
{
    m_layout = layout;
    // A hidden window only stores the layout; the next ReDrawMainBG uses it.
    if (m_area && m_area->window()->isVisible())
        ReDrawMainBG();
}

void MainBackground::reloadLogo()
{
    // The logo is unloaded and loaded again from the settings, then redrawn.
    UnloadMainBG();
    LoadMainBG();
    ReDrawMainBG();
}

void MainBackground::MainBGMenu(int command)
{
    QWidget *owner = m_area ? m_area->window() : nullptr;
    switch (command) {
    case 1:
        // Commands 1 and 2 store the layout only when it changes.
        if (m_layout != 0) {
            SetMainBGLayout(0);
            storeSetting(mainbg::kLayoutKey, QStringLiteral("0"));
        }
        break;
    case 2:
        if (m_layout != 1) {
            SetMainBGLayout(1);
            storeSetting(mainbg::kLayoutKey, QStringLiteral("1"));
        }
        break;
    case 3: {
        const QString chosen = CMDialogOpen(owner, QStringLiteral("메인 Logo이미지 선택"), storedLogoPath(), QString());
        // An empty result means the dialog was cancelled, and the stored path stays as it was.
        if (chosen.isEmpty())
            break;
        storeSetting(mainbg::kLogoKey, chosen);
        reloadLogo();
        break;
    }
    case 4:
        // Command 4 removes the logo; nothing happens when the path is already empty.
        if (storedLogoPath().isEmpty())
            break;
        storeSetting(mainbg::kLogoKey, QString());
        reloadLogo();
        break;
    case 5:
        if (storedLogoPath() == mainbg::DefaultLogoPath())
            break;
        storeSetting(mainbg::kLogoKey, mainbg::DefaultLogoPath());
        reloadLogo();
        break;
    case 6:
    case 7: {
        // Command 6 asks for a colour and treats -1 as a cancel. Command 7 restores the default
        // colour and is skipped when the default is already stored.
        const long stored = settingNumber(mainbg::kColorKey, QString::number(mainbg::kDefaultColor));
        long color = mainbg::kDefaultColor;
        if (command == 6) {
            color = CMDialogColor(owner, QStringLiteral("배경색상 선택"), stored);
            if (color == -1)
                break;
        } else if (stored == mainbg::kDefaultColor) {
            break;
        }
        storeSetting(mainbg::kColorKey, QString::number(color));
        // The notice appears under the tiled layout, but the colour is still stored and applied.
        if (m_layout == 0)
            tiledColorNotice();
        takeColor(color);
        // The redraw puts the new colour into the composed picture as well.
        ReDrawMainBG();
        break;
    }
    default:
        break;
    }
}
