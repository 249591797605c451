/*
 * Defines the two C-linkage callbacks handed to the gateway. Each ignores every argument but its
 * error code, forwards that code to the callback relay and returns the relay's answer to the
 * library.
 */
#include "messaging/modzintaro.h"

#include "messaging/callbackrelay.h"

namespace messaging {

extern "C" {

std::int32_t SubmitCallback(std::int32_t, std::int32_t, std::int32_t, std::int32_t errorCode, std::int32_t,
                            std::int32_t)
{
    return CallbackRelay::instance().submitResult(errorCode);
}

std::int32_t ReportCallback(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            std::int32_t errorCode, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return CallbackRelay::instance().reportResult(errorCode);
}

} // extern "C"

} // namespace messaging
