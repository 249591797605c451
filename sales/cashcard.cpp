/*
 * Runs one cash-card exchange with the approval server. Callers fill gCashReq through the setters.
 * CashCardRequest then sets the transaction code and builds the fixed-width request. It logs the
 * request with the card masked and hands it to a modal Form1, which passes the reply back through
 * SetCashCardReply. The reply is logged masked and cut into gCashRes by byte widths. All state
 * sits in the two global records plus g_iKind and g_sReply, so exchanges cannot overlap, and the
 * kind must be set before the reply is parsed.
 */
#include "sales/cashcard.h"

#include "common/appstate.h"
#include "common/bytetext.h"
#include "common/msgbox.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/settingsstore.h"
#include "platform/userpaths.h"
#include "sales/ui/form1.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

CashCardReq gCashReq;
CashCardRes gCashRes;

namespace {

const QString kModule = QStringLiteral("Module modCashCard");
const QString kLogFile = QStringLiteral("cashcardlog.txt");
constexpr int kDefaultTimeLimitSeconds = 30;
constexpr double kMaxAmount = 99999999;

// Set first by CashCardRequest; SetCashCardHost and ParseCashCardReply both read it.
std::int32_t g_iKind = CashCardApproval;
// Cleared before each Form1 run, so a window that closes with no reply leaves it empty.
QString g_sReply; // the raw reply of the running exchange

QString config(const char *key)
{
    return platform::settings::get(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key)).trimmed();
}

// The widths 8+10+16+14+2+8+8 make the 66 bytes of kCashCardRequestBytes; an empty field goes as
// blanks of its width.
QString buildRequest(const CashCardReq &r)
{
    const QString blank = QStringLiteral(" ");
    return LPad(r.amount, 8, blank) + LPad(r.custNo, 10, blank) + LPad(r.cardNo, 16, blank)
           + LPad(r.dateTime, 14, blank) + LPad(r.trCode, 2, blank) + LPad(r.approvalNo, 8, blank)
           + LPad(r.approvalDate, 8, blank);
}

// "yyyy-mm-dd AMPM HH:MM:SS": the designator of the system's locale and a
// 12-hour clock.
QString logStamp(const QDateTime &t)
{
    const QLocale locale = QLocale::system();
    // Maps hour 0 to 12 AM, 12 to 12 PM and 13 to 1 PM.
    const int hour12 = t.time().hour() % 12 == 0 ? 12 : t.time().hour() % 12;
    return t.toString(QStringLiteral("yyyy-MM-dd ")) + (t.time().hour() < 12 ? locale.amText() : locale.pmText())
           + QLatin1Char(' ') + QStringLiteral("%1").arg(hour12, 2, 10, QLatin1Char('0'))
           + t.toString(QStringLiteral(":mm:ss"));
}

// One log line per call, whatever the text holds: a reply's line breaks or
// binary bytes must not start a line of their own.
QString escapedForLog(const QString &text)
{
    const auto hex = [](char16_t u, int digits) {
        return QString::number(u, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    };
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The backslash is doubled first, so a literal "\n" in the text cannot be read back as an
        // escaped line break.
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x") + hex(u, 2);
        else if (u == 0x2028 || u == 0x2029 || u == QChar::ReplacementCharacter)
            out += QStringLiteral("\\u") + hex(u, 4);
        else
            out += c;
    }
    return out;
}

} // namespace

void ClearCashCardRec()
{
    gCashReq = CashCardReq();
    gCashRes = CashCardRes();
}

bool CashCardRequest(std::int32_t iKind)
{
    g_iKind = iKind;
    SetCashCardHost();
    const QString sData = BuildCashCardRequest();

    // The log uses a masked copy; sData was already built from the real card number.
    CashCardReq logged = gCashReq;
    logged.cardNo = MaskCardNumber(gCashReq.cardNo);
    WriteLog(QStringLiteral("IN:") + buildRequest(logged));

    QString sReply;
    bool approved = false;
    // With no request there is no send, so the reply stays empty and approved stays false.
    if (!sData.isEmpty())
        approved = SendCashCardData(sData, sReply);
    // A server may echo the card, whole, grouped or cut; the log shows it
    // masked there too.
    WriteLog(QStringLiteral("OUT:") + MaskCardNumberIn(sReply, gCashReq.cardNo));

    // The reply is parsed even when refused, so gCashRes.message can fill the box below.
    ParseCashCardReply(sReply);
    if (approved)
        return true;
    MsgInfo(QStringLiteral("정상적으로 승인받지 못했습니다") + QStringLiteral("\r\n") + QStringLiteral("오류메세지 : ")
            + gCashRes.message);
    return false;
}

bool SetCashCardHost()
{
    gCashReq.custNo = g_sCustNo;
    switch (g_iKind) {
    case CashCardApproval:
        gCashReq.trCode = QStringLiteral("00");
        break;
    case CashCardCancellation:
        gCashReq.trCode = QStringLiteral("01");
        break;
    case CashCardInquiry:
        gCashReq.trCode = QStringLiteral("11");
        break;
    default:
        // An unknown kind gets an empty code, which the request pads to two blanks.
        gCashReq.trCode.clear();
    }
    return true;
}

QString BuildCashCardRequest()
{
    return buildRequest(gCashReq);
}

