// The pixel converter's parameter string of an imaging pixmap's export
// (ImagingExportParameters.h).

#include "items/ImagingExportParameters.h"

namespace {

// The format's items; null for an unknown format or TIFF compression.
// `withQuality` tells whether the quality follows.
const char* formatItems(int format, int tiffCompression, bool* withQuality) {
  // Indexed by the format code. A text that ends in "=" has its flag set, so that the caller
  // appends the number. The null entry at 1 stands in for TIFF, which is answered before the
  // lookup.
  static const struct {
    const char* items;
    bool withQuality;
  } formats[] = {
      {"Format=JPEG JPEGQuality=", true}, {nullptr, false},         {"Format=BMP", false},
      {"Format=PDF JPEGQuality=", true},  {"Format=SCT", false},    {"Format=PNG CompressionRate=", true},
      {"Format=PCX", false},              {"Format=GIF", false},
  };
  // Only compression 1 ends in an open "CompressionRate=", so only it asks for the quality.
  if (format == 1) {
    *withQuality = tiffCompression == 1;
    return tiffCompression == 0   ? "Format=TIFF Compression=None"
           : tiffCompression == 1 ? "Format=TIFF Compression=Flate CompressionRate="
                                  : nullptr;
  }
  if (format < 0 || format > 7) return nullptr;
  *withQuality = formats[format].withQuality;
  return formats[format].items;
}

const char* colorSpaceItem(int colorSpace) {
  switch (colorSpace) {
    case 2:
      return " ColorSpace=LAB";
    case 6:
      return " ColorSpace=RGB";
    case 7:
      return " ColorSpace=GRAY";
    case 10:
      return " ColorSpace=CMYK";
    case 14:
      return " ColorSpace=LineArt";
    default:
      // Empty rather than null, since the caller appends the result unchecked.
      return "";
  }
}

}  // namespace

int imagingExportParameters(const tImagingExportChoices& choices, std::string* out) {
  out->clear();
  bool withQuality = false;
  const char* const items = formatItems(choices.format, choices.tiffCompression, &withQuality);
  if (!items) return 0;
  *out = items;
  // Must come straight after the format's items, whose last one still lacks its value: format 0
  // with quality 8 gives "Format=JPEG JPEGQuality=8".
  if (withQuality) *out += std::to_string(choices.quality);
  *out += colorSpaceItem(choices.colorSpace);
  *out += " Resolution=300";
  *out += choices.storeIPTC ? " StoreIPTC=1" : " StoreIPTC=0";
  *out += choices.storeXMP ? " StoreXMP=1" : " StoreXMP=0";
  if (choices.showTransparencyGrid) *out += " ShowTransparencyGrid=1";
  // A scale of 150 adds " EnlargeImage=1 Scale=150"; zero or a negative one adds neither item.
  if (choices.scale > 0) *out += " EnlargeImage=1 Scale=" + std::to_string(choices.scale);
  return 1;
}
