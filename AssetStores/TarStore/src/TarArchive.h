// Recognising a TAR archive in an asset and walking it through streams:
// the header check on the first block, and a walker (TarHeader.h) that
// reads the archive stream.
//
// Compressed archives: bzip2 and gzip streams are recognised by their
// signatures and read through a decoding stream (CCodecStream.h,
// CGZipStream.h), which keeps what it decoded; reads of the same bytes
// share one through the pool of DecodedStreamPool.h.

#ifndef TAR_STORE_TAR_ARCHIVE_H
#define TAR_STORE_TAR_ARCHIVE_H

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "TarHeader.h"

// Whether the first 512 bytes of `stream` pass the header check; they are
// read through a window of the stream.
bool isTapeArchive(IDataStream* stream);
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

// An asset's bytes as the store reads them, opened once for all that is
// asked of them: the asset's data stream, how it is compressed, and the
// stream the archive or the one file is read from (the data stream itself,
// or one decoding stream over it, which keeps what it decoded, so that no
// later read decodes from the start again).
struct tTarContent {
  // The asset read, and its data stream.
  CInterfacePtr<IAssetAccess> asset;
  CInterfacePtr<IDataStream> data;
  tTarCompression compression = tTarCompression::kNone;
  // Null until recogniseTarContent.
  CInterfacePtr<IDataStream> stream;
  // Whether `stream` begins with a block that passes the header check.
  bool archive = false;
};

// Opens the data stream of `asset` and tells its compression by its first
// bytes (nothing is decoded); false for an asset without a data stream.
bool openTarContent(IAssetAccess* asset, tTarContent* content);
// REQUIRES: openTarContent succeeded on `content`.
// Makes the stream to read and checks its first block. For compressed
// data that is the decoding stream of the same bytes the pool keeps
// (DecodedStreamPool.h), with what it decoded, else a new one, kept there
// and decoded only as far as its first header. The stream may be shared
// with readers on other threads: positions in it are reached through
// windows only. false when compressed data has no decoder.
bool recogniseTarContent(tTarContent* content);
// Whether the asset holds a TAR archive (its data stream, or the decoded
// form of a compressed one, passes the header check; a plain one is longer
// than 512 bytes), decoded only as far as its first header.
bool isTapeArchive(IAssetAccess* asset);
// REQUIRES: recogniseTarContent succeeded on `content`.
// A window over the whole archive stream, 0 to its size, when `content`
// holds a TAR archive longer than 512 bytes (the size of a compressed one
// decodes it whole); false and no stream otherwise.
bool archiveStream(const tTarContent& content, IDataStream** out);

// The size of an entry not known yet: that of the whole stream it is read
// from, asked when it is first needed (CTarAssetAccess).
inline constexpr u64 kTarEntrySizeUnknown = ~u64(0);

// REQUIRES: recogniseTarContent succeeded on `content`, read from `asset`.
// A compressed file that holds no TAR archive holds one file, its decoded
// bytes. `entry` becomes that file as the one entry of `asset`: named after
// the original name a gzip header keeps, else after the asset's own name
// without its compression extension, with the gzip header's time. With
// `sized`, its size is the decoded size, and the decoded form must be read
// to its end; else its size is kTarEntrySizeUnknown and nothing more is
// decoded (finding the entry again needs only its name). false for content
// that is no such file, or whose decoded form cannot be read to its end.
bool compressedFileEntry(IAssetAccess* asset, const tTarContent& content, bool sized, tTarEntry* entry);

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
