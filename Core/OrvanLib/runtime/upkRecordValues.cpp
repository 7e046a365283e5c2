// Record packs: storing and reading single values, numbers, GUIDs and text,
// under a key (upkPack.h).

#include "upkPack.h"

#include <algorithm>
#include <cassert>

#include "CXString.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uisString.h"
#include "upkItems.h"

namespace {

constexpr u32 kBool = "Bool"_4cc;
constexpr u32 kLong = "Long"_4cc;
constexpr u32 kText = "text"_4cc;

// A 'UChr' item of `count` units.
int putUnits(unsigned char** pack, u32 key, const u16* units, u64 count) {
  // `count` is 64 bits wide, so the product cannot wrap for a 32-bit count, and the limit is
  // tested before the size is narrowed to u32.
  if (count * sizeof(u16) > kommMaxHandleSize) return uerNoError(1000);
  return upkRecPutPtr(pack, key, kupkUnicodeType, units, u32(count * sizeof(u16)));
}

// Copies the item into a variable of `size` bytes.
int getValue(unsigned char** pack, u32 key, void* variable, u32 size) {
  // `size` goes in as the room in the variable and comes back as the item's size, which is dropped
  // here along with the type. A larger item fails with a key error; a smaller one succeeds and
  // sets only the leading bytes, so a 1-byte item read as a Long sets one byte of four.
  u32 type = 0;
  return upkRecGetPtr(pack, key, &type, variable, &size);
}

const u16* unitsOf(const upkItem& item) { return reinterpret_cast<const u16*>(item.data); }

}  // namespace

int upkRecPutBool(unsigned char** pack, u32 key, int value) {
  // Keeps the low byte as it is, not folded to 0 or 1: 2 is stored as 2.
  const u8 byte = u8(value);
  return upkRecPutPtr(pack, key, kBool, &byte, sizeof byte);
}

int upkRecPutLong(unsigned char** pack, u32 key, int32 value) {
  return upkRecPutPtr(pack, key, kLong, &value, sizeof value);
}

int upkRecPutDouble(unsigned char** pack, u32 key, double value) {
  return upkRecPutPtr(pack, key, "Dble"_4cc, &value, sizeof value);
}

int upkRecPutInt64(unsigned char** pack, u32 key, int64 value) {
  return upkRecPutPtr(pack, key, "Lo64"_4cc, &value, sizeof value);
}

int upkRecPutGUID(unsigned char** pack, u32 key, const _GUID& value) {
  return upkRecPutPtr(pack, key, "gUid"_4cc, &value, sizeof value);
}

int upkRecPutPString(unsigned char** pack, u32 key, const unsigned char* pascal) {
  // The length byte becomes the item's size and is not stored itself; an empty string gives an
  // item of size 0.
  return upkRecPutPtr(pack, key, kText, pascal + 1, pascal[0]);
}

int upkRecPutIsoString(unsigned char** pack, u32 key, const uisString255* string) {
  return putUnits(pack, key, string->units, string->count);
}

int upkRecPutUString(unsigned char** pack, u32 key, const u16* string) {
  return putUnits(pack, key, string, uStringLength(string));
}

int upkRecPutCXString(unsigned char** pack, u32 key, const CXString& text) {
  u32 count = 0;
  const u16* units = text.getUCharPtrReadOnly(&count);
  if (!units) return upkKeyError(key);
  return putUnits(pack, key, units, count);
}

int upkRecGetBool(unsigned char** pack, u32 key, unsigned char* value) { return getValue(pack, key, value, 1); }

int upkRecGetLong(unsigned char** pack, u32 key, int32* value) { return getValue(pack, key, value, sizeof *value); }

int upkRecGetDouble(unsigned char** pack, u32 key, double* value) { return getValue(pack, key, value, sizeof *value); }

int upkRecGetInt64(unsigned char** pack, u32 key, int64* value) { return getValue(pack, key, value, sizeof *value); }

int upkRecGetGUID(unsigned char** pack, u32 key, _GUID* value) { return getValue(pack, key, value, sizeof *value); }

int upkRecGetCXString(unsigned char** pack, u32 key, CXString* out) {
  upkItem item;
  if (!upkFindRequiredKey(pack, key, &item)) return 0;
  // The stored type picks the conversion. A type without one returns 0 and leaves `out` as it was.
  switch (item.type) {
    case kupkUnicodeType:
      // The division drops an odd last byte: 7 bytes give 3 units.
      out->setUChars(unitsOf(item), item.size / sizeof(u16), 0);
      return 1;
    case kText:
      out->setChars(reinterpret_cast<const char*>(item.data), item.size, static_cast<const char*>(nullptr));
      return 1;
    case kLong:
      // The word load below reads four bytes, so a shorter item is turned away first. The cast to
      // int restores the sign: 0xFFFFFFFF becomes -1.
      if (item.size < sizeof(int32)) return upkKeyError(key);
      *out = CXString(int(upkLoadWord(item.data)));
      return 1;
    default:
      return 0;
  }
}

// Takes Unicode items only, with no conversion from text or Long; `*out` stays null when the item
// is absent or of another type.
int upkRecGetUString(unsigned char** pack, u32 key, u16** out) {
  *out = nullptr;
  upkItem item;
  if (!upkFindRequiredKey(pack, key, &item) || item.type != kupkUnicodeType) return 0;
  CXString text;
  text.setUChars(unitsOf(item), item.size / sizeof(u16), 0);
  return text.getNewUString(out);
}

int upkRecGetPString(unsigned char** pack, u32 key, u32 bufferSize, unsigned char* buffer) {
  assert(bufferSize >= 1);
  upkItem item;
  if (!upkFindRequiredKey(pack, key, &item)) return 0;
  // One byte of the buffer goes to the length byte, which itself counts no further than 255: a
  // buffer of 10 leaves 9, one of 300 leaves 255. A size of 0 would wrap in the subtraction, hence
  // the assert.
  const u32 room = std::min<u32>(bufferSize - 1, 255);
  if (item.type == kText) {
    // Longer text is cut to the room without an error.
    buffer[0] = u8(std::min(item.size, room));
    std::memcpy(buffer + 1, item.data, buffer[0]);
    return 1;
  }
  if (item.type != kupkUnicodeType) return 0;
  CXString text;
  text.setUChars(unitsOf(item), std::min<u32>(item.size / sizeof(u16), 256), 0);
  // The encoder needs a byte for its terminator behind the text.
  unsigned char pascal[2 + 255];
  // The size passed covers length byte, text and terminator, at most 257, which is just what
  // `pascal` holds. With a buffer of 10 it is 11, one more than the caller has, so the text is
  // encoded here and copied without its terminator.
  text.getPStr(pascal, room + 2);
  std::memcpy(buffer, pascal, 1 + pascal[0]);
  return 1;
}
