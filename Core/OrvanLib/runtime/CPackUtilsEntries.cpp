// Asking for, copying and comparing entries of pack objects (CPackUtils.h).
//
// The comparison reads both packs' bytes in place (lent by getPtr) with the
// base library's checked enumeration, so a damaged pack is never read
// outside its bytes; it simply compares unequal.

#include <algorithm>
#include <map>
#include <vector>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr u32 kRecordType = "reco"_4cc;
constexpr u32 kListType = "list"_4cc;

// Runs `copy()` when `source` has `sourceKey`; otherwise removes
// `targetKey` from `target` when it is there.
template <class Copy>
int copyEntry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey, Copy copy) {
  int has = 0;
  if (comFailed(source->hasKey(sourceKey, &has))) return 0;
  if (has) return copy() ? 1 : 0;
  if (comFailed(target->hasKey(targetKey, &has))) return 0;
  return !has || !comFailed(target->deleteItem(targetKey));
}

// A value read with `get` under one key and stored with `put` under another.
template <class Value, class Stored>
int copyValue(IPack* source, u32 sourceKey, IPack* target, u32 targetKey, tResultCode (IPack::*get)(unsigned, Value*),
              tResultCode (IPack::*put)(unsigned, Stored)) {
  return copyEntry(source, sourceKey, target, targetKey, [&] {
    Value value{};
    return !comFailed((source->*get)(sourceKey, &value)) && !comFailed((target->*put)(targetKey, value));
  });
}

// A pack object's bytes, lent while this lives; none for a pack without
// contents.
class CLentBytes {
 public:
  explicit CLentBytes(IPack* pack) {
    if (!pack) return;
    pack->getSize(&size_);
    if (size_ && !comFailed(pack->getPtr(&bytes_))) pack_ = pack;
  }
  ~CLentBytes() {
    if (pack_) pack_->releasePtr();
  }
  CLentBytes(const CLentBytes&) = delete;
  CLentBytes& operator=(const CLentBytes&) = delete;

  // Whether the bytes could be had (or there are none).
  bool ok() const { return pack_ || size_ == 0; }
  const unsigned char* bytes() const { return bytes_; }
  u32 size() const { return size_; }

 private:
  IPack* pack_ = nullptr;
  const unsigned char* bytes_ = nullptr;
  unsigned size_ = 0;
};

struct tItem {
  u32 keyOrIndex;
  u32 type;
  u32 size;
  const unsigned char* data;
};

// The items of the record or list pack at `bytes`, in stored order.
bool itemsOf(bool record, const unsigned char* bytes, u32 size, std::vector<tItem>* items) {
  return upkEnumerateWith(record, bytes, size,
                          [&](u32 keyOrIndex, u32 type, u32 itemSize, const unsigned char* data, unsigned char*) {
                            items->push_back({keyOrIndex, type, itemSize, data});
                            return 1;
                          });
}

bool samePack(const unsigned char* first, u32 firstSize, const unsigned char* second, u32 secondSize, u32 depth);

// Nested packs arrive whole from the enumeration and compare as packs.
bool sameItem(const tItem& first, const tItem& second, u32 depth) {
  if (first.type != second.type || first.size != second.size) return false;
  if (first.type == kRecordType || first.type == kListType) {
    return samePack(first.data, first.size, second.data, second.size, depth + 1);
  }
  return std::equal(first.data, first.data + first.size, second.data);
}

bool samePack(const unsigned char* first, u32 firstSize, const unsigned char* second, u32 secondSize, u32 depth) {
  u32 type = 0, secondType = 0;
  if (depth > kupkMaxNesting || firstSize < 4 || secondSize < 4) return false;
  std::copy_n(first, sizeof type, reinterpret_cast<unsigned char*>(&type));
  std::copy_n(second, sizeof secondType, reinterpret_cast<unsigned char*>(&secondType));
  const bool record = type == kRecordType;
  std::vector<tItem> firstItems, secondItems;
  if (type != secondType || !itemsOf(record, first, firstSize, &firstItems) ||
      !itemsOf(record, second, secondSize, &secondItems) || firstItems.size() != secondItems.size()) {
    return false;
  }
  if (!record) {
    return std::equal(firstItems.begin(), firstItems.end(), secondItems.begin(),
                      [depth](const tItem& a, const tItem& b) { return sameItem(a, b, depth); });
  }
  // The first item of a key is the one that counts.
  std::map<u32, const tItem*> byKey;
  for (const tItem& item : secondItems) byKey.emplace(item.keyOrIndex, &item);
  return std::all_of(firstItems.begin(), firstItems.end(), [&](const tItem& item) {
    const auto match = byKey.find(item.keyOrIndex);
    return match != byKey.end() && sameItem(item, *match->second, depth);
  });
}

