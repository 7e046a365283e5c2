// Row conversions between colour spaces (ColorConvert.h). Each supported
// pair is a pixel kernel run over a row by one loop; kernels from the alpha
// forms remove alpha first and then reuse the kernel of the plain form.

#include "ColorConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "PixmapAccess.h"
#include "upmColorConversion.h"

namespace {

constexpr u32 kTableRows = 8;

// What a kernel needs besides its pixel: the YCC table (or null) and the
// background as initConvert prepared it.
struct tContext {
  const int32* table;
  u32 background;
};

typedef void (*tKernel)(const u8* in, u8* out, const tContext& context);

u8 clampByte(double value) { return u8(std::clamp(value, 0.0, 255.0)); }
u8 clampByte(int value) { return u8(std::clamp(value, 0, 255)); }
u8 byteOf(u32 value, unsigned shift) { return u8(value >> shift); }

u8 grayOf(unsigned r, unsigned g, unsigned b, const int32* table) {
  if (table) return u8((table[r] + table[256 + g] + table[512 + b]) >> 16);
  return u8((299 * r + 587 * g + 114 * b) / 1000);
}

// One sample v of alpha a over the background sample k.
u8 withoutAlpha(unsigned v, unsigned a, unsigned k) { return clampByte(int((v * a + k * (255 - a)) / 255)); }

// The RGB of an RGB+alpha pixel over the RGB background.
void removeRGBAlpha(const u8* in, u8 alpha, u32 background, u8* rgb) {
  for (unsigned c = 0; c < 3; ++c) rgb[c] = withoutAlpha(in[c], alpha, byteOf(background, 16 - 8 * c));
}

// ---- From RGB

void rgbToGray(const u8* in, u8* out, const tContext& context) { out[0] = grayOf(in[0], in[1], in[2], context.table); }

void rgbToYCC(const u8* in, u8* out, const tContext& context) {
  const int r = in[0], g = in[1], b = in[2];
  if (const int32* t = context.table) {
    out[0] = u8((t[r] + t[256 + g] + t[512 + b]) >> 16);
    out[1] = u8((t[768 + r] + t[1024 + g] + t[1280 + b]) >> 16);
    out[2] = u8((t[1280 + r] + t[1536 + g] + t[1792 + b]) >> 16);
    return;
  }
  out[0] = grayOf(r, g, b, nullptr);
  out[1] = u8((5000 * b - 1687 * r - 3313 * g) / 10000 + 128);
  out[2] = u8((5000 * r - 4187 * g - 813 * b) / 10000 + 128);
}

// C, M, Y, K ink of an RGB colour, each rounded to a byte.
void rgbToInk(unsigned red, unsigned green, unsigned blue, u8* out) {
  const double c = 1 - red / 255.0, m = 1 - green / 255.0, y = 1 - blue / 255.0;
  const double k = std::min({c, m, y});
  if (k < 1) {
    out[0] = u8((c - k) / (1 - k) * 255 + 0.5);
    out[1] = u8((m - k) / (1 - k) * 255 + 0.5);
    out[2] = u8((y - k) / (1 - k) * 255 + 0.5);
  } else {
    out[0] = out[1] = out[2] = 0;
  }
  out[3] = u8(k * 255 + 0.5);
}

void rgbToCMYK(const u8* in, u8* out, const tContext&) { rgbToInk(in[0], in[1], in[2], out); }

void complement3(const u8* in, u8* out, const tContext&) {
  for (unsigned c = 0; c < 3; ++c) out[c] = u8(255 - in[c]);
}

// Luminance and two chroma values stored as signed bytes.
void rgbToLumaChroma(const u8* in, u8* out, const double (&first)[3], const double (&second)[3]) {
  const double r = in[0], g = in[1], b = in[2];
  out[0] = u8(int(0.299 * r + 0.587 * g + 0.114 * b));
  out[1] = u8(int8_t(int(first[0] * r + first[1] * g + first[2] * b)));
  out[2] = u8(int8_t(int(second[0] * r + second[1] * g + second[2] * b)));
}

void rgbToYIQ(const u8* in, u8* out, const tContext&) {
  rgbToLumaChroma(in, out, {0.596, -0.274, -0.322}, {0.212, -0.523, 0.311});
}

void rgbToYUV(const u8* in, u8* out, const tContext&) {
  rgbToLumaChroma(in, out, {-0.147, -0.289, 0.436}, {0.615, -0.515, -0.1});
}

void rgbToXYZ(const u8* in, u8* out, const tContext&) {
  const double r = in[0] / 255.0, g = in[1] / 255.0, b = in[2] / 255.0;
  // Z of a saturated blue passes 1: held at the byte's end rather than
  // wrapping to a dark value.
  out[0] = clampByte((0.607 * r + 0.174 * g + 0.2 * b) * 255 + 0.5);
  out[1] = clampByte((0.299 * r + 0.587 * g + 0.114 * b) * 255 + 0.5);
  out[2] = clampByte((0.066 * g + 1.111 * b) * 255 + 0.5);
}

double labF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; }

