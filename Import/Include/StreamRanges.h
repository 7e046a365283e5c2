// Byte ranges of a data stream opened for writing, moved in place: the
// write-back filters replace one chunk or block of a file by one of another
// length, or insert one, without reading the whole file into memory.
//
// The four functions answer true on success; each ends by flushing the
// stream, and a failed flush fails it. Offsets and lengths are 64-bit. They
// move bytes through one buffer of at most 64 KiB, whatever the length;
// out of memory raises error 1000 of the deliverable. A failure half way
// leaves the stream partly moved: CStreamTailBackup puts it back.
//
// Compiled into each deliverable that writes metadata back (Import/src).

#ifndef STREAM_RANGES_H
#define STREAM_RANGES_H

#include <memory>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class IFileRef;

// Copies `length` bytes at `from` to `to`; the ranges may overlap. Fails
// when either range passes the end.
bool streamCopyBytes(IDataStream* stream, u64 from, u64 to, u64 length);
// Removes `length` bytes at `offset`; a range reaching past the end cuts
// the stream at `offset`. Fails for an offset past the end.
bool streamDeleteBytes(IDataStream* stream, u64 offset, u64 length);
// Opens a gap of `length` bytes at `offset` and writes `data` into it when
// it is not null. At the very end it only writes. Fails for an offset past
// the end.
bool streamInsertBytes(IDataStream* stream, u64 offset, const void* data, u64 length);
// Replaces the `oldLength` bytes at `offset` by the `newLength` bytes of
// `data`, moving the rest of the stream as needed.
bool streamReplaceBytes(IDataStream* stream, u64 offset, u64 oldLength, const void* data, u64 newLength);

// The bytes of a stream from an edit's offset to its end, saved before the
// edit so that a failed edit can be undone: in memory up to a limit (64 MiB
// unless given), else in a temporary file.
class CStreamTailBackup {
 public:
  static constexpr u64 kDefaultMemoryLimit = u64(64) << 20;

  explicit CStreamTailBackup(u64 memoryLimit = kDefaultMemoryLimit) : m_memoryLimit(memoryLimit) {}
  ~CStreamTailBackup();
  CStreamTailBackup(const CStreamTailBackup&) = delete;
  CStreamTailBackup& operator=(const CStreamTailBackup&) = delete;

  // Saves the bytes of `stream` from `offset` to its end, and its size.
  // False when they cannot be read or kept; nothing is saved then.
  bool save(IDataStream* stream, u64 offset);
  // Writes the saved bytes back at their offset, gives the stream its old
  // size and flushes. REQUIRES: save succeeded.
  bool restore();

 private:
  bool saveToFile(u64 length);
  void discard();

  u64 m_memoryLimit;
  CInterfacePtr<IDataStream> m_stream;
  u64 m_offset = 0;
  u64 m_size = 0;
  std::unique_ptr<u8[]> m_bytes;
  CInterfacePtr<IFileRef> m_file;
  CInterfacePtr<IDataStream> m_spool;
};

#endif  // STREAM_RANGES_H
