// The colour-managed conversion of an imaging pixmap's pixels to sRGB
// through Little CMS, loaded on first use by the base library
// (platform/imaging/littleCmsLibrary.h): nothing links against it.

#ifndef VELMORA_CLASSES_ITEMS_IMAGING_COLOR_TRANSFORM_H
#define VELMORA_CLASSES_ITEMS_IMAGING_COLOR_TRANSFORM_H

#include <vector>

#include "IPixmap.h"
#include "OrvanTypes.h"

// The output layouts of applyProfileToRGB8.
enum tImagingRGBOutput : u32 {
  kImagingOutputRGB8,   // red, green, blue
  kImagingOutputBGRA8,  // blue, green, red and a fourth byte left unwritten
};

// Converts `pixelCount` pixels of `source`, laid out by `colorSpace` and
// `bitsPerPixel`, from `profile` to sRGB in `output` into `destination`
// (which may be `source` when the output is not larger). 0 for a pair of
// colour space and depth the transform has no layout for, a profile Little
// CMS refuses or whose colour space is not the pixels', and a missing
// library; nothing is written then.
int applyProfileToRGB8(const void* source, tICCColorSpace colorSpace, unsigned bitsPerPixel,
                       const std::vector<u8>& profile, void* destination, tImagingRGBOutput output, u32 pixelCount);

#endif  // VELMORA_CLASSES_ITEMS_IMAGING_COLOR_TRANSFORM_H
