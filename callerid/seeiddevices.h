#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <memory>

class frmMain;

namespace callerid {

class SeeIDUnit;

// The caller-ID units on the shop line: up to two units (basic and
// extension) of one device kind, each on a COM port of its own, opened and
// closed for the main window. Every caller's number a unit reports goes to
// the sink on the window thread, in order of arrival.
//
// Device kinds ("SeeIDType"), all on the port the settings name (COMn,
// through the port map):
//   0  one-line units, 9600,N,8,1, line framing (seeidlines.h)
//   1  2/4-line units, 9600,N,8,1, 256-byte records (seeidrecord.h), read
//      from the port's own events on the window thread: no window hook
//   2  all-in-one terminals, 19200,N,8,1, line framing (seeidlines.h); the
//      outcome of the opening comes afterwards as ConnectResult: "CONNECT"
//      when the port opened, else the reason it did not
//   3 and above (or below 0): nothing is opened.
//
// The sink is called from an event of this object of its own, never from
// inside a port's reading, so a sink that runs a modal dialog (or closes the
// units) cannot pull a port out from under its own read; numbers that arrive
// meanwhile wait their turn.
class SeeIDDevices : public QObject {
    Q_OBJECT
public:
    using NumberSink = std::function<void(const QString &telNum, const QString &sPortNum, bool bTrue)>;

    explicit SeeIDDevices(NumberSink sink, QObject *parent = nullptr);
    ~SeeIDDevices() override;

    // Opens the units of the configured kind on the configured ports; boxes
    // for ports that fail, a port the map refuses with the map's reason
    // under the box's line. Sets main.m_bCIDOpened when a unit is open. A unit
    // already open is left as it is.
    void OpenSeeID(frmMain &main);
    // Closes exactly the units OpenSeeID opened, by the kind they were opened
    // with, whatever the settings say now; clears main.m_bCIDOpened.
    void CloseSeeID(frmMain &main);

    // The kind the last OpenSeeID read (0 before any).
    qint16 kindInForce() const { return m_kindInForce; }
    // Whether unit 0 (basic) or 1 (extension) is open, and on which device.
    bool isUnitOpen(int unit) const;
    QString unitDevice(int unit) const;
    // Events read from the units and not yet handed on (while the sink runs).
    qsizetype pendingEvents() const { return qsizetype(m_events.size()); }

    // The units' events, as the hand-over rules take them.
    // Kind 1: one record (seeidrecord.h); a "C" record hands over its number
    // with the line identifier.
    void ReadSeeIDMsg(const QByteArray &msg);
    // Kind 0: kinds 1 and 2 carry a number, handed over unchanged with "".
    void NumberReceived(int index, qint16 kind, const QString &number);
    // Kind 2: the number and the line as text, both without outer blanks.
    void NumberArrived(int index, qint16 line, const QString &number);
    // Kind 2: anything but exactly "CONNECT" shows the bracketed open
    // failure for the port text the unit was opened with (followed by the
    // port map's reason when the map refused the port).
    void ConnectResult(int index, const QString &status);

private:
    struct Unit {
        std::unique_ptr<SeeIDUnit> device; // null while the unit is not open
        qint16 kind = 0;
        QString portText; // as stored at the last opening, for the boxes
        QString mapRefusal; // why the port map refused the unit's port at that opening
    };
    // What the units raised, handed on one at a time in order.
    struct Event {
        int index = 0;
        qint16 kind = 0;
        QByteArray frame;
        bool connectResult = false;
        QString status;
    };

    void openUnit(int index, qint16 kind, int portNumber, const QString &portText);
    void enqueue(Event event);
    void deliver();
    void handOver(const QString &telNum, const QString &sPortNum);

    NumberSink m_sink;
    qint16 m_kindInForce = 0;
    std::array<Unit, 2> m_units;
    std::deque<Event> m_events;
    bool m_deliverScheduled = false;
    bool m_delivering = false;
};

} // namespace callerid
