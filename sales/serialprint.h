#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class QSerialPort;

// modSerialPrint: the receipt printer on a serial port that the caller lends
// (the main window's MSCommPrint), or on the parallel port "LPT1:" when none
// is lent. ESC/POS codes; text goes out in CP949. Port numbers and "LPT1:"
// become devices through the port map (platform/portmap.h).
//
// Printer types: 1 cuts and closes but prints no line; 2 and 3 wrap each
// line in ESC "!" modes (2 also asks the printer's status on open and cuts
// after five blank lines); 4 prints in two sizes, cutting the text to 40 or
// 20 bytes. Any other type is refused with "지원되지 않는 프린터입니다.".

// An output that failed: the port in use is not open, the device took no
// bytes, "LPT1:" cannot be written (its description the map's reason when
// the map refuses its device). Numbered as the desktop numbered them.
class PrinterError : public std::runtime_error {
public:
    PrinterError(long number, const QString &description);
    long number() const { return m_number; }
    const QString &description() const { return m_description; }

    static constexpr long PathAccess = 75;     // "LPT1:" cannot be opened or written, or the map refuses it
    static constexpr long PortNotOpen = 8018;  // the port in use is not open
    static constexpr long WriteFailed = 8020;  // the device refused or timed out

private:
    long m_number;
    QString m_description;
};

// The bytes of one line, without the CR LF a serial port adds; empty for a
// type that prints no line (1, or outside 1 to 4).
QByteArray PrnLineBytes(long type, const QString &text, bool bWide, bool bHigh);
// The bytes of the cut; empty for a type outside 1 to 4.
QByteArray PrnCutBytes(long type);

// The driver's state for one run: the type and the port in use.
class SerialPrinter {
public:
    // Remembers the type and the port and opens it: port number n is
    // "COMn" of the port map, speed the baud rate ("9600"), no parity, 8 data
    // bits, 1 stop bit. A null port sends everything to "LPT1:". Type 2 then
    // asks DLE EOT 2 and waits up to about a second for the reply (18 ready,
    // 54 paper out or cover open). True when lines can go out. A failure
    // shows its box (for a port the map refuses, the map's reason instead of
    // the printer's), or, when failure is given, is put there instead of a
    // box; the port stays remembered, so later output raises PrinterError.
    // A port another holder keeps (this program's caller-ID unit on the
    // same port, or another program) is said to be in use, with the port,
    // its device and where the caller-ID unit's port is set.
    bool open(QSerialPort *port, long type, const QString &speed, int portNumber, QString *failure = nullptr);
    // One line in the type's codes, with CR LF on a serial port. A type that
    // prints no line shows its box and sends nothing. Raises PrinterError.
    void line(const QString &text, bool bWide = false, bool bHigh = false);
    // The type's cut. Raises PrinterError.
    void cutPaper();
    // Resets the print mode (types 2 and 3), closes the port and forgets it.
    // Nothing happens when no port is in use or it is not open.
    void close();
    // Raw bytes to the port in use, or to "LPT1:" as one line (CR LF added).
    // Raises PrinterError.
    void out(const QByteArray &bytes);

    long type() const { return m_type; }
    QSerialPort *port() const { return m_port; }

    // The driver every caller of the Prn procedures shares.
    static SerialPrinter &shared();

private:
    bool statusCheck(QString &failure);
    void closeQuietly();

    long m_type = 0;
    QSerialPort *m_port = nullptr;
};

// The module's procedures, on SerialPrinter::shared().
bool PrnOpenPort(QSerialPort *port, long type, const QString &speed, int portNumber);
void PrnLine(const QString &text, bool bWide = false, bool bHigh = false);
void PrnCutPaper();
void PrnClosePort();
void PrnOut(const QByteArray &bytes);
