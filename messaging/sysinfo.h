#pragma once

#include <QString>

// Finding and starting the system-information program the about box offers.
// Its place is kept in the machine-wide configuration store of the desktop
// the program was written for; this platform has no such store, so the
// lookups find nothing unless a test supplies the values.
namespace messaging {

inline constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002;

class SysInfoStarter {
public:
    virtual ~SysInfoStarter() = default;

    // One value of the store as text; false with an empty KeyVal when the
    // key or the value is missing.
    virtual bool GetKeyValue(quint32 KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal);

    // Starts the program, or shows "지금은 시스템 정보를 사용할 수 없습니다."
    void StartSysInfo();

protected:
    virtual bool fileExists(const QString &path) const;
    virtual bool startProgram(const QString &path);
};

} // namespace messaging
