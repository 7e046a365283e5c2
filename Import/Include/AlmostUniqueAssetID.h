// The two halves of the almost-unique asset ID (g_fidAlmostUniqueAssetID)
// that the stores put into records, so that an asset copied elsewhere is
// still found as a likely duplicate: a hash of a name or path, and a time
// with the hours of its day taken out.

#ifndef ALMOST_UNIQUE_ASSET_ID_H
#define ALMOST_UNIQUE_ASSET_ID_H

#include "OrvanTypes.h"

class CXString;

// The key's hash: h = 1, then for each byte of the key's UTF-8 form, taken
// as a signed 8-bit value c, h = (c + 52 h) remainder 1800000271, in 32-bit
// signed arithmetic: the product wraps at 32 bits, the remainder takes the
// sign of the dividend. Defined for every key (no overflow is undefined).
int32 almostUniqueNameHash(const CXString& key);

// `seconds` with the whole hours of its day taken out, minutes and seconds
// kept: what survives copies that keep a date but move it by whole hours of
// time zone.
u32 withoutHoursOfDay(u32 seconds);

#endif  // ALMOST_UNIQUE_ASSET_ID_H
