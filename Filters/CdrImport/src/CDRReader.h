// CCDRReader: the RIFF form of CorelDRAW drawings (form types "CDRx",
// "cdrx" and "DESC"), presentation exchange files ("CMXx") and symbol
// libraries ("CSLx"), where x tells the version. It checks the header,
// reads the version chunk 'vrsn', the keywords and comments of the 'INFO'
// list and finds the 'DISP' chunk that holds the preview bitmap. All
// numbers are little-endian. Chunk headers are read through the buffered
// loader and decoded with the bounded reader; every size is checked
// against the end of the RIFF data before it is used.
//
// One thread uses a reader at a time; it lives for one call.

#ifndef CDR_READER_H
#define CDR_READER_H

#include "CBaseDL.h"
#include "CDRInfo.h"

class IAssetAccess;
class IDataStream;

// The reader kinds: which form type a file must have.
enum : int { kcdrKindDrawing = 1, kcdrKindExchange = 2, kcdrKindSymbols = 3 };

class CCDRReader : public CBaseDL {
 public:
  // Opens the asset's data stream: 1 when it is a RIFF file of the kind
  // whose RIFF size fits the file; 0, the stream closed, otherwise.
  int initialize(IAssetAccess* asset, int kind);
  // The version and the INFO list into `info`: 1 only when both read.
  int getInfo(CCDRInfo* info);
  // The version as users know it ("14 (X4)", "8 Bidi", "12"; the digit of
  // the form type for exchange files and symbol libraries).
  int getFormatVersion(CXString* text);
  // The two values of 'vrsn' (both 0 when there is none): 0 when a chunk
  // overruns the data.
  int readVersion();
  // The keywords ('IKEY') and comments ('ICMT') of the 'INFO' list: 0 when
  // a chunk overruns the data or a sub-chunk its list.
  int readInfo(CCDRInfo* info);
  // Finds the first 'DISP' chunk that fits the data.
  int locatePreviewStream();
  // The preview bitmap as a sub-stream of the file; 0 when there is none.
  int getImageDataStream(IDataStream** out);

 private:
  struct tChunk {
    u32 id = 0;
    u32 size = 0;
    u64 start = 0;  // of its header
    u64 dataStart() const { return start + 8; }
    u64 next() const { return dataStart() + size + (size & 1); }
  };
  // Reads the chunk header at `position`; false when it cannot be read.
  bool readChunk(u64 position, tChunk* chunk);
  // The text of a value, UTF-16 or 8-bit by kind and version.
  bool readValue(const tChunk& chunk, CXString* text);
  bool valuesAreUTF16() const;
  bool readInfoList(const tChunk& list, CCDRInfo* info);

  int m_kind = 0;
  u8 m_versionLetter = 0;
  u16 m_version = 0;
  u16 m_secondVersion = 0;
  u64 m_dataEnd = 0;
  u64 m_previewOffset = 0;
  u64 m_previewLength = 0;
};

#endif  // CDR_READER_H
