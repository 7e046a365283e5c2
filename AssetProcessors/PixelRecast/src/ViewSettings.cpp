// The parameter dialog's view settings (ViewSettings.h) in packs and in
// the stored option.

#include "ViewSettings.h"

#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "upkPack.h"

namespace {

struct tViewItem {
  u32 key;
  u32 CViewSettings::*field;
  bool boolean;  // in a pack made by getAsIPack
};

const tViewItem kViewItems[] = {
    {"PixW"_4cc, &CViewSettings::m_widthUnit, false},     {"PixH"_4cc, &CViewSettings::m_heightUnit, false},
    {"UnCr"_4cc, &CViewSettings::m_cropUnit, false},      {"DocR"_4cc, &CViewSettings::m_resolution, false},
    {"ConP"_4cc, &CViewSettings::m_keepProportions, true}, {"SPix"_4cc, &CViewSettings::m_switch, true},
};

// The pack item types of the settings.
constexpr u32 kLongItem = "Long"_4cc;
constexpr u32 kBooleanItem = "Bool"_4cc;

// The item under `key` as a long or a boolean item; false when it is
// neither (the pack reads any item of enough bytes as a number).
bool readItem(IPack* pack, u32 key, int* value) {
  unsigned type = 0, size = 0;
  int has = 0;
  // A missing key is no error: the pack is asked first.
  if (pack->hasKey(key, &has) != kcomSuccess || !has || pack->getItemInfo(key, &type, &size) != kcomSuccess)
    return false;
  if (type == kLongItem) return pack->getLong(key, value) == kcomSuccess;
  return type == kBooleanItem && pack->getBool(key, value) == kcomSuccess;
}

}  // namespace

void CViewSettings::reset() {
  m_widthUnit = 3;
  m_heightUnit = 3;
  m_cropUnit = 3;
  m_resolution = 1;
  m_keepProportions = 1;
  m_switch = 0;
}

int CViewSettings::getAsIPack(IPack** out, int stored) const {
  *out = nullptr;
  CInterfacePtr<IPack> pack;
  if (createRecPackInstance(&pack) != kcomSuccess) return 0;
  for (const tViewItem& item : kViewItems) {
    const int value = int(this->*item.field);
    const tResultCode put =
        item.boolean && !stored ? pack->putBool(item.key, value != 0) : pack->putLong(item.key, value);
    if (put != kcomSuccess) return 0;
  }
  *out = pack.detach();
  return 1;
}

int CViewSettings::getAsIPackSDK(IPackSDK** out) const {
  *out = nullptr;
  CInterfacePtr<IPack> pack;
  return getAsIPack(&pack) && pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(out)) == kcomSuccess;
}

int CViewSettings::initFromIPack(IPack* pack) {
  reset();
  m_widthUnit = m_heightUnit = m_cropUnit = 0;
  if (!pack) return 1;
  for (const tViewItem& item : kViewItems) {
    int value = 0;
    if (readItem(pack, item.key, &value)) this->*item.field = u32(value);
  }
  return 1;
}

int CViewSettings::initFromIPackSDK(IPackSDK* pack) {
  CInterfacePtr<IPack> full;
  if (pack) pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&full));
  return initFromIPack(full);
}

int loadViewSettings(IOptions* options, CViewSettings* settings) {
  settings->reset();
  if (!options) return 0;
  int has = 0;
  unsigned size = 0;
  if (options->optionHasValue(oidPixelRecastViewSettings, &has) != kcomSuccess || !has ||
      options->getOptionBinaryValueSize(oidPixelRecastViewSettings, &size) != kcomSuccess || size == 0)
    return 1;
  std::vector<unsigned char> bytes(size);
  CInterfacePtr<IPack> pack;
  unsigned char otherOrder = 0;
  // A pack stored in the other byte order is turned to this host's first.
  if (options->getOptionBinaryValue(oidPixelRecastViewSettings, bytes.data(), size, &size) != kcomSuccess ||
      size > bytes.size() || !upkDetect(bytes.data(), size, &otherOrder) || createPackInstance(&pack) != kcomSuccess ||
      pack->readFromBuffer(bytes.data(), size) != kcomSuccess || (otherOrder && pack->swap(0) != kcomSuccess))
    return 1;
  // The stored items are longs; only the keys present replace a default.
  for (const tViewItem& item : kViewItems) {
    int value = 0;
    if (readItem(pack, item.key, &value)) settings->*item.field = u32(value);
  }
  settings->m_switch = settings->m_switch != 0;
  return 1;
}

int saveViewSettings(IOptions* options, const CViewSettings& settings) {
  CInterfacePtr<IPack> pack;
  unsigned size = 0;
  if (!options || !settings.getAsIPack(&pack, 1) || pack->getSize(&size) != kcomSuccess) return 0;
  std::vector<unsigned char> bytes(size);
  return pack->copyToBuffer(bytes.data(), &size) == kcomSuccess &&
         options->setOptionBinaryValue(oidPixelRecastViewSettings, bytes.data(), size) == kcomSuccess;
}
