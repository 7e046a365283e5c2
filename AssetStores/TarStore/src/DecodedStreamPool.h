// CDecodedStreamPool: decoding streams handed from one read of a
// compressed asset to the next, so that one file is decoded once however
// many times it is read in a row. The filter is asked about every format
// of its table and then the store lists the asset's files, each opening
// the asset anew: each leaves the decoding stream it made (with what it
// decoded) here, and the next read of the same bytes takes it on instead
// of decoding from the start.
//
// A stream is known by the compressed bytes it decodes: their size, their
// CRC-32 and their first bytes, read from the asset's data stream (no
// decoding). A stream taken leaves the pool, so that one reader at a time
// drives it; the pool keeps the latest kMostKept streams and lets older
// ones go (each holds its decoded bytes, in memory or in a temporary file,
// CCodecStream.h). Locked: any thread may leave or take a stream.

#ifndef TAR_STORE_DECODED_STREAM_POOL_H
#define TAR_STORE_DECODED_STREAM_POOL_H

#include <array>
#include <deque>
#include <mutex>

#include "CInterfacePtr.h"
#include "IDataStream.h"

class CDecodedStreamPool {
 public:
  static constexpr size_t kMostKept = 8;
  static constexpr u32 kStartBytes = 64;

  // What identifies compressed bytes.
  struct tKey {
    u64 size = 0;
    u32 crc = 0;
    std::array<u8, kStartBytes> start = {};
    bool operator==(const tKey& other) const = default;
  };

  // The key of the bytes of `compressed`, read whole; false when they
  // cannot be read.
  static bool keyOf(IDataStream* compressed, tKey* key);

  // The module's pool.
  static CDecodedStreamPool& shared();

  CDecodedStreamPool() = default;
  CDecodedStreamPool(const CDecodedStreamPool&) = delete;
  CDecodedStreamPool& operator=(const CDecodedStreamPool&) = delete;

  // Keeps `decoded`, the decoding stream of the bytes of `key`, for the
  // next read of them; the oldest stream goes when more than kMostKept are
  // kept. REQUIRES: the caller no longer uses `decoded`.
  void leave(const tKey& key, IDataStream* decoded);
  // The stream kept for the bytes of `key`, which leaves the pool; null
  // when none is kept.
  CInterfacePtr<IDataStream> take(const tKey& key);
  // Lets every kept stream go.
  void clear();

 private:
  struct tKept {
    tKey key;
    CInterfacePtr<IDataStream> decoded;
  };
  std::mutex m_lock;
  std::deque<tKept> m_kept;
};

#endif  // TAR_STORE_DECODED_STREAM_POOL_H
