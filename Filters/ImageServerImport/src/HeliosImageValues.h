// The catalog values the OPI-server filter derives from the image
// information the server's tool reports: the colour model and mode of a
// colour space, the size in inches, and the pixel size a preview is
// rendered at.

#ifndef HELIOS_IMAGE_VALUES_H
#define HELIOS_IMAGE_VALUES_H

#include "HELIOSUtils.h"

struct tHeliosColorValues {
  bool hasModel = false;
  int model = 0;  // of g_fidColorModel, when hasModel
  int mode = 0;   // of g_fidColorMode: 0 black and white, 1 grey, 2 colour
};

// By the colour space; for None and unknown ones by the bits of a pixel
// (channels times bits per channel): exactly 1 black and white, more than
// 8 colour, else grey.
tHeliosColorValues colorValuesOf(const tImageInfo& info);

// Pixels over the resolution in pixels per inch, 72 where it is 0 or less.
double resolutionOrDefault(double resolution);
double inchesOf(u32 pixels, double resolution);

// The pixel size a picture is rendered at: the image fitted into both
// maxima keeping its proportions (integer arithmetic); the maxima when the
// image has no columns or rows; the image's own size when a maximum is 0.
void renderSize(const tImageInfo& info, u32 maxWidth, u32 maxHeight, u32* width, u32* height);

#endif  // HELIOS_IMAGE_VALUES_H
