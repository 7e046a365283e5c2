// Recognising a TAR archive in an asset and walking it through streams:
// the header check on the first block, and a walker (TarHeader.h) that
// reads the archive stream.
//
// Compressed archives: bzip2 and gzip streams are recognised by their
// signatures and read through a decoding stream (CCodecStream.h,
// CGZipStream.h), which keeps what it decoded in a temporary file.

#ifndef TAR_STORE_TAR_ARCHIVE_H
#define TAR_STORE_TAR_ARCHIVE_H

#include "IAssetAccess.h"
#include "IDataStream.h"
#include "TarHeader.h"

// Whether the first 512 bytes of `stream` pass the header check.
bool isTapeArchive(IDataStream* stream);
// Whether the asset holds a TAR archive (its data stream, or the decoded
// form of a compressed one, is longer than 512 bytes and passes the header
// check); with `out`, a window over the whole archive stream, 0 to its
// size. Without `out`, a compressed archive is decoded only as far as its
// first header.
bool isTapeArchive(IAssetAccess* asset, IDataStream** out);
// Whether the stream begins "BZh91" (bzip2 with 900 k blocks).
bool isBZip2Stream(IDataStream* stream);
// Whether the stream begins as an .xz file (FD "7zXZ" 00).
bool isXZStream(IDataStream* stream);

// How a stream is compressed, by its first bytes.
enum class tTarCompression { kNone, kGZip, kBZip2, kXZ };
tTarCompression compressionOf(IDataStream* stream);
// The decoding stream over a gzip (CGZipStream::isGZipStream), bzip2 or xz
// stream, or kcomFailure and no stream.
tResultCode decodingStream(IDataStream* compressed, IDataStream** decoded);

// A compressed file that holds no TAR archive holds one file, its decoded
// bytes. `entry` becomes that file as the one entry of `asset`: named after
// the original name a gzip header keeps, else after the asset's own name
// without its compression extension, with the gzip header's time; *out is
// the decoded stream. false for an asset that is not such a file, or whose
// decoded form cannot be read to its end.
bool openCompressedFile(IAssetAccess* asset, IDataStream** out, tTarEntry* entry);

// A walker over the archive stream.
class CTarStreamWalker {
 public:
  // REQUIRES: `stream` outlives the walker.
  explicit CTarStreamWalker(IDataStream* stream);
  bool next(tTarEntry* entry) { return m_walker.next(entry); }
  bool broken() const { return m_walker.broken(); }
  u64 nextOffset() const { return m_walker.nextOffset(); }

 private:
  static u64 sizeOf(IDataStream* stream);
  CTarWalker m_walker;
};

#endif  // TAR_STORE_TAR_ARCHIVE_H
