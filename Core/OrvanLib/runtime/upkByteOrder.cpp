// Converting packs between host byte order and the big-endian external form
// (upkPack.h, doc/pack_format.md). The system runs on little-endian hosts,
// so every conversion reverses bytes.
//
// The walk reads each word in the order the block is in before it reverses
// it. A first pass only checks, so that a block that cannot be converted is
// left as it was; the second pass converts.

#include "upkPack.h"

#include "ValueHelpers.h"
#include "uerErrors.h"
#include "upkItems.h"
#include "upkPackIndex.h"

namespace {

// A GUID's three leading fields are numbers; its last eight bytes are not.
void swapGUIDs(unsigned char* data, u32 size) {
  for (u32 at = 0; at + sizeof(_GUID) <= size; at += sizeof(_GUID)) {
    swap32Array(data + at, 1);
    swap16Array(data + at + 4, 2);
  }
}

int convertBody(bool record, unsigned char* body, u32 size, const upkConversionPass& pass, u32 depth);

}  // namespace

int upkConvertData(u32 type, unsigned char* data, u32 size, const upkConversionPass& pass, u32 depth) {
  const upkTypeRule* rule = upkFindTypeRule(type);
  if (!rule || rule->conversion == kupkNotConvertible) return upkKeyError(type);
  if (!upkSizeRuleHolds(type, size)) return 0;
  if (rule->conversion == kupkNestedPack) return convertBody(type == kupkRecordType, data, size, pass, depth);
  if (!pass.apply) return 1;
  // Sizes are below 2^32, so the unit counts fit an int.
  switch (rule->conversion) {
    case kupkSwap16:
      swap16Array(data, int(size / 2));
      break;
    case kupkSwap32:
      swap32Array(data, int(size / 4));
      break;
    case kupkSwap64:
      swap64Array(data, int(size / 8));
      break;
    case kupkSwapGUIDs:
      swapGUIDs(data, size);
      break;
    default:
      break;
  }
  return 1;
}

namespace {

int convertBody(bool record, unsigned char* body, u32 size, const upkConversionPass& pass, u32 depth) {
  if (depth > kupkMaxNesting) return uerNoError(1003);
  upkItemWalker walker(body, size, record, pass.toHost);
  while (!walker.atEnd()) {
    upkItem item;
    if (!walker.next(&item)) return uerNoError(1003);
    unsigned char* header = body + item.offset;
    const u32 headerSize = upkItemHeaderSize(record);
    if (!upkConvertData(item.type, header + headerSize, item.size, pass, depth + 1)) return 0;
    if (pass.apply) swap32Array(header, int(headerSize / 4));
  }
  if (pass.apply) swap32Array(body, 1);
  return 1;
}

}  // namespace

int upkSwap(unsigned char** pack, int toHost) {
  const u32 size = ommGetHdlSize(pack);
  if (size < kupkTypeWordSize) return uerNoError(1003);
  upkIndexDrop(pack);
  CommHdlLock lock(pack);
  const u32 stored = upkLoadWord(*pack);
  const u32 type = toHost ? swap32(stored) : stored;
  unsigned char* data = *pack + kupkTypeWordSize;
  const bool host = toHost != 0;
  if (!upkConvertData(type, data, size - kupkTypeWordSize, {host, false}, 0)) return 0;
  upkConvertData(type, data, size - kupkTypeWordSize, {host, true}, 0);
  upkStoreWord(*pack, swap32(stored));
  return 1;
}
