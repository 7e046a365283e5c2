// CPNGInfo: what a scan of the chunks of a PNG, JNG or MNG file found, and
// the scan itself with its text decoding. The scan reads the header chunks
// (IHDR, JHDR, MHDR), pHYs, iCCP and the three text chunks; it never looks
// at the pixels and ignores the CRCs.
//
// Every chunk length comes from the file: a chunk that runs past the end of
// the stream ends the scan before anything is allocated, and inflated texts
// and profiles are capped (kMaxInflatedText, kMaxInflatedProfile).
//
// One thread uses a record at a time.

#ifndef PNG_INFO_H
#define PNG_INFO_H

#include <cstddef>
#include <functional>
#include <vector>

#include "CByteReader.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "OrvanTypes.h"

class IDataStream;

// The text keywords the record keeps, in this order.
enum tPngText : u32 {
  kPngTitle,
  kPngAuthor,
  kPngDescription,
  kPngCopyright,
  kPngCreationTime,
  kPngSoftware,
  kPngDisclaimer,
  kPngWarning,
  kPngSource,
  kPngComment,
  kPngHeliosICCref,
  kPngHeliosRefID,
  kPngTextCount,
};

// How the text of a text chunk is held (getCompressedText).
enum tPngTextKind : int {
  kPngLatin1 = -1,
  kPngZlibLatin1 = 0,
  kPngUTF8 = 1,
  kPngZlibUTF8 = 2,
};

// A text inflated beyond this is dropped like an undecodable chunk.
constexpr size_t kMaxInflatedText = size_t(8) << 20;
// An ICC profile inflated beyond this is dropped.
constexpr size_t kMaxInflatedProfile = size_t(64) << 20;

class CPNGInfo {
 public:
  CPNGInfo() { reset(); }
  virtual ~CPNGInfo() = default;
  CPNGInfo(const CPNGInfo&) = delete;
  CPNGInfo& operator=(const CPNGInfo&) = delete;

  // Back to what a file without chunks gives: colour, 72 dpi, no texts, no
  // XMP, no image data.
  virtual void reset();
  // Keeps a copy of the packet; null or size 0 clears it.
  virtual void setXMPData(const void* data, u32 size);
  virtual u32 getXMPDataSize() const { return u32(m_xmp.size()); }
  // Null when no packet is kept.
  virtual const void* getXMPData() const { return m_xmp.empty() ? nullptr : m_xmp.data(); }
  // `offset` is that of the chunk's length field, `length` its data length.
  virtual void setXMPChunkInfo(const u64& offset, const u32& length);
  // 1 when both are known (nonzero).
  virtual int getXMPChunkInfo(u64* offset, u32* length) const;
  // Only the first offset given is kept.
  virtual void setFirstImageDataChunkOffset(const u64& offset);
  virtual int getFirstImageDataChunkOffset(u64* offset) const;

  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_colorMode = 2;  // 0 black and white, 1 greyscale, 2 colour
  double m_horizontalResolution = 72;
  double m_verticalResolution = 72;
  CXString m_iccProfileName;
  CXString m_texts[kPngTextCount];

 private:
  std::vector<u8> m_xmp;
  u64 m_xmpChunkOffset = 0;
  u32 m_xmpChunkLength = 0;
  u64 m_firstIDATOffset = 0;
};

// One chunk of a walk: its type (as "IHDR"_4cc), its data length, the offset of its length
// field, and a reader over the leading bytes of its data that the walk was
// asked for.
struct tPngChunk {
  u32 type;
  u32 length;
  u64 offset;
  CByteReader data;
};
// How many leading bytes of a chunk of `type` and `length` the walk reads.
using tPngChunkWanted = std::function<u32(u32 type, u32 length)>;
using tPngChunkVisit = std::function<void(const tPngChunk& chunk)>;

// Walks the chunks of `stream` after its 8-byte signature, which is not
// checked, handing each to `visit` with up to `wanted` leading bytes of its
// data (fewer when no memory can be had for them); CRCs are not checked.
// 1 when the chunk sequence reads cleanly to the end; 0 when the stream is
// shorter than 8 bytes, a read fails or a chunk runs past the end, which is
// found before its data are read or allocated.
int pngWalkChunks(IDataStream* stream, const tPngChunkWanted& wanted, const tPngChunkVisit& visit);

// Scans the chunks of `stream` after its 8-byte signature, which is not
// checked, into `info`. 1 when the chunk sequence reads cleanly to the end;
// 0 when the stream is shorter than 8 bytes, a read fails or a chunk runs
// past the end (the record then holds what came before).
int pngGetInfo(IDataStream* stream, CPNGInfo* info);

// Files the text of a text chunk under its keyword (compared ignoring case),
// a later chunk replacing an earlier one; "XML:com.adobe.xmp" locates the
// XMP chunk (`chunkOffset`, `chunkLength`) and keeps an uncompressed packet
// as it stands. Other keywords are ignored.
void getTextInfo(const char* keyword, int kind, const u8* text, u64 length, const u64& chunkOffset, u32 chunkLength,
                 CPNGInfo* info);

// Decodes `length` bytes of text of `kind` (tPngTextKind) into *out, every
// line feed turned into a carriage return. 0, *out unchanged, for another
// kind, damaged zlib data or a text inflated beyond kMaxInflatedText.
int getCompressedText(int kind, const u8* data, u64 length, CXString* out);

// ISO 8859-1 to UTF-16, one terminating zero byte dropped and line feeds
// turned into carriage returns.
CXString mapISO8859_1(const char* text, u64 length);

#endif  // PNG_INFO_H
