// The pool of decoding streams between reads of a compressed asset
// (DecodedStreamPool.h).

#include "DecodedStreamPool.h"

#include <algorithm>
#include <vector>

#include "ZipCrypt.h"
#include "uerErrors.h"

namespace {

// The piece in which the compressed bytes are read for their key.
constexpr u64 kKeyReadSize = 64 * 1024;

}  // namespace

bool CDecodedStreamPool::keyOf(IAssetAccess* asset, IDataStream* compressed, tKey* key) {
  *key = tKey();
  if (asset && fileIdentityOfAsset(asset, &key->file)) return true;
  CuerSilentScope silent;
  if (!compressed || compressed->getSize(&key->size) != kcomSuccess || compressed->setPos(0) != kcomSuccess) {
    return false;
  }
  std::vector<u8> piece(size_t(std::min(key->size, kKeyReadSize)));
  for (u64 at = 0; at < key->size;) {
    const u64 count = std::min<u64>(piece.size(), key->size - at);
    if (compressed->read(piece.data(), count) != kcomSuccess) return false;
    if (at == 0) std::copy_n(piece.begin(), std::min<u64>(count, kStartBytes), key->start.begin());
    key->crc = zipCrc32(key->crc, piece.data(), count);
    at += count;
  }
  return true;
}

CDecodedStreamPool& CDecodedStreamPool::shared() {
  // Never destroyed: the streams it may still keep at the process's exit
  // belong to modules whose order of teardown is not known then.
  static CDecodedStreamPool* const pool = new CDecodedStreamPool;
  return *pool;
}

void CDecodedStreamPool::keep(const tKey& key, IDataStream* decoded) {
  if (decoded) m_kept.keep(key, CInterfacePtr<IDataStream>(decoded));
}

CInterfacePtr<IDataStream> CDecodedStreamPool::find(const tKey& key) {
  return m_kept.find(key).value_or(CInterfacePtr<IDataStream>());
}

void CDecodedStreamPool::rememberArchive(const tKey& key, bool archive) { m_archives.keep(key, archive); }

std::optional<bool> CDecodedStreamPool::knownArchive(const tKey& key) { return m_archives.find(key); }

void CDecodedStreamPool::clear() {
  m_kept.clear();
  m_archives.clear();
}
