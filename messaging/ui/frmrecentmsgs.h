#pragma once

#include <QDialog>
#include <QList>

class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace messaging {

// "문자함": the own box or the recent box as tiles, three to a row; the
// picked message goes into the send window's text box.
class FrmRecentMsgs : public QDialog {
    Q_OBJECT
public:
    FrmRecentMsgs(QPlainTextEdit *sendText, QWidget *parent = nullptr);

    void LoadMsgs();
    void ArrangeMsgs();
    void AddToMyMsgs(const QString &text);
    void selectTile(int index);
    void cmdOK_Click();
    void cmdAddMyMsg_Click();

    int selected() const { return m_iSelected; }
    int tileCount() const { return m_iMsgCount; }
    QPlainTextEdit *tile(int index) const { return m_tiles.value(index); }

    QPushButton *Option1[2];
    QWidget *Picture1;
    QScrollBar *VScroll1;
    QPushButton *cmdAddMyMsg;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *makeTile();
    void paintTile(int index, bool selected);

    QPlainTextEdit *m_sendText;
    QList<QPlainTextEdit *> m_tiles;
    int m_iSelected = -1;
    int m_iMsgCount = 0;
};

} // namespace messaging
