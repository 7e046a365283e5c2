// The pack object (CPack.h).
//
// Puts make an empty object an empty record pack, inserts and appends an
// empty list pack; the base library's functions then refuse the other kind
// (error 1003). Every other operation on an empty object fails with error
// 1003 (getItemInfo: this module's error 19), except getSize, countItems,
// hasKey, swap and copyToBuffer, which take it as size 0 and no items.

#include "CPack.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "CStdSet.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "upkPack.h"

namespace {

constexpr int kMalformed = 1003;
constexpr int kOutOfMemory = 1000;
constexpr u32 kRecordType = "reco"_4cc;
constexpr u32 kListType = "list"_4cc;
constexpr u32 kUnicodeType = "UChr"_4cc;
constexpr u32 kTextType = "text"_4cc;

// An item type that getLongArray turns into 32-bit integers: the width of
// its elements and how one element widens.
struct tArrayType {
  u32 type;
  u32 width;
  int (*widen)(const unsigned char* element);
};

template <class Element>
int widen(const unsigned char* element) {
  Element value;
  std::memcpy(&value, element, sizeof value);
  return int(value);
}

constexpr tArrayType kArrayTypes[] = {
    {"Long"_4cc, 4, widen<int32>},
    {"Shrt"_4cc, 2, widen<int16_t>},
    {"Byte"_4cc, 1, widen<int8_t>},
    {"Bool"_4cc, 1, widen<u8>},
};

const tArrayType* arrayTypeOf(u32 type) {
  const auto found = std::find_if(std::begin(kArrayTypes), std::end(kArrayTypes),
                                  [type](const tArrayType& a) { return a.type == type; });
  return found == std::end(kArrayTypes) ? nullptr : found;
}

// upkEnumerateWith over the record or list pack of `size` bytes at `bytes`,
// each item checked once more, in 64 bits, to lie within the bytes before
// `visit` sees it.
template <class Visit>
int walkItems(bool record, const unsigned char* bytes, u32 size, Visit visit) {
  return upkEnumerateWith(record, bytes, size,
                          [&](u32 keyOrIndex, u32 type, u32 itemSize, const unsigned char* item, unsigned char* more) {
                            if (item < bytes || u64(item - bytes) + itemSize > size) return uerNoError(kMalformed);
                            return visit(keyOrIndex, type, itemSize, item, more);
                          });
}

// Calls `store(bytes, size)` with the whole bytes of `nested`, lent for the
// call; a nested pack without contents is given as an empty record pack.
template <class Store>
int withNestedBytes(IPack* nested, Store store) {
  if (!nested) return uerNoError(kcomsErrInvalidArgument);
  unsigned size = 0;
  nested->getSize(&size);
  if (size == 0) {
    static const u32 kEmptyRecord[] = {kRecordType, 0};
    return store(kEmptyRecord, u32(sizeof kEmptyRecord));
  }
  const unsigned char* bytes = nullptr;
  if (comFailed(nested->getPtr(&bytes))) return 0;
  const int stored = store(bytes, size);
  nested->releasePtr();
  return stored;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPack, COrvanTarget)
ORVAN_INTERFACE_PART(CPack, IID_IPack, IPack)
ORVAN_INTERFACE_PART(CPack, IID_IPackSDK, IPackSDK)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CPack, IPack)
ORVAN_IMPLEMENT_IUNKNOWN(CPack, IPackSDK)
ORVAN_IMPLEMENT_CREATABLE(CPack, CLSID_CPack, "Orvan.coms.Pack.1", "Orvan Package Utilities")

#define CPACK_FORWARD(name, parameters, arguments) \
  tResultCode CPack::XIPack::name parameters {     \
    ORVAN_METHOD_PROLOGUE(CPack, IPack);           \
    return comResultOf(pThis->name arguments);     \
  }
PACK_OPERATIONS(CPACK_FORWARD)
PACK_TEXT_FORM_OPERATIONS(CPACK_FORWARD)
#undef CPACK_FORWARD

CPack::CPack() { increaseModuleUsage(__FILE__, __LINE__); }

CPack::~CPack() {
  upkDispose(m_contents);
  decreaseModuleUsage(__FILE__, __LINE__);
}

template <class Make>
int CPack::replaceContents(Make make) {
  unsigned char** made = nullptr;
  if (!make(&made)) return 0;
  adoptContents(made);
  return 1;
}

void CPack::adoptContents(unsigned char** made) {
  upkDispose(m_contents);
  m_contents = made;
  // Pointers lent into the old contents are void.
  m_lendCount = 0;
}

