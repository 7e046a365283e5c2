// The JPX filter: JPEG 2000 data (a JP2 file or a raw code stream) decoded
// through OpenJPEG into interleaved 8-bit samples.
//
// The samples are OpenJPEG's own. Its irreversible path rounds and
// scales its fixed-point values in its own way, so a sample may differ by
// one from a decoder that rounds halves toward zero or shifts
// higher-precision components by another amount; reversible images decode
// exactly.

#ifndef PDF_JPX_H
#define PDF_JPX_H

#include "OrvanTypes.h"

// Decodes the image into `out` (resized to width x height x components
// bytes, the samples of a pixel one after the other, rows top first):
// width and height are the image's extent; sample i of a component is the
// i-th of its decoded samples, or 255 past the component's last one. A
// component of more than 8 bits gives its top 8 bits, a signed one is
// moved to the unsigned range first. 0 for data OpenJPEG cannot decode,
// an image without components, or one whose samples (OpenJPEG's or the
// output) would go past the filters' output limit.
int decodeJPX(const u8* data, u32 size, unsigned char** out, u32* width, u32* height, u32* components);

#endif  // PDF_JPX_H
