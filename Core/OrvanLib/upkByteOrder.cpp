// Converting packs between host byte order and the big-endian external form
// (upkPack.h, doc/pack_format.md). The system runs on little-endian hosts,
// so every conversion reverses bytes.
//
// The walk reads each word in the order the block is in before it reverses
// it. A first pass only checks, so that a block that cannot be converted is
// left as it was; the second pass converts.

#include "upkPack.h"

#include "uerErrors.h"
#include "upkItems.h"

namespace {

template <class Unit, Unit (*reverse)(Unit)>
void reverseUnits(unsigned char* data, u32 size) {
  for (u32 at = 0; at + sizeof(Unit) <= size; at += sizeof(Unit)) {
    Unit unit;
    std::memcpy(&unit, data + at, sizeof unit);
    unit = reverse(unit);
    std::memcpy(data + at, &unit, sizeof unit);
  }
}

u16 reverse16(u16 value) { return __builtin_bswap16(value); }
u32 reverse32(u32 value) { return __builtin_bswap32(value); }
u64 reverse64(u64 value) { return __builtin_bswap64(value); }

// A GUID's three leading fields are numbers; its last eight bytes are not.
void reverseGUIDs(unsigned char* data, u32 size) {
  for (u32 at = 0; at + sizeof(_GUID) <= size; at += sizeof(_GUID)) {
    reverseUnits<u32, reverse32>(data + at, 4);
    reverseUnits<u16, reverse16>(data + at + 4, 4);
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
  switch (rule->conversion) {
    case kupkSwap16:
      reverseUnits<u16, reverse16>(data, size);
      break;
    case kupkSwap32:
      reverseUnits<u32, reverse32>(data, size);
      break;
    case kupkSwap64:
      reverseUnits<u64, reverse64>(data, size);
      break;
    case kupkSwapGUIDs:
      reverseGUIDs(data, size);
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
    if (pass.apply) reverseUnits<u32, reverse32>(header, headerSize);
  }
  if (pass.apply) reverseUnits<u32, reverse32>(body, 4);
  return 1;
}

}  // namespace

int upkSwap(unsigned char** pack, int toHost) {
  const u32 size = ommGetHdlSize(pack);
  if (size < kupkTypeWordSize) return uerNoError(1003);
  upkHandleLock lock(pack);
  const u32 stored = upkLoadWord(*pack);
  const u32 type = toHost ? __builtin_bswap32(stored) : stored;
  unsigned char* data = *pack + kupkTypeWordSize;
  const bool host = toHost != 0;
  if (!upkConvertData(type, data, size - kupkTypeWordSize, {host, false}, 0)) return 0;
  upkConvertData(type, data, size - kupkTypeWordSize, {host, true}, 0);
  upkStoreWord(*pack, __builtin_bswap32(stored));
  return 1;
}