template <class Make>
int CPack::ensureContents(Make make) {
  return m_contents ? 1 : replaceContents(make);
}

int CPack::requireContents() const { return m_contents ? 1 : uerNoError(kMalformed); }

int CPack::handOut(unsigned char** contents, IPack** out, int creationError) {
  CPack* const pack = new (std::nothrow) CPack;
  if (!pack) {
    upkDispose(contents);
    return uerNoError(creationError);
  }
  pack->m_contents = contents;
  *out = &pack->m_xIPack;
  return 1;
}

// ---- Contents as a whole

int CPack::initFromPtr(unsigned type, const unsigned char* data, unsigned size) {
  return replaceContents([&](unsigned char*** out) { return upkNewFromPtr(type, data, size, out); });
}

int CPack::initRec() { return replaceContents(upkNewRec); }

int CPack::initList() { return replaceContents(upkNewList); }

int CPack::getType(unsigned* type) { return requireContents() && upkGetType(m_contents, type); }

int CPack::getSize(unsigned* size) {
  *size = m_contents ? ommGetHdlSize(m_contents) : 0;
  return 1;
}

int CPack::getPtr(const unsigned char** data) {
  if (!requireContents()) return 0;
  ++m_lendCount;
  ommSetHdlLock(m_contents, 1);
  *data = *m_contents;
  return 1;
}

int CPack::allocPtr(unsigned size, unsigned char** data) {
  if (m_contents ? !ommResizeHdl(m_contents, size) : !ommNewHdl(size, 0, &m_contents)) return 0;
  m_lendCount = 1;
  ommSetHdlLock(m_contents, 1);
  *data = *m_contents;
  return 1;
}

int CPack::releasePtr() {
  if (m_lendCount > 0 && --m_lendCount == 0 && m_contents) ommSetHdlLock(m_contents, 0);
  return 1;
}

int CPack::readFromBuffer(const unsigned char* data, unsigned size) {
  // Bytes read from outside are taken only as a whole pack in either byte
  // order, so that a hostile pack (one nested deeper than packs may be,
  // among others) is refused here rather than met by every later walk.
  unsigned char otherOrder = 0;
  if (!upkDetect(data, size, &otherOrder)) return uerNoError(kMalformed);
  if (!m_contents) return ummNewHdlFromPtr(data, size, &m_contents);
  return ummFillHdlFromPtr(data, size, m_contents);
}

int CPack::copyToBuffer(unsigned char* buffer, unsigned* size) {
  const u32 full = m_contents ? ommGetHdlSize(m_contents) : 0;
  const u32 copied = std::min(*size, full);
  if (buffer && copied) std::memcpy(buffer, *m_contents, copied);
  *size = full;
  return 1;
}

int CPack::copyToPackHdl(unsigned char*** handle) { return requireContents() && ummNewHdlFromHdl(m_contents, handle); }

int CPack::swap(unsigned toExternal) { return !m_contents || upkSwap(m_contents, toExternal ? 0 : 1); }

int CPack::merge(IPack* source, CStdSet<unsigned int>* keys) {
  if (keys) keys->clear();
  unsigned size = 0;
  source->getSize(&size);
  if (size == 0) return 1;
  const unsigned char* bytes = nullptr;
  if (!ensureContents(upkNewRec) || comFailed(source->getPtr(&bytes))) return 0;
  const int stored = walkItems(
      true, bytes, size, [&](u32 key, u32 type, u32 itemSize, const unsigned char* data, unsigned char*) -> int {
        // A nested pack arrives whole and is stored as the same nested pack.
        const int put = type == kRecordType || type == kListType ? upkRecPutPackPtr(m_contents, key, data, itemSize)
                                                                 : upkRecPutPtr(m_contents, key, type, data, itemSize);
        return put && (!keys || keys->add(key));
      });
  return !comFailed(source->releasePtr()) && stored;
}

int CPack::createCopy(IPack** copy) {
  unsigned char** contents = nullptr;
  if (m_contents && !ummNewHdlFromHdl(m_contents, &contents)) return 0;
  return handOut(contents, copy, kcomsErrCannotCreate);
}

int CPack::repair(int* changed) {
  unsigned char repaired = 0;
  if (!requireContents() || !upkRepair(m_contents, &repaired)) return 0;
  if (changed) *changed = repaired;
  return 1;
}

