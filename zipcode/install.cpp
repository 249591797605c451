/*
 * Registers the special-area window kind "fBSpecialZip" and sets a factory that builds a new
 * frmZipcode for the zip-code picker.
 */
#include "zipcode/install.h"

#include "common/ui/formregistry.h"
#include "common/zipcodepicker.h"
#include "zipcode/ui/fbspecialzip.h"
#include "zipcode/ui/frmzipcode.h"

namespace zipcode {

void install()
{
    FormRegistry::instance().registerKind(QStringLiteral("fBSpecialZip"), [] { return new fBSpecialZip; });
    SetZipcodePickerFactory([] { return std::make_unique<frmZipcode>(); });
}

} // namespace zipcode
