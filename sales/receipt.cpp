/*
 * Prints the customer's receipt. LoadReceiptContent gathers the branch's repoint, the store header
 * and the order's lines, each read on its own. ReceiptLines turns that content into printable
 * lines. PrintReceipt opens the shared serial printer, loads the content and prints every line
 * before cutting the paper. It closes the printer on each return path. When the payment is saved,
 * a connection lost while the parts are read stops the print before any line goes out.
 */
#include "sales/receipt.h"

#include "sales/serialprint.h"

#include "common/appstate.h"
#include "common/bytetext.h"
#include "common/numberformat.h"
#include "common/weblinks.h"
#include "database/dberror.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"

namespace {

// The procedure and form named in every error box this file shows, whether it comes from a read, a
// missing row or the printer.
const QString kReceiptProcedure = QStringLiteral("PrnRcpt");
const QString kReceiptWhere = QStringLiteral("Form PrnRcpt");

// The receipt printer and its settings, as the shop has it.
constexpr long kReceiptPrinterType = 3;
const QString kReceiptSpeed = QStringLiteral("9600");
constexpr int kReceiptPortNumber = 1;

// Every amount and quantity on the receipt goes through this one formatting, so the column widths
// below line up from row to row.
QString receiptNumber(double value)
{
    return FormatNum(value, 0, true, true);
}

// A character below blank (ESC, say) would reach the printer as a command.
QString printableText(QString text)
{
    // Code points below 0x20 and DEL (0x7f) become blanks. The text is taken by value, so only the
    // copy is changed.
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return text;
}

// Reported once for each store header row left out when no office row was read.
const TrappedError kReceiptNoCurrentRecord{
    3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                         "Requested operation requires a current record.")};

} // namespace

QString PrintRuleLine()
{
    // 42 + 1 gives 43 dashes.
    return QString(kReceiptWidth + 1, QLatin1Char('-'));
}

QList<ReceiptLine> ReceiptLines(const ReceiptContent &content,
                                const std::function<void(const TrappedError &)> &onRowError)
{
    QList<ReceiptLine> lines;
    // Every text, including store fields, product names and the customer code, goes through
    // printableText here.
    auto add = [&lines](const QString &text, bool wide = false) { lines.append({printableText(text), wide}); };
    const QString space = QStringLiteral(" ");
    const ReceiptPayment &pay = content.payment;

    if (content.store) {
        const ReceiptStore &s = *content.store;
        add(QStringLiteral("*상    호: ") + s.mname);
        add(QStringLiteral("*대 표 명: ") + s.ceoname + QLatin1Char('(') + s.comno + QLatin1Char(')'));
        add(QStringLiteral("*전화번호: ") + s.tel);
        add(QStringLiteral("*주    소: ") + s.addr1);
        add(QString(11, QLatin1Char(' ')) + s.addr2);
    } else if (onRowError) {
        // There are five header rows: name, owner, phone and both address lines. With no
        // onRowError they are simply dropped.
        for (int row = 1; row <= 5; ++row)
            onRowError(kReceiptNoCurrentRecord);
    }
    add(QStringLiteral("*일    자: ") + content.printedAt.toString(QStringLiteral("yyyy년 MM월 dd일 HH:mm:ss")));
    add(PrintRuleLine());
    add(QStringLiteral("메뉴                   수량         합계"));
    add(PrintRuleLine());
    for (const ReceiptItem &item : content.items)
        add(rpad(item.name, 22, space) + LPad(receiptNumber(item.qnt), 5, space) + LPad(receiptNumber(item.amount), 15, space));
    add(PrintRuleLine());
    // A wide line: the 7-byte label plus 14 padded bytes make 21, which fills the line at double
    // width.
    add(QStringLiteral("합  계:") + LPad(receiptNumber(pay.total), 14, space), true);
    add(QStringLiteral("포인트:") + LPad(receiptNumber(pay.usedPoints), 14, space), true);
    add(PrintRuleLine());
    add(QStringLiteral("현  금:") + LPad(receiptNumber(pay.cash), 14, space), true);
    add(space);
    add(QStringLiteral("누적포인트:") + LPad(receiptNumber(pay.balanceAfter), 30, space));
    add(space);
    // Only a non-member sees his code and the days, content.repoint, after which his points go.
    if (!pay.member) {
        add(QStringLiteral("고객 코드:") + pay.customerCode);
        add(space);
        add(QStringLiteral("현재 고객님께서는 비회원 이며, 포인트가"));
        add(QString::number(content.repoint) + QStringLiteral("일 이후 없어집니다. 회원가입을 하시면"));
        add(QStringLiteral("누적 포인트 혜택을 받으실 수 있습니다."));
    }
    add(QStringLiteral("음식점 별로 쿠폰을 모을 필요가 없습니다."));
    add(QStringLiteral("통합포인트로 홈페이지에서 현금으로 교환이"));
    add(QStringLiteral("가능하며, 가맹점에서 현금처럼 사용이 가능"));
    add(QStringLiteral("합니다. 영수증에서 현재누적포인트를 확인"));
    add(QStringLiteral("하실 수 있습니다."));
    add(QStringLiteral("홈페이지:") + content.webAddress);
    add(QStringLiteral("-이용해 주셔서 감사합니다.-"));
    // Feed the last text past the cutter.
    for (int i = 0; i < 7; ++i)
        add(space);
    return lines;
}

