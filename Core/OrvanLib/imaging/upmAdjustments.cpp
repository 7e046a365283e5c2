// Brightness, contrast, gamma and per-channel shifts of pixel maps
// (CPixelMap.h), in place or rendered into a caller's buffer.
//
// Two kinds of adjustment: a linear map of every colour channel through a
// lookup table, and the luminance-only form for maps of 24 and 32 bits,
// which changes the luminance Y of a pixel and rebuilds its colour around
// the new Y, keeping its chroma. CMYK pixels are adjusted as the inverse of
// their inks, so that more brightness means less ink.

#include "upmAdjustments.h"

#include <algorithm>
#include <cmath>

#include "CPixelMap.h"
#include "ommMemory.h"
#include "upmPixelOutput.h"

namespace {

double clampUnit(double v) { return upmClamp(v, -1.0, 1.0); }

// Contrast k in -1..1 as a factor: 5k + 1 above 0, 1 / (1 - 5k) otherwise
// (x6 to x1/6).
double contrastFactor(double k) { return k > 0 ? 5 * k + 1 : 1 / (1 - 5 * k); }

u8 toByte(double v) { return u8(upmClamp(std::trunc(v * 255 + 0.5), 0.0, 255.0)); }

// v' = 128 + round(brightness x 255) + round((v - 128) x factor).
void buildLinearMap(double brightness, double contrast, u8 table[256]) {
  const double offset = std::floor(brightness * 255 + 0.5);
  const double factor = contrastFactor(contrast);
  for (int v = 0; v < 256; ++v)
    table[v] = u8(upmClamp(128 + offset + std::floor((v - 128) * factor + 0.5), 0.0, 255.0));
}

// How many leading bytes of a pixel are colour channels; the rest (the
// alpha of 16-bit and RGBA maps) is kept.
u32 colourChannels(const CPixelMap* map) {
  switch (map->bitsPerPixel) {
    case 8:
    case 16:
      return 1;
    case 24:
      return 3;
    default:
      return map->sampleOrder == upmOrderCMYK ? 4 : 3;
  }
}

bool isCMYK(const CPixelMap* map) { return map->sampleOrder == upmOrderCMYK; }

// The per-channel linear map: channel c by brightness[c] and contrast[c].
// CMYK brightness is negated (more brightness, less ink).
int adjustBrightnessContrastLocal(CPixelMap* map, const double brightness[4], const double contrast[4], void* buffer,
                                  upmSampleOrder bufferOrder) {
  if (!upmAdjustableMap(map, false)) return 0;
  const u32 channels = colourChannels(map), step = map->bitsPerPixel / 8;
  const double sign = isCMYK(map) ? -1 : 1;
  u8 tables[4][256];
  for (u32 c = 0; c < channels; ++c) buildLinearMap(sign * clampUnit(brightness[c]), clampUnit(contrast[c]), tables[c]);
  return upmTransformPixels(map, false, buffer, bufferOrder, [&](const u8* source, u8* target) {
    upmCopyPixel(source, target, step);
    for (u32 c = 0; c < channels; ++c) target[c] = tables[c][source[c]];
  });
}

// Rebuilds red, green and blue (0..1) around the new luminance that
// `newLuminance(Y)` gives, keeping the pixel's colour differences.
template <typename Luminance>
void adjustLuminance(const double rgb[3], Luminance newLuminance, double out[3]) {
  const double y = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
  const double adjusted = newLuminance(y);
  out[0] = (rgb[0] - y) * 0.877 * 1.1403 + adjusted;
  out[2] = (rgb[2] - y) * 0.493 * 2.0284 + adjusted;
  out[1] = 1.704 * adjusted - 0.509 * out[0] - 0.194 * out[2];
}

// The luminance-only form for RGB, RGBA and CMYK maps. C, M and Y are taken
// as the inverse of red, green and blue; `black(K)` gives the new black ink.
template <typename Luminance, typename Black>
int adjustLuminanceOnly(CPixelMap* map, void* buffer, upmSampleOrder bufferOrder, Luminance newLuminance, Black black) {
  const bool cmyk = isCMYK(map);
  const u32 step = map->bitsPerPixel / 8;
  return upmTransformPixels(map, false, buffer, bufferOrder, [&](const u8* source, u8* target) {
    double rgb[3], out[3];
    for (int c = 0; c < 3; ++c) rgb[c] = cmyk ? 1 - source[c] / 255.0 : source[c] / 255.0;
    if (cmyk)
      target[3] = black(source[3]);  // before target[0..2] may overwrite an in-place source
    else
      upmCopyPixel(source, target, step);
    adjustLuminance(rgb, newLuminance, out);
    for (int c = 0; c < 3; ++c) target[c] = toByte(cmyk ? 1 - out[c] : out[c]);
  });
}

// Owns a gamma curve of buildGammaTable.
class GammaTable {
 public:
  ~GammaTable() { ommDisposePtr(table_); }
  int build(double gamma) { return buildGammaTable(&table_, gamma); }
  const u8* get() const { return table_; }

