// Recognising PNG data and reading its header. The pixel-map encoder is
// CPixelMap::pixelMapToPNG (CPixelMap.h).
//
// Functions return 1 or 0; damaged data record error 2020 and are never
// read outside their bounds.

#ifndef PNG_UTILS_H
#define PNG_UTILS_H

#include "OrvanTypes.h"

class CPixelMap;
class IDataStream;

// The CRC of the final chunk, "IEND", which is always empty. Data that end
// inside it are taken as complete, with these bytes supplied.
extern const u8 kpngEndChunkCRC[4];

// 1 when there are at least 8 bytes and they are the PNG signature 0x89 "PNG"
// 0x0D 0x0A 0x1A 0x0A.
int pngIsPNGBuffer(const void* data, u32 size);
// The same test on the first 8 bytes of the stream (read from position 0,
// which the stream is then left behind), with errors silenced.
int pngIsPNGStream(IDataStream* stream);

// Walks the chunks of PNG data up to "IEND" and reads the header chunk
// ("IHDR"): width, height and, by the colour type, the bits per pixel and
// whether it is colour: gray 8 bits, RGB 24 bits colour, palette 8 bits
// colour, gray and alpha 16 bits, RGBA 32 bits colour, whatever the bit
// depth of the samples. Any other colour type, and data without the
// signature, without a header chunk, or that end before "IEND", give error
// 2020. Any output may be null.
int pngGetInfoBuffer(const void* data, u32 size, u32* width, u32* height, u32* bits, int* isColor);
// The same on the whole stream, read from position 0 through the buffered
// data loader (CBaseDL.h) with a 32768-byte buffer.
int pngGetInfoStream(IDataStream* stream, u32* width, u32* height, u32* bits, int* isColor);

// Decodes PNG data into the pixels of `map`, which has the image's width and
// height and the depth of its rows as decoded with 8 bits per sample (16-bit
// samples scaled down, gray below 8 bits expanded, transparency turned into
// alpha, palette indices into colours): gray 8 bits, gray and alpha 16, RGB
// and palette 24, RGBA and palette with transparency 32. Gray samples
// become gray indices. Data that end inside the CRC of the final "IEND"
// chunk are complete: the missing bytes are the CRC that chunk has. Error
// 2020, with the library's message where it has one, for damaged data, an
// image of another size or depth and a palette index beyond the palette;
// the rows may then hold part of the image.
// REQUIRES: the map has pixels.
int pngDecodeIntoPixelMap(const void* data, u32 size, CPixelMap* map);

#endif  // PNG_UTILS_H
