// The colour quantisers of the GIF coding classes (GifCodec.h): the exact
// table of an image's colours, and NeuQuant, a self-organising map of 256
// neurons trained on samples of the picture. NeuQuant keeps colours in
// fixed point (times 16), rates with 10 fraction bits, the radius with 6
// and the bias and frequency with 16, as its published form does, so that
// its tables match that form's.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

#include "GifCodec.h"

namespace {

constexpr u32 kMostColors = 256;

u32 packedColor(u8 red, u8 green, u8 blue) { return u32(red) << 16 | u32(green) << 8 | blue; }

// NeuQuant's constants.
constexpr int kColorShift = 4;          // colours are kept times 16
constexpr int kCycles = 100;            // learning steps over the samples
constexpr int kInitialFrequency = 256;  // 65536 / 256 neurons
constexpr int kBetaShift = 10;          // frequency decay and bias gain
constexpr int kWinnerFrequency = 64;
constexpr int kWinnerBias = 65536;
constexpr int kBiasPenaltyShift = 12;
constexpr int kInitialAlpha = 1024;
constexpr int kInitialRadius = 32 << 6;
constexpr int kRadiusShift = 6;
constexpr int kRadiusDecrement = 30;
constexpr int kRadiusPowerScale = 256;
constexpr int kNeighbourDivisor = 1 << 18;
constexpr int kSingleDivisor = 1024;
constexpr u32 kPrimes[] = {499, 491, 487, 503};
constexpr int kLookupStartDistance = 1000;

}  // namespace

// ---- The exact table

// The slot that holds the colour, or the empty one where it belongs.
u32 CExactGifColorTable::slotOf(u32 color) const {
  constexpr u32 kSlots = sizeof m_table->slots / sizeof m_table->slots[0];
  u32 slot = (color * 2654435761u) >> 22;  // Fibonacci hashing onto 1024 slots
  while (m_table->slots[slot] && m_table->colors[m_table->slots[slot] - 1] != color) slot = (slot + 1) % kSlots;
  return slot;
}

bool CExactGifColorTable::add(u32 color) {
  const u32 slot = slotOf(color);
  if (m_table->slots[slot]) return true;
  if (m_count == kMostColors) return false;
  m_table->colors[m_count++] = color;
  m_table->slots[slot] = u16(m_count);
  return true;
}

bool CExactGifColorTable::createColorTable(const u8* pixels, u32 size, u32 bitsPerPixel) {
  m_count = 0;
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return false;
  if (!m_table) m_table.reset(new (std::nothrow) tTable);
  if (!m_table) return false;
  std::fill(std::begin(m_table->slots), std::end(m_table->slots), u16(0));
  const u32 bytes = bitsPerPixel / 8;
  u32 previous = UINT32_MAX;  // no colour: colours have 24 bits
  for (u32 at = 0; at + bytes <= size; at += bytes) {
    const u8* p = pixels + at;
    if (bitsPerPixel != 24 && p[bytes - 1] == 0) continue;  // transparent
    const u32 color = bitsPerPixel == 16 ? packedColor(p[0], p[0], p[0]) : packedColor(p[0], p[1], p[2]);
    if (color == previous) continue;  // runs of one colour are the common case
    previous = color;
    if (!add(color)) {
      m_count = 0;
      return false;
    }
  }
  return true;
}

void CExactGifColorTable::getColorTable(tColorTableEntry* entries) const {
  for (u32 i = 0; i < m_count; ++i) {
    const u32 color = m_table->colors[i];
    entries[i] = {u8(color >> 16), u8(color >> 8), u8(color)};
  }
}

int CExactGifColorTable::getColorIndex(u8 red, u8 green, u8 blue) {
  if (!m_count) return -1;
  const u32 slot = slotOf(packedColor(red, green, blue));
  return m_table->slots[slot] ? int(m_table->slots[slot]) - 1 : -1;
}

// ---- NeuQuant

bool CNeuralNetQuant::initnet(const u8* pixels, u32 size, int sampleFactor) {
  m_picture = pixels;
  m_length = size - size % 3;
  m_sampleFactor = std::max(1, sampleFactor);
  for (int i = 0; i < kNeurons; ++i) {
    m_network[i][kBlue] = m_network[i][kGreen] = m_network[i][kRed] = (i << (kColorShift + 8)) / kNeurons;
    m_frequency[i] = kInitialFrequency;
    m_bias[i] = 0;
  }
  return true;
}

int CNeuralNetQuant::contest(int blue, int green, int red) {
  int bestDistance = INT32_MAX, bestBiasedDistance = INT32_MAX;
  int best = 0, bestBiased = 0;
  for (int i = 0; i < kNeurons; ++i) {
    const int* n = m_network[i];
    const int distance = std::abs(n[kBlue] - blue) + std::abs(n[kGreen] - green) + std::abs(n[kRed] - red);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
    const int biasedDistance = distance - (m_bias[i] >> kBiasPenaltyShift);
    if (biasedDistance < bestBiasedDistance) {
      bestBiasedDistance = biasedDistance;
      bestBiased = i;
    }
    const int decay = m_frequency[i] >> kBetaShift;
    m_frequency[i] -= decay;
    m_bias[i] += decay << kBetaShift;
  }
  m_frequency[best] += kWinnerFrequency;
  m_bias[best] -= kWinnerBias;
  return bestBiased;
}