void rgbToLAB(const u8* in, u8* out, const tContext&) {
  const double r = in[0] / 255.0, g = in[1] / 255.0, b = in[2] / 255.0;
  const double y = 0.222 * r + 0.707 * g + 0.071 * b;
  const double x = 0.431 * r + 0.342 * g + 0.178 * b;
  const double z = 0.02 * r + 0.13 * g + 0.939 * b;
  const double lightness = y > 0.008856 ? 116 * std::cbrt(y) - 16 : 903.3 * y;
  out[0] = clampByte(lightness / 100 * 255);
  // a and b go into the layout's offset bytes in their own units, as the
  // imaging base's LAB conversion and the writers read them.
  out[1] = clampByte(500 * (labF(x) - labF(y)) + 128);
  out[2] = clampByte(200 * (labF(y) - labF(z)) + 128);
}

// ---- To RGB

void labToRGB(const u8* in, u8* out, const tContext&) {
  // The imaging base takes a and b offset by 128, as both LAB layouts
  // store them.
  const u8 lab[3] = {in[0], in[1], in[2]};
  colorConvertPixelToRGB(kupmModelLab, reinterpret_cast<const char*>(lab), reinterpret_cast<char*>(out));
}

void yccToRGB(const u8* in, u8* out, const tContext&) {
  const double y = in[0], cb = in[1] - 128.0, cr = in[2] - 128.0;
  out[0] = clampByte(y + 1.402 * cr);
  out[1] = clampByte(y - 0.34414 * cb - 0.71414 * cr);
  out[2] = clampByte(y + 1.772 * cb);
}

// RGB from luminance and two signed chroma bytes, each the low 8 bits of
// the truncated value.
void lumaChromaToRGB(const u8* in, u8* out, const double (&r)[2], const double (&g)[2], const double (&b)[2]) {
  const double y = in[0], p = int8_t(in[1]), q = int8_t(in[2]);
  out[0] = u8(int(y + r[0] * p + r[1] * q));
  out[1] = u8(int(y + g[0] * p + g[1] * q));
  out[2] = u8(int(y + b[0] * p + b[1] * q));
}

void yiqToRGB(const u8* in, u8* out, const tContext&) {
  lumaChromaToRGB(in, out, {0.956, 0.621}, {-0.272, -0.647}, {-1.105, 1.702});
}

void yuvToRGB(const u8* in, u8* out, const tContext&) {
  lumaChromaToRGB(in, out, {0.0, 1.14}, {-0.396, -0.581}, {2.029, 0.0});
}

void cmykToRGB(const u8* in, u8* out, const tContext&) {
  const u8 ink[4] = {in[0], in[1], in[2], in[3]};
  colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(ink), reinterpret_cast<char*>(out));
}

void cmykToGray(const u8* in, u8* out, const tContext& context) {
  u8 rgb[3];
  cmykToRGB(in, rgb, context);
  rgbToGray(rgb, out, context);
}

void grayToRGB(const u8* in, u8* out, const tContext&) { out[0] = out[1] = out[2] = in[0]; }

void grayToCMYK(const u8* in, u8* out, const tContext&) {
  out[0] = out[1] = out[2] = 0;
  out[3] = u8(255 - in[0]);
}

