// The constant colour tables of pixel maps and the 5-to-8-bit sample
// widening (CPixelMap.h), built at compile time from their rules.

#include <cstddef>

#include "CPixelMap.h"

namespace {

// Builds the constant tables in one constexpr call and exposes them as references into a single
// object, so nothing is filled or copied at run time. Gray ramps run from white at index 0 down to
// black.
struct Palettes {
  upmColorTabEntry bw[2];
  upmColorTabEntry grays4[4];
  upmColorTabEntry grays16[16];
  upmColorTabEntry grays256[256];
  upmColorTabEntry colors256[256];
  u8 fiveToEight[32];
};

constexpr upmColorTabEntry gray(u32 level) { return {u8(level), u8(level), u8(level)}; }

template <std::size_t N>
constexpr void fillGrayRamp(upmColorTabEntry (&table)[N], u32 step) {
  // The step must be 255 / (N - 1) for the last entry to reach black: 4 entries with step 85 give
  // 255, 170, 85, 0.
  for (u32 i = 0; i < N; ++i) table[i] = gray(255 - step * i);
}

// The cube stops one short of its 216 cells because the last is black, which entry 255 holds.
// Entry 37 is blue 204, green 255, red 204.
constexpr void fillSystemPalette(upmColorTabEntry (&table)[256]) {
  constexpr u8 cube[6] = {255, 204, 153, 102, 51, 0};
  constexpr u8 ramp[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
  // Entries are blue, green, red; red varies fastest through the cube.
  for (u32 i = 0; i < 215; ++i) table[i] = {cube[i / 36], cube[i / 6 % 6], cube[i % 6]};
  for (u32 i = 0; i < 10; ++i) {
    table[215 + i] = {0, 0, ramp[i]};
    table[225 + i] = {0, ramp[i], 0};
    table[235 + i] = {ramp[i], 0, 0};
    table[245 + i] = gray(ramp[i]);
  }
  table[255] = gray(0);
}

constexpr Palettes buildPalettes() {
  Palettes p{};
  fillGrayRamp(p.bw, 255);
  fillGrayRamp(p.grays4, 85);
  fillGrayRamp(p.grays16, 17);
  fillGrayRamp(p.grays256, 1);
  fillSystemPalette(p.colors256);
  // Division truncates: 16 becomes 131, while 31 reaches exactly 255.
  for (u32 v = 0; v < 32; ++v) p.fiveToEight[v] = u8(v * 255 / 31);
  return p;
}

constexpr Palettes kPalettes = buildPalettes();

}  // namespace

const upmColorTabEntry (&theBwTab)[2] = kPalettes.bw;
const upmColorTabEntry (&the4GraysTab)[4] = kPalettes.grays4;
const upmColorTabEntry (&the16GraysTab)[16] = kPalettes.grays16;
const upmColorTabEntry (&the256GraysTab)[256] = kPalettes.grays256;
const upmColorTabEntry (&the256ColorsTab)[256] = kPalettes.colors256;
const u8 (&map5to8)[32] = kPalettes.fiveToEight;
