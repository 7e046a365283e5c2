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

bool CDecodedStreamPool::keyOf(IDataStream* compressed, tKey* key) {
  *key = tKey();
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

void CDecodedStreamPool::leave(const tKey& key, IDataStream* decoded) {
  if (!decoded) return;
  CInterfacePtr<IDataStream> dropped;
  const std::lock_guard<std::mutex> hold(m_lock);
  m_kept.push_back(tKept{key, CInterfacePtr<IDataStream>(decoded)});
  if (m_kept.size() > kMostKept) {
    // Released once the lock is given up: `dropped` outlives the hold.
    dropped = m_kept.front().decoded;
    m_kept.pop_front();
  }
}

CInterfacePtr<IDataStream> CDecodedStreamPool::take(const tKey& key) {
  const std::lock_guard<std::mutex> hold(m_lock);
  // The latest first: a file read twice in a row is the usual case.
  for (auto kept = m_kept.rbegin(); kept != m_kept.rend(); ++kept) {
    if (kept->key == key) {
      CInterfacePtr<IDataStream> decoded = kept->decoded;
      m_kept.erase(std::next(kept).base());
      return decoded;
    }
  }
  return CInterfacePtr<IDataStream>();
}

void CDecodedStreamPool::clear() {
  std::deque<tKept> dropped;
  {
    const std::lock_guard<std::mutex> hold(m_lock);
    dropped.swap(m_kept);
  }
}