// ---- From the alpha forms

// RGB+alpha over the background, then the kernel of RGB.
template <tKernel Then>
void fromRGBAlpha(const u8* in, u8* out, const tContext& context) {
  u8 rgb[3];
  removeRGBAlpha(in, in[3], context.background, rgb);
  Then(rgb, out, context);
}

void rgbAlphaToRGB(const u8* in, u8* out, const tContext& context) {
  removeRGBAlpha(in, in[3], context.background, out);
}

// Gray in the GRAY+alpha layout (ink) and the alpha.
void rgbAlphaToGrayAlpha(const u8* in, u8* out, const tContext& context) {
  out[0] = u8(255 - grayOf(in[0], in[1], in[2], context.table));
  out[1] = in[3];
}

// A colour pixel with alpha: its RGB by `ToRGB`, then over the background.
template <tKernel ToRGB, unsigned AlphaAt>
void alphaToRGB(const u8* in, u8* out, const tContext& context) {
  u8 rgb[3];
  ToRGB(in, rgb, context);
  removeRGBAlpha(rgb, in[AlphaAt], context.background, out);
}

// The same keeping the alpha.
template <tKernel ToRGB, unsigned AlphaAt>
void alphaToRGBAlpha(const u8* in, u8* out, const tContext& context) {
  ToRGB(in, out, context);
  out[3] = in[AlphaAt];
}

void cmykAlphaToGray(const u8* in, u8* out, const tContext& context) {
  u8 rgb[3];
  alphaToRGB<cmykToRGB, 4>(in, rgb, context);
  rgbToGray(rgb, out, context);
}

void cmykAlphaToGrayAlpha(const u8* in, u8* out, const tContext& context) {
  u8 rgb[3];
  cmykToRGB(in, rgb, context);
  out[0] = u8(255 - grayOf(rgb[0], rgb[1], rgb[2], context.table));
  out[1] = in[4];
}

void cmykAlphaToCMYK(const u8* in, u8* out, const tContext& context) {
  for (unsigned c = 0; c < 4; ++c) out[c] = withoutAlpha(in[c], in[4], byteOf(context.background, 24 - 8 * c));
}

// GRAY+alpha over the gray background as luminance, then the kernel of
// GRAY.
template <tKernel Then>
void fromGrayAlpha(const u8* in, u8* out, const tContext& context) {
  const u8 gray = withoutAlpha(255 - in[0], in[1], context.background & 0xFF);
  Then(&gray, out, context);
}

void copyByte(const u8* in, u8* out, const tContext&) { out[0] = in[0]; }

// ---- Rows

// Runs `Kernel` over every pixel both rows hold, each source pixel read
// before its target is written, in row order: safe in place and with the
// source at the end of a longer destination.
template <unsigned SourceBytes, unsigned TargetBytes, tKernel Kernel, bool InPlaceOnly = false>
int convertRow(const u8* source, u32 sourceBytes, u8* destination, u32 destinationBytes, const int32* table,
               u32 background) {
  if (InPlaceOnly && source != destination) return 0;
  const tContext context = {table, background};
  const u32 count = std::min(sourceBytes / SourceBytes, destinationBytes / TargetBytes);
  for (u32 i = 0; i < count; ++i) {
    u8 in[SourceBytes];
    std::memcpy(in, source + u64(i) * SourceBytes, SourceBytes);
    Kernel(in, destination + u64(i) * TargetBytes, context);
  }
  return 1;
}

// Line art: a set bit is white. To CMYK a clear bit is full black ink.
template <unsigned TargetBytes>
int convertLineArtRow(const u8* source, u32 sourceBytes, u8* destination, u32 destinationBytes, const int32*, u32) {
  const u64 count = std::min<u64>(u64(sourceBytes) * 8, destinationBytes / TargetBytes);
  for (u64 i = 0; i < count; ++i) {
    const bool white = (source[i / 8] >> (7 - i % 8)) & 1;
    u8* out = destination + i * TargetBytes;
    if (TargetBytes == 4) {
      out[0] = out[1] = out[2] = 0;
      out[3] = white ? 0 : 255;
    } else {
      std::memset(out, white ? 255 : 0, TargetBytes);
    }
  }
  return 1;
}