ReceiptContent LoadReceiptContent(const ReceiptPayment &payment)
{
    ReceiptContent content;
    content.payment = payment;
    content.printedAt = platform::clock::now();
    content.webAddress = ReceiptWebAddress();
    // Each step is caught separately, so one failed read leaves just its part empty and the later
    // reads still run. The box is skipped once a connection loss has been told.
    auto guarded = [](const auto &step) {
        try {
            step();
        } catch (const DbError &e) {
            // A lost connection has been told (or is told by the caller).
            if (!ConnectionLossTold())
                ShowTrappedError({e.number(), e.description()}, kReceiptProcedure, kReceiptWhere);
        }
    };

    guarded([&] {
        const QString repoint =
            GetSQLValue(QStringLiteral("SELECT repoint FROM local_office WHERE code = %1").arg(g_iLOfficeCode));
        content.repoint = static_cast<long>(repoint.toDouble());
    });
    guarded([&] {
        RecordsetPtr rs;
        const QString sql = QStringLiteral("SELECT mname, ceoname, comno, tel, addr1, addr2 FROM office WHERE code = %1")
                                .arg(g_iOfficeCode);
        // content.store is set only when the office row exists. Otherwise it stays empty and
        // ReceiptLines leaves the header out.
        if (OpenRecordset(rs, sql) > 0) {
            content.store = ReceiptStore{rs->Fields(QStringLiteral("mname")), rs->Fields(QStringLiteral("ceoname")),
                                         rs->Fields(QStringLiteral("comno")),  rs->Fields(QStringLiteral("tel")),
                                         rs->Fields(QStringLiteral("addr1")),  rs->Fields(QStringLiteral("addr2"))};
        }
        // Closed whether or not a row was found.
        CloseRS(rs);
    });
    guarded([&] {
        RecordsetPtr rs;
        // The same join the order screen lists; lines in the order they were last changed.
        const QString sql = QStringLiteral(
                                "SELECT p.mname, d.qnt, d.mamount FROM t_saledetail d "
                                "INNER JOIN t_product p ON p.code = d.c_product "
                                "INNER JOIN t_sale s ON s.code = d.c_sale "
                                "INNER JOIN t_customer c ON c.code = s.c_customer "
                                "WHERE d.c_sale = %1 ORDER BY d.mtime, d.code")
                                .arg(payment.saleCode);
        if (OpenRecordset(rs, sql) > 0) {
            // One item per joined row, in the query's order: name, quantity, amount.
            for (; !rs->Eof(); rs->MoveNext())
                content.items.append({rs->Fields(0), rs->Fields(1).toDouble(), rs->Fields(2).toDouble()});
        }
        CloseRS(rs);
    });
    return content;
}

QString ReceiptNotPrintedLostText()
{
    return QStringLiteral("데이터베이스 서버와의 연결이 끊어졌습니다.\r\n") + kReceiptNotPrintedNote
           + QStringLiteral("\r\n\r\n서버에 다시 접속되면 목록에서 이 주문을 선택하고\r\n"
                            "[주문확인 / 출력]을 누르면 영수증이 출력됩니다.");
}

bool PrintReceipt(QSerialPort *port, const ReceiptPayment &payment, bool paymentSaved)
{
    SerialPrinter &printer = SerialPrinter::shared();
    // The note that the payment is saved is added only when paymentSaved is true.
    auto notPrinted = [&](const QString &why) {
        MsgPlain(paymentSaved ? why + QStringLiteral("\r\n\r\n") + kReceiptNotPrintedNote : why);
    };

    QString why;
    // The printer is closed even when opening it failed, so the next receipt starts from a closed
    // printer.
    if (!printer.open(port, kReceiptPrinterType, kReceiptSpeed, kReceiptPortNumber, &why)) {
        printer.close();
        notPrinted(why);
        return false;
    }
    std::optional<ConnectionLossHush> hush;
    // Only a saved payment hushes connection-loss boxes during the reads, so one box,
    // ReceiptNotPrintedLostText, can replace them.
    if (paymentSaved)
        hush.emplace();
    const ReceiptContent content = LoadReceiptContent(payment);
    // The connection was lost while the parts were read, so nothing is printed.
    if (hush && hush->heard()) {
        printer.close();
        hush.reset();
        MsgPlain(ReceiptNotPrintedLostText());
        return false;
    }
    // The hush ends before printing, so losses after this point are told as usual.
    hush.reset();
    const QList<ReceiptLine> lines = ReceiptLines(content, [](const TrappedError &err) {
        ShowTrappedError(err, kReceiptProcedure, kReceiptWhere);
    });
    // A PrinterError on any line skips the remaining lines and the cut.
    try {
        for (const ReceiptLine &line : lines)
            printer.line(line.text, line.wide, false);
        printer.cutPaper();
    } catch (const PrinterError &e) {
        printer.close();
        notPrinted(TrappedErrorText({e.number(), e.description()}, kReceiptProcedure, kReceiptWhere));
        return false;
    }
    printer.close();
    return true;
}
