#pragma once

#include <QObject>
#include <QString>

#include <functional>

class frmMain;

namespace callerid {

// The caller-ID units on the shop line: up to two units (basic and
// extension) of one device kind, each on a COM port of its own, opened and
// closed for the main window. Every caller's number a unit reports goes to
// the sink on the window thread, in order of arrival.
class SeeIDDevices : public QObject {
    Q_OBJECT
public:
    using NumberSink = std::function<void(const QString &telNum, const QString &sPortNum, bool bTrue)>;

    explicit SeeIDDevices(NumberSink sink, QObject *parent = nullptr);
    ~SeeIDDevices() override;

    // Opens the units of the configured kind on the configured ports; boxes
    // for ports that fail. Sets main.m_bCIDOpened.
    void OpenSeeID(frmMain &main);
    // Closes exactly the units OpenSeeID opened; clears main.m_bCIDOpened.
    void CloseSeeID(frmMain &main);

private:
    NumberSink m_sink;
};

} // namespace callerid
