#pragma once

#include "callerid/seeidlines.h"
#include "callerid/seeidrecord.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace callerid {

// One caller-ID unit on its serial port: opens COMn through the port map
// and cuts what the unit sends into frames (records for kind 1, lines for
// kinds 0 and 2), raised in order on the window thread.
class SeeIDUnit : public QObject {
    Q_OBJECT
public:
    enum class Framing { Records, Lines };

    SeeIDUnit(int index, Framing framing, QObject *parent = nullptr);
    ~SeeIDUnit() override;

    enum class OpenResult { Opened, MapRefused, Failed };
    // Opens COM<portNumber> at baud,N,8,1. On failure error (when given)
    // says why, in words a box can show; MapRefused when the port map
    // refuses the port's setting (error then names the setting).
    OpenResult open(int portNumber, int baud, QString *error = nullptr);
    bool isOpen() const { return m_port.isOpen(); }
    // Closes the port; false when it was no longer open (the device went
    // away while in use: a port that fails to read is closed at once).
    bool close();

    int index() const { return m_index; }
    // The device path the unit was opened on.
    QString device() const { return m_device; }

signals:
    void frameRead(int index, const QByteArray &frame);

private:
    void readAvailable();
    void portError(QSerialPort::SerialPortError error);

    int m_index;
    Framing m_framing;
    QSerialPort m_port;
    QString m_device;
    SeeIDRecordFramer m_records;
    SeeIDLineFramer m_lines;
};

} // namespace callerid
