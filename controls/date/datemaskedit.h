#pragma once

#include <QLineEdit>

#include <functional>

// A date field that takes exactly "####-##-##", showing "_" where nothing is
// typed. Enter and Down move to the next control, Up to the previous one, a
// digit overwrites the character at the caret. Moving on by keyboard asks the
// leave check first, which may keep the focus here.
class DateMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateMaskEdit(QWidget *parent = nullptr);

    // The field as shown, prompt characters included ("____-__-__" when empty).
    QString maskedText() const { return displayText(); }
    void setMaskedText(const QString &text) { setText(text); }

    void setLeaveCheck(std::function<bool()> check) { m_leaveCheck = std::move(check); }

signals:
    void focusEntered(Qt::FocusReason reason);
    void focusLeft(Qt::FocusReason reason);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<bool()> m_leaveCheck;
};
