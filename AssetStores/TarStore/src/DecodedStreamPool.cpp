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

void CDecodedStreamPool::keep(const tKey& key, IDataStream* decoded) {
  if (!decoded) return;
  // Released once the lock is given up: `dropped` outlives the hold.
  std::deque<tKept> dropped;
  const std::lock_guard<std::mutex> hold(m_lock);
  const auto same = std::find_if(m_kept.begin(), m_kept.end(), [&](const tKept& kept) { return kept.key == key; });
  if (same != m_kept.end()) {
    dropped.push_back(std::move(*same));
    m_kept.erase(same);
  }
  m_kept.push_back(tKept{key, CInterfacePtr<IDataStream>(decoded)});
  if (m_kept.size() > kMostKept) {
    dropped.push_back(std::move(m_kept.front()));
    m_kept.pop_front();
  }
}

CInterfacePtr<IDataStream> CDecodedStreamPool::find(const tKey& key) {
  const std::lock_guard<std::mutex> hold(m_lock);
  const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const tKept& entry) { return entry.key == key; });
  if (kept == m_kept.end()) return CInterfacePtr<IDataStream>();
  // Found again: it goes last, where it is let go last.
  tKept found = std::move(*kept);
  m_kept.erase(kept);
  m_kept.push_back(std::move(found));
  return m_kept.back().decoded;
}

void CDecodedStreamPool::clear() {
  std::deque<tKept> dropped;
  {
    const std::lock_guard<std::mutex> hold(m_lock);
    dropped.swap(m_kept);
  }
}
