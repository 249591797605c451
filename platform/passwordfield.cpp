#include "platform/passwordfield.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>

namespace platform {
namespace {

class StarPasswordStyle : public QProxyStyle {
public:
    // A base style of its own: a proxy owns its base and must not take the
    // application's.
    explicit StarPasswordStyle(const QString &baseName) : QProxyStyle(baseName) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One for the whole program, alive as long as the application.
QStyle *starStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new StarPasswordStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style.data();
}

} // namespace

void ShowPasswordAsStars(QLineEdit *field)
{
    field->setEchoMode(QLineEdit::Password);
    field->setStyle(starStyle());
}

} // namespace platform
