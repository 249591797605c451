#include "sales/serialprint.h"

#include "common/bytetext.h"
#include "common/msgbox.h"
#include "platform/cp949.h"
#include "platform/portmap.h"

#include <QFile>
#include <QSerialPort>

namespace {

constexpr char kPrnEsc = 27;
constexpr char kPrnDle = 16;
constexpr char kPrnEot = 4;
const QByteArray kPrnCrLf("\r\n");
// Bytes reach the kernel long before this on any working port; a device
// that takes nothing for so long is gone.
constexpr int kPrnWriteTimeoutMs = 10000;
// Type 2's status reply: ten looks, 100 ms apart.
constexpr int kPrnStatusPolls = 10;
constexpr int kPrnStatusPollMs = 100;
constexpr char kPrnStatusReady = 0x12;
constexpr char kPrnStatusPaperOut = 0x36;

const QString kPrnUnsupported = QStringLiteral("지원되지 않는 프린터입니다.");
const QString kPrnInitFailed = QStringLiteral("프린트를 초기화하는데 실패하였습니다.");
const QString kPrnPaperOut = QStringLiteral("용지가 없거나 커버가 열려있습니다.");

QByteArray prnMode(char n)
{
    return QByteArray{} + kPrnEsc + '!' + n;
}

bool prnTypeSupported(long type)
{
    return type >= 1 && type <= 4;
}

void showPrinterBox(const QString &text)
{
    MsgPlain(text);
}

// The port kept by another holder: this program's caller-ID unit set to the
// same port, or another program. Opened exclusively, the device refuses a
// second open (EBUSY); a holder that only keeps a lock file (as every Qt
// program does) makes the port object refuse before the device is tried.
bool portHeldElsewhere(QSerialPort::SerialPortError error, const QString &device)
{
    const platform::ports::DeviceAccess access = platform::ports::probeDevice(device);
    return access == platform::ports::DeviceAccess::Busy
           || (error == QSerialPort::PermissionError && access == platform::ports::DeviceAccess::Opens);
}

// Joined, not formatted: the device is the site's own text.
QString portInUseText(const QString &portName, const QString &device)
{
    return QStringLiteral("발신번호 장치나 다른 프로그램이 프린터 포트(") + portName + QStringLiteral(", ") + device
           + QStringLiteral(")를 사용하고 있어 프린트를 초기화하는데 실패하였습니다.\r\n"
                            "발신번호 장치의 포트는 보조관리 → 발신번호 환경설정 → 사용 COM포트 설정에서 "
                            "다른 포트나 \"사용안함\"으로 바꿀 수 있습니다.");
}

} // namespace

