// The image items of Zeiss microscope images: the storage "Item(n)" of the
// root's "Image" storage, with its "Contents" (the header, then the pixel
// data: raw, zlib-compressed after the marker "\0WZL", or JPEG) and the tag
// data of the image and the item. CZeissPlane is one item opened for its
// pixels: the rows as the pixmap delivers them, from the item's stream, a
// temporary file of the inflated data, or the decoded JPEG picture.

#ifndef ZEISS_IMAGE_ITEMS_H
#define ZEISS_IMAGE_ITEMS_H

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "ZeissReader.h"

class IStructStorage;

// What the tag streams say about an item.
struct CTagImageData {
  u32 reserved = 0;
  double reservedScaleX = 1.0;
  double reservedScaleY = 1.0;
  // Valid bits per pixel, 0 when not given (tag 531 of the image).
  u32 validBitsPerPixel = 0;
  // The channel's colour, 0x00BBGGRR as stored, 0 when not given (tag
  // 1282 of the item).
  u32 channelColor = 0;
};

// Opens item `n` of `image`: the item storage and its "Contents" stream
// when asked for; with `tags`, the defaults and then the tag data. A
// missing tag storage leaves the defaults. False when the item or a stream
// asked for cannot be opened.
bool getImageItem(IStructStorage* image, unsigned n, IStructStorage** item, IDataStream** contents,
                  CTagImageData* tags);

// The tag procedures of the image's and the item's tag data.
bool getImageDataStreamParseProc(const CTagEntry& tag, void* context, int* goOn);
bool getItemDataStreamParseProc(const CTagEntry& tag, void* context, int* goOn);

// A read-write stream on a new temporary file, which goes with the
// stream's last release.
bool createTempFileStream(IDataStream** stream);

// The header and the first bytes of an item's "Contents" stream.
bool readItemHeader(IDataStream* contents, tZVIImageHeader* header, u64* dataStart);

class CZeissPlane {
 public:
  // Opens item `n` of `image` with its tag data: the header, then the
  // pixels by their kind. False for a depth that is not whole bytes or does
  // not match its format, a format not in the table, a JPEG that does not
  // decode, or compressed data that does not inflate to the image's size.
  bool open(IStructStorage* image, unsigned n);
  // The composed picture of a page: 24-bit pixels of `width` x `height` in
  // `pixels` from position 0, laid out as format 1.
  void adoptComposed(const tZVIImageHeader& base, const CInterfacePtr<IDataStream>& pixels);

  // Bits per delivered pixel: 8 for 16-bit grey, 24 for 48-bit colour.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // Rows top to bottom - 1 of columns left to right - 1 packed at
  // (right - left) x delivered bits, rounded up to bytes. Fails, writing
  // nothing, for a rectangle outside the image or a buffer too small.
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer);
  tResultCode getQuality(int* quality);
  tResultCode setQuality(int quality);

  const tZVIImageHeader& header() const { return m_header; }
  u32 channelColor() const { return m_channelColor; }
  bool isOpen() const { return m_open; }

 private:
  bool openPixels(IDataStream* contents, u64 dataStart);
  bool inflateItem(IDataStream* contents, u64 dataStart);
  bool decodeJPEG(IDataStream* contents, u64 dataStart);
  tResultCode readRow(unsigned y, unsigned left, unsigned right, u8* out);
  void convertRow(const u8* stored, unsigned pixels, u8* out) const;

  bool m_open = false;
  tZVIImageHeader m_header;
  u32 m_validBits = 0;
  u32 m_channelColor = 0;
  int m_quality = 1;
  CInterfacePtr<IDataStream> m_pixels;
  u64 m_start = 0;
  CInterfacePtr<IPixmap> m_picture;
  std::vector<u8> m_stored;
};

#endif  // ZEISS_IMAGE_ITEMS_H