int CPack::enumerate(bool record, tPackEnumerateProc callback, void* context) {
  if (!requireContents()) return 0;
  CommHdlLock lock(m_contents);
  return walkItems(record, *m_contents, ommGetHdlSize(m_contents),
                   [&](u32 keyOrIndex, u32 type, u32 size, const unsigned char* data, unsigned char* more) {
                     return int(callback(keyOrIndex, type, size, data, context, more));
                   });
}

int CPack::enumerateRec(tPackEnumerateProc callback, void* context) { return enumerate(true, callback, context); }

int CPack::enumerateList(tPackEnumerateProc callback, void* context) { return enumerate(false, callback, context); }

// ---- Record items

int CPack::hasKey(unsigned key, int* has) {
  unsigned char found = 0;
  if (m_contents && !upkRecHasKey(m_contents, key, &found)) return 0;
  *has = found;
  return 1;
}

int CPack::countItems(unsigned* count) {
  *count = 0;
  return !m_contents || upkCountItems(m_contents, count);
}

int CPack::getIndKey(unsigned index, unsigned* key) {
  return requireContents() && upkRecGetIndKey(m_contents, index, key);
}

int CPack::getItemInfo(unsigned key, unsigned* type, unsigned* size) {
  if (!m_contents) return uerNoError(kcomsErrNoContents);
  return upkRecGetItemInfo(m_contents, key, type, size);
}

int CPack::deleteItem(unsigned key) { return requireContents() && upkRecDeleteItem(m_contents, key); }

int CPack::deleteIndItem(unsigned index) { return requireContents() && upkListDeleteItem(m_contents, index); }

int CPack::putBool(unsigned key, int value) {
  return ensureContents(upkNewRec) && upkRecPutBool(m_contents, key, value);
}

int CPack::putLong(unsigned key, int value) {
  return ensureContents(upkNewRec) && upkRecPutLong(m_contents, key, value);
}

int CPack::putUInt64(unsigned key, const unsigned long long& value) {
  return ensureContents(upkNewRec) && upkRecPutInt64(m_contents, key, int64(value));
}

int CPack::putDouble(unsigned key, const double& value) {
  return ensureContents(upkNewRec) && upkRecPutDouble(m_contents, key, value);
}

int CPack::putString(unsigned key, const CXString& text) {
  return ensureContents(upkNewRec) && upkRecPutCXString(m_contents, key, text);
}

int CPack::putIsoString(unsigned key, uisString255* text) {
  return ensureContents(upkNewRec) && upkRecPutIsoString(m_contents, key, text);
}

int CPack::putGUID(unsigned key, const _GUID& value) {
  return ensureContents(upkNewRec) && upkRecPutGUID(m_contents, key, value);
}

int CPack::putByteArray(unsigned key, unsigned char* bytes, unsigned count) {
  return putItemPtr(key, "Byte"_4cc, bytes, count);
}

int CPack::putLongArray(unsigned key, int* values, unsigned count) {
  const u64 size = u64(count) * sizeof(int32);
  if (size > kommMaxHandleSize) return uerNoError(kOutOfMemory);
  return putItemPtr(key, "Long"_4cc, reinterpret_cast<const unsigned char*>(values), u32(size));
}

int CPack::putPack(unsigned key, IPack* nested) {
  return ensureContents(upkNewRec) && withNestedBytes(nested, [&](const void* bytes, u32 size) {
           return upkRecPutPackPtr(m_contents, key, bytes, size);
         });
}

int CPack::putItemPtr(unsigned key, unsigned type, const unsigned char* data, unsigned size) {
  return ensureContents(upkNewRec) && upkRecPutPtr(m_contents, key, type, data, size);
}

int CPack::getBool(unsigned key, int* value) {
  unsigned char byte = 0;
  if (!requireContents() || !upkRecGetBool(m_contents, key, &byte)) return 0;
  *value = byte;
  return 1;
}

int CPack::getLong(unsigned key, int* value) { return requireContents() && upkRecGetLong(m_contents, key, value); }

int CPack::getUInt64(unsigned key, unsigned long long* value) {
  static_assert(sizeof *value == sizeof(int64));
  return requireContents() && upkRecGetInt64(m_contents, key, reinterpret_cast<int64*>(value));
}

int CPack::getDouble(unsigned key, double* value) {
  return requireContents() && upkRecGetDouble(m_contents, key, value);
}

int CPack::getString(unsigned key, CXString* text) {
  return requireContents() && upkRecGetCXString(m_contents, key, text);
}

