// Catalog values from the server's image information (HeliosImageValues.h).

#include "HeliosImageValues.h"

namespace {

constexpr double kDefaultResolution = 72.0;

}  // namespace

tHeliosColorValues colorValuesOf(const tImageInfo& info) {
  static constexpr struct {
    u32 colorSpace;
    int model;
    int mode;
  } kModels[] = {
      {kheliosGrayscale, 0, 1}, {kheliosRGB, 1, 2},    {kheliosHSV, 7, 2},    {kheliosHLS, 8, 2},
      {kheliosCMY, 2, 2},       {kheliosCMYK, 3, 2},   {kheliosYCbCr, 9, 2},  {kheliosYCC, 9, 2},
      {kheliosCIELab, 4, 2},    {kheliosCIEXYZ, 5, 2}, {kheliosCIELuv, 6, 2},
  };
  tHeliosColorValues values;
  for (const auto& row : kModels) {
    if (row.colorSpace != info.colorSpace) continue;
    values.hasModel = true;
    values.model = row.model;
    values.mode = row.mode;
    return values;
  }
  switch (info.colorSpace) {
    case kheliosSpot:
    case kheliosBilevel:
    case kheliosIndexed:
    case kheliosMulti:
    case kheliosDuotone:
    case kheliosCIEYxy:
      values.mode = 2;
      return values;
    default: {
      const u64 bits = u64(info.channels) * info.bitsPerChannel;
      values.mode = bits == 1 ? 0 : bits > 8 ? 2 : 1;
      return values;
    }
  }
}

double resolutionOrDefault(double resolution) { return resolution > 0 ? resolution : kDefaultResolution; }

double inchesOf(u32 pixels, double resolution) { return pixels / resolutionOrDefault(resolution); }

void renderSize(const tImageInfo& info, u32 maxWidth, u32 maxHeight, u32* width, u32* height) {
  if (maxWidth == 0 || maxHeight == 0) {
    *width = info.columns;
    *height = info.rows;
  } else if (info.columns == 0 || info.rows == 0) {
    *width = maxWidth;
    *height = maxHeight;
  } else if (info.columns <= info.rows) {
    *height = maxHeight;
    *width = u32(u64(maxHeight) * info.columns / info.rows);
  } else {
    *width = maxWidth;
    *height = u32(u64(maxWidth) * info.rows / info.columns);
  }
}
