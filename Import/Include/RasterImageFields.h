// The image fields that every raster filter sets from what its reader
// found: the resolutions in pixels per inch (72 when the file holds none)
// and the width and height as lengths in inches, pixels divided by them.

#ifndef RASTER_IMAGE_FIELDS_H
#define RASTER_IMAGE_FIELDS_H

#include "OrvanTypes.h"

class IAssetInformation;

// The resolution a file without one is taken to have.
constexpr double kDefaultPixelsPerInch = 72.0;

// Sets g_fidHorizontalResolution, g_fidVerticalResolution, g_fidWidth and
// g_fidHeight; a resolution of 0 or less stands for none. What the
// information answers is not consulted: it takes the fields it wants.
void setRasterImageFields(IAssetInformation* info, u32 width, u32 height, double horizontalResolution,
                          double verticalResolution);

#endif  // RASTER_IMAGE_FIELDS_H
