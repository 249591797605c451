#pragma once

#include <QtGlobal>

// Addresses of the messaging service, its partner site, the maker and the
// time server. They are fixed when the program is built; tests pass their own.
namespace messaging::service {

// Ends with "/": the partner path follows directly.
inline constexpr char kPartnerSite[] = "https://partner.msgservice.example/";
// The service's home page; the voice preview page lies under it.
inline constexpr char kServiceSite[] = "https://www.msgservice.example";
inline constexpr char kVoicePreviewPath[] = "/message/htm/vms/";
inline constexpr char kMakerHomePage[] = "https://www.keltrov.example/";

// A Daytime (RFC 867) server on TCP.
inline constexpr char kDaytimeHost[] = "time.msgservice.example";
inline constexpr quint16 kDaytimePort = 13;

} // namespace messaging::service
