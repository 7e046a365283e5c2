// The Windows Media filter's settings (WMVSettings.h).

#include "WMVSettings.h"

#include "intf_IOptions.h"

namespace {

// Moves the thumbnail settings between the module options and tWMVSettings; on loading, an option
// without a value, or one that can't be read, leaves the caller's value as it was.
void loadInteger(IOptions* options, const _GUID& key, int* value) {
  int has = 0, stored = 0;
  if (options->optionHasValue(key, &has) == 0 && has && options->getOptionIntegerValue(key, &stored) == 0) {
    *value = stored;
  }
}

}  // namespace

void loadSettings(IOptions* options, tWMVSettings* settings) {
  if (!options) return;
  loadInteger(options, ID_ThumbnailCreation, &settings->thumbnailAtStart);
  // Folds a nonzero stored integer to 1, so 5 loads as 1.
  settings->thumbnailAtStart = settings->thumbnailAtStart != 0;
  loadInteger(options, ID_TimeInSeconds, &settings->timeInSeconds);
}

int saveSettings(IOptions* options, const tWMVSettings& settings) {
  return options && options->setOptionIntegerValue(ID_ThumbnailCreation, settings.thumbnailAtStart) == 0 &&
         options->setOptionIntegerValue(ID_TimeInSeconds, settings.timeInSeconds) == 0;
}
