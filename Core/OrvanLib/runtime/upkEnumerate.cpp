// Enumerating the items of a record or list pack given as bytes, and
// selecting some items of a record pack into a new one (upkPack.h). Each
// item is checked to lie wholly within the bytes before the procedure sees
// it, so that a procedure never reads past a hostile pack.

#include "upkPack.h"

#include <new>
#include <utility>
#include <vector>

#include "uerErrors.h"
#include "upkItems.h"

namespace {

int enumerate(const void* bytes, u32 size, bool record, upkEnumerateProc proc, void* refCon) {
  const auto* pack = static_cast<const unsigned char*>(bytes);
  if (size < kupkPackHeaderSize || upkLoadWord(pack) != (record ? kupkRecordType : kupkListType)) {
    return uerNoError(1003);
  }
  upkItemWalker walker(pack + kupkTypeWordSize, size - kupkTypeWordSize, record);
  const u32 count = walker.count();
  unsigned char more = 1;
  int result = 1;
  for (u32 index = 0; index < count && result && more == 1; ++index) {
    upkItem item;
    if (!walker.next(&item)) return uerNoError(1003);
    // A nested pack is handed over whole: from the item's type word on.
    const bool nested = upkIsPackType(item.type);
    result = proc(record ? item.key : index, item.type, nested ? item.size + kupkTypeWordSize : item.size,
                  nested ? item.data - kupkTypeWordSize : item.data, refCon, &more);
  }
  return result;
}

}  // namespace

int upkRecEnumerate(const void* bytes, u32 size, upkEnumerateProc proc, void* refCon) {
  return enumerate(bytes, size, true, proc, refCon);
}

int upkListEnumerate(const void* bytes, u32 size, upkEnumerateProc proc, void* refCon) {
  return enumerate(bytes, size, false, proc, refCon);
}

int upkRecSelect(const void* bytes, u32 size, upkKeepProc keep, void* refCon, unsigned char*** out) {
  const auto* pack = static_cast<const unsigned char*>(bytes);
  if (size < kupkPackHeaderSize || upkLoadWord(pack) != kupkRecordType) return uerNoError(1003);
  upkItemWalker walker(pack + kupkTypeWordSize, size - kupkTypeWordSize, true);
  const u32 count = walker.count();
  // The kept items as stretches of the body, neighbours joined, so that
  // consecutive fields are copied at once.
  std::vector<std::pair<u32, u32>> stretches;
  u32 kept = 0;
  u64 length = kupkPackHeaderSize;
  try {
    for (u32 index = 0; index < count; ++index) {
      upkItem item;
      if (!walker.next(&item)) return uerNoError(1003);
      const int keeps = keep(item.key, refCon);
      if (keeps < 0) return 0;
      if (!keeps) continue;
      if (!stretches.empty() && stretches.back().first + stretches.back().second == item.offset) {
        stretches.back().second += item.length;
      } else {
        stretches.emplace_back(item.offset, item.length);
      }
      ++kept;
      length += item.length;
    }
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  // The kept items lie within `size` bytes, so their length fits too.
  unsigned char** made = nullptr;
  if (!ommNewHdl(u32(length), 0, &made)) return 0;
  unsigned char* at = *made;
  upkStoreWord(at, kupkRecordType);
  upkStoreWord(at + kupkTypeWordSize, kept);
  at += kupkPackHeaderSize;
  const unsigned char* const body = pack + kupkTypeWordSize;
  for (const auto& [offset, stretch] : stretches) {
    std::memcpy(at, body + offset, stretch);
    at += stretch;
  }
  *out = made;
  return 1;
}
