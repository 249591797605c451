/*
 * Holds the installed picker factory in one function-local static. Installing a factory returns
 * the previous one, and with none installed NewZipcodePicker gives null.
 */
#include "common/zipcodepicker.h"

namespace {
ZipcodePickerFactory &installed()
{
    static ZipcodePickerFactory factory;
    return factory;
}
} // namespace

ZipcodePickerFactory SetZipcodePickerFactory(ZipcodePickerFactory factory)
{
    ZipcodePickerFactory previous = std::move(installed());
    installed() = std::move(factory);
    return previous;
}

std::unique_ptr<ZipcodePicker> NewZipcodePicker()
{
    return installed() ? installed()() : nullptr;
}
