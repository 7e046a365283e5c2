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
// The decoding stream over a gzip (CGZipStream::isGZipStream) or bzip2
// archive, or kcomFailure and no stream.
tResultCode decodingStream(IDataStream* compressed, IDataStream** decoded);

// A walker over the archive stream.
class CTarStreamWalker {
 public:
  // REQUIRES: `stream` outlives the walker.
  explicit CTarStreamWalker(IDataStream* stream);
  bool next(tTarEntry* entry) { return m_walker.next(entry); }

 private:
  static u64 sizeOf(IDataStream* stream);
  CTarWalker m_walker;
};

#endif  // TAR_STORE_TAR_ARCHIVE_H
