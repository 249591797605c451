#pragma once

#include "common/msgbox.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QSerialPort;

// The customer's receipt: 42-byte lines of CP949 for the receipt printer
// (serialprint.h, type 3 at 9600 baud on port 1).

// What the payment computed and saved, as the receipt prints it.
struct ReceiptPayment {
    int saleCode = 0;          // t_sale.code of the order
    double total = 0;          // the order's amount: cash + points used
    double usedPoints = 0;
    double cash = 0;
    // GetCustPointBalance of the customer leaving this order out, plus the
    // points granted, minus the points used.
    double balanceAfter = 0;
    bool member = false;
    QString customerCode;      // FormatSerialNo of t_customer.mcode; printed for a non-member
};

// The selling store's header lines (office of the user's store).
struct ReceiptStore {
    QString mname, ceoname, comno, tel, addr1, addr2;
};

// One of the order's lines.
struct ReceiptItem {
    QString name;   // t_product.mname
    double qnt = 0;
    double amount = 0;
};

// Everything one receipt prints.
struct ReceiptContent {
    std::optional<ReceiptStore> store; // none: the header rows are left out
    QList<ReceiptItem> items;
    ReceiptPayment payment;
    long repoint = 0;                  // days after which a non-member's points go
    QDateTime printedAt;
    QString webAddress;
};

struct ReceiptLine {
    QString text;
    bool wide = false; // double width: 21 bytes fill the line
};

// The width of a receipt line in bytes.
constexpr int kReceiptWidth = 42;

// The rule between the receipt's parts: 43 "-", one more than a line's
// bytes, as the shops' receipts have always printed it.
QString PrintRuleLine();

// The receipt's lines in print order, ending with the blank feed lines
// before the cut. Control characters in the texts print as blanks, so a
// name cannot carry printer commands. A row that cannot be built (the store
// header without a store row) is left out and reported to onRowError.
QList<ReceiptLine> ReceiptLines(const ReceiptContent &content,
                                const std::function<void(const TrappedError &)> &onRowError = {});

// Reads the user's store (g_iOfficeCode), the branch's repoint
// (g_iLOfficeCode) and the order's lines, and takes the time from the
// clock and the web address from the settings. A read that fails shows
// "Error n (...) in procedure PrnRcpt of Form PrnRcpt" and leaves its part
// empty.
ReceiptContent LoadReceiptContent(const ReceiptPayment &payment);

// Prints the receipt on the printer at port (the main window's MSCommPrint;
// null for "LPT1:") and cuts. True when every line went out. When the port
// does not open or an output fails, the rest is skipped and one box says
// why; with paymentSaved it also says the payment is saved nonetheless.
// With paymentSaved, a connection lost while its parts are read prints
// nothing (a receipt without its lines is no receipt) and shows one box
// alone, ReceiptNotPrintedLostText.
bool PrintReceipt(QSerialPort *port, const ReceiptPayment &payment, bool paymentSaved = true);

// That box: the payment is stored, the receipt not printed, and how to
// print it once the server answers again (confirming the paid order again
// stores the same payment and prints its receipt).
QString ReceiptNotPrintedLostText();

// The second line of that box.
inline const QString kReceiptNotPrintedNote =
    QStringLiteral("입금은 저장되었으나 영수증은 출력되지 않았습니다.");
