// The field values of a TIFF page (TiffImageFields.h).

#include "reader/TiffImageFields.h"

#include <algorithm>
#include <iterator>

#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "ICCProfile.h"
#include "RasterImageFields.h"
#include "reader/TiffOrientation.h"
#include "uStringUtils.h"

namespace {

struct tNamedCode {
  u32 code;
  unsigned string;
};

// The module strings of the compression schemes; the two Deflate codes
// share a name.
const tNamedCode kCompressions[] = {
    {COMPRESSION_NONE, 10100},      {COMPRESSION_CCITTRLE, 10101},  {COMPRESSION_CCITTFAX3, 10102},
    {COMPRESSION_CCITTFAX4, 10103}, {COMPRESSION_LZW, 10104},       {COMPRESSION_OJPEG, 10105},
    {COMPRESSION_JPEG, 10106},      {COMPRESSION_ADOBE_DEFLATE, 10107}, {COMPRESSION_DEFLATE, 10107},
    {COMPRESSION_PACKBITS, 10108},  {COMPRESSION_JP2000, 10109},    {COMPRESSION_ZSTD, 10110},
    {COMPRESSION_WEBP, 10111},      {COMPRESSION_LZMA, 10112},      {COMPRESSION_JBIG, 10113},
    {COMPRESSION_THUNDERSCAN, 10114}, {COMPRESSION_NEXT, 10115},    {COMPRESSION_PIXARLOG, 10116},
    {COMPRESSION_SGILOG, 10117},    {COMPRESSION_SGILOG24, 10118},  {COMPRESSION_LERC, 10119},
    {COMPRESSION_CCITTRLEW, 10120},
};
constexpr unsigned kOtherCompression = 10199;

const tNamedCode kPhotometrics[] = {
    {PHOTOMETRIC_MINISWHITE, 10200}, {PHOTOMETRIC_MINISBLACK, 10201}, {PHOTOMETRIC_RGB, 10202},
    {PHOTOMETRIC_PALETTE, 10203},    {PHOTOMETRIC_MASK, 10204},       {PHOTOMETRIC_SEPARATED, 10205},
    {PHOTOMETRIC_YCBCR, 10206},      {PHOTOMETRIC_CIELAB, 10208},     {PHOTOMETRIC_ICCLAB, 10209},
    {PHOTOMETRIC_ITULAB, 10210},     {PHOTOMETRIC_CFA, 10211},        {PHOTOMETRIC_LOGL, 10212},
    {PHOTOMETRIC_LOGLUV, 10213},     {34892, 10214},
};
constexpr unsigned kOtherPhotometric = 10219;
constexpr unsigned kInterleaved = 10220, kSeparatePlanes = 10221;
// "%u x %u bits", then the alpha and sample-format additions to it.
constexpr unsigned kSampleLayout = 10230, kWithAlpha = 10231, kWithUnassociatedAlpha = 10232,
                   kFloatingPoint = 10233, kSigned = 10234;

enum : int { kColorModeBitmap = 0, kColorModeGrey = 1, kColorModeColor = 2 };
enum : int { kColorModelGrey = 0, kColorModelRGB = 1, kColorModelCMYK = 3, kColorModelLab = 4 };

constexpr double kCentimetresPerInch = 2.54;

template <size_t N>
unsigned nameOf(const tNamedCode (&table)[N], u32 code, unsigned other) {
  const auto found = std::find_if(std::begin(table), std::end(table), [&](const tNamedCode& n) { return n.code == code; });
  return found == std::end(table) ? other : found->string;
}

// The resolution in pixels per inch, 0 when the file holds none.
double pixelsPerInch(TIFF* tiff, ttag_t tag) {
  float resolution = 0;
  u16 unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (!TIFFGetField(tiff, tag, &resolution) || !(resolution > 0) || unit == RESUNIT_NONE) return 0;
  return unit == RESUNIT_CENTIMETER ? resolution * kCentimetresPerInch : resolution;
}

struct tSamples {
  u16 photometric = PHOTOMETRIC_MINISBLACK, bits = 1, perPixel = 1, format = SAMPLEFORMAT_UINT, planar = 1;
  u16 extras = 0;
  u16* extraKinds = nullptr;
};

tSamples samplesOf(TIFF* tiff) {
  tSamples samples;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &samples.photometric);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &samples.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples.perPixel);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &samples.format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &samples.planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &samples.extras, &samples.extraKinds);
  return samples;
}

