// The plain-text filter's settings (CPlainTextOptions.h).

#include "CPlainTextOptions.h"

#include "intf_IOptions.h"

namespace {

// The settings with their keys, in the order they are written.
struct tSetting {
  const _GUID* key;
  int32 CPlainTextOptions::*field;
};

constexpr tSetting kSettings[] = {
    {&OID_PLAINTEXT_ADD_TEXT, &CPlainTextOptions::addText},
    {&OID_PLAINTEXT_ALL_TEXT, &CPlainTextOptions::allText},
    {&OID_PLAINTEXT_MAX_CHARS, &CPlainTextOptions::maxChars},
    {&OID_PLAINTEXT_IGNORE_EMPTY_LINES, &CPlainTextOptions::ignoreEmptyLines},
    {&OID_PLAINTEXT_RENDERING_SIZE, &CPlainTextOptions::renderingSize},
};

}  // namespace

void CPlainTextOptions::initMembers() {
  addText = 1;
  allText = 0;
  maxChars = 16000;
  ignoreEmptyLines = 0;
  renderingSize = 1024;
}

bool CPlainTextOptions::equals(const CPlainTextOptions& other) const {
  for (const tSetting& setting : kSettings)
    if (this->*setting.field != other.*setting.field) return false;
  return true;
}

int CPlainTextOptions::loadOptions(IOptions* options) {
  initMembers();
  for (const tSetting& setting : kSettings) {
    int has = 0, value = 0;
    if (options && options->optionHasValue(*setting.key, &has) == kcomSuccess && has &&
        options->getOptionIntegerValue(*setting.key, &value) == kcomSuccess)
      this->*setting.field = value;
  }
  return 1;
}

int CPlainTextOptions::saveOptions(IOptions* options) const {
  for (const tSetting& setting : kSettings)
    if (options) options->setOptionIntegerValue(*setting.key, this->*setting.field);
  return 1;
}
