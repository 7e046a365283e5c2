// Where the pixel data of one image of a Paint Shop Pro file lie and how
// they are stored: what CPSPReader records and CPSPPixmap decodes.

#ifndef PSP_IMPORT_PSP_IMAGE_DATA_H
#define PSP_IMPORT_PSP_IMAGE_DATA_H

#include <array>
#include <cstdint>

#include "OrvanTypes.h"

// The two images of a file: the embedded thumbnail and the composite.
enum tPSPSlot : unsigned { kPSPThumbnailSlot = 0, kPSPCompositeSlot = 1 };

// Compression codes of images and channels.
enum : u16 { kPSPCompressionNone = 0, kPSPCompressionRLE = 1, kPSPCompressionLZ77 = 2, kPSPCompressionJPEG = 3 };

// A palette: entries of blue, green, red and a reserved byte.
struct tPSPPalette {
  std::array<u8, 256 * 4> entries{};
  u32 count = 0;
};

// A channel sub-block's record and where its data start.
struct tPSPChannel {
  u32 compressedLength = 0;
  u32 uncompressedLength = 0;
  u16 bitmapType = 0;
  u16 channelType = 0;
  u64 position = 0;
};

struct tPSPImageData {
  static constexpr unsigned kMaxChannels = 4;

  int32_t width = 0, height = 0;
  u16 bitDepth = 0;
  u16 compression = 0;
  bool greyscale = false;
  tPSPPalette palette;
  unsigned channelCount = 0;
  std::array<tPSPChannel, kMaxChannels> channels{};
  // JPEG data (compression 3).
  u64 jpegPosition = 0;
  u32 jpegLength = 0;
  bool hasJpeg = false;
  // The file holds channels or JPEG data of the image.
  bool present = false;
  // Some of its data lie outside the file: it cannot be decoded.
  bool damaged = false;
};

#endif  // PSP_IMPORT_PSP_IMAGE_DATA_H
