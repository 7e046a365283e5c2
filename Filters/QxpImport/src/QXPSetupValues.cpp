// CQXPSetupValues (QXPSetupValues.h): the settings in the options object.

#include "QXPSetupValues.h"

#include <iterator>

#include "intf_IOptions.h"

namespace {

struct tSetting {
  const _GUID* option;
  int32 CQXPSetupValues::*member;
};

const tSetting kSettings[] = {
    {&PID_USE_QUARKXPRESS_APPL, &CQXPSetupValues::useApplication},
    {&PID_ADD_TEXT_NOTES, &CQXPSetupValues::addText},
    {&PID_ALL_TEXT_NOTES, &CQXPSetupValues::allText},
    {&PID_MAX_TEXT_NOTES, &CQXPSetupValues::maxText},
};

}  // namespace

void CQXPSetupValues::load(IOptions* options) {
  const CQXPSetupValues defaults;
  *this = defaults;
  if (!options) return;
  for (const tSetting& setting : kSettings) {
    int has = 0, value = 0;
    if (options->optionHasValue(*setting.option, &has) == kcomSuccess && has &&
        options->getOptionIntegerValue(*setting.option, &value) == kcomSuccess) {
      this->*setting.member = value;
    } else {
      options->setOptionIntegerValue(*setting.option, defaults.*setting.member);
    }
  }
}
