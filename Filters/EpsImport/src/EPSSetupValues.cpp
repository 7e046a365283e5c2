// The EPS filter's settings in the options object (EPSSetupValues.h).

#include "EPSSetupValues.h"

#include <iterator>

#include "intf_IOptions.h"

namespace {

// {828BF800-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_PreviewResolution = {0x828BF800, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF809-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_AddText = {0x828BF809, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {C49C2553-E15D-4432-B3E5-E0C2A57484C5}
constexpr _GUID ID_ReadAllText = {0xC49C2553, 0xE15D, 0x4432, {0xB3, 0xE5, 0xE0, 0xC2, 0xA5, 0x74, 0x84, 0xC5}};
// {828BF80A-AA29-11D2-8E57-008048FDADA5}
constexpr _GUID ID_MaxTest = {0x828BF80A, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {143BCC94-6E04-475B-91A0-32D0230581D4}
constexpr _GUID ID_PreferQuartz = {0x143BCC94, 0x6E04, 0x475B, {0x91, 0xA0, 0x32, 0xD0, 0x23, 0x05, 0x81, 0xD4}};

struct tSetting {
  const _GUID* option;
  u32 CEPSSetupValues::*value;
};

constexpr tSetting kSettings[] = {
    {&ID_PreviewResolution, &CEPSSetupValues::previewResolution},
    {&ID_AddText, &CEPSSetupValues::addText},
    {&ID_ReadAllText, &CEPSSetupValues::readAllText},
    {&ID_MaxTest, &CEPSSetupValues::maxTextLength},
    {&ID_PreferQuartz, &CEPSSetupValues::preferQuartz},
};

}  // namespace

void CEPSSetupValues::load(IOptions* options) {
  *this = CEPSSetupValues();
  if (!options) return;
  for (const tSetting& setting : kSettings) {
    int has = 0;
    int value = 0;
    if (options->optionHasValue(*setting.option, &has) == kcomSuccess && has &&
        options->getOptionIntegerValue(*setting.option, &value) == kcomSuccess) {
      this->*setting.value = u32(value);
    } else {
      options->setOptionIntegerValue(*setting.option, int(this->*setting.value));
    }
  }
}

void CEPSSetupValues::save(IOptions* options) const {
  if (!options) return;
  for (const tSetting& setting : kSettings) options->setOptionIntegerValue(*setting.option, int(this->*setting.value));
}
