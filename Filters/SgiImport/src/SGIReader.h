// CSGIReader: an SGI image (the big-endian format with the 512-byte header,
// verbatim or run-length encoded, one or two bytes a sample) as IPixmap.
// It reads the asset's data stream itself and decodes only the rows asked
// for, each time they are asked for; it holds one row, one compressed row
// and, for a run-length image, the two row tables.
//
// Output: one channel (dimensions 1 and 2 have one) gives 8-bit grey,
// complemented (0 white); two give 16-bit grey and alpha; three give RGB
// and four or more RGBA (channels past the fourth are not used). Two-byte
// samples give their high byte. The file stores its bottom row first; the
// pixmap's rows come top row first. A run-length row that expands to fewer
// bytes than a row has the rest set to 0.
//
// Failures raise error 8000 of the plug-in (1000 when memory runs out) and
// answer kcomFailure. One thread uses a reader at a time.

#ifndef SGI_IMPORT_SGI_READER_H
#define SGI_IMPORT_SGI_READER_H

#include <vector>

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

// The fields of the 512-byte header that are used, in host order.
struct tSGIHeader {
  u16 magic = 0;
  u8 storage = 0;  // 0 verbatim, 1 run-length encoded
  u8 bytesPerSample = 0;
  u16 dimension = 0;
  u16 width = 0, height = 0, channels = 0;
};

// Whether `stream` holds at least 513 bytes and begins with a header of
// magic 474, storage 0 or 1 and 1 or 2 bytes a sample; the header in
// `header` when it does.
bool isSGIImage(IDataStream* stream, tSGIHeader* header);

class CSGIReader final : public CRasterPixmap {
 public:
  // A new reader with one reference; null, with error 1000, when memory
  // runs out.
  static CSGIReader* newReader();

  CSGIReader(const CSGIReader&) = delete;
  CSGIReader& operator=(const CSGIReader&) = delete;

  // Takes the asset's data stream and its header; 1 when the header test
  // passes and the image has a size and channels, else 0.
  int initialize(IAssetAccess* access);
  // The used output: 1 for 8 bits a pixel, else 2.
  int colorMode() const;
  // Whether the stream holds what the pixels are read from: every verbatim
  // row, or both row tables of a run-length image.
  bool holdsPixelData() const;

 private:
  CSGIReader() = default;
  unsigned usedChannels() const;
  u64 rowBytes() const { return u64(m_header.width) * m_header.bytesPerSample; }
  bool loadTables();
  // The stored row r (0 the bottom) of channel c into m_row.
  bool readRow(unsigned channel, u64 row);
  void expandRow(const u8* packed, u64 size);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  tSGIHeader m_header;
  std::vector<u8> m_row, m_packed;
  // Start and length of each run-length row, by channel x height + row.
  std::vector<u32> m_starts, m_lengths;
};

#endif  // SGI_IMPORT_SGI_READER_H
