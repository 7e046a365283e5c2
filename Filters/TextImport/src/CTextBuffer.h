// CTextBuffer: the text of a plain text asset as read from its data stream,
// in the code units of its encoding (TextEncoding.h), and its conversion to
// the system's text type.
//
// Only the buffer of the encoding read is allocated: bytes (with a zero
// after them) for types 0 and 1, UTF-16 or UTF-32 units in host order for
// the others. One thread uses a buffer at a time.

#ifndef C_TEXT_BUFFER_H
#define C_TEXT_BUFFER_H

#include "OrvanTypes.h"
#include "TextEncoding.h"

class CXString;
class IAssetAccess;
class IDataStream;

class CTextBuffer {
 public:
  CTextBuffer() = default;
  ~CTextBuffer() { reset(false); }
  CTextBuffer(const CTextBuffer&) = delete;
  CTextBuffer& operator=(const CTextBuffer&) = delete;

  // Reads the asset's text after its byte-order mark: at most `maxCount`
  // code units (bytes for types 0 and 1), 0 meaning all. With
  // `ignoreEmptyLines` every run of carriage returns and line feeds keeps
  // only its first unit. Bytes without a mark become type 1 when they are
  // well-formed UTF-8, a character that the limit cuts being dropped. 1, or
  // 0 when the stream cannot be read or, with error 1000 recorded, the
  // memory cannot be had (outOfMemory()).
  int initFromAsset(IAssetAccess* asset, u32 maxCount, bool ignoreEmptyLines);
  // The text: type 0 decoded as cp1252, which maps every byte, type 1 as
  // UTF-8 with each malformed byte of a marked file as U+FFFD, both up to
  // the first zero byte; UTF-16 and UTF-32 units with
  // each unpaired surrogate, value past U+10FFFF and U+0000 as U+FFFD. Line
  // ends come out as every text read from bytes has them: CR LF and LF
  // become CR. Returns 1.
  int getCXString(CXString* out) const;
  // Frees the units unless `keep` (a caller that took them over), then
  // forgets everything.
  void reset(bool keep);

  tTextEncoding encoding() const { return m_encoding; }
  // Bytes for types 0 and 1, code units otherwise.
  u32 count() const { return m_count; }
  // Whether the last initFromAsset failed for want of memory.
  bool outOfMemory() const { return m_outOfMemory; }

 private:
  // Reads `count` units of `unitBytes` bytes each after the `skip` bytes of
  // the mark into new units (one byte more for a zero after bytes).
  int readUnits(IDataStream* stream, u64 skip, u64 count, u32 unitBytes);
  void collapseLineBreaks();
  // Whether the bytes are well-formed UTF-8; a last character cut by the
  // end is dropped.
  bool checkUTF8();

  tTextEncoding m_encoding = kTextEncodingNone;
  u32 m_count = 0;
  char* m_bytes = nullptr;
  u16* m_utf16 = nullptr;
  u32* m_utf32 = nullptr;
  bool m_outOfMemory = false;
  bool m_wellFormed = false;  // bytes only: checkUTF8's answer
};

#endif  // C_TEXT_BUFFER_H