int copyRow(const u8* source, u32 sourceBytes, u8* destination, u32 destinationBytes, const int32*, u32) {
  std::memmove(destination, source, std::min(sourceBytes, destinationBytes));
  return 1;
}

struct tPair {
  tICCColorSpace source;
  tICCColorSpace target;
  CColorConvert::tRowFunction function;
  bool usesTable;
};

constexpr tICCColorSpace kXYZ = kColorSpaceXYZ, kLAB = kColorSpaceLAB, kYCC = kColorSpaceYCC, kRGB = kColorSpaceRGB,
                         kGray = kColorSpaceGray, kCMYK = kColorSpaceCMYK, kCMY = kColorSpaceCMY, kYUV = kColorSpaceYUV,
                         kYIQ = kColorSpaceYIQ, kLineArt = kColorSpaceLineArt, kRGBA = kColorSpaceRGBAlpha,
                         kGrayA = kColorSpaceGrayAlpha, kLinoLAB = kColorSpaceLinotypeLAB, kLABA = kColorSpaceLABAlpha,
                         kCMYKA = kColorSpaceCMYKAlpha, kLinoLABA = kColorSpaceLinotypeLABAlpha;

const tPair kPairs[] = {
    {kLAB, kRGB, convertRow<3, 3, labToRGB>, false},
    {kYCC, kRGB, convertRow<3, 3, yccToRGB>, false},
    {kRGB, kXYZ, convertRow<3, 3, rgbToXYZ>, false},
    {kRGB, kLAB, convertRow<3, 3, rgbToLAB>, false},
    {kRGB, kYCC, convertRow<3, 3, rgbToYCC>, true},
    {kRGB, kGray, convertRow<3, 1, rgbToGray>, true},
    {kRGB, kCMYK, convertRow<3, 4, rgbToCMYK>, false},
    {kRGB, kCMY, convertRow<3, 3, complement3>, false},
    {kRGB, kYUV, convertRow<3, 3, rgbToYUV>, false},
    {kRGB, kYIQ, convertRow<3, 3, rgbToYIQ>, false},
    {kGray, kRGB, convertRow<1, 3, grayToRGB>, false},
    {kGray, kCMYK, convertRow<1, 4, grayToCMYK>, false},
    {kCMYK, kRGB, convertRow<4, 3, cmykToRGB>, false},
    {kCMYK, kGray, convertRow<4, 1, cmykToGray>, true},
    {kCMY, kRGB, convertRow<3, 3, complement3>, false},
    {kYUV, kRGB, convertRow<3, 3, yuvToRGB>, false},
    {kYIQ, kRGB, convertRow<3, 3, yiqToRGB>, false},
    {kLineArt, kGray, convertLineArtRow<1>, false},
    {kLineArt, kCMYK, convertLineArtRow<4>, false},
    {kLineArt, kRGB, convertLineArtRow<3>, false},
    {kRGBA, kXYZ, convertRow<4, 3, fromRGBAlpha<rgbToXYZ>>, false},
    {kRGBA, kLAB, convertRow<4, 3, fromRGBAlpha<rgbToLAB>>, false},
    {kRGBA, kYCC, convertRow<4, 3, fromRGBAlpha<rgbToYCC>>, true},
    {kRGBA, kRGB, convertRow<4, 3, rgbAlphaToRGB>, false},
    {kRGBA, kGray, convertRow<4, 1, fromRGBAlpha<rgbToGray>, true>, true},
    {kRGBA, kCMYK, convertRow<4, 4, fromRGBAlpha<rgbToCMYK>, true>, false},
    {kRGBA, kCMY, convertRow<4, 3, fromRGBAlpha<complement3>>, false},
    {kRGBA, kYUV, convertRow<4, 3, fromRGBAlpha<rgbToYUV>>, false},
    {kRGBA, kYIQ, convertRow<4, 3, fromRGBAlpha<rgbToYIQ>>, false},
    {kRGBA, kGrayA, convertRow<4, 2, rgbAlphaToGrayAlpha>, true},
    {kGrayA, kGray, convertRow<2, 1, fromGrayAlpha<copyByte>>, false},
    {kGrayA, kCMYK, convertRow<2, 4, fromGrayAlpha<grayToCMYK>>, false},
    {kGrayA, kRGB, convertRow<2, 3, fromGrayAlpha<grayToRGB>>, false},
    {kLinoLAB, kRGB, convertRow<3, 3, labToRGB>, false},
    {kLABA, kRGB, convertRow<4, 3, alphaToRGB<labToRGB, 3>>, false},
    {kLABA, kRGBA, convertRow<4, 4, alphaToRGBAlpha<labToRGB, 3>>, false},
    {kCMYKA, kRGB, convertRow<5, 3, alphaToRGB<cmykToRGB, 4>>, false},
    {kCMYKA, kGray, convertRow<5, 1, cmykAlphaToGray>, true},
    {kCMYKA, kCMYK, convertRow<5, 4, cmykAlphaToCMYK>, false},
    {kCMYKA, kRGBA, convertRow<5, 4, alphaToRGBAlpha<cmykToRGB, 4>>, false},
    {kCMYKA, kGrayA, convertRow<5, 2, cmykAlphaToGrayAlpha>, true},
    {kLinoLABA, kRGB, convertRow<4, 3, alphaToRGB<labToRGB, 3>>, false},
    {kLinoLABA, kRGBA, convertRow<4, 4, alphaToRGBAlpha<labToRGB, 3>>, false},
};

