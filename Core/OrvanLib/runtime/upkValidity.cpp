// Validity, recognition and repair of packs (upkPack.h,
// doc/pack_format.md).

#include "upkPack.h"

#include "uerErrors.h"
#include "upkItems.h"
#include "upkPackIndex.h"

namespace {

// True when the typed block nested `depth` levels deep is valid, its words
// read in host order or reversed. Records nothing.
bool isValid(u32 type, const unsigned char* data, u32 size, bool swapped, u32 depth) {
  if (!upkSizeRuleHolds(type, size)) return false;
  if (!upkIsPackType(type)) return true;
  if (depth > kupkMaxNesting) return false;
  upkItemWalker walker(data, size, type == kupkRecordType, swapped);
  u32 walked = 0;
  while (!walker.atEnd()) {
    upkItem item;
    if (!walker.next(&item) || !isValid(item.type, item.data, item.size, swapped, depth + 1)) return false;
    ++walked;
  }
  return walked == walker.count();
}

// Repairs the typed block nested `depth` levels deep; with `apply` unset it
// only finds out whether the repair succeeds and what it would change.
int repair(u32 type, unsigned char* data, u32 size, bool apply, u32 depth, bool* changed) {
  if (isValid(type, data, size, false, depth)) return 1;
  if (!upkIsPackType(type)) return 1;
  if (size < 4 || depth > kupkMaxNesting) return uerNoError(1003);
  const bool record = type == kupkRecordType;
  upkItemWalker walker(data, size, record);
  u32 count = walker.count();
  u32 walked = 0;
  upkItem item;
  while (!walker.atEnd() && walker.next(&item)) ++walked;
  // Bytes behind the last item that are no item would swallow whatever is
  // added to a record later, so such a record is not taken as repaired.
  if (!walker.atEnd() && record) return uerNoError(1003);
  if (walked != count && walker.atEnd()) {
    count = walked;
    *changed = true;
    if (apply) upkStoreWord(data, count);
  }
  const u32 headerSize = upkItemHeaderSize(record);
  upkItemWalker items(data, size, record);
  for (u32 i = 0; i < count; ++i) {
    if (!items.next(&item)) return uerNoError(1003);
    unsigned char* nested = data + item.offset + headerSize;
    if (upkIsPackType(item.type) && !repair(item.type, nested, item.size, apply, depth + 1, changed)) return 0;
  }
  return 1;
}

}  // namespace

int upkDetect(const void* bytes, u32 length, unsigned char* otherOrder) {
  *otherOrder = 0;
  if (length < kupkTypeWordSize) return 0;
  auto* block = static_cast<unsigned char*>(const_cast<void*>(bytes));  // the checking pass writes nothing
  const u32 stored = upkLoadWord(block);
  for (const upkTypeRule& rule : kupkTypeRules) {
    if (stored != rule.type && swap32(stored) != rule.type) continue;
    const bool swapped = stored != rule.type;
    CuerSilentScope silent;
    *otherOrder = swapped;
    return (!swapped || upkConvertData(rule.type, block + 4, length - 4, {true, block + 4, nullptr}, 0)) &&
           isValid(rule.type, block + 4, length - 4, swapped, 0);
  }
  return 0;
}

int upkRepair(unsigned char** pack, unsigned char* changed) {
  if (changed) *changed = 0;
  const u32 size = ommGetHdlSize(pack);
  if (size < kupkTypeWordSize) return uerNoError(1003);
  upkIndexDrop(pack);
  CommHdlLock lock(pack);
  const u32 type = upkLoadWord(*pack);
  unsigned char* data = *pack + kupkTypeWordSize;
  bool willChange = false;
  // Check first, so that a pack that cannot be repaired stays as it was.
  if (!repair(type, data, size - kupkTypeWordSize, false, 0, &willChange)) return 0;
  if (willChange) {
    bool changedAny = false;
    repair(type, data, size - kupkTypeWordSize, true, 0, &changedAny);
  }
  if (changed) *changed = willChange;
  return 1;
}
