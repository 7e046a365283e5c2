// The record pack as it goes to a catalog's mirror (MirrorTextFilter.h).

#include "database/MirrorTextFilter.h"

#include <cstring>
#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"

namespace {

constexpr unsigned kTextItem = "UChr"_4cc;
constexpr unsigned short kReplacement = '?';

unsigned char collectText(unsigned key, unsigned type, unsigned, const unsigned char*, void* context,
                          unsigned char*) {
  if (type != kTextItem) return 1;
  auto* keys = static_cast<std::vector<unsigned>*>(context);
  keys->push_back(key);
  return 1;
}

int filterText(IPack* pack, unsigned key) {
  unsigned type = 0, size = 0;
  if (comFailed(pack->getItemPtr(key, &type, nullptr, &size))) return 0;
  std::vector<unsigned char> bytes(size);
  if (size && comFailed(pack->getItemPtr(key, &type, bytes.data(), &size))) return 0;
  int changed = 0;
  for (unsigned offset = 0; offset + 1 < size; offset += 2) {
    unsigned short unit = 0;
    std::memcpy(&unit, bytes.data() + offset, sizeof unit);
    if (!mirrorRefusesUnit(unit)) continue;
    std::memcpy(bytes.data() + offset, &kReplacement, sizeof kReplacement);
    changed = 1;
  }
  return !changed || !comFailed(pack->putItemPtr(key, type, bytes.data(), size));
}

}  // namespace

int mirrorRefusesUnit(unsigned short unit) {
  return (unit >= 0x0800 && unit <= 0x08FF) || (unit >= 0x1B00 && unit <= 0x1CFF) ||
         (unit >= 0xA500 && unit <= 0xABFF) || (unit >= 0xD800 && unit <= 0xF8FF);
}

int copyRecordPackForMirror(IPack* pack, IPack** copy) {
  *copy = nullptr;
  CInterfacePtr<IPack> made;
  std::vector<unsigned> texts;
  if (comFailed(pack->createCopy(&made)) || !made || comFailed(made->enumerateRec(collectText, &texts))) return 0;
  for (const unsigned key : texts) {
    if (!filterText(made, key)) return 0;
  }
  *copy = made.detach();
  return 1;
}
