// The first bytes of an asset's data for a format test: the one read that
// the tests of every filter and store share (IAssetLeadingBytes.h), so that
// a test rejects a file that cannot be its format from its signature before
// it opens an archive or parses. Header-only.

#ifndef ASSET_LEADING_BYTES_H
#define ASSET_LEADING_BYTES_H

#include <algorithm>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IAssetLeadingBytes.h"
#include "IDataStream.h"
#include "InterfaceQueries.h"

// The first `size` bytes of `stream` into `buffer`, all of them when it is
// shorter, *got their count: the one read behind every asset's first bytes.
inline tResultCode readStreamLeadingBytes(IDataStream* stream, void* buffer, u64 size, u64* got) {
  *got = 0;
  u64 length = 0;
  if (stream->getSize(&length) != kcomSuccess) return kcomFailure;
  const u64 count = std::min(size, length);
  if (count != 0 && (stream->setPos(0) != kcomSuccess || stream->read(buffer, count) != kcomSuccess)) {
    return kcomFailure;
  }
  *got = count;
  return kcomSuccess;
}

// The first `size` bytes of the asset's data stream (mode 0) into
// `buffer`, all of them when the data is shorter, *got their count: from
// the bytes the asset keeps when it keeps them, else read from a stream of
// its own. 1, or 0 when the asset has no data stream or it fails.
inline int readAssetLeadingBytes(IAssetAccess* asset, void* buffer, u64 size, u64* got) {
  *got = 0;
  if (!asset) return 0;
  if (const CInterfacePtr<IAssetLeadingBytes> kept = partOf<IAssetLeadingBytes>(asset, IID_IAssetLeadingBytes)) {
    return kept->readLeadingBytes(buffer, size, got) == kcomSuccess ? 1 : 0;
  }
  CInterfacePtr<IDataStream> stream;
  return asset->getDataStream(0, &stream) == kcomSuccess && stream &&
                 readStreamLeadingBytes(stream, buffer, size, got) == kcomSuccess
             ? 1
             : 0;
}

#endif  // ASSET_LEADING_BYTES_H
