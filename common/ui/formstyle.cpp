/*
 * Runs the style pass for a window as it loads. The window is tracked with the registry in every
 * case and can take the main window's icon. Only while g_bUseStyleColors is set, it walks every
 * descendant widget: caption panels whose background is one of two exact colour values get new
 * background and text colours, and push buttons lose their own cursor.
 */
#include "common/ui/formstyle.h"

#include "common/appstate.h"
#include "common/colorvalue.h"
#include "common/ui/formregistry.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {

// Caption panels are labels or plain frames that paint their own background.
bool isCaptionPanel(const QWidget *w)
{
    // A widget that does not fill its background never shows its palette's Window colour, so it is
    // not treated as a panel.
    if (!w->autoFillBackground())
        return false;
    // The class name must match QFrame exactly, so subclasses of QFrame count only when they are
    // labels.
    return qobject_cast<const QLabel *>(w) != nullptr
           || qstrcmp(w->metaObject()->className(), "QFrame") == 0;
}

void setPanelColours(QWidget *panel, long back, long fore)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ColorFromValue(back));
    pal.setColor(QPalette::WindowText, ColorFromValue(fore));
    panel->setPalette(pal);
}

} // namespace

void ApplyFormStyle(QWidget *frm, bool bSetIcon)
{
    if (!frm)
        return;
    // Tracking comes before the colour check, so the window counts as loaded even while the colour
    // style is off.
    FormRegistry::instance().track(frm);
    if (bSetIcon)
        if (QWidget *main = FormRegistry::instance().mainWindow(); main && main != frm)
            frm->setWindowIcon(main->windowIcon());
    if (!g_bUseStyleColors)
        return;
    // findChildren searches recursively, so panels nested inside other panels are restyled too.
    for (QWidget *w : frm->findChildren<QWidget *>()) {
        if (isCaptionPanel(w)) {
            const long back = ColorValue(w->palette().color(QPalette::Window));
            // Only these two exact values are recoloured; any other background is left alone. A
            // label whose text starts with '*' gets a different text colour.
            if (back == 8421376) {
                const auto *label = qobject_cast<const QLabel *>(w);
                const bool starred = label && label->text().startsWith(QLatin1Char('*'));
                setPanelColours(w, 12180665, starred ? 9844483 : 407299);
            } else if (back == 9613499) {
                setPanelColours(w, 13468813, 16777214);
            }
        } else if (qobject_cast<QPushButton *>(w)) {
            // unsetCursor makes the button show its parent's cursor again.
            w->unsetCursor();
        }
    }
}
