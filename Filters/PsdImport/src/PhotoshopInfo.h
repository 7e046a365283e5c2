// tPhotoshopInfo: the description of one Photoshop document, PSD or the
// large-document form PSB, that the filter and its pixmaps work from: where
// its sections lie, its size, depth and colour mode, and its image
// resources in memory. Old Macintosh documents keep the description in the
// resource fork (resource "8BIM" 1000) and the raw pixels alone in the data
// fork.
//
// The file, all numbers big-endian (PhotoshopResources.h gives the header):
//
//   header               26 bytes
//   colour mode data     u32 length, then the data (colour table, HDR toning)
//   image resources      u32 length, then the resource block
//   layer and mask info  u32 length (u64 in PSB), then the section
//   image data           u16 compression, then the merged image to the end
//
// The operations build a description (quickTest, then getInformation) and
// release it (closePhotoshopInfo). Bytes come from files and are untrusted.

#ifndef PSD_IMPORT_PHOTOSHOP_INFO_H
#define PSD_IMPORT_PHOTOSHOP_INFO_H

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

// Colour modes of the header.
enum : u16 {
  kpsdModeBitmap = 0,
  kpsdModeGrayscale = 1,
  kpsdModeIndexed = 2,
  kpsdModeRGB = 3,
  kpsdModeCMYK = 4,
  kpsdModeHSL = 5,
  kpsdModeHSB = 6,
  kpsdModeMultichannel = 7,
  kpsdModeDuotone = 8,
  kpsdModeLab = 9,
};

// Resources of a resource-fork document: its image information (10 bytes:
// channels, rows, columns, bits per channel, colour mode, u16 each) and its
// colour table.
constexpr u32 kpsdResourceType = 0x3842494D;  // '8BIM'
constexpr int16_t kpsdForkImageInfoID = 1000;
constexpr int16_t kpsdForkColorTableID = 1003;

struct tPhotoshopInfo {
  CInterfacePtr<IAssetAccess> asset;
  CInterfacePtr<IDataStream> stream;  // the data fork
  int32 isResourceForkDocument = 0;
  u16 version = 0;  // 1 PSD, 2 PSB, 0 resource-fork documents
  // The colour mode field's value: 0 black and white, 1 greyscale, 2 colour.
  u32 colorModeCategory = 0;
  u32 width = 0;
  u32 height = 0;
  u16 channels = 0;
  u16 bitsPerChannel = 0;
  u16 colorMode = 0;
  double horizontalResolution = 72.0;  // pixels per inch
  double verticalResolution = 72.0;
  u64 colorModeDataOffset = 0;
  u32 colorModeDataLength = 0;
  u64 imageResourcesOffset = 0;
  u32 imageResourcesLength = 0;
  // The section's content, after its length field.
  u64 layerAndMaskOffset = 0;
  u64 layerAndMaskLength = 0;
  // Just after the compression word.
  u64 imageDataOffset = 0;
  u16 compression = 0;  // 0 raw, 1 PackBits, 2 and 3 ZIP
  // The image-resource block (imageResourcesLength bytes), owned; null
  // when the document has none.
  unsigned char** imageResources = nullptr;

  bool isPSB() const { return version == 2; }
};

// Stores `asset` in `info` and opens its data stream (writable for a
// write-back). Format index 0 matches "8BPS" version 1, index 1 version 2.
// When index 0 does not match, a resource fork with an "8BIM" 1000
// resource of exactly 10 bytes makes it a resource-fork document. 0 on a
// match, kcomFailure otherwise.
tResultCode quickTest(IAssetAccess* asset, u32 formatIndex, int writable, tPhotoshopInfo* info);
// Fills the description of a document that passed quickTest: the header's
// values, the sections found by moving through their length fields, a copy
// of the image resources (none when it cannot be had), the resolution (72
// without a record) and the colour mode category. A stream failure answers
// its code; a colour mode above 9, or a resource-fork document without its
// image information, kcomFailure.
tResultCode getInformation(tPhotoshopInfo* info);
// Frees the resource block and lets go of the stream and the asset.
void closePhotoshopInfo(tPhotoshopInfo* info);

#endif  // PSD_IMPORT_PHOTOSHOP_INFO_H
