// CDecodedStreamPool: the decoding streams of the compressed files read
// lately, shared by every read of the same bytes, so that one file is
// decoded once however often it is opened. The filter is asked about every
// format of its table, the store then lists the asset's files, and each
// file's reference is resolved by a new listing; each opens the asset
// anew, and each finds here the stream an earlier one made, with what it
// decoded.
//
// A stream is known by the compressed bytes it decodes. Those of a file
// (an asset that a file store answers with a path) are known by the file's
// identity, its path, size and modification time (FileIdentity.h), which
// takes no read; those of any other asset by their size, their CRC-32 and
// their first bytes, read from the asset's data stream (no decoding). The
// pool keeps the latest kMostKept streams and lets older ones go (each
// holds its decoded bytes, in memory or in a temporary file,
// CCodecStream.h); the readers that still hold one keep it alive. Readers
// on several threads share one stream: it takes its own lock, and they
// reach positions in it through windows (archiveStream, TarArchive.h).
//
// Beside the streams the pool remembers, for the latest kMostRemembered
// compressed files, whether their decoded bytes begin as a TAR archive: a
// stream let go is made again on the next open, but the first block need
// not be decoded again to tell an archive from a compressed file (each
// record of a member's name has its reference resolved by the duplicate
// check, which asks only that). A remembered answer costs a key and a flag.
// Locked: any thread may keep or find a stream or an answer.

#ifndef TAR_STORE_DECODED_STREAM_POOL_H
#define TAR_STORE_DECODED_STREAM_POOL_H

#include <array>
#include <optional>

#include "CInterfacePtr.h"
#include "CRecentValues.h"
#include "FileIdentity.h"
#include "IDataStream.h"

class CDecodedStreamPool {
 public:
  static constexpr size_t kMostKept = 16;
  static constexpr size_t kMostRemembered = 256;
  static constexpr u32 kStartBytes = 64;

  // What identifies compressed bytes: the file's identity, or (with an
  // empty path) their size, CRC-32 and first bytes.
  struct tKey {
    tFileIdentity file;
    u64 size = 0;
    u32 crc = 0;
    std::array<u8, kStartBytes> start = {};
    bool operator==(const tKey& other) const = default;
  };

  // The key of the bytes of `compressed`, the data stream of `asset`: the
  // identity of the file `asset` is, else (also for a null `asset`) the
  // key of the bytes read whole; false when they cannot be read.
  static bool keyOf(IAssetAccess* asset, IDataStream* compressed, tKey* key);

  // The module's pool.
  static CDecodedStreamPool& shared();

  CDecodedStreamPool() : m_kept(kMostKept), m_archives(kMostRemembered) {}
  CDecodedStreamPool(const CDecodedStreamPool&) = delete;
  CDecodedStreamPool& operator=(const CDecodedStreamPool&) = delete;

  // Keeps `decoded`, the decoding stream of the bytes of `key`, as the
  // latest, in place of one kept for the same bytes; the oldest goes when
  // more than kMostKept are kept.
  void keep(const tKey& key, IDataStream* decoded);
  // The stream kept for the bytes of `key`, now the latest; null when none
  // is kept.
  CInterfacePtr<IDataStream> find(const tKey& key);
  // Remembers whether the decoded bytes of `key` begin as a TAR archive;
  // the oldest answer goes when more than kMostRemembered are remembered.
  void rememberArchive(const tKey& key, bool archive);
  // The answer remembered for the bytes of `key`, none when there is none.
  std::optional<bool> knownArchive(const tKey& key);
  // Lets every kept stream and remembered answer go.
  void clear();

 private:
  CRecentValues<tKey, CInterfacePtr<IDataStream>> m_kept;
  CRecentValues<tKey, bool> m_archives;
};

#endif  // TAR_STORE_DECODED_STREAM_POOL_H
