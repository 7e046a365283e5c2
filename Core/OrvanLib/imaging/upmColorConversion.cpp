// CMYK and Lab pixels to RGB (upmColorConversion.h). The two 3-D tables are
// generated into upmColorMaps.cpp by tools/make_upm_color_maps.py.

#include "upmColorConversion.h"

namespace {

struct ScaleTable {
  unsigned char rows[17][256];
};

constexpr ScaleTable buildScale() {
  ScaleTable t{};
  for (u32 w = 0; w <= 16; ++w) {
    for (u32 v = 0; v < 256; ++v) t.rows[w][v] = (unsigned char)(v * w / 16);
  }
  return t;
}

constexpr ScaleTable kScale = buildScale();

}  // namespace

const unsigned char (&scale_Map)[17][256] = kScale.rows;

const unsigned char k_Map[256] = {
    255, 255, 253, 252, 252, 250, 250, 249, 249, 247, 247, 246, 244, 244, 243, 243, 241, 241, 240, 240, 238, 237,
    237, 235, 235, 234, 234, 232, 231, 231, 229, 229, 228, 228, 226, 225, 225, 223, 223, 222, 221, 221, 219, 219,
    218, 218, 216, 215, 215, 213, 213, 212, 211, 211, 209, 208, 208, 206, 206, 205, 203, 203, 202, 202, 201, 199,
    199, 198, 197, 197, 195, 194, 194, 192, 191, 191, 190, 190, 188, 187, 187, 186, 184, 184, 183, 182, 182, 180,
    179, 179, 178, 176, 175, 175, 174, 172, 172, 171, 170, 170, 169, 167, 167, 166, 165, 163, 163, 162, 161, 160,
    160, 158, 157, 157, 156, 155, 153, 153, 152, 151, 150, 150, 149, 147, 146, 146, 145, 144, 143, 141, 141, 140,
    139, 138, 137, 137, 135, 134, 133, 132, 132, 131, 130, 129, 127, 126, 125, 125, 124, 123, 122, 121, 120, 118,
    118, 117, 116, 115, 114, 113, 112, 111, 110, 109, 108, 108, 107, 106, 105, 103, 102, 101, 100, 99,  98,  97,
    96,  95,  94,  93,  92,  91,  90,  89,  87,  86,  86,  85,  84,  83,  82,  81,  80,  79,  77,  76,  75,  74,
    74,  72,  71,  70,  69,  67,  67,  66,  65,  63,  62,  62,  60,  59,  58,  57,  56,  54,  54,  52,  51,  50,
    49,  48,  47,  45,  44,  43,  42,  40,  39,  38,  37,  36,  35,  33,  32,  31,  30,  28,  27,  26,  24,  23,
    22,  20,  19,  17,  16,  15,  13,  11,  10,  8,   6,   3,   1,   0};

void convertPixel3D(const unsigned char in[3], const unsigned char table[17][17][17][3],
                    const unsigned char scale[17][256], unsigned char out[3]) {
  const u32 i0 = in[0] / 16, i1 = in[1] / 16, i2 = in[2] / 16;
  const u32 f0 = in[0] % 16, f1 = in[1] % 16, f2 = in[2] % 16;
  // Weighs the pair (a, b) by 16 - f and f sixteenths; the sum stays a byte.
  auto mix = [scale](u32 f, unsigned a, unsigned b) { return (unsigned char)(scale[16 - f][a] + scale[f][b]); };
  for (int c = 0; c < 3; ++c) {
    unsigned char g[2];
    for (u32 a = 0; a < 2; ++a) {
      const unsigned char e0 = mix(f2, table[i0 + a][i1][i2][c], table[i0 + a][i1][i2 + 1][c]);
      const unsigned char e1 = mix(f2, table[i0 + a][i1 + 1][i2][c], table[i0 + a][i1 + 1][i2 + 1][c]);
      g[a] = mix(f1, e0, e1);
    }
    out[c] = mix(f0, g[0], g[1]);
  }
}

int colorConvertPixelToRGB(int model, const char* in, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  auto* rgb = reinterpret_cast<unsigned char*>(out);
  if (model == kupmModelCMYK) {
    const unsigned char cmy[3] = {bytes[0], bytes[1], bytes[2]};
    const unsigned black = k_Map[bytes[3]];
    convertPixel3D(cmy, cmy_Map, scale_Map, rgb);
    for (int c = 0; c < 3; ++c) rgb[c] = (unsigned char)(rgb[c] * black / 255);
  } else if (model == kupmModelLab) {
    const unsigned char lab[3] = {bytes[0], bytes[1], bytes[2]};
    convertPixel3D(lab, lab_Map, scale_Map, rgb);
  }
  return 0;
}
