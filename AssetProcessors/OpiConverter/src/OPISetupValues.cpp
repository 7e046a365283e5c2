// The OPI processor's settings in the host's options (OPISetupValues.h).

#include "OPISetupValues.h"

#include "CXString.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"

namespace {

// {828BF80B-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_SilentAccess = {0x828BF80B, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF80C-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_HiResDefault = {0x828BF80C, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF801-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_HeliosAware = {0x828BF801, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF802-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_LayoutExtension = {0x828BF802, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF803-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_LayoutsOnly = {0x828BF803, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF804-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_CCAware = {0x828BF804, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF807-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_CCAddCategory = {0x828BF807, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF808-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_CCCategory = {0x828BF808, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};

// A query that fails counts as "no value", so the optionIO functions then try to write the default
// instead of reading.
bool hasValue(IOptions* options, const _GUID& option) {
  int has = 0;
  return options->optionHasValue(option, &has) == kcomSuccess && has;
}

// The converted string belongs to this function, which disposes it once the option has been set.
void setText(IOptions* options, const _GUID& option, const std::string& value) {
  unsigned short* units = nullptr;
  if (!CXString(value.c_str()).getNewUString(&units)) return;
  options->setOptionStringValue(option, units);
  uStringDispose(units);
}

// `value` works both ways: on entry it holds the default, on return the setting. With layoutsOnly
// at 0, options that lack it get 0 written and the member stays 0; options that hold 1 turn the
// member into 1.
void optionIO(IOptions* options, const _GUID& option, int* value) {
  if (!hasValue(options, option)) {
    options->setOptionIntegerValue(option, *value);
    return;
  }
  // The read goes into a local, so a failed call cannot disturb the default in `*value`.
  int read = 0;
  if (options->getOptionIntegerValue(option, &read) == kcomSuccess) *value = read;
}

void optionIO(IOptions* options, const _GUID& option, std::string* value) {
  if (!hasValue(options, option)) {
    setText(options, option, *value);
    return;
  }
  // A null string counts as no answer even when the call succeeds, and the default stays.
  unsigned short* units = nullptr;
  if (options->getOptionStringValue(option, &units) == kcomSuccess && units) *value = CXString(units).getUTF8String();
  uStringDispose(units);
}

}  // namespace

void COPISetupValues::loadSettings(IOptions* options, const std::string& defaultCategory) {
  *this = COPISetupValues();
  // This must come before the reads, since the member's value at that moment is what optionIO
  // writes for a missing option, and before the null test, so that null options give this category
  // too.
  ccCategory = defaultCategory;
  if (!options) return;
  optionIO(options, ID_SilentAccess, &silentAccess);
  optionIO(options, ID_HiResDefault, &hiResDefault);
  loadFileTestSettings(options);
  optionIO(options, ID_LayoutsOnly, &layoutsOnly);
  optionIO(options, ID_CCAware, &ccAware);
  optionIO(options, ID_CCAddCategory, &ccAddCategory);
  optionIO(options, ID_CCCategory, &ccCategory);
}

// Unlike loadSettings this does not reset the object: the other members keep what they held, so a
// caller starts from a fresh one.
void COPISetupValues::loadFileTestSettings(IOptions* options) {
  if (!options) return;
  optionIO(options, ID_HeliosAware, &heliosAware);
  optionIO(options, ID_LayoutExtension, &layoutExtension);
}
