#pragma once

#include <QString>

#include <optional>

namespace callerid {

// The caller-ID settings: application "Vadidezu", section "환경설정". The
// options dialog writes them, OpenSeeID reads them. Every value is text and
// is read as the whole number at its start, so "", "abc" and "사용안함" read
// as 0; "3abc" reads as 3.
class SeeIDSettings {
public:
    static const QString kApp;     // "Vadidezu"
    static const QString kSection; // "환경설정"
    static const QString kTypeKey; // "SeeIDType"

    // The unit's key: "OpenSeeIDPort1" for unit 0 (basic), "OpenSeeIDPort2"
    // for unit 1 (extension).
    static QString portKey(int unit);

    // The whole number at the start of the text (a fraction is cut off); 0
    // when the text does not start with a number or the number does not fit
    // an int.
    static int leadingInteger(const QString &text);

    // The stored port text of a unit, or nothing when the key is missing
    // (the options dialog has its own defaults).
    static std::optional<QString> storedPortText(int unit);
    // The port text as the units read it: defaults "1" for unit 0, "0" for unit 1.
    static QString portText(int unit);
    // The COM number of the unit; 0 = the unit is not used.
    static int portNumber(int unit);

    // "SeeIDType" (default "0") as a 16-bit signed integer; a number outside
    // that range reads as -1, a kind that opens nothing.
    static qint16 deviceKind();

    // Writes the port key as the decimal text of the number at the start of
    // text ("0" for "사용안함" or anything not starting with a number).
    static void storePort(int unit, const QString &text);
    static void storeDeviceKind(int kind);
};

} // namespace callerid
