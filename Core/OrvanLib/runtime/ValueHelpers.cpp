// Integer helpers, byte-order reversal, GUID equality and file path strings
// (ValueHelpers.h).

#include "ValueHelpers.h"

#include <algorithm>
#include <cstring>

#include "CXString.h"

namespace {

template <typename Int>
int limit(Int* value, Int low, Int high) {
  if (*value < low) {
    *value = low;
    return 0;
  }
  if (*value > high) {
    *value = high;
    return 0;
  }
  return 1;
}

// Reverses the bytes of each of `count` values of the unsigned type Word,
// which may lie at any address: loaded and stored through memcpy, so that
// the compiler turns a long run into wide loads and byte shuffles.
template <typename Word>
void reverseEach(void* data, int count) {
  auto* bytes = static_cast<unsigned char*>(data);
  for (int i = 0; i < count; ++i, bytes += sizeof(Word)) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (sizeof(Word) == 2)
      word = __builtin_bswap16(word);
    else if constexpr (sizeof(Word) == 4)
      word = __builtin_bswap32(word);
    else
      word = __builtin_bswap64(word);
    std::memcpy(bytes, &word, sizeof word);
  }
}

}  // namespace

int min32(int a, int b) { return std::min(a, b); }
int max32(int a, int b) { return std::max(a, b); }
int abs32(int a) { return a < 0 ? int(0u - unsigned(a)) : a; }

int limit16(short* value, short low, short high) { return limit(value, low, high); }
int limit32(int* value, int low, int high) { return limit(value, low, high); }

unsigned short swap16(unsigned short value) { return __builtin_bswap16(value); }
unsigned int swap32(unsigned int value) { return __builtin_bswap32(value); }
unsigned long long swap64(unsigned long long value) { return __builtin_bswap64(value); }

double swapFloat64(double value) {
  reverseEach<u64>(&value, 1);
  return value;
}

void swap16Array(void* data, int count) { reverseEach<u16>(data, count); }
void swap32Array(void* data, int count) { reverseEach<u32>(data, count); }
void swap64Array(void* data, int count) { reverseEach<u64>(data, count); }
void swapFloat64Array(void* data, int count) { reverseEach<u64>(data, count); }

int IsEqualGUID(const _GUID& a, const _GUID& b) { return a == b ? 1 : 0; }

int stringToFileSpec(const char* path, CXString* fileSpec) {
  fileSpec->setChars(path);
  return 1;
}
