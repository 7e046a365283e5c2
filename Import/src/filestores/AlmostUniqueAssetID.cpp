// The halves of the almost-unique asset ID (AlmostUniqueAssetID.h), shared
// by every store that fills the field so that they agree on its value.

#include "AlmostUniqueAssetID.h"

#include <cstddef>

#include "CXString.h"

namespace {

constexpr int64 kNameHashModulus = 1800000271;
constexpr u32 kNameHashFactor = 52;
constexpr u32 kSecondsPerDay = 86400;
constexpr u32 kSecondsPerHour = 3600;

}  // namespace

// The product and the sum wrap in unsigned arithmetic, where wrapping is
// defined; the remainder is taken in 64 bits of the wrapped signed value.
int32 almostUniqueNameHash(const CXString& key) {
  const char* const bytes = key.getCharBuf();
  int32 hash = 1;
  for (size_t index = 0; bytes && bytes[index] != 0; ++index) {
    const int32 mixed = int32(u32(int32(int8_t(bytes[index]))) + u32(hash) * kNameHashFactor);
    hash = int32(int64(mixed) % kNameHashModulus);
  }
  return hash;
}

u32 withoutHoursOfDay(u32 seconds) { return seconds - kSecondsPerHour * ((seconds % kSecondsPerDay) / kSecondsPerHour); }
