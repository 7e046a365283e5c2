// Tone curves of the pixel-map adjustments (upmAdjustments.cpp), visible to
// the tests. Not exported.

#ifndef UPM_ADJUSTMENTS_H
#define UPM_ADJUSTMENTS_H

#include "OrvanTypes.h"

// Allocates a 256-byte gamma curve (ommNewPtr; the caller frees it with
// ommDisposePtr) into *table, for gamma limited to 0.1..5: a cubic fit of
// v^(1/gamma) whose curve for gamma 1 stays within 15 levels of the
// identity. Fails when `table` is null or *table already set.
int buildGammaTable(u8** table, double gamma);

#endif  // UPM_ADJUSTMENTS_H
