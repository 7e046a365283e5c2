// The text-extraction settings in the module options
// (CompoundDocSettings.h).

#include "CompoundDocSettings.h"

#include "intf_IOptions.h"

namespace {

constexpr int kDefaultSwitch = 1;
constexpr int kDefaultMaxText = 10000;

// The stored value of `option`, or `fallback`, which is then stored: 1,
// or 0 when neither read nor write succeeded.
int loadOption(IOptions* options, const _GUID& option, int fallback, int* value) {
  int has = 0;
  if (options->optionHasValue(option, &has) == kcomSuccess && has) {
    return options->getOptionIntegerValue(option, value) == kcomSuccess;
  }
  *value = fallback;
  return options->setOptionIntegerValue(option, fallback) == kcomSuccess;
}

struct tApplicationOptions {
  const _GUID* add;
  const _GUID* limit;
  const _GUID* max;
  int tCompDocSetupValues::*addValue;
  int tCompDocSetupValues::*limitValue;
  int tCompDocSetupValues::*maxValue;
};

const tApplicationOptions kApplications[] = {
    {&ID_WordAddText, &ID_WordLimitText, &ID_WordMaxText, &tCompDocSetupValues::wordAddText,
     &tCompDocSetupValues::wordLimitText, &tCompDocSetupValues::wordMaxText},
    {&ID_ExcelAddText, &ID_ExcelLimitText, &ID_ExcelMaxText, &tCompDocSetupValues::excelAddText,
     &tCompDocSetupValues::excelLimitText, &tCompDocSetupValues::excelMaxText},
    {&ID_PowerPointAddText, &ID_PowerPointLimitText, &ID_PowerPointMaxText, &tCompDocSetupValues::powerPointAddText,
     &tCompDocSetupValues::powerPointLimitText, &tCompDocSetupValues::powerPointMaxText},
    {&ID_Visio_AddText, &ID_Visio_LimitText, &ID_Visio_MaxText, &tCompDocSetupValues::visioAddText,
     &tCompDocSetupValues::visioLimitText, &tCompDocSetupValues::visioMaxText},
};

}  // namespace

int loadFormatSetting(IOptions* options, const _GUID& addId, const _GUID& limitId, const _GUID& maxId, int* add,
                      int* limit, int* max) {
  loadOption(options, addId, kDefaultSwitch, add);
  loadOption(options, limitId, kDefaultSwitch, limit);
  if (!loadOption(options, maxId, kDefaultMaxText, max)) return 0;
  if (*max < 0) *max = kDefaultMaxText;
  return 1;
}

int loadSettings(IOptions* options, tCompDocSetupValues* values) {
  if (!options) return 0;
  for (const tApplicationOptions& application : kApplications) {
    if (!loadFormatSetting(options, *application.add, *application.limit, *application.max,
                           &(values->*application.addValue), &(values->*application.limitValue),
                           &(values->*application.maxValue))) {
      return 0;
    }
  }
  return 1;
}

int saveSettings(IOptions* options, const tCompDocSetupValues& values) {
  if (!options) return 0;
  for (const tApplicationOptions& application : kApplications) {
    if (options->setOptionIntegerValue(*application.add, values.*application.addValue) != kcomSuccess ||
        options->setOptionIntegerValue(*application.limit, values.*application.limitValue) != kcomSuccess ||
        options->setOptionIntegerValue(*application.max, values.*application.maxValue) != kcomSuccess) {
      return 0;
    }
  }
  return 1;
}
