#pragma once

#include <QString>

// Where the ports the programs name ("COM1", "COM2", ..., "LPT1:") are on
// this machine. By default COMn is /dev/ttyS(n-1) and LPT1: is /dev/lp0; a
// site changes one in the settings store, application "Vadidezu", section
// "Ports", key "COMn" or "LPT1", with the device's absolute path (for
// example /dev/ttyUSB0 or /dev/serial/by-id/...).
namespace platform::ports {

inline const QString kSettingsApp = QStringLiteral("Vadidezu");
inline const QString kSettingsSection = QStringLiteral("Ports");

// "COM" followed by the number, as the caller-ID settings name a port.
QString comPortName(int number);

// The settings key of a port name: "COM3" for "COM3", "com3" or "COM3:",
// "LPT1" for "LPT1:" or "LPT1"; empty for any other name or COM0.
QString portKey(const QString &portName);

// The device a port maps to when the site has set nothing; empty for an
// unknown port name.
QString defaultDevicePath(const QString &portName);

// Why a path cannot name a device, in words a box can show; empty when it
// can. Any absolute path of printable characters is taken (Korean folder
// names, blanks and the like: it only ever reaches open(2), never a shell).
// Refused: a relative path, a "." or ".." part, a control or invisible
// character, a path ending in "/" (a folder).
QString devicePathProblem(const QString &path);
bool isAcceptableDevicePath(const QString &path);

// The device of a port: the site's setting when there is one (an empty
// value counts as none), else the default. Empty when the port name is
// unknown or the setting is refused; then error (when given) says why, in
// words a box can show: for a refused setting, the port, the value, the
// reason and the settings file and entry to mend.
QString devicePath(const QString &portName, QString *error = nullptr);

// What open(2) says of a device now, tried after a port failed to open to
// tell why (a device that opens is closed again at once). Busy: another
// holder keeps it to itself, as a serial port this program or another
// opened exclusively; Denied: the user may not open it; Missing: nothing
// there.
enum class DeviceAccess { Opens, Busy, Denied, Missing, Other };
DeviceAccess probeDevice(const QString &device);

} // namespace platform::ports
