// The InDesign filter's settings (CINDDSetupValues.h).

#include "CINDDSetupValues.h"

#include "intf_IOptions.h"

namespace {

int32 valueOf(IOptions* options, const _GUID& key, int32 fallback) {
  int has = 0, value = 0;
  if (options && options->optionHasValue(key, &has) == 0 && has && options->getOptionIntegerValue(key, &value) == 0)
    return value;
  return fallback;
}

// Flags are read as 0 or 1.
int32 flagOf(IOptions* options, const _GUID& key) { return valueOf(options, key, 0) != 0 ? 1 : 0; }

}  // namespace

void CINDDSetupValues::initMembers() {
  addText = 0;
  allText = 0;
  maxChars = kDefaultMaxChars;
  previewSource = 0;
}

bool CINDDSetupValues::equals(const CINDDSetupValues& other) const {
  return addText == other.addText && allText == other.allText && maxChars == other.maxChars &&
         previewSource == other.previewSource;
}

int CINDDSetupValues::loadSettings(IOptions* options) {
  addText = flagOf(options, OID_INDD_ADD_TEXT);
  allText = flagOf(options, OID_INDD_ALL_TEXT);
  maxChars = valueOf(options, OID_INDD_MAX_CHARS, kDefaultMaxChars);
  previewSource = valueOf(options, OID_INDD_PREVIEW_SOURCE, 0);
  return 1;
}

int CINDDSetupValues::saveSettings(IOptions* options) const {
  return options && options->setOptionIntegerValue(OID_INDD_PREVIEW_SOURCE, previewSource) == 0 &&
         options->setOptionIntegerValue(OID_INDD_ADD_TEXT, addText) == 0 &&
         options->setOptionIntegerValue(OID_INDD_ALL_TEXT, allText) == 0 &&
         options->setOptionIntegerValue(OID_INDD_MAX_CHARS, maxChars) == 0;
}
