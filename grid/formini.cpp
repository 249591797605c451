#include "grid/formini.h"

#include "grid/privateprofile.h"
#include "controls/spread/spreadgrid.h"
#include "platform/userpaths.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/msgbox.h"
#include "common/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>

namespace {

const QString kModFormIni = QStringLiteral("Module modFormIni");
const QString kPosition = QStringLiteral("FormPosition");
// Values are read with room for 9 characters, as the layout files always were.
constexpr int kValueRoom = 9;

const TrappedError kFileAccessError{75, QStringLiteral("Path/File access error")};

// A layout file is the user's to edit (or to damage): stored values beyond
// what a screen or a font can hold are skipped, so that no window grows
// millions of pixels wide and no conversion to pixels overflows.
//   Left, Top:       above 0, at most 100,000 px (in twips)
//   Width, Height:   1 to 100,000 px (in twips)
//   column widths:   0 to 2,000 characters
//   font size:       1 to 200 points
//   row height:      1 to 1,000 points
constexpr double kMaxTwips = 100000.0 * twips::kPerPixel;
constexpr double kMaxColWidth = 2000;
constexpr double kMinFontSize = 1, kMaxFontSize = 200;
constexpr double kMinRowHeight = 1, kMaxRowHeight = 1000;

// Written so that a NaN is outside every range.
bool within(double v, double low, double high)
{
    return v >= low && v <= high;
}

// The outer frame of a window: its MDI sub-window, or the window itself.
QWidget *frameOf(QWidget *frm)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frm->parentWidget()))
        return sub;
    return frm;
}

bool isMdiFrame(const QWidget *frame)
{
    return qobject_cast<const QMdiSubWindow *>(frame) != nullptr;
}

QRect outerRect(QWidget *frame)
{
    return isMdiFrame(frame) ? frame->geometry() : frame->frameGeometry();
}

int stateNumber(const QWidget *frame)
{
    const Qt::WindowStates s = frame->windowState();
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & Qt::WindowMaximized)
        return 2;
    return 0;
}

bool ensureFolder()
{
    return platform::paths::makeFolders(FormIniFolder());
}

QString fileOf(const QWidget *frm, const QString &sSuffix)
{
    return FormIniPath(frm->objectName() + sSuffix);
}

QString readValue(const privateprofile::Document &doc, const QString &section, const QString &key)
{
    return doc.value(section, key, QString(), kValueRoom);
}

// The grid's index as LoadFormIni sees it: its place in an indexed set, or -1.
int indexOf(const QWidget *sp)
{
    return IsCtlArray(sp) ? sp->property(kCtlIndexProperty).toInt() : -1;
}

// Grids of this window only: not those of a dialog the window owns.
bool belongsTo(const QWidget *grid, const QWidget *frm)
{
    for (const QWidget *w = grid->parentWidget(); w && w != frm; w = w->parentWidget())
        if (w->isWindow())
            return false;
    return true;
}

} // namespace

QString FormIniFolder()
{
    return QDir(platform::paths::userDataFolder()).filePath(QStringLiteral("FormIni"));
}

QString FormIniPath(const QString &sName)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:\\x00]"));
    if (sName.trimmed().isEmpty() || sName.contains(unsafe) || sName == QLatin1String(".")
        || sName == QLatin1String(".."))
        return {};
    return QDir(FormIniFolder()).filePath(sName + QStringLiteral(".ini"));
}

QString SpreadIniKey(const QWidget *sp, int index)
{
    QString key = sp->objectName();
    if (index >= 0)
        key += QLatin1Char('_') + QString::number(index);
    return key;
}

bool ReadIniNumber(const QString &text, double *value)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

void LoadFormIni(QWidget *frm, bool bPositionOnly, const QString &sSuffix)
{
    if (!frm)
        return;
    const QString path = fileOf(frm, sSuffix);
    if (path.isEmpty())
        return;
    const privateprofile::Document doc(path);
    if (!doc.exists())
        return;
    QWidget *frame = frameOf(frm);
    const QRect outer = outerRect(frame);
    QPoint pos = outer.topLeft();
    double v = 0;
    // A stored place of 0 or less is not taken; no test against the screen.
    auto place = [&](const char *key, double *out) {
        return ReadIniNumber(readValue(doc, kPosition, QLatin1String(key)), out) && *out > 0 && *out <= kMaxTwips;
    };
    auto size = [&](const char *key, double *out) {
        return ReadIniNumber(readValue(doc, kPosition, QLatin1String(key)), out)
               && within(*out, twips::kPerPixel, kMaxTwips);
    };
    if (place("Left", &v))
        pos.setX(twips::toPixels(v));
    if (place("Top", &v))
        pos.setY(twips::toPixels(v));
    if (pos != outer.topLeft())
        frame->move(pos);
    if (!bPositionOnly) {
        QSize outerSize = outer.size();
        if (size("Width", &v))
            outerSize.setWidth(twips::toPixels(v));
        if (size("Height", &v))
            outerSize.setHeight(twips::toPixels(v));
        if (outerSize != outer.size()) {
            // A top-level window is sized by its inner area; the frame adds the rest.
            const QSize extra = isMdiFrame(frame) ? QSize(0, 0) : frame->frameGeometry().size() - frame->size();
            frame->resize(outerSize - extra);
        }
        // Only the normal and maximized states are taken back.
        if (ReadIniNumber(readValue(doc, kPosition, QStringLiteral("WindowState")), &v) && (v == 0 || v == 2)
            && static_cast<int>(v) != stateNumber(frame)) {
            Qt::WindowStates s = frame->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
            if (v == 2)
                s |= Qt::WindowMaximized;
            frame->setWindowState(s);
        }
    }
    const auto grids = frm->findChildren<spread::SpreadGrid *>();
    for (spread::SpreadGrid *sp : grids)
        if (belongsTo(sp, frm))
            LoadSpreadIni(sp, path, indexOf(sp));
}

