// Feeds arbitrary bytes to the pack readers: recognition, byte-order
// conversion in both directions, repair, enumeration and the record and list
// lookups. Besides running clean, it checks what the readers promise: a
// conversion round-trips or changes nothing, a recognised pack converts to
// host order and needs no repair, and a repair leaves nothing to repair.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "FuzzCheck.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "upkPack.h"

namespace {

int countItem(u32, u32, u32 size, const void* data, void* refCon, unsigned char*) {
  // Touch the first and last byte the procedure is given.
  if (size) *static_cast<unsigned*>(refCon) += static_cast<const u8*>(data)[0] + static_cast<const u8*>(data)[size - 1];
  return 1;
}

bool sameBytes(unsigned char** pack, const uint8_t* data, size_t size) {
  return ommGetHdlSize(pack) == size && (size == 0 || std::memcmp(*pack, data, size) == 0);
}

void readItems(unsigned char** pack) {
  u32 count = 0;
  if (!upkCountItems(pack, &count)) return;
  for (u32 index = 0; index < count && index < 64; ++index) {
    u32 key = 0, type = 0, size = 0;
    unsigned char has = 0;
    if (upkRecGetIndKey(pack, index, &key)) {
      upkRecHasKey(pack, key, &has);
      upkRecGetItemInfo(pack, key, &type, &size);
    }
    upkListGetIndPtr(pack, index, &type, nullptr, &size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const u32 length = u32(size);

  unsigned char otherOrder = 0;
  const int detected = upkDetect(data, length, &otherOrder);
  unsigned touched = 0;
  upkRecEnumerate(data, length, countItem, &touched);
  upkListEnumerate(data, length, countItem, &touched);

  unsigned char** pack = nullptr;
  if (!ummNewHdlFromPtr(data, length, &pack)) return 0;
  for (int toHost : {0, 1}) {
    if (upkSwap(pack, toHost)) fuzzCheck(upkSwap(pack, !toHost) == 1);
    fuzzCheck(sameBytes(pack, data, size));
  }
  unsigned char changed = 0;
  if (detected) {
    if (otherOrder) fuzzCheck(upkSwap(pack, 1) == 1);
    fuzzCheck(upkRepair(pack, &changed) == 1 && changed == 0);
  }
  if (upkRepair(pack, &changed)) fuzzCheck(upkRepair(pack, &changed) == 1 && changed == 0);
  readItems(pack);
  ommDisposeHdl(pack);
  uerResetError();
  return 0;
}
