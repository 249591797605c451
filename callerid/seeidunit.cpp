/*
 * Wraps one serial port for a caller-ID unit. open maps COMn to a device path and sets up the
 * line; readyRead then drives readAvailable through the one framer the unit was built with, and
 * each completed frame goes out as frameRead tagged with the unit's index. A read or resource
 * error schedules the port's closing, so a later close reports false.
 */
#include "callerid/seeidunit.h"

#include "platform/portmap.h"

namespace callerid {

SeeIDUnit::SeeIDUnit(int index, Framing framing, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_framing(framing)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SeeIDUnit::readAvailable);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SeeIDUnit::portError);
}

SeeIDUnit::~SeeIDUnit() = default;

SeeIDUnit::OpenResult SeeIDUnit::open(int portNumber, int baud, QString *error)
{
    const QString portName = platform::ports::comPortName(portNumber);
    QString why;
    const QString device = platform::ports::devicePath(portName, &why);
    if (device.isEmpty()) {
        if (error)
            *error = why;
        // When the map gives no path, a name with no key in the map is a plain failure, while one
        // that has a key counts as refused by the map.
        return platform::ports::portKey(portName).isEmpty() ? OpenResult::Failed : OpenResult::MapRefused;
    }
    // Kept before opening is tried, so device() names the path even when opening fails.
    m_device = device;
    m_port.setPortName(device);
    m_port.setBaudRate(baud);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadOnly)) {
        if (error)
            *error = m_port.errorString();
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

bool SeeIDUnit::close()
{
    const bool wasOpen = m_port.isOpen();
    m_port.close();
    return wasOpen;
}

void SeeIDUnit::readAvailable()
{
    const QByteArray bytes = m_port.readAll();
    const QList<QByteArray> frames = m_framing == Framing::Records ? m_records.feed(bytes) : m_lines.feed(bytes);
    for (const QByteArray &frame : frames)
        emit frameRead(m_index, frame);
}

void SeeIDUnit::portError(QSerialPort::SerialPortError error)
{
    // A device that went away (a pulled cable or USB adapter) fails every
    // read again at once, for ever; stop listening to it, once the port has
    // finished reporting.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        QMetaObject::invokeMethod(
            this, [this] { m_port.close(); }, Qt::QueuedConnection);
}

} // namespace callerid
