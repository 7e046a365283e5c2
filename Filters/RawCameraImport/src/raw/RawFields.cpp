// The field values of a raw file (RawFields.h).

#include "raw/RawFields.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "AssetInformationText.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "RasterImageFields.h"
#include "raw/RawPixmaps.h"

namespace {

enum : int { kColorModeGrey = 1, kColorModeColor = 2 };
const u32 kColorModes[] = {0, 1, 2};

// The rows of the X-Trans cell and of the repeating cells LibRaw's other
// patterns have (two, or the eight of the 16 x 16 Leaf pattern it folds).
constexpr int kXTransSide = 6;
constexpr int kPatternRows = 8;

void setText(IAssetInformation* info, const _GUID& field, const char* text) {
  if (text && *text) setFieldStringValue(info, field, CXString(text));
}

void setPositive(IAssetInformation* info, const _GUID& field, double value) {
  if (value > 0 && std::isfinite(value)) info->setFieldRealValue(field, value);
}

double degrees(const float parts[3], char reference, char negative) {
  const double value = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
  return reference == negative ? -value : value;
}

void setGPS(const libraw_gps_info_t& gps, IAssetInformation* info) {
  if (!gps.gpsparsed) return;
  const auto finite = [](const float parts[3]) {
    return std::isfinite(parts[0]) && std::isfinite(parts[1]) && std::isfinite(parts[2]);
  };
  if (finite(gps.latitude) && (gps.latref == 'N' || gps.latref == 'S')) {
    info->setFieldRealValue(g_fidGPSLatitude, degrees(gps.latitude, gps.latref, 'S'));
  }
  if (finite(gps.longitude) && (gps.longref == 'E' || gps.longref == 'W')) {
    info->setFieldRealValue(g_fidGPSLongitude, degrees(gps.longitude, gps.longref, 'W'));
  }
  if (std::isfinite(gps.altitude) && gps.altitude != 0) {
    info->setFieldRealValue(g_fidGPSAltitude, gps.altref == 1 ? -gps.altitude : gps.altitude);
  }
}

// The bits a value up to `maximum` takes.
int bitsOf(unsigned maximum) {
  int bits = 0;
  for (; maximum; maximum >>= 1) ++bits;
  return bits;
}

}  // namespace

const tFieldEntry3 g_rawFieldEntries[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, std::size(kColorModes), kColorModes, 0, nullptr},
    {g_fidBitsPerChannel, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCameraManufacturer, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCameraModel, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLensModel, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLensManufacturer, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSerialNumber, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDateTimeOriginal, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidExposureTime, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFNumber, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidISOSpeed, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFocalLength, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFlashFired, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidImageOrientation, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSLatitude, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSLongitude, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSAltitude, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRawWidth, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRawHeight, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCFAPattern, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWhiteBalanceAsShot, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};
const unsigned long g_rawFieldEntryCount = std::size(g_rawFieldEntries);

std::string rawFilterPattern(CRawDecoder& decoder) {
  const libraw_iparams_t& identity = decoder.data().idata;
  if (!identity.filters) return std::string();
  const auto letter = [&](int row, int column) {
    const int color = decoder.colorAt(row, column);
    const char named = color >= 0 && color < 4 ? identity.cdesc[color] : '\0';
    // LibRaw names three colours for most sensors; its fourth is the
    // second green.
    return named ? named : 'G';
  };
  std::string pattern;
  if (identity.filters == LIBRAW_XTRANS) {
    for (int row = 0; row < kXTransSide; ++row) {
      if (row) pattern += '/';
      for (int column = 0; column < kXTransSide; ++column) pattern += letter(row, column);
    }
    return pattern;
  }
  for (int row = 0; row < kPatternRows; ++row) pattern += std::string{letter(row, 0), letter(row, 1)};
  // Most patterns repeat after two rows: the cell is those four colours.
  const std::string cell = pattern.substr(0, 4);
  return pattern == cell + cell + cell + cell ? cell : pattern;
}

std::string rawWhiteBalanceText(const libraw_colordata_t& color) {
  const float green = color.cam_mul[1];
  if (!(green > 0) || !(color.cam_mul[0] > 0) || !(color.cam_mul[2] > 0)) return std::string();
  char text[64] = {};
  std::snprintf(text, sizeof text, "%g 1 %g", color.cam_mul[0] / green, color.cam_mul[2] / green);
  return text;
}

void rawSetFields(CRawDecoder& decoder, IAssetInformation* info) {
  const libraw_data_t& data = decoder.data();
  setText(info, g_fidCameraManufacturer, data.idata.make);
  setText(info, g_fidCameraModel, data.idata.model);
  setText(info, g_fidCreatingSoftware, data.idata.software);
  setText(info, g_fidLensModel, data.lens.Lens[0] ? data.lens.Lens : data.lens.makernotes.Lens);
  setText(info, g_fidLensManufacturer, data.lens.LensMake);
  setText(info, g_fidSerialNumber,
          data.shootinginfo.BodySerial[0] ? data.shootinginfo.BodySerial : data.shootinginfo.InternalBodySerial);
  if (data.other.timestamp > 0 && u64(data.other.timestamp) <= 0xFFFFFFFFu) {
    info->setFieldDateValue(g_fidDateTimeOriginal, unsigned(data.other.timestamp));
  }
  setPositive(info, g_fidExposureTime, data.other.shutter);
  setPositive(info, g_fidFNumber, data.other.aperture);
  setPositive(info, g_fidFocalLength, data.other.focal_len);
  if (data.other.iso_speed >= 1 && data.other.iso_speed < 1e7) {
    setFieldStringValue(info, g_fidISOSpeed, CXString(std::to_string(std::lround(data.other.iso_speed)).c_str()));
  }
  if (const std::optional<bool> flash = decoder.flashFired()) info->setFieldBooleanValue(g_fidFlashFired, *flash);
  info->setFieldRealValue(g_fidImageOrientation, rawOrientationOfFlip(data.sizes.flip));
  setGPS(data.other.parsed_gps, info);

  if (data.sizes.raw_width && data.sizes.raw_height) {
    info->setFieldIntegerValue(g_fidRawWidth, data.sizes.raw_width);
    info->setFieldIntegerValue(g_fidRawHeight, data.sizes.raw_height);
  }
  u32 width = 0, height = 0;
  decoder.outputSize(&width, &height);
  if (width && height) setRasterImageFields(info, width, height, 0, 0);
  info->setFieldEnumValue(g_fidColorMode, data.idata.colors == 1 ? kColorModeGrey : kColorModeColor);
  if (const int bits = bitsOf(data.color.maximum)) info->setFieldIntegerValue(g_fidBitsPerChannel, bits);
  setText(info, g_fidCFAPattern, rawFilterPattern(decoder).c_str());
  setText(info, g_fidWhiteBalanceAsShot, rawWhiteBalanceText(data.color).c_str());
}
