// Plain UTF-16 strings: units ending in a 0 unit. Strings made here are
// pointer blocks (ommMemory.h) and are freed with uStringDispose.
//
// The uString functions return a result code: 0 for success, 0x80000008
// when memory cannot be allocated (error 1000 recorded); *out is then null.

#ifndef U_STRING_UTILS_H
#define U_STRING_UTILS_H

#include "OrvanTypes.h"

struct uisString255;

constexpr u32 kuStringOutOfMemory = 0x80000008u;

extern "C" {

// Units before the 0 unit. REQUIRES: `string` is not null.
u32 uStringLength(const u16* string);
// From UTF-8 through a CXString, so line ends become CR.
u32 uStringNewFromCharString(const char* utf8, u16** out);
u32 uStringNewFromIsoString(const uisString255* counted, u16** out);
u32 uStringNewCopy(const u16* source, u16** out);
// Frees a string made by these functions; null is allowed.
void uStringDispose(const void* string);
// Copies at most `maxUnits` units (a unit count, not bytes) into `out`.
void uStringToIsoString(const u16* source, uisString255* out, int maxUnits);
// 1 when both have the same units, else 0.
int uStringsAreEqual(const u16* a, const u16* b);
// As uStringNewFromCharString, returning 1 or 0.
int oiuCStrToNewUString(const char* utf8, u16** out);

}  // extern "C"

#endif  // U_STRING_UTILS_H
