// The filter stages of filterPixelMap and filterPixelMapToBuffer that live
// in units of their own. Not exported.

#ifndef UPM_FILTERS_H
#define UPM_FILTERS_H

#include "CPixelMap.h"

// Adds noise of strength `amount` (limited to 0..1) to the colour channels
// of an adjustable map (Lab: L only); the same image and amount always give
// the same noise.
int Filter_AddNoise(CPixelMap* map, double amount, void* buffer, upmSampleOrder bufferOrder);

// One draw of a Mersenne Twister (MT19937) whose 624-word state the caller
// filled; `index` 624 regenerates the state first.
u32 mersenne_twister(u32 state[624], u32* index);

#endif  // UPM_FILTERS_H
