// CEntrySink: where the bytes of one packed entry go.

#ifndef ENTRY_SINK_H
#define ENTRY_SINK_H

#include <vector>

#include "OrvanTypes.h"
#include "TempFileStream.h"

// The packer reads and deflates in blocks of this size.
constexpr u32 kzipBlockSize = 65536;

class ICodec;

// Where the bytes of one entry go: through raw deflate at a level of 1 or
// more, else copied as they are, into a temporary file; counts their CRC-32
// and size.
class CEntrySink {
 public:
  explicit CEntrySink(CTempFileStream* out) : m_out(out) {}
  ~CEntrySink();
  CEntrySink(const CEntrySink&) = delete;
  CEntrySink& operator=(const CEntrySink&) = delete;

  int open(int level);
  int put(const u8* bytes, unsigned length);
  // Ends the deflate stream and flushes the file.
  int finish();
  u32 crc() const { return m_crc; }
  u64 size() const { return m_size; }

 private:
  int deflate(const u8* bytes, unsigned length, int final);

  CTempFileStream* m_out;
  ICodec* m_codec = nullptr;
  std::vector<u8> m_room;
  u32 m_crc = 0;
  u64 m_size = 0;
};

#endif  // ENTRY_SINK_H