int CPack::getGUID(unsigned key, _GUID* value) { return requireContents() && upkRecGetGUID(m_contents, key, value); }

int CPack::getByteArray(unsigned key, unsigned char* buffer, unsigned* size) {
  return getItemPtr(key, nullptr, buffer, size);
}

int CPack::getLongArray(unsigned key, int* values, unsigned* count) {
  u32 type = 0, size = 0;
  const unsigned char* data = nullptr;
  // One lookup of the item: its elements widen from where they lie.
  if (!requireContents() || !upkRecGetItemView(m_contents, key, &type, &size, &data)) return 0;
  const tArrayType* const array = arrayTypeOf(type);
  if (!array) return uerNoError(kcomsErrInvalidArgument);
  const u32 elements = size / array->width;
  if (values) {
    const u32 filled = std::min(elements, *count);
    for (u32 i = 0; i < filled; ++i) values[i] = array->widen(data + size_t(i) * array->width);
  }
  *count = elements;
  return 1;
}

int CPack::getPack(unsigned key, IPack** nested) {
  if (!nested) return uerNoError(kMalformed);
  unsigned char** contents = nullptr;
  return requireContents() && upkRecGetPack(m_contents, key, &contents) && handOut(contents, nested, kOutOfMemory);
}

int CPack::getItemPtr(unsigned key, unsigned* type, unsigned char* buffer, unsigned* size) {
  u32 itemType = 0, itemSize = 0;
  const unsigned char* data = nullptr;
  // One lookup of the item: its first bytes are copied from where they lie.
  if (!requireContents() || !upkRecGetItemView(m_contents, key, &itemType, &itemSize, &data)) return 0;
  const u32 copied = buffer ? std::min(itemSize, u32(*size)) : 0;
  if (copied) std::memcpy(buffer, data, copied);
  *size = itemSize;
  if (type) *type = itemType;
  return 1;
}

// ---- List items

int CPack::insertPack(unsigned index, IPack* nested) {
  return ensureContents(upkNewList) && withNestedBytes(nested, [&](const void* bytes, u32 size) {
           return upkListInsertPackPtr(m_contents, index, bytes, size);
         });
}

int CPack::insertPtr(unsigned index, unsigned type, const unsigned char* data, unsigned size) {
  return ensureContents(upkNewList) && upkListInsertPtr(m_contents, index, type, data, size);
}

int CPack::appendString(const CXString& text) {
  return ensureContents(upkNewList) && upkListAppendString(m_contents, text);
}

int CPack::appendPtr(unsigned type, const unsigned char* data, unsigned size) {
  return ensureContents(upkNewList) && upkListAppendPtr(m_contents, type, data, size);
}

int CPack::appendPack(IPack* nested) {
  return ensureContents(upkNewList) && withNestedBytes(nested, [&](const void* bytes, u32 size) {
           return upkListAppendPackPtr(m_contents, bytes, size);
         });
}

int CPack::appendIsoStringList(uisString255* const* strings, unsigned count) {
  return ensureContents(upkNewList) && upkListAppendIsoStringList(m_contents, strings, count);
}

int CPack::getIndPtr(unsigned index, unsigned* type, unsigned char* buffer, unsigned* size) {
  if (!size) return uerNoError(kMalformed);
  u32 itemType = 0;
  if (!requireContents() || !upkListGetIndPtr(m_contents, index, &itemType, buffer, size)) return 0;
  if (type) *type = itemType;
  return 1;
}

int CPack::getIndPack(unsigned index, IPack** nested) {
  if (!nested) return uerNoError(kMalformed);
  unsigned char** contents = nullptr;
  return requireContents() && upkListGetIndPack(m_contents, index, &contents) &&
         handOut(contents, nested, kOutOfMemory);
}

int CPack::getIndString(unsigned index, CXString* text) {
  *text = CXString();
  u32 type = 0, size = 0;
  if (!requireContents() || !upkListGetIndPtr(m_contents, index, &type, nullptr, &size)) return 0;
  if (size == 0) return 1;
  unsigned char** data = nullptr;
  if ((type != kUnicodeType && type != kTextType) || !upkListGetIndHdl(m_contents, index, &type, &data)) return 0;
  if (type == kUnicodeType) {
    text->setUChars(reinterpret_cast<const u16*>(*data), size / sizeof(u16), 0);
  } else {
    text->setChars(reinterpret_cast<const char*>(*data), size, static_cast<const char*>(nullptr));
  }
  ommDisposeHdl(data);
  return 1;
}
