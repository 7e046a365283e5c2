// The IDs of an in-memory record-ID list (CIDHandle.h); their pack form is
// described in doc/id_list_packs.md.

#include "CIDHandle.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

constexpr u32 kIDSize = sizeof(int32);
constexpr u64 kMaxIDs = kommMaxHandleSize / kIDSize;

}  // namespace

CIDHandle::~CIDHandle() {
  if (m_handle) ommDisposeHdl(m_handle);
}

int32* CIDHandle::begin() const { return m_handle ? reinterpret_cast<int32*>(*m_handle) : nullptr; }

void CIDHandle::getIDs(int start, int maxCount, int* ids, int* gotCount) const {
  const int got = start < 0 || maxCount < 0 || start >= m_count ? 0 : std::min(maxCount, m_count - start);
  // The caller may hand in the list's own IDs as the target (copyFrom of
  // itself).
  if (got > 0) std::memmove(ids, begin() + start, size_t(got) * kIDSize);
  *gotCount = got;
}

int CIDHandle::insert(int index, const int32* ids, u32 count) {
  assert(index >= 0 && index <= m_count);
  if (u64(m_count) + count > kMaxIDs) return uerNoError(kcomsErrOutOfMemory);
  if (!m_handle && !ommNewHdl(0, 0, &m_handle)) return 0;
  if (!ummInsertBytesIntoHandle(m_handle, u32(index) * kIDSize, count * kIDSize, ids)) return 0;
  m_count += int(count);
  return 1;
}

void CIDHandle::erase(int index) {
  assert(index >= 0 && index < m_count);
  ummDeleteBytesFromHandle(m_handle, index * int(kIDSize), kIDSize);
  --m_count;
}

void CIDHandle::move(int from, int to) {
  assert(from >= 0 && from < m_count && to >= 0 && to < m_count);
  int32* const ids = begin();
  if (from < to) {
    std::rotate(ids + from, ids + from + 1, ids + to + 1);
  } else {
    std::rotate(ids + to, ids + from, ids + from + 1);
  }
}

int CIDHandle::clear() {
  if (!m_handle) return ommNewHdl(0, 0, &m_handle);
  setCount(0);
  return 1;
}

void CIDHandle::sortAscending() { std::sort(begin(), end()); }

void CIDHandle::swap(CIDHandle& other) {
  std::swap(m_handle, other.m_handle);
  std::swap(m_count, other.m_count);
}

int CIDHandle::getPack(u32 key, IPack** out) const {
  CInterfacePtr<IPack> pack;
  if (comFailed(createRecPackInstance(&pack))) return 0;
  if (m_count > 0 && comFailed(pack->putLongArray(key, begin(), u32(m_count)))) return 0;
  *out = pack.detach();
  return 1;
}

int CIDHandle::initFromPack(IPack* pack, u32 key) {
  if (!clear()) return 0;
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  int has = 0;
  if (comFailed(pack->hasKey(key, &has))) return 0;
  if (!has) return 1;
  unsigned length = 0;
  if (comFailed(pack->getLongArray(key, nullptr, &length))) return 0;
  return !comFailed(fill(length, [&](int32* ids, int* got) {
    unsigned read = length;
    const tResultCode result = pack->getLongArray(key, ids, &read);
    *got = int(read);
    return result;
  }));
}

int CIDHandle::reserve(u64 count) {
  if (count > kMaxIDs) return uerNoError(kcomsErrOutOfMemory);
  const u32 size = u32(count) * kIDSize;
  return m_handle ? ommResizeHdl(m_handle, std::max(size, ommGetHdlSize(m_handle))) : ommNewHdl(size, 0, &m_handle);
}

void CIDHandle::setCount(int count) {
  m_count = count;
  // Shrinking never needs more memory.
  ommResizeHdl(m_handle, u32(count) * kIDSize);
}

int CIDHandle::raiseInvalidCount() { return uerNoError(kcomsErrInvalidState); }