void LoadSpreadIni(spread::SpreadGrid *sp, const QString &sPath, int index)
{
    if (!sp || sPath.isEmpty())
        return;
    const privateprofile::Document doc(sPath);
    const QString key = SpreadIniKey(sp, index);
    spread::SpreadModel *m = sp->sheet();
    const QString widths = key + QStringLiteral("_ColsWidth");
    const int cols = m->maxCols();
    double v = 0;
    for (int c = 1; c <= cols; ++c)
        if (ReadIniNumber(readValue(doc, widths, QString::number(c)), &v) && within(v, 0, kMaxColWidth))
            m->setColWidth(c, v);
    // Font size and row height are stored as the user typed them ("20px"),
    // so they are read by their leading number as the menu applied them.
    const QString general = key + QStringLiteral("_General");
    if (within(v = LeadingNumber(readValue(doc, general, QStringLiteral("FontSize"))), kMinFontSize, kMaxFontSize)) {
        m->setFontSize(spread::All, spread::All, v);
        m->setFontSize(spread::All, 0, v);
    }
    if (within(v = LeadingNumber(readValue(doc, general, QStringLiteral("RowHeight"))), kMinRowHeight,
               kMaxRowHeight)) {
        m->setRowHeight(spread::All, v);
        m->setRowHeight(0, v + 2);
    }
}

bool SaveFormIni(QWidget *frm, const QString &sSuffix)
{
    if (!frm || !frm->isVisible())
        return true;
    QWidget *frame = frameOf(frm);
    const int state = stateNumber(frame);
    if (state == 1)
        return true;
    const QString path = fileOf(frm, sSuffix);
    if (path.isEmpty() || !ensureFolder())
        return false;
    bool ok = privateprofile::writeString(path, kPosition, QStringLiteral("WindowState"), QString::number(state));
    // A maximized window keeps the normal place of its last save.
    if (state == 2)
        return ok;
    const QRect outer = outerRect(frame);
    auto put = [&](const char *key, int pixels) {
        ok = privateprofile::writeString(path, kPosition, QLatin1String(key),
                                         QString::number(qRound(twips::fromPixels(pixels))))
             && ok;
    };
    put("Left", outer.x());
    put("Top", outer.y());
    put("Width", outer.width());
    put("Height", outer.height());
    return ok;
}

bool SaveSpreadColWidth(QWidget *frm, spread::SpreadGrid *sp, int col, const QString &sSuffix, int index)
{
    if (!frm || !sp || !sp->isVisible())
        return true;
    const QString path = fileOf(frm, sSuffix);
    if (path.isEmpty() || !ensureFolder())
        return false;
    return privateprofile::writeString(path, SpreadIniKey(sp, index) + QStringLiteral("_ColsWidth"),
                                       QString::number(col), QString::number(sp->sheet()->colWidth(col), 'g', 7));
}

void SaveSpreadIni_Gn(QWidget *frm, spread::SpreadGrid *sp, const QString &sKey, const QString &sValue,
                      const QString &sSuffix)
{
    if (!frm || !sp)
        return;
    const QString path = fileOf(frm, sSuffix);
    if (path.isEmpty() || !ensureFolder()
        || !privateprofile::writeString(path, SpreadIniKey(sp, indexOf(sp)) + QStringLiteral("_General"), sKey,
                                        sValue))
        ShowTrappedError(kFileAccessError, QStringLiteral("SaveSpreadIni_Gn"), kModFormIni);
}

void DelFormIni(const QString &sName)
{
    const QString path = FormIniPath(sName);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (!QFile::remove(path))
        ShowTrappedError(kFileAccessError, QStringLiteral("DelFormIni"), kModFormIni);
}
