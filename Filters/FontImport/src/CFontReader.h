// CFontReader: the base of the font readers (CSfntReader.h, CType1Reader.h,
// CCoffReader.h). A reader is made for one asset, initialised once, asked
// for the font's properties and for the stream FreeType draws the font
// from, then destroyed.
//
// A reader holds the whole font in memory (fonts are small; FreeType reads
// the whole of it anyway), the file or what its resources hold, and parses
// it through CByteReader, so no offset or length from the file reaches past
// its bytes.

#ifndef C_FONT_READER_H
#define C_FONT_READER_H

#include <vector>

#include "CByteReader.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IDataStream;
struct CFontProperties;

class CFontReader {
 public:
  // Larger files are not taken for fonts: the bound keeps a mislabelled
  // huge file from being read into memory.
  static constexpr u64 kMaxFontBytes = u64(256) << 20;

  CFontReader() = default;
  virtual ~CFontReader();
  CFontReader(const CFontReader&) = delete;
  CFontReader& operator=(const CFontReader&) = delete;

  // Reads the asset's font; 1, or 0 when it is none the reader can read.
  virtual int initialize(IAssetAccess* asset) = 0;
  // The whole font for FreeType, with one reference for the caller: 1, or
  // 0 before a successful initialize.
  virtual int getDataStream(IDataStream** out);
  // Fills `out` with what the font says of itself: 1, or 0 when the font
  // carries none of it (the font may still be drawn).
  virtual int getFontProperties(CFontProperties* out) = 0;

  // The first `count` bytes of the asset's data stream (fewer when the
  // stream is shorter) and the stream's size: 1, or 0 when the stream
  // cannot be opened or read.
  static int readHead(IAssetAccess* asset, u64 count, std::vector<u8>* head, u64* size);

 protected:
  // Keeps the asset's data stream and reads all of it: 1, or 0 (nothing
  // kept) when it is empty, larger than kMaxFontBytes or unreadable.
  int loadBytes(IAssetAccess* asset);
  // Keeps `font`, gathered from elsewhere than the data stream (resources),
  // and a memory stream of it for getDataStream: 1, or 0 (nothing kept)
  // when it is empty or the stream cannot be made.
  int keepBytes(std::vector<u8> font);
  // A reader over the bytes loaded.
  CByteReader bytes() const { return CByteReader(m_bytes.data(), m_bytes.size()); }
  // Drops the bytes and the stream, as after a failed initialize.
  void close();

 private:
  std::vector<u8> m_bytes;
  IDataStream* m_stream = nullptr;
};

#endif  // C_FONT_READER_H
