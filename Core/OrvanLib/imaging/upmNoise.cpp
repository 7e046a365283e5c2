// The noise filter (upmFilters.h): Mersenne Twister draws from a state that
// is filled from the image size and the amount alone, so that previews and
// final renderings, in any process, show the same noise.

#include <algorithm>
#include <cmath>

#include "upmFilters.h"
#include "upmPixelOutput.h"

namespace {

constexpr u32 kStateWords = 624;

// Fills the state from the image size and the noise level e: no random
// seeding, on purpose.
void seedState(u32 state[kStateWords], u32 width, u32 height, u32 level) {
  u32 f = ((width << 16) | height) ^ (level * 0x01010101u);
  for (u32 i = 0; i < kStateWords; ++i) {
    // f + ((f << 4) ^ (f >> 5)) with an arithmetic right shift, wrapping.
    f += (f << 4) ^ u32(int32(f) >> 5);
    state[i] = f;
  }
}

void regenerate(u32 state[kStateWords]) {
  for (u32 i = 0; i < kStateWords; ++i) {
    const u32 y = (state[i] & 0x80000000u) | (state[(i + 1) % kStateWords] & 0x7FFFFFFFu);
    state[i] = state[(i + 397) % kStateWords] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0);
  }
}

}  // namespace

u32 mersenne_twister(u32 state[kStateWords], u32* index) {
  if (*index >= kStateWords) {
    regenerate(state);
    *index = 0;
  }
  u32 y = state[(*index)++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

int Filter_AddNoise(CPixelMap* map, double amount, void* buffer, upmSampleOrder bufferOrder) {
  const double strength = upmClamp(amount, 0.0, 1.0);
  u32 state[kStateWords], index = kStateWords;
  seedState(state, map->width, map->height, u32(std::trunc(255 * strength)));
  // Colour channels that receive the noise; alpha, and a and b of Lab, are
  // kept.
  const u32 step = map->bitsPerPixel / 8;
  const u32 channels = map->bitsPerPixel == 32 ? (map->sampleOrder == upmOrderCMYK ? 4 : 3)
                       : map->bitsPerPixel == 24 && map->sampleOrder != upmOrderLab ? 3
                                                                                    : 1;
  return upmTransformPixels(map, true, buffer, bufferOrder, [&](const u8* source, u8* target) {
    // About -128 to 128 times the strength, the same for every channel.
    const int noise = int(std::trunc(int32(mersenne_twister(state, &index)) * strength / 16777215 + 0.5));
    upmCopyPixel(source, target, step);
    for (u32 c = 0; c < channels; ++c) target[c] = u8(std::clamp(source[c] + noise, 0, 255));
  });
}
