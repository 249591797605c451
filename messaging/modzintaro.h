#pragma once

#include <cstdint>

// The two callbacks Pallux hands to the gateway at every bind. They may be
// called on any thread of the library. C linkage, as the library expects of
// everything it is handed.
namespace messaging {

extern "C" {

std::int32_t SubmitCallback(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t errorCode,
                            std::int32_t a5, std::int32_t a6);
std::int32_t ReportCallback(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4, std::int32_t a5,
                            std::int32_t a6, std::int32_t errorCode, std::int32_t a8, std::int32_t a9,
                            std::int32_t a10, std::int32_t a11);

} // extern "C"

} // namespace messaging