PrinterError::PrinterError(long number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

QByteArray PrnLineBytes(long type, const QString &text, bool bWide, bool bHigh)
{
    if (type == 2 || type == 3) {
        QByteArray bytes = prnMode(1);
        if (bWide)
            bytes += prnMode(33);
        if (bHigh)
            bytes += prnMode(17);
        if (bWide && bHigh)
            bytes += prnMode(49);
        return bytes + platform::cp949::encode(text) + prnMode(1);
    }
    if (type == 4) {
        // This model has one large size; either flag selects it.
        if (bWide || bHigh)
            return prnMode(48) + platform::cp949::encode(LeftH(text, 20));
        return prnMode(0) + platform::cp949::encode(LeftH(text, 40));
    }
    return QByteArray();
}

QByteArray PrnCutBytes(long type)
{
    if (type == 2) {
        QByteArray bytes;
        for (int i = 0; i < 5; ++i)
            bytes += kPrnCrLf;
        return bytes + kPrnEsc + 'i';
    }
    if (prnTypeSupported(type))
        return QByteArray{} + kPrnEsc + 'i' + kPrnCrLf;
    return QByteArray();
}

SerialPrinter &SerialPrinter::shared()
{
    static SerialPrinter printer;
    return printer;
}

bool SerialPrinter::open(QSerialPort *port, long type, const QString &speed, int portNumber, QString *failure)
{
    auto fail = [&](const QString &text) {
        if (failure)
            *failure = text;
        else
            showPrinterBox(text);
        return false;
    };
    if (failure)
        failure->clear();
    m_type = type;
    m_port = port;
    if (!port)
        return true;

    if (port->isOpen())
        port->close();
    bool speedOk = false;
    const int baud = speed.trimmed().toInt(&speedOk);
    const QString portName = platform::ports::comPortName(portNumber);
    QString refused;
    const QString device = platform::ports::devicePath(portName, &refused);
    if (device.isEmpty() && !platform::ports::portKey(portName).isEmpty()) {
        // The site's port map is wrong: say what to mend, not that the
        // printer failed.
        closeQuietly();
        return fail(refused);
    }
    if (!speedOk || baud <= 0 || device.isEmpty()) {
        closeQuietly();
        return fail(kPrnInitFailed);
    }
    port->setPortName(device);
    port->setBaudRate(baud);
    port->setParity(QSerialPort::NoParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        const bool inUse = portHeldElsewhere(port->error(), device);
        closeQuietly();
        return fail(inUse ? portInUseText(portName, device) : kPrnInitFailed);
    }
    if (!prnTypeSupported(type))
        return fail(kPrnUnsupported); // the port stays open, as the type is checked after it
    if (type == 2) {
        QString why;
        if (!statusCheck(why)) {
            closeQuietly();
            return fail(why);
        }
    }
    return true;
}

bool SerialPrinter::statusCheck(QString &failure)
{
    failure = kPrnInitFailed;
    m_port->clear(QSerialPort::Input);
    try {
        out(QByteArray{} + kPrnDle + kPrnEot + char(2));
    } catch (const PrinterError &) {
        return false;
    }
    // Stop as soon as exactly one byte is there; a chattier answer is read
    // after the full wait and judged by its first byte.
    for (int i = 0; i < kPrnStatusPolls && m_port->bytesAvailable() != 1; ++i)
        m_port->waitForReadyRead(kPrnStatusPollMs);
    const QByteArray reply = m_port->readAll();
    if (reply.isEmpty())
        return false;
    if (reply.at(0) == kPrnStatusReady) {
        try {
            out(prnMode(1));
        } catch (const PrinterError &) {
            return false;
        }
        return true;
    }
    if (reply.at(0) == kPrnStatusPaperOut)
        failure = kPrnPaperOut;
    return false;
}

void SerialPrinter::line(const QString &text, bool bWide, bool bHigh)
{
    const QByteArray bytes = PrnLineBytes(m_type, text, bWide, bHigh);
    if (bytes.isEmpty()) {
        showPrinterBox(kPrnUnsupported);
        return;
    }
    out(m_port ? bytes + kPrnCrLf : bytes);
}

void SerialPrinter::cutPaper()
{
    const QByteArray bytes = PrnCutBytes(m_type);
    if (bytes.isEmpty()) {
        showPrinterBox(kPrnUnsupported);
        return;
    }
    out(bytes);
}

void SerialPrinter::close()
{
    if (!m_port || !m_port->isOpen())
        return;
    if (!prnTypeSupported(m_type)) {
        showPrinterBox(kPrnUnsupported);
        return;
    }
    if (m_type == 2 || m_type == 3) {
        try {
            out(prnMode(1));
        } catch (const PrinterError &) {
            // The port is closed below all the same.
        }
    }
    closeQuietly();
    m_port = nullptr;
}

void SerialPrinter::closeQuietly()
{
    if (m_port && m_port->isOpen())
        m_port->close();
}

void SerialPrinter::out(const QByteArray &bytes)
{
    if (!m_port) {
        QString refused;
        const QString device = platform::ports::devicePath(QStringLiteral("LPT1:"), &refused);
        if (device.isEmpty())
            throw PrinterError(PrinterError::PathAccess, refused);
        // ExistingOnly: a missing device must not turn into a plain file.
        QFile lpt(device);
        if (!lpt.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            throw PrinterError(PrinterError::PathAccess, QStringLiteral("Path/File access error"));
        const QByteArray whole = bytes + kPrnCrLf;
        if (lpt.write(whole) != whole.size() || !lpt.flush())
            throw PrinterError(PrinterError::PathAccess, QStringLiteral("Path/File access error"));
        return;
    }
    if (!m_port->isOpen())
        throw PrinterError(PrinterError::PortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    if (m_port->write(bytes) != bytes.size())
        throw PrinterError(PrinterError::WriteFailed, m_port->errorString());
    // The port object buffers; closing it would drop what is still queued.
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(kPrnWriteTimeoutMs))
            throw PrinterError(PrinterError::WriteFailed, QStringLiteral("Write timeout"));
    }
}

bool PrnOpenPort(QSerialPort *port, long type, const QString &speed, int portNumber)
{
    return SerialPrinter::shared().open(port, type, speed, portNumber);
}

void PrnLine(const QString &text, bool bWide, bool bHigh)
{
    SerialPrinter::shared().line(text, bWide, bHigh);
}

void PrnCutPaper()
{
    SerialPrinter::shared().cutPaper();
}

void PrnClosePort()
{
    SerialPrinter::shared().close();
}

void PrnOut(const QByteArray &bytes)
{
    SerialPrinter::shared().out(bytes);
}
