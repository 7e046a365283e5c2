// Plain UTF-16 strings (uStringUtils.h).

#include "uStringUtils.h"

#include <cstring>

#include "CXString.h"
#include "ommMemory.h"
#include "uisString.h"

namespace {

// A new pointer block holding `count` units and a 0 unit.
u32 newString(const u16* units, u32 count, u16** out) {
  void* block = nullptr;
  // (count + 1) * 2 stays below 2^33; ommNewPtr refuses it past its limit.
  const u64 bytes = (u64(count) + 1) * sizeof(u16);
  if (!ommNewPtr(bytes > UINT32_MAX ? UINT32_MAX : u32(bytes), &block)) {
    *out = nullptr;
    return kuStringOutOfMemory;
  }
  *out = static_cast<u16*>(block);
  if (count) std::memcpy(*out, units, count * sizeof(u16));  // the block is zero-filled: the 0 unit is there
  return 0;
}

}  // namespace

u32 uStringLength(const u16* string) {
  const u16* end = string;
  while (*end) ++end;
  return u32(end - string);
}

u32 uStringNewFromCharString(const char* utf8, u16** out) {
  const CXString text(utf8);
  u32 count = 0;
  const u16* units = text.getUCharPtrReadOnly(&count);
  return newString(units, count, out);
}

u32 uStringNewFromIsoString(const uisString255* counted, u16** out) {
  return newString(counted->units, counted->count, out);
}

u32 uStringNewCopy(const u16* source, u16** out) { return newString(source, uStringLength(source), out); }

void uStringDispose(const void* string) { ommDisposePtr(const_cast<void*>(string)); }

void uStringToIsoString(const u16* source, uisString255* out, int maxUnits) {
  u32 count = 0;
  while (int(count) < maxUnits && source[count]) ++count;
  std::memcpy(out->units, source, count * sizeof(u16));
  out->count = count;
}

int uStringsAreEqual(const u16* a, const u16* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b ? 1 : 0;
}

int oiuCStrToNewUString(const char* utf8, u16** out) { return uStringNewFromCharString(utf8, out) == 0 ? 1 : 0; }
