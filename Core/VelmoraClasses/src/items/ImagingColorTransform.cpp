// Profile-to-sRGB conversion of imaging pixmaps (ImagingColorTransform.h).
// The input layout comes from a fixed table of colour space and depth, so
// that a picture's claimed colour space never makes Little CMS read more
// bytes per pixel than the picture has.

#include "items/ImagingColorTransform.h"

#include "CXString.h"
#include "platform/imaging/littleCmsLibrary.h"

namespace {

// CMYK with one extra 8-bit channel (alpha, or a spot channel) that the
// transform carries past.
constexpr cmsUInt32Number kTypeCMYKA8 = TYPE_CMYK_8 | EXTRA_SH(1);

struct tInputLayout {
  tICCColorSpace colorSpace;
  unsigned bitsPerPixel;
  cmsUInt32Number format;
};

constexpr tInputLayout kInputLayouts[] = {
    {2, 24, TYPE_Lab_8},     {2, 48, TYPE_Lab_16},     {6, 24, TYPE_RGB_8},     {6, 32, TYPE_RGBA_8},
    {6, 48, TYPE_RGB_16},    {6, 64, TYPE_RGBA_16},    {7, 8, TYPE_GRAY_8},     {7, 16, TYPE_GRAY_16},
    {7, 32, TYPE_GRAYA_16},  {10, 32, TYPE_CMYK_8},    {10, 40, kTypeCMYKA8},   {10, 64, TYPE_CMYK_16},
    {15, 32, TYPE_RGBA_8},   {16, 16, TYPE_GRAYA_8},   {19, 40, kTypeCMYKA8},
};

cmsUInt32Number inputFormat(tICCColorSpace colorSpace, unsigned bitsPerPixel) {
  for (const tInputLayout& layout : kInputLayouts)
    if (layout.colorSpace == colorSpace && layout.bitsPerPixel == bitsPerPixel) return layout.format;
  return 0;
}

// The profile colour space that pixels of `format` need.
cmsColorSpaceSignature profileSpaceOf(cmsUInt32Number format) {
  switch (T_COLORSPACE(format)) {
    case PT_Lab:
      return cmsSigLabData;
    case PT_GRAY:
      return cmsSigGrayData;
    case PT_CMYK:
      return cmsSigCmykData;
    default:
      return cmsSigRgbData;
  }
}

}  // namespace

int applyProfileToRGB8(const void* source, tICCColorSpace colorSpace, unsigned bitsPerPixel,
                       const std::vector<u8>& profile, void* destination, tImagingRGBOutput output, u32 pixelCount) {
  const cmsUInt32Number format = inputFormat(colorSpace, bitsPerPixel);
  if (!format || profile.empty()) return 0;
  const tLittleCmsCalls* const cms = littleCmsCalls(nullptr);
  if (!cms) return 0;
  const cmsHPROFILE input = cms->cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  if (!input) return 0;
  const cmsHPROFILE sRGB = cms->cmsCreate_sRGBProfile();
  // Little CMS accepts a transform whose profile disagrees with the format
  // only to read the pixels wrongly; such a profile is no profile here.
  cmsHTRANSFORM transform = nullptr;
  if (sRGB && cms->cmsGetColorSpace(input) == profileSpaceOf(format))
    transform = cms->cmsCreateTransform(input, format, sRGB, output == kImagingOutputRGB8 ? TYPE_RGB_8 : TYPE_BGRA_8,
                                        INTENT_PERCEPTUAL, 0);
  if (transform) {
    cms->cmsDoTransform(transform, source, destination, pixelCount);
    cms->cmsDeleteTransform(transform);
  }
  if (sRGB) cms->cmsCloseProfile(sRGB);
  cms->cmsCloseProfile(input);
  return transform != nullptr;
}
