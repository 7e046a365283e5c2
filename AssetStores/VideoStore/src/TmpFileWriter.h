// CTmpFileWriter: writes a temporary file (an extracted elementary stream,
// say) through a data stream in blocks of 64 KiB, and keeps up to two
// running hash codes (CTmpFileHandling::hash) with byte counts on the way,
// by which the temporary-file cache names and finds the file later.

#ifndef VIDEO_STORE_TMP_FILE_WRITER_H
#define VIDEO_STORE_TMP_FILE_WRITER_H

#include <memory>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CTmpFileWriter {
 public:
  static constexpr u32 kBlockSize = 65536;

  CTmpFileWriter();
  CTmpFileWriter(const CTmpFileWriter&) = delete;
  CTmpFileWriter& operator=(const CTmpFileWriter&) = delete;

  // Writes into `stream` from now on, with an empty buffer; false without
  // a stream.
  bool initialize(IDataStream* stream);
  // Folds the bytes into the first accumulator when `first` is set and
  // into the second when `second` is, then buffers them, writing every
  // full block to the stream. A count of 0 succeeds at once. False without
  // a stream or bytes, or when a block cannot be written.
  bool write(const u8* bytes, u64 count, bool first, bool second);
  // Writes what is buffered and starts both accumulators anew (hash 1,
  // count 0); with nothing buffered, succeeds and changes nothing. False
  // without a stream or when the write fails.
  bool flush();
  // The first accumulator when `first` is set, else the second; false when
  // an output is missing.
  bool getHashValues(u32* hash, u64* count, bool first) const;
  // The bytes waiting for the next block.
  u32 buffered() const { return m_filled; }

 private:
  struct tAccumulator {
    u32 hash;
    u64 count;
  };

  bool writeBuffer();
  void resetAccumulators();

  CInterfacePtr<IDataStream> m_stream;
  std::unique_ptr<u8[]> m_buffer;
  u32 m_filled = 0;
  tAccumulator m_accumulators[2];
};

#endif  // VIDEO_STORE_TMP_FILE_WRITER_H
