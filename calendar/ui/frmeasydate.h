#pragma once

#include <QDialog>
#include <QString>

#include <array>

class DateMaskEdit;
class QLabel;
class QPushButton;
class UpDownControl;

// Modal dialog for a range of dates: typed, stepped by day, picked from the
// month calendar, set by one of 27 named periods or moved by day, week,
// month, quarter, half-year or year. The caller reads OK, then Text1/Text2.
class FrmEasyDate : public QDialog {
    Q_OBJECT
public:
    explicit FrmEasyDate(QWidget *parent = nullptr);

    bool OK() const { return m_ok; }
    QString Text1() const { return m_text1; }
    QString Text2() const { return m_text2; }
    // Taken only when the value is a "YYYY-MM-DD" date; shown in the field too.
    void setText1(const QString &value) { setConfirmed(0, value); }
    void setText2(const QString &value) { setConfirmed(1, value); }

    std::array<DateMaskEdit *, 2> meDate{};
    std::array<UpDownControl *, 2> udMvDay{};
    std::array<QPushButton *, 2> cmdCaln{};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdClose = nullptr;
    std::array<QPushButton *, 27> cmdTermCng{};
    std::array<QPushButton *, 12> cmdMvDate{};
    std::array<QLabel *, 7> Label1{};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildDateGroup(int index);
    void buildButtons();
    void buildTabOrder();

    void setConfirmed(int index, const QString &value);
    void confirm();
    void termChange(int index);
    void moveDate(int index);
    void MoveDay(int index);
    void openCalendar(int index);

    bool isFieldValid(int index) const;
    void setField(int index, const QString &text);
    void fillTodayIfInvalid(int index);
    bool checkLeave(int index);
    void onFieldFocusIn(int index, Qt::FocusReason reason);
    void onFieldFocusOut(int index, Qt::FocusReason reason);
    int focusedField() const;

    bool m_ok = false;
    QString m_text1;
    QString m_text2;
    short m_step = 1;
    int m_leftByMouse = -1; // a field left by a click while it held no date
};