bool SendCashCardData(const QString &sData, QString &sReply)
{
    g_sReply.clear();
    {
        // The scope destroys Form1 before g_sReply is read; exec blocks until the exchange ends,
        // and meanwhile Form1 calls SetCashCardReply.
        Form1 form;
        form.g_sData = sData;
        form.Connect();
        form.exec();
    }
    sReply = g_sReply;
    // Bytes 49-50 are resultCode: head 14 + approvalNo 8 + reserved1 10 + reserved2 8 + balance 8
    // = 48 bytes before it.
    return MidH(sReply, 49, 2) == QLatin1String("00");
}

void SetCashCardReply(const QString &sReply)
{
    g_sReply = sReply;
}

void ParseCashCardReply(const QString &sReply)
{
    gCashRes = CashCardRes();
    if (g_iKind < CashCardApproval || g_iKind > CashCardInquiry)
        return;
    QString rest = sReply;
    QString *fields[] = {&gCashRes.head,       &gCashRes.approvalNo, &gCashRes.reserved1, &gCashRes.reserved2,
                         &gCashRes.balance,    &gCashRes.resultCode, &gCashRes.message,   &gCashRes.reserved3};
    const int widths[] = {14, 8, 10, 8, 8, 2, 16, 16};
    // Stops at the end of a short reply, leaving the later fields empty.
    for (int i = 0; i < 8; ++i) {
        if (rest.isEmpty())
            break;
        *fields[i] = CutLeftB(rest, widths[i]);
    }
}

QString CutLeftB(QString &sText, std::int32_t iBytes)
{
    const QString left = LeftH(sText, iBytes);
    // The remainder starts at byte iBytes+1; for example, 14 leaves the text from byte 15. A
    // negative count is clamped, so the text is left whole.
    sText = MidH(sText, std::max<std::int32_t>(iBytes, 0) + 1);
    return left;
}

void WriteLog(const QString &sText)
{
    QFile file(QDir(platform::paths::userDataFolder()).filePath(kLogFile));
    const QByteArray line =
        platform::cp949::encode(logStamp(platform::clock::now()) + QLatin1Char(' ') + escapedForLog(sText)) + '\n';
    // Opened for each call. A failed open, a short write or a failed flush shows error 75 and
    // returns without throwing.
    if (!platform::paths::openPrivateForAppend(file) || file.write(line) != line.size() || !file.flush())
        ShowTrappedError({75, QStringLiteral("Path/File access error: ") + file.errorString()},
                         QStringLiteral("WriteLog"), kModule);
}

bool SetCashCardAmount(double dAmount)
{
    // Refuses NaN, infinities, negatives, fractions and anything above eight digits.
    if (!std::isfinite(dAmount) || dAmount < 0 || dAmount > kMaxAmount || dAmount != std::floor(dAmount)) {
        MsgWarning(QStringLiteral("카드 결제 금액이 올바르지 않습니다.") + QStringLiteral("\r\n")
                   + QStringLiteral("0에서 99,999,999 사이의 원 단위 금액만 보낼 수 있습니다."));
        return false;
    }
    // For example, 1500 becomes "00001500".
    gCashReq.amount = QStringLiteral("%1").arg(static_cast<qint64>(dAmount), 8, 10, QLatin1Char('0'));
    return true;
}

bool SetCashCardNumber(const QString &sCardId)
{
    QString digits = sCardId.trimmed();
    // For example, "1234-5678" becomes "12345678"; an empty card passes and is sent as blanks.
    digits.remove(QLatin1Char('-'));
    bool valid = digits.size() <= 16;
    for (const QChar c : digits)
        valid = valid && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!valid) {
        MsgWarning(QStringLiteral("카드번호가 올바르지 않습니다.") + QStringLiteral("\r\n")
                   + QStringLiteral("카드번호는 16자리 이하의 숫자와 '-'만 쓸 수 있습니다."));
        return false;
    }
    gCashReq.cardNo = digits;
    return true;
}

bool SetCashCardApproval(const QString &sApprovalNo, const QDate &approvalDate)
{
    // LenH counts bytes, so a double-byte character uses two of the eight.
    if (sApprovalNo.trimmed().isEmpty() || LenH(sApprovalNo) > 8) {
        MsgWarning(QStringLiteral("취소할 승인번호가 올바르지 않습니다."));
        return false;
    }
    // A four-digit year keeps yyyyMMdd at exactly 8 characters.
    if (!approvalDate.isValid() || approvalDate.year() < 1000 || approvalDate.year() > 9999) {
        MsgWarning(QStringLiteral("취소할 승인일자가 올바르지 않습니다."));
        return false;
    }
    gCashReq.approvalNo = sApprovalNo;
    gCashReq.approvalDate = approvalDate.toString(QStringLiteral("yyyyMMdd"));
    return true;
}

void SetCashCardTime()
{
    gCashReq.dateTime = platform::clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString CashCardServerHost()
{
    return config("CashCardHost");
}

quint16 CashCardServerPort()
{
    bool ok = false;
    const uint port = config("CashCardPort").toUInt(&ok);
    // An unparsable port, or one above 65535, gives 0.
    return ok && port <= 65535 ? static_cast<quint16>(port) : 0;
}

int CashCardTimeLimitMs()
{
    bool ok = false;
    const int seconds = config("CashCardTimeout").toInt(&ok);
    // For example, "45" gives 45000; "0", "abc" or "4000" fall back to 30000.
    return (ok && seconds > 0 && seconds <= 3600 ? seconds : kDefaultTimeLimitSeconds) * 1000;
}