// Whether every entry of the palette is a grey.
bool paletteIsGrey(TIFF* tiff, u16 bits) {
  u16 *red = nullptr, *green = nullptr, *blue = nullptr;
  if (bits > 8 || !TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
  for (unsigned i = 0; i < (1u << bits); ++i) {
    if (red[i] != green[i] || green[i] != blue[i]) return false;
  }
  return true;
}

int colorModeOf(TIFF* tiff, const tSamples& samples) {
  switch (samples.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MASK:
      return samples.bits == 1 ? kColorModeBitmap : kColorModeGrey;
    case PHOTOMETRIC_PALETTE:
      if (!paletteIsGrey(tiff, samples.bits)) return kColorModeColor;
      return samples.bits == 1 ? kColorModeBitmap : kColorModeGrey;
    default:
      return kColorModeColor;
  }
}

// The colour model's value; -1 sets none (palettes, masks, the others).
int colorModelOf(const tSamples& samples) {
  switch (samples.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      return kColorModelGrey;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YCBCR:
      return kColorModelRGB;
    case PHOTOMETRIC_SEPARATED:
      return samples.perPixel - std::min(samples.perPixel, samples.extras) == 4 ? kColorModelCMYK : -1;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
      return kColorModelLab;
    default:
      return -1;
  }
}

CXString sampleLayout(CFilterModule* filter, const tSamples& samples) {
  CXString layout;
  layout.Format(tiffModuleString(filter, kSampleLayout), unsigned(samples.perPixel), unsigned(samples.bits));
  const auto add = [&](unsigned addition) {
    CXString longer;
    if (longer.Format(tiffModuleString(filter, addition), layout) >= 0) layout = longer;
  };
  if (samples.format == SAMPLEFORMAT_IEEEFP) add(kFloatingPoint);
  if (samples.format == SAMPLEFORMAT_INT) add(kSigned);
  if (samples.extras >= 1 && samples.extraKinds && samples.extraKinds[0] == EXTRASAMPLE_ASSOCALPHA) add(kWithAlpha);
  if (samples.extras >= 1 && samples.extraKinds && samples.extraKinds[0] == EXTRASAMPLE_UNASSALPHA) {
    add(kWithUnassociatedAlpha);
  }
  return layout;
}

CXString profileName(TIFF* tiff) {
  u32 size = 0;
  void* data = nullptr;
  CXString name;
  if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data) || !data || size == 0) return name;
  CICCProfile* const profile = new (std::nothrow) CICCProfile;
  if (!profile) return name;
  if (profile->initialize(data, size, 0)) profile->getProfileName(&name);
  profile->ExternalRelease();
  return name;
}

CXString tagText(TIFF* tiff, ttag_t tag) {
  const char* text = nullptr;
  return TIFFGetField(tiff, tag, &text) && text ? CXString(tiffStoredText(text).c_str()) : CXString();
}

}  // namespace

const tTiffTextTag g_tiffTextTags[] = {
    {TIFFTAG_IMAGEDESCRIPTION, {&g_fidCaption, &g_fidDescription}, true},
    {TIFFTAG_ARTIST, {&g_fidByline, &g_fidAuthor}, true},
    {TIFFTAG_COPYRIGHT, {&g_fidCopyright, nullptr}, true},
    {TIFFTAG_SOFTWARE, {&g_fidCreatingSoftware, nullptr}, false},
    {TIFFTAG_MAKE, {&g_fidCameraManufacturer, nullptr}, true},
    {TIFFTAG_MODEL, {&g_fidCameraModel, nullptr}, true},
    {TIFFTAG_DOCUMENTNAME, {&g_fidDocumentName, nullptr}, true},
    {TIFFTAG_PAGENAME, {&g_fidPageName, nullptr}, true},
    {TIFFTAG_HOSTCOMPUTER, {&g_fidPlatform, nullptr}, true},
};
const size_t g_tiffTextTagCount = std::size(g_tiffTextTags);

std::string tiffStoredText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  bytes = bytes.substr(0, bytes.find_last_not_of(' ') + 1);
  return CXString(std::string(bytes).c_str()).getUTF8String();
}

CXString tiffModuleString(CFilterModule* filter, unsigned id) {
  unsigned short* text = nullptr;
  CXString string;
  if (filter->getUIName(0, id, &text) == kcomSuccess && text) string = CXString(text);
  uStringDispose(text);
  return string;
}

void tiffSetImageFields(CFilterModule* filter, CTiffReader* reader, IAssetInformation* info) {
  TIFF* const tiff = reader->tiff();
  u32 width = 0, height = 0;
  u16 orientation = ORIENTATION_TOPLEFT, compression = COMPRESSION_NONE;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  const tSamples samples = samplesOf(tiff);
  double horizontal = pixelsPerInch(tiff, TIFFTAG_XRESOLUTION), vertical = pixelsPerInch(tiff, TIFFTAG_YRESOLUTION);
  if (!(horizontal > 0 && vertical > 0)) horizontal = vertical = kDefaultPixelsPerInch;
  // The fields describe the upright picture.
  if (tTiffOrientation::of(orientation).transposed) {
    setRasterImageFields(info, height, width, vertical, horizontal);
  } else {
    setRasterImageFields(info, width, height, horizontal, vertical);
  }
  info->setFieldEnumValue(g_fidColorMode, colorModeOf(tiff, samples));
  if (const int model = colorModelOf(samples); model >= 0) info->setFieldEnumValue(g_fidColorModel, model);
  info->setFieldIntegerValue(g_fidColorChannels, samples.perPixel);
  info->setFieldIntegerValue(g_fidBitsPerChannel, samples.bits);
  info->setFieldIntegerValue(g_fidNumberOfPages, int(reader->pages().size()));
  if (orientation >= 1 && orientation <= 8) info->setFieldRealValue(g_fidImageOrientation, orientation);
  filter->setFieldString(info, g_fidCompression,
                         tiffModuleString(filter, nameOf(kCompressions, compression, kOtherCompression)));
  filter->setFieldString(info, g_fidColorSpace,
                         tiffModuleString(filter, nameOf(kPhotometrics, samples.photometric, kOtherPhotometric)));
  filter->setFieldString(info, g_fidColorLayout,
                         tiffModuleString(filter, samples.planar == PLANARCONFIG_SEPARATE ? kSeparatePlanes : kInterleaved));
  filter->setFieldString(info, g_fidPixelFormat, sampleLayout(filter, samples));
  filter->setFieldString(info, g_fidICCProfileName, profileName(tiff));
}

void tiffSetTextFields(CFilterModule* filter, CTiffReader* reader, IAssetInformation* info) {
  for (size_t i = 0; i < g_tiffTextTagCount; ++i) {
    const tTiffTextTag& text = g_tiffTextTags[i];
    const CXString value = tagText(reader->tiff(), text.tag);
    for (const _GUID* field : text.fields) {
      if (field) filter->setFieldString(info, *field, value);
    }
  }
}
