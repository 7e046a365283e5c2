// The PDF filter's settings (PdfImportSettings.h).

#include "PdfImportSettings.h"

#include "intf_IOptions.h"

namespace {

// Each table row pairs an option's GUID with the member it fills. load resets the object to its
// defaults, then overwrites only the fields whose option is present and readable.
struct tSetting {
  const _GUID* key;
  int32 CPdfImportSettings::*field;
};

constexpr tSetting kSettings[] = {
    {&OID_PDF_ADD_TEXT, &CPdfImportSettings::addText},
    {&OID_PDF_ALL_TEXT, &CPdfImportSettings::allText},
    {&OID_PDF_MAX_CHARS, &CPdfImportSettings::maxChars},
};

}  // namespace

void CPdfImportSettings::load(IOptions* options) {
  *this = CPdfImportSettings();
  for (const tSetting& setting : kSettings) {
    int has = 0, value = 0;
    if (options && options->optionHasValue(*setting.key, &has) == kcomSuccess && has &&
        options->getOptionIntegerValue(*setting.key, &value) == kcomSuccess) {
      this->*setting.field = value;
    }
  }
}

int64 CPdfImportSettings::textBudget() const {
  if (!addText) return 0;
  if (allText) return -1;
  // A negative maximum becomes 0, because -1 would tell the caller there is no bound.
  return maxChars > 0 ? maxChars : 0;
}
