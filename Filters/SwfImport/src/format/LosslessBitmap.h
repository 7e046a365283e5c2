// The lossless bitmap tags (DefineBitsLossless, version 1, and
// DefineBitsLossless2, version 2, with alpha): zlib-compressed pixels,
// colour-mapped (format 3), 15-bit (format 4, version 1 only) or 32-bit
// (format 5), decoded into premultiplied 0xRRGGBBAA pixels.
#pragma once

#include "Reader.h"
#include "render/Image.h"

// Decodes the tag body at the reader's position, up to the end of its
// bytes, into a new image (from mallocFunc); *id receives the character
// ID. Null when the image cannot be made, its data cannot be held or the
// format is not one of the three.
_ddImage* readLosslessImage(_ddReader* reader, int version, int* id);

// The tag: the decoded image becomes a bitmap character.
void readDefineBitsLossless(_ddReader* reader, int version);
