#include "callerid/seeiddevices.h"

#include "callerid/seeidlines.h"
#include "callerid/seeidrecord.h"
#include "callerid/seeidsettings.h"
#include "callerid/seeidunit.h"
#include "common/msgbox.h"
#include "shell/ui/frmmain.h"

#include <QScopeGuard>

namespace callerid {

namespace {

constexpr int kSeeIDUnits = 2;
constexpr int kSeeIDLineBaud = 9600;
constexpr int kSeeIDTerminalBaud = 19200;
const QString kSeeIDConnected = QStringLiteral("CONNECT");

QString seeIDBoxText(const QString &portText, const char *what)
{
    return QStringLiteral("포트 COM") + portText + QStringLiteral("으로 SEE ID ") + QLatin1String(what)
           + QStringLiteral("에 실패했습니다.");
}

// A port the map refuses: the box goes on with what to mend in the map,
// which a box about the unit alone would hide.
QString withMapRefusal(const QString &box, const QString &refusal)
{
    return refusal.isEmpty() ? box : box + QStringLiteral("\r\n\r\n") + refusal;
}

} // namespace

SeeIDDevices::SeeIDDevices(NumberSink sink, QObject *parent)
    : QObject(parent)
    , m_sink(std::move(sink))
{
}

SeeIDDevices::~SeeIDDevices() = default;

void SeeIDDevices::OpenSeeID(frmMain &main)
{
    const QString portTexts[kSeeIDUnits] = {SeeIDSettings::portText(0), SeeIDSettings::portText(1)};
    m_kindInForce = SeeIDSettings::deviceKind();
    if (m_kindInForce >= 0 && m_kindInForce <= 2) {
        for (int index = 0; index < kSeeIDUnits; ++index) {
            const int portNumber = SeeIDSettings::leadingInteger(portTexts[index]);
            if (portNumber != 0 && !isUnitOpen(index))
                openUnit(index, m_kindInForce, portNumber, portTexts[index]);
        }
    }
    main.m_bCIDOpened = isUnitOpen(0) || isUnitOpen(1);
}

void SeeIDDevices::openUnit(int index, qint16 kind, int portNumber, const QString &portText)
{
    Unit &unit = m_units[index];
    unit.kind = kind;
    unit.portText = portText;
    auto device = std::make_unique<SeeIDUnit>(
        index, kind == 1 ? SeeIDUnit::Framing::Records : SeeIDUnit::Framing::Lines);
    QString why;
    const SeeIDUnit::OpenResult result = device->open(portNumber, kind == 2 ? kSeeIDTerminalBaud : kSeeIDLineBaud, &why);
    const bool opened = result == SeeIDUnit::OpenResult::Opened;
    unit.mapRefusal = result == SeeIDUnit::OpenResult::MapRefused ? why : QString();
    if (opened) {
        connect(device.get(), &SeeIDUnit::frameRead, this,
                [this, kind](int unitIndex, const QByteArray &frame) { enqueue({unitIndex, kind, frame, false, {}}); });
        unit.device = std::move(device);
    }
    if (kind == 2) {
        // The terminal answers its opening afterwards, like a unit that
        // dials in: the result comes as an event of its own.
        QString status = kSeeIDConnected;
        if (!opened)
            status = why == kSeeIDConnected ? QString() : why;
        enqueue({index, kind, {}, true, status});
    } else if (!opened) {
        MsgPlain(withMapRefusal(seeIDBoxText(portText, "OPEN"), unit.mapRefusal));
    }
}

void SeeIDDevices::CloseSeeID(frmMain &main)
{
    for (Unit &unit : m_units) {
        if (!unit.device)
            continue;
        const std::unique_ptr<SeeIDUnit> device = std::move(unit.device);
        const bool closed = device->close();
        // Kind 0 leaves a unit that no longer reports open alone; kind 1
        // says it could not close it. Kind 2 has no close box.
        if (!closed && unit.kind == 1)
            MsgPlain(seeIDBoxText(unit.portText, "CLOSE"));
    }
    main.m_bCIDOpened = false;
}

bool SeeIDDevices::isUnitOpen(int unit) const
{
    return unit >= 0 && unit < kSeeIDUnits && m_units[unit].device && m_units[unit].device->isOpen();
}

QString SeeIDDevices::unitDevice(int unit) const
{
    return isUnitOpen(unit) ? m_units[unit].device->device() : QString();
}

void SeeIDDevices::enqueue(Event event)
{
    m_events.push_back(std::move(event));
    if (m_deliverScheduled)
        return;
    m_deliverScheduled = true;
    QMetaObject::invokeMethod(this, &SeeIDDevices::deliver, Qt::QueuedConnection);
}

void SeeIDDevices::deliver()
{
    m_deliverScheduled = false;
    // A sink inside a modal loop lets later events arrive here: they wait
    // for the outer delivery, which takes them in order.
    if (m_delivering)
        return;
    m_delivering = true;
    const auto done = qScopeGuard([this] { m_delivering = false; });
    while (!m_events.empty()) {
        const Event event = std::move(m_events.front());
        m_events.pop_front();
        if (event.connectResult) {
            ConnectResult(event.index, event.status);
        } else if (event.kind == 1) {
            ReadSeeIDMsg(event.frame);
        } else if (const std::optional<SeeIDLine> line = parseSeeIDLine(event.frame)) {
            if (event.kind == 0)
                NumberReceived(event.index, line->code, line->text);
            else
                NumberArrived(event.index, line->code, line->text);
        }
    }
}

void SeeIDDevices::ReadSeeIDMsg(const QByteArray &msg)
{
    if (const std::optional<SeeIDCall> call = parseSeeIDRecord(msg))
        handOver(call->telNum, call->sPortNum);
}

void SeeIDDevices::NumberReceived(int /*index*/, qint16 kind, const QString &number)
{
    if (kind == 1 || kind == 2)
        handOver(number, QString());
}

void SeeIDDevices::NumberArrived(int /*index*/, qint16 line, const QString &number)
{
    handOver(number.trimmed(), QString::number(line));
}

void SeeIDDevices::ConnectResult(int index, const QString &status)
{
    if (status == kSeeIDConnected || index < 0 || index >= kSeeIDUnits)
        return;
    MsgPlain(withMapRefusal(QStringLiteral("포트 [COM") + m_units[index].portText
                                + QStringLiteral("] 으로 SEE ID OPEN에 실패했습니다."),
                            m_units[index].mapRefusal));
}

void SeeIDDevices::handOver(const QString &telNum, const QString &sPortNum)
{
    // A call without a number (withheld) goes on too: the routing logs it.
    if (m_sink)
        m_sink(telNum, sPortNum, true);
}

} // namespace callerid
