// Enumerating the items of a record or list pack given as bytes (upkPack.h).
// Each item is checked to lie wholly within the bytes before the procedure
// sees it, so that a procedure never reads past a hostile pack.

#include "upkPack.h"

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
