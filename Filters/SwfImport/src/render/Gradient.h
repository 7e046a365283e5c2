// Colour gradients of fills: stops at positions 0 to 65280 (the SWF ratio
// 0 to 255 times 256), each with the per-position slopes of its channels
// towards the next stop, so that a lookup is one multiply per channel.
// Positions before the first stop and after the last take the end colours.
#pragma once

#include <cstdint>

#include "player/MemoryIO.h"

struct _ddGradientEntry {
  uint16_t ratio;  // position, SWF ratio * 256
  uint8_t r, g, b, a;
  // Change of each channel per unit of position towards the next stop,
  // with 16 fraction bits.
  int32_t rStep, gStep, bStep, aStep;
};

struct _ddGradient {
  _ddGradientEntry* entries;
  int nEntries;
  // The entry of the last lookup: neighbouring pixels start there.
  int cursor;
  _MemoryIO* memoryIO;
};

// Null when memory runs out.
_ddGradient* dd_newGradient(_MemoryIO* memoryIO);
// A copy with its own entries; null when memory runs out.
_ddGradient* dd_newGradient_copy(const _ddGradient* gradient);
void dd_destroyGradient(_ddGradient* gradient);

// Appends a stop at ratio (0 to 255); a stop of ratio 0 after one of ratio
// 0 replaces it. Other stops of equal ratio both stay and make a hard step.
// False when memory runs out.
bool ddGradient_add(_ddGradient* gradient, uint32_t colour, int ratio);
// Sets stop index (ratio 0 to 255) and the slopes of the stop before it.
// REQUIRES: index < nEntries.
void ddGradient_set(_ddGradient* gradient, int index, uint32_t colour, int ratio);
// The straight colour word at position (0 to 65280).
uint32_t ddGradient_getColor(_ddGradient* gradient, int position);
// out's stops become the mix of g1's and g2's at ratio (0 = g1, 65535 =
// g2), for morphs. REQUIRES: out is a copy of g1 or g2.
void ddGradient_interpolate(_ddGradient* out, const _ddGradient* g1, const _ddGradient* g2, uint32_t ratio);