 private:
  u8* table_ = nullptr;
};

}  // namespace

int buildGammaTable(u8** table, double gamma) {
  if (!table || *table) return 0;
  void* block = nullptr;
  if (!ommNewPtr(256, &block)) return 0;
  const double a = upmClamp(gamma, 0.1, 5.0);
  const double a0 = ((0.014065767 * a - 0.137840263) * a + 0.41433948) * a - 0.345403543;
  const double a1 = ((-0.131387186 * a + 1.233693509) * a - 1.800433002) * a + 2.164946321;
  const double a2 = ((0.345867088 * a - 4.214080706) * a + 8.636417823) * a - 5.971989629;
  const double a3 = ((-0.050118617 * a + 2.412014561) * a - 6.475585835) * a + 5.003388039;
  u8* curve = static_cast<u8*>(block);
  double x = 0;
  for (int i = 0; i < 256; ++i, x += 1.0 / 255) curve[i] = toByte(a0 + x * (a1 + x * (a2 + x * a3)));
  *table = curve;
  return 1;
}

int CPixelMap::adjustBrightnessContrast(double brightness, double contrast, int luminanceOnly, void* buffer,
                                        upmSampleOrder bufferOrder) {
  brightness = clampUnit(brightness);
  contrast = clampUnit(contrast);
  if (!luminanceOnly || bitsPerPixel < 24) {
    const double b[4] = {brightness, brightness, brightness, brightness};
    const double k[4] = {contrast, contrast, contrast, contrast};
    return adjustBrightnessContrastLocal(this, b, k, buffer, bufferOrder);
  }
  const double factor = contrastFactor(contrast);
  if (sampleOrder == upmOrderLab) {
    // L alone follows the linear map; a and b stay.
    u8 table[256];
    buildLinearMap(brightness, contrast, table);
    return upmTransformPixels(this, true, buffer, bufferOrder, [&](const u8* source, u8* target) {
      upmCopyPixel(source, target, 3);
      target[0] = table[source[0]];
    });
  }
  return adjustLuminanceOnly(
      this, buffer, bufferOrder, [&](double y) { return upmClamp((y - 0.5) * factor + brightness + 0.5, 0.0, 1.0); },
      [&](u8 k) { return toByte(upmClamp((k / 255.0 - 0.5) * factor + 0.5 - brightness, 0.0, 1.0)); });
}

int CPixelMap::adjustGamma(double gamma, int luminanceOnly, void* buffer, upmSampleOrder bufferOrder) {
  if (!upmAdjustableMap(this, false)) return 0;
  // Ink values run opposite to light: a CMYK channel of ink takes the
  // inverse gamma. The luminance form works on light (the inverse of C, M
  // and Y) and so takes the gamma as given, except for the black ink.
  const bool cmyk = isCMYK(this);
  const bool luminance = luminanceOnly && bitsPerPixel >= 24;
  GammaTable light, ink;
  if (!light.build(cmyk && !luminance ? 1 / gamma : gamma)) return 0;
  const u8* curve = light.get();
  if (!luminance) {
    const u32 channels = colourChannels(this), step = bitsPerPixel / 8;
    return upmTransformPixels(this, false, buffer, bufferOrder, [&](const u8* source, u8* target) {
      upmCopyPixel(source, target, step);
      for (u32 c = 0; c < channels; ++c) target[c] = curve[source[c]];
    });
  }
  if (cmyk && !ink.build(1 / gamma)) return 0;
  const u8* inkCurve = ink.get();
  return adjustLuminanceOnly(
      this, buffer, bufferOrder, [&](double y) { return curve[std::min(255, int(y * 255 + 0.5))] / 255.0; },
      [&](u8 k) { return inkCurve[k]; });
}

int CPixelMap::adjustColors(const double values[4], void* buffer, upmSampleOrder bufferOrder) {
  if (!values) return 0;
  const double contrast[4] = {0, 0, 0, 0};
  return adjustBrightnessContrastLocal(this, values, contrast, buffer, bufferOrder);
}
