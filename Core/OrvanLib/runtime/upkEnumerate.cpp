// Enumerating the items of a record or list pack given as bytes, and
// keeping some items of a record pack in place (upkPack.h). Each
// item is checked to lie wholly within the bytes before the procedure sees
// it, so that a procedure never reads past a hostile pack.

#include "upkPack.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "uerErrors.h"
#include "upkItems.h"

namespace {

int enumerate(const void* bytes, u32 size, bool record, upkEnumerateProc proc, void* refCon) {
  const auto* pack = static_cast<const unsigned char*>(bytes);
  if (size < kupkPackHeaderSize || upkLoadWord(pack) != (record ? kupkRecordType : kupkListType)) {
    return uerNoError(1003);
  }
  upkItemWalker walker(pack + kupkTypeWordSize, size - kupkTypeWordSize, record);
  const u32 count = walker.count();
  unsigned char more = 1;
  int result = 1;
  for (u32 index = 0; index < count && result && more == 1; ++index) {
    upkItem item;
    if (!walker.next(&item)) return uerNoError(1003);
    // A nested pack is handed over whole: from the item's type word on.
    const bool nested = upkIsPackType(item.type);
    result = proc(record ? item.key : index, item.type, nested ? item.size + kupkTypeWordSize : item.size,
                  nested ? item.data - kupkTypeWordSize : item.data, refCon, &more);
  }
  return result;
}

}  // namespace

int upkRecEnumerate(const void* bytes, u32 size, upkEnumerateProc proc, void* refCon) {
  return enumerate(bytes, size, true, proc, refCon);
}

int upkListEnumerate(const void* bytes, u32 size, upkEnumerateProc proc, void* refCon) {
  return enumerate(bytes, size, false, proc, refCon);
}

namespace {

// The kept items of a record pack as stretches of its body, neighbours
// joined: most records keep a few, held without an allocation.
class CKeptStretches {
 public:
  // May throw std::bad_alloc.
  void add(u32 offset, u32 length) {
    if (m_count > 0) {
      std::pair<u32, u32>& last = at(m_count - 1);
      if (last.first + last.second == offset) {
        last.second += length;
        return;
      }
    }
    if (m_count >= kLocal) m_more.emplace_back(offset, length);
    if (m_count < kLocal) m_local[m_count] = {offset, length};
    ++m_count;
  }
  size_t count() const { return m_count; }
  std::pair<u32, u32>& at(size_t index) { return index < kLocal ? m_local[index] : m_more[index - kLocal]; }

 private:
  static constexpr size_t kLocal = 16;
  std::pair<u32, u32> m_local[kLocal];
  std::vector<std::pair<u32, u32>> m_more;
  size_t m_count = 0;
};

}  // namespace

int upkRecKeepItems(void* bytes, u32 size, upkKeepProc keep, void* refCon, u32* length) {
  auto* const pack = static_cast<unsigned char*>(bytes);
  if (size < kupkPackHeaderSize || upkLoadWord(pack) != kupkRecordType) return uerNoError(1003);
  unsigned char* const body = pack + kupkTypeWordSize;
  upkItemWalker walker(body, size - kupkTypeWordSize, true);
  const u32 count = walker.count();
  // The walk checks every item and takes every answer before a byte moves.
  CKeptStretches stretches;
  u32 kept = 0;
  u64 keptLength = kupkPackHeaderSize;
  try {
    for (u32 index = 0; index < count; ++index) {
      upkItem item;
      if (!walker.next(&item)) return uerNoError(1003);
      const int keeps = keep(item.key, refCon);
      if (keeps < 0) return 0;
      if (!keeps) continue;
      stretches.add(item.offset, item.length);
      ++kept;
      keptLength += item.length;
    }
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  // Each stretch moves towards the front, never over one not moved yet.
  u32 at = kupkPackHeaderSize - kupkTypeWordSize;
  for (size_t index = 0; index < stretches.count(); ++index) {
    const auto& [offset, stretch] = stretches.at(index);
    if (at != offset) std::memmove(body + at, body + offset, stretch);
    at += stretch;
  }
  upkStoreWord(body, kept);
  *length = u32(keptLength);
  return 1;
}