void CNeuralNetQuant::alterSingle(int alpha, int neuron, int blue, int green, int red) {
  int* n = m_network[neuron];
  n[kBlue] -= alpha * (n[kBlue] - blue) / kSingleDivisor;
  n[kGreen] -= alpha * (n[kGreen] - green) / kSingleDivisor;
  n[kRed] -= alpha * (n[kRed] - red) / kSingleDivisor;
}

void CNeuralNetQuant::alterNeighbours(int radius, int neuron, int blue, int green, int red) {
  const int low = std::max(neuron - radius, -1);
  const int high = std::min(neuron + radius, kNeurons);
  int above = neuron + 1, below = neuron - 1, power = 1;
  while (above < high || below > low) {
    const int a = m_radiusPower[power++];
    for (int* n : {above < high ? m_network[above++] : nullptr, below > low ? m_network[below--] : nullptr}) {
      if (!n) continue;
      n[kBlue] -= a * (n[kBlue] - blue) / kNeighbourDivisor;
      n[kGreen] -= a * (n[kGreen] - green) / kNeighbourDivisor;
      n[kRed] -= a * (n[kRed] - red) / kNeighbourDivisor;
    }
  }
}

void CNeuralNetQuant::setRadiusPowers(int radius, int alpha) {
  for (int i = 0; i < radius; ++i)
    m_radiusPower[i] = alpha * (((radius * radius - i * i) * kRadiusPowerScale) / (radius * radius));
}

bool CNeuralNetQuant::learn() {
  if (m_length == 0) return true;
  m_alphaDecrement = 30 + (m_sampleFactor - 1) / 3;
  const u32 samples = m_length / (3 * u32(m_sampleFactor));
  const u32 delta = std::max(1u, samples / kCycles);
  int alpha = kInitialAlpha, radius = kInitialRadius;
  int neighbourhood = radius >> kRadiusShift;
  setRadiusPowers(neighbourhood, alpha);
  u32 step = 3 * kPrimes[3];
  for (u32 prime : {kPrimes[0], kPrimes[1], kPrimes[2]}) {
    if (m_length % prime != 0) {
      step = 3 * prime;
      break;
    }
  }
  // Positions wrap modulo the picture's length (a multiple of 3), so that
  // a picture shorter than the step is still sampled pixel by pixel.
  u64 position = 0;
  for (u32 i = 1; i <= samples; ++i) {
    const u8* p = m_picture + position;
    const int red = p[0] << kColorShift, green = p[1] << kColorShift, blue = p[2] << kColorShift;
    const int winner = contest(blue, green, red);
    alterSingle(alpha, winner, blue, green, red);
    if (neighbourhood) alterNeighbours(neighbourhood, winner, blue, green, red);
    position = (position + step) % m_length;
    if (i % delta == 0) {
      alpha -= alpha / m_alphaDecrement;
      radius -= radius / kRadiusDecrement;
      neighbourhood = radius >> kRadiusShift;
      if (neighbourhood <= 1) neighbourhood = 0;
      setRadiusPowers(neighbourhood, alpha);
    }
  }
  return true;
}

bool CNeuralNetQuant::unbiasnet() {
  for (int i = 0; i < kNeurons; ++i) {
    for (int k : {kBlue, kGreen, kRed})
      m_network[i][k] = std::clamp((m_network[i][k] + (1 << (kColorShift - 1))) >> kColorShift, 0, 255);
    m_network[i][kIndex] = i;
  }
  return true;
}

bool CNeuralNetQuant::getColorTable(tColorTableEntry* entries) const {
  for (int i = 0; i < kNeurons; ++i)
    entries[i] = {u8(m_network[i][kRed]), u8(m_network[i][kGreen]), u8(m_network[i][kBlue])};
  return true;
}

bool CNeuralNetQuant::inxbuild() {
  int previousGreen = 0, runStart = 0;
  for (int i = 0; i < kNeurons; ++i) {
    int smallest = i;
    for (int j = i + 1; j < kNeurons; ++j)
      if (m_network[j][kGreen] < m_network[smallest][kGreen]) smallest = j;
    if (smallest != i) std::swap(m_network[i], m_network[smallest]);
    const int green = m_network[i][kGreen];
    if (green != previousGreen) {
      m_greenIndex[previousGreen] = (runStart + i) >> 1;
      for (int j = previousGreen + 1; j < green; ++j) m_greenIndex[j] = i;
      previousGreen = green;
      runStart = i;
    }
  }
  m_greenIndex[previousGreen] = (runStart + kNeurons - 1) >> 1;
  for (int j = previousGreen + 1; j < 256; ++j) m_greenIndex[j] = kNeurons - 1;
  return true;
}

int CNeuralNetQuant::getColorIndex(u8 red, u8 green, u8 blue) {
  int bestDistance = kLookupStartDistance, best = -1;
  // Walks up and down in green order; a direction ends once the green
  // difference alone reaches the best distance.
  int up = m_greenIndex[green], down = up - 1;
  while (up < kNeurons || down >= 0) {
    for (int* direction : {&up, &down}) {
      const bool upwards = direction == &up;
      if (upwards ? *direction >= kNeurons : *direction < 0) continue;
      const int* n = m_network[*direction];
      // Signed: a neuron below the colour's green in the upward walk (or
      // above it in the downward one) does not end the walk.
      int distance = upwards ? n[kGreen] - green : green - n[kGreen];
      if (distance >= bestDistance) {
        *direction = upwards ? kNeurons : -1;
        continue;
      }
      *direction += upwards ? 1 : -1;
      distance = std::abs(distance) + std::abs(n[kBlue] - blue) + std::abs(n[kRed] - red);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = n[kIndex];
      }
    }
  }
  return best;
}
