#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The leave rule of a field that has search buttons of its own beside it
// (a typed name that was not searched does not stay): it runs when the
// focus leaves the field for another control of the window. The field's own
// buttons read the field, and a click or Tab moves the focus onto them
// before they act, so going to one of them is no leaving; leaving one of
// them for another control is. Another window or a popup taking the focus
// (the picker, a box) is no leaving either.
class FieldLeaveRule : public QObject {
public:
    // Lives as long as the field (its child).
    FieldLeaveRule(QWidget *field, QList<QWidget *> ownButtons, std::function<void()> onLeave);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool isMember(const QWidget *w) const;

    QPointer<QWidget> m_field;
    QList<QPointer<QWidget>> m_buttons;
    std::function<void()> m_onLeave;
};
