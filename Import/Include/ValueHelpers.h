// Small value helpers exported by the base library: integer minimum,
// maximum, absolute value and clamping; byte-order reversal of 16-, 32- and
// 64-bit values and doubles, singly and in arrays (the pack format and the
// file-format readers turn big-endian data into host order and back with
// them); GUID equality; a C string into a file path string.

#ifndef VALUE_HELPERS_H
#define VALUE_HELPERS_H

#include <type_traits>

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class CXString;

extern "C" {

int min32(int a, int b);
int max32(int a, int b);
// -2147483648 is returned unchanged.
int abs32(int a);

// Clamps `*value` into [low, high]: 0 when it was changed, 1 when it was
// inside. `low` is tested first, so with low > high a value below `low`
// becomes `low`.
int limit16(short* value, short low, short high);
int limit32(int* value, int low, int high);

unsigned short swap16(unsigned short value);
unsigned int swap32(unsigned int value);
unsigned long long swap64(unsigned long long value);
// The double whose eight bytes are those of `value` in reverse order.
double swapFloat64(double value);

// Reverse the bytes of each of `count` consecutive values in place; `data`
// needs no alignment. A count of 0 or less changes nothing.
void swap16Array(void* data, int count);
void swap32Array(void* data, int count);
void swap64Array(void* data, int count);
void swapFloat64Array(void* data, int count);

}  // extern "C"

// Reverses the bytes of a 2-, 4- or 8-byte integer of either signedness in
// place: the form the readers of fixed-layout headers swap their fields in.
template <typename T>
void swapInPlace(T* value) {
  static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
  if constexpr (sizeof(T) == 2)
    *value = T(swap16(u16(*value)));
  else if constexpr (sizeof(T) == 4)
    *value = T(swap32(u32(*value)));
  else
    *value = T(swap64(u64(*value)));
}

// 1 when the two identifiers are equal in all 16 bytes.
int IsEqualGUID(const _GUID& a, const _GUID& b);

// Sets `fileSpec` from the NUL-terminated UTF-8 `path` as CXString::setChars
// does (a null path empties it); returns 1.
int stringToFileSpec(const char* path, CXString* fileSpec);

#endif  // VALUE_HELPERS_H