int isSamePack(IPack* first, IPack* second, u32 type) {
  if (!first || !second) return !first && !second;
  CuerSilentScope silent;
  const CLentBytes a(first), b(second);
  if (!a.ok() || !b.ok()) return 0;
  if (a.size() == 0 || b.size() == 0) return a.size() == b.size();
  u32 firstType = 0;
  std::copy_n(a.bytes(), std::min<u32>(a.size(), sizeof firstType), reinterpret_cast<unsigned char*>(&firstType));
  return firstType == type && samePack(a.bytes(), a.size(), b.bytes(), b.size(), 0);
}

}  // namespace

int packHasKey(IPack* pack, u32 key) {
  int has = 0;
  return !comFailed(pack->hasKey(key, &has)) && has ? 1 : 0;
}

int copyStringEntry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey) {
  return copyValue<CXString>(source, sourceKey, target, targetKey, &IPack::getString, &IPack::putString);
}

int copyInt32Entry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey) {
  return copyValue<int>(source, sourceKey, target, targetKey, &IPack::getLong, &IPack::putLong);
}

int copyGUIDEntry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey) {
  return copyValue<_GUID>(source, sourceKey, target, targetKey, &IPack::getGUID, &IPack::putGUID);
}

int copyInt32ArrayEntry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey) {
  return copyEntry(source, sourceKey, target, targetKey, [&] {
    unsigned count = 0;
    if (comFailed(source->getLongArray(sourceKey, nullptr, &count))) return false;
    const u64 size = u64(count) * sizeof(int);
    if (size > kommMaxPtrSize) {
      uerNoError(1000);
      return false;
    }
    void* values = nullptr;
    if (!ommNewPtr(u32(size), &values)) return false;
    const bool copied = !comFailed(source->getLongArray(sourceKey, static_cast<int*>(values), &count)) &&
                        !comFailed(target->putLongArray(targetKey, static_cast<int*>(values), count));
    ommDisposePtr(values);
    return copied;
  });
}

int copyPackEntry(IPack* source, u32 sourceKey, IPack* target, u32 targetKey) {
  return copyEntry(source, sourceKey, target, targetKey, [&] {
    CInterfacePtr<IPack> nested;
    return !comFailed(source->getPack(sourceKey, &nested)) && !comFailed(target->putPack(targetKey, nested));
  });
}

int settleFieldEntry(IPack* entries, u32 fieldKey, u32 valueKey, const _GUID& field,
                     const std::function<int(IPack* entry)>& take, IPack** settled) {
  *settled = nullptr;
  unsigned count = 0;
  if (comFailed(entries->countItems(&count))) return 0;
  std::vector<bool> ofField(count, false);
  CInterfacePtr<IPack> chosen;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    _GUID named = {};
    int hasValue = 0;
    if (comFailed(entries->getIndPack(index, &entry)) || comFailed(entry->getGUID(fieldKey, &named)) ||
        comFailed(entry->hasKey(valueKey, &hasValue))) {
      return 0;
    }
    ofField[index] = named == field;
    if (ofField[index] && hasValue && !chosen) chosen = entry;
  }
  if (!chosen) return 1;
  CInterfacePtr<IPack> made;
  if (!take(chosen) || comFailed(createListPackInstance(&made))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    if (ofField[index]) continue;
    if (comFailed(entries->getIndPack(index, &entry)) || comFailed(made->appendPack(entry))) return 0;
  }
  if (comFailed(made->appendPack(chosen))) return 0;
  *settled = made.detach();
  return 1;
}

int isSameRecordPack(IPack* first, IPack* second, int) { return isSamePack(first, second, kRecordType); }

int isSameListPack(IPack* first, IPack* second, int) { return isSamePack(first, second, kListType); }