// The background in the form the pair's kernels take (ColorConvert.h).
// Packed ink serves only the kernel that removes alpha from ink; RGB+alpha
// to CMYK removes it from the RGB, so it keeps the RGB background.
u32 backgroundFor(tICCColorSpace source, tICCColorSpace target, u32 background) {
  const u32 rgb = background & 0xFFFFFF;
  if (source == kGrayA) return grayOf(byteOf(rgb, 16), byteOf(rgb, 8), byteOf(rgb, 0), nullptr);
  if (target != kCMYK || source != kCMYKA) return rgb;
  if (background == 0) return 0xFFFFFFFF;
  if (rgb == 0xFFFFFF) return 0;
  u8 ink[4];
  rgbToInk(byteOf(rgb, 16), byteOf(rgb, 8), byteOf(rgb, 0), ink);
  return u32(ink[0]) << 24 | u32(ink[1]) << 16 | u32(ink[2]) << 8 | ink[3];
}

}  // namespace

CColorConvert::~CColorConvert() { exitConvert(); }

int CColorConvert::initConvert(tICCColorSpace source, tICCColorSpace target, u32 background) {
  exitConvert();
  if (source == target) {
    m_function = copyRow;
    return 1;
  }
  for (const tPair& pair : kPairs) {
    if (pair.source != source || pair.target != target) continue;
    m_function = pair.function;
    m_background = backgroundFor(source, target, background);
    if (pair.usesTable) initRGBtoYCC();
    return 1;
  }
  return 0;
}

void CColorConvert::exitConvert() {
  delete[] m_table;
  m_table = nullptr;
  m_function = nullptr;
  m_background = 0xFFFFFF;
}

int CColorConvert::convert(const void* source, u32 sourceBytes, void* destination, u32 destinationBytes) {
  if (!m_function) return 0;
  return m_function(static_cast<const u8*>(source), sourceBytes, static_cast<u8*>(destination), destinationBytes,
                    m_table, m_background);
}

int CColorConvert::initRGBtoGRAY() { return initRGBtoYCC(); }

int CColorConvert::initRGBtoYCC() {
  if (m_table) return 1;
  m_table = new (std::nothrow) int32[kTableRows * 256];
  if (!m_table) return 1;
  for (int32 i = 0; i < 256; ++i) {
    m_table[i] = 19595 * i;
    m_table[256 + i] = 38470 * i;
    m_table[512 + i] = 7471 * i + 32768;
    m_table[768 + i] = -11059 * i;
    m_table[1024 + i] = -21709 * i;
    m_table[1280 + i] = 32768 * i + 8421375;
    m_table[1536 + i] = -27439 * i;
    m_table[1792 + i] = -5329 * i;
  }
  return 1;
}
