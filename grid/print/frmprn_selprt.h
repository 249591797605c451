#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// Chooses which installed printer one kind of document goes to; the choice
// is kept under the program's "Config" section as "<kind>_Printer".
class FrmPrn_selPRT : public QDialog {
    Q_OBJECT
public:
    // Lists the installed printers and selects the default one.
    explicit FrmPrn_selPRT(QWidget *parent = nullptr);
    // The same over a given list (tests, and callers that already hold it).
    FrmPrn_selPRT(const QStringList &printers, const QString &defaultPrinter, QWidget *parent = nullptr);

    void InitForm(int PrnKind, const QString &sECTName = QString());

    // "세금계산서", "거래명세표", "DM", "A4일반", "영수증", sECTName for 10,
    // else empty.
    static QString KindName(int PrnKind, const QString &sECTName);
    // The stored printer of a kind: a device name, or empty for the
    // system's default printer.
    static QString StoredPrinter(const QString &kindName);

    QListWidget *List1 = nullptr;
    QPushButton *btnDefaultPrn = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(const QStringList &printers, const QString &defaultPrinter);
    void store(const QString &value);
    void chooseSelected();

    QString m_kindName;
    QString m_caption;
};
