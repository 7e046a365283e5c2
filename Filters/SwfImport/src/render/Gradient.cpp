// Colour gradients: stops with precomputed channel slopes, looked up
// incrementally from the last stop used.

#include "Gradient.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "Color.h"

namespace {

int32_t channelStep(uint8_t from, uint8_t to, int span) { return ((int32_t{to} - int32_t{from}) << 16) / span; }

uint32_t entryColour(const _ddGradientEntry& e) { return ddColor_make(e.r, e.g, e.b, e.a); }

uint32_t stepChannel(uint8_t base, int32_t step, int64_t d) {
  return static_cast<uint32_t>(base + ((d * step) >> 16)) & 0xFF;
}

}  // namespace

_ddGradient* dd_newGradient(_MemoryIO* memoryIO) {
  auto* g = static_cast<_ddGradient*>(memoryIO->loggedMalloc(sizeof(_ddGradient), memoryIO));
  if (g != nullptr) *g = _ddGradient{nullptr, 0, 0, memoryIO};
  return g;
}

_ddGradient* dd_newGradient_copy(const _ddGradient* gradient) {
  _MemoryIO* io = gradient->memoryIO;
  _ddGradient* copy = dd_newGradient(io);
  if (copy == nullptr || gradient->nEntries == 0) return copy;
  const unsigned bytes = static_cast<unsigned>(gradient->nEntries * sizeof(_ddGradientEntry));
  copy->entries = static_cast<_ddGradientEntry*>(io->loggedMalloc(bytes, io));
  if (copy->entries == nullptr) {
    dd_destroyGradient(copy);
    return nullptr;
  }
  std::memcpy(copy->entries, gradient->entries, bytes);
  copy->nEntries = gradient->nEntries;
  return copy;
}

void dd_destroyGradient(_ddGradient* gradient) {
  if (gradient == nullptr) return;
  _MemoryIO* io = gradient->memoryIO;
  io->loggedFree(gradient->entries, io);
  io->loggedFree(gradient, io);
}

bool ddGradient_add(_ddGradient* gradient, uint32_t colour, int ratio) {
  const int n = gradient->nEntries;
  if (n > 0 && gradient->entries[n - 1].ratio == ratio) {
    ddGradient_set(gradient, n - 1, colour, ratio);
    return true;
  }
  _MemoryIO* io = gradient->memoryIO;
  auto* entries = static_cast<_ddGradientEntry*>(
      io->loggedRealloc(gradient->entries, static_cast<unsigned>((n + 1) * sizeof(_ddGradientEntry)), io));
  if (entries == nullptr) return false;
  entries[n] = _ddGradientEntry{};
  gradient->entries = entries;
  gradient->nEntries = n + 1;
  ddGradient_set(gradient, n, colour, ratio);
  return true;
}

void ddGradient_set(_ddGradient* gradient, int index, uint32_t colour, int ratio) {
  assert(index >= 0 && index < gradient->nEntries);
  _ddGradientEntry& e = gradient->entries[index];
  e.ratio = static_cast<uint16_t>((ratio & 0xFF) * 256);
  e.r = static_cast<uint8_t>(ddColor_red(colour));
  e.g = static_cast<uint8_t>(ddColor_green(colour));
  e.b = static_cast<uint8_t>(ddColor_blue(colour));
  e.a = static_cast<uint8_t>(ddColor_alpha(colour));
  if (index == 0) return;
  _ddGradientEntry& before = gradient->entries[index - 1];
  const int span = e.ratio - before.ratio;
  if (span == 0) return;
  before.rStep = channelStep(before.r, e.r, span);
  before.gStep = channelStep(before.g, e.g, span);
  before.bStep = channelStep(before.b, e.b, span);
  before.aStep = channelStep(before.a, e.a, span);
}

uint32_t ddGradient_getColor(_ddGradient* gradient, int position) {
  const int n = gradient->nEntries;
  if (n == 0) return 0;
  const _ddGradientEntry* entries = gradient->entries;
  int i = std::clamp(gradient->cursor, 0, n - 1);
  while (i > 0 && position < entries[i].ratio) --i;
  while (i < n - 1 && entries[i + 1].ratio < position) ++i;
  gradient->cursor = i;
  const _ddGradientEntry& e = entries[i];
  const int64_t d = int64_t{position} - e.ratio;
  if (i == n - 1 || d <= 0) return entryColour(e);
  return ddColor_make(stepChannel(e.r, e.rStep, d), stepChannel(e.g, e.gStep, d), stepChannel(e.b, e.bStep, d),
                      stepChannel(e.a, e.aStep, d));
}

void ddGradient_interpolate(_ddGradient* out, const _ddGradient* g1, const _ddGradient* g2, uint32_t ratio) {
  const uint32_t w1 = (65663 - ratio) >> 8;
  const uint32_t w2 = (ratio + 127) >> 8;
  const int n = std::min({out->nEntries, g1->nEntries, g2->nEntries});
  for (int i = 0; i < n; ++i) {
    const _ddGradientEntry& e1 = g1->entries[i];
    const _ddGradientEntry& e2 = g2->entries[i];
    const uint32_t colour = ddColor_scale(entryColour(e1), w1) + ddColor_scale(entryColour(e2), w2);
    const auto stop = static_cast<int>((uint64_t{e1.ratio} * (65536 - ratio) + uint64_t{e2.ratio} * ratio) >> 24);
    ddGradient_set(out, i, colour, stop);
  }
}
