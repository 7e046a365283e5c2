// The typed package (COrvanPackage.h): item walks that never leave the
// buffer, typed reads and writes, and the byte-order conversion. The
// package is kept in the host's order, its words loaded as they lie and
// swapped with the base library's swappers (ValueHelpers.h).

#include "COrvanPackage.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "CXString.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IPack.h"
#include "ValueHelpers.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "upkPack.h"
#include "xmlPackXML.h"

namespace {

constexpr int kUnknownData = 28;
constexpr int kWrongFormat = 1003;

constexpr u32 kRecord = "reco"_4cc;
constexpr u32 kList = "list"_4cc;
constexpr u32 kBool = "Bool"_4cc;
constexpr u32 kByte = "Byte"_4cc;
constexpr u32 kShort = "Shrt"_4cc;
constexpr u32 kLong = "Long"_4cc;
constexpr u32 kLong64 = "Lo64"_4cc;
constexpr u32 kDouble = "Dble"_4cc;
constexpr u32 kGuid = "gUid"_4cc;
constexpr u32 kUnicode = "UChr"_4cc;
constexpr u32 kText = "text"_4cc;
constexpr u32 kKnownTypes[] = {kBool, kByte, kShort, kLong, kLong64, kDouble, kGuid, kUnicode, kText, kList, kRecord};

constexpr u32 kAppend = 0xFFFFFFFF;

u32 read32(const unsigned char* at) {
  u32 value;
  std::memcpy(&value, at, 4);
  return value;
}

void write32(unsigned char* at, u32 value) { std::memcpy(at, &value, 4); }

bool isKnownType(u32 type) { return std::find(std::begin(kKnownTypes), std::end(kKnownTypes), type) != std::end(kKnownTypes); }

u64 padded(u32 size) { return (u64(size) + 3) & ~u64(3); }

// Reverses each `unit`-byte unit of the data (a rest shorter than a unit is
// left alone).
void reverseUnits(unsigned char* data, u32 size, u32 unit) {
  for (u32 at = 0; at + unit <= size; at += unit) std::reverse(data + at, data + at + unit);
}

bool swapData(u32 type, unsigned char* data, u32 size, bool toHost, u32 depth);

// The count and items of a record or list; `data` follows the tag.
bool swapItems(bool record, unsigned char* data, u32 size, bool toHost, u32 depth) {
  if (depth > kupkMaxNesting) return uerNoError(kWrongFormat);
  if (size < 4) return true;
  if (toHost) write32(data, swap32(read32(data)));
  const u32 count = read32(data);
  const u32 header = record ? 12 : 8;
  u64 offset = 4;
  for (u32 i = 0; i < count && offset + header <= size; ++i) {
    unsigned char* item = data + offset;
    const u32 rawSize = toHost ? swap32(read32(item)) : read32(item);
    const u64 end = offset + header + padded(rawSize);
    if (end > size) break;
    if (toHost) {
      for (u32 word = 0; word < header; word += 4) write32(item + word, swap32(read32(item + word)));
    }
    if (!swapData(read32(item + header - 4), item + header, rawSize, toHost, depth)) return false;
    if (!toHost) {
      for (u32 word = 0; word < header; word += 4) write32(item + word, swap32(read32(item + word)));
    }
    offset = end;
  }
  if (!toHost) write32(data, swap32(read32(data)));
  return true;
}

bool swapData(u32 type, unsigned char* data, u32 size, bool toHost, u32 depth) {
  switch (type) {
    case kDouble:
    case kLong64:
      reverseUnits(data, size, 8);
      return true;
    case kLong:
      reverseUnits(data, size, 4);
      return true;
    case kShort:
    case kUnicode:
      reverseUnits(data, size, 2);
      return true;
    case kGuid:
      for (u32 at = 0; at + 16 <= size; at += 16) {
        std::reverse(data + at, data + at + 4);
        std::reverse(data + at + 4, data + at + 6);
        std::reverse(data + at + 6, data + at + 8);
      }
      return true;
    case kList:
    case kRecord:
      return swapItems(type == kRecord, data, size, toHost, depth + 1);
    default:
      return true;
  }
}

// A whole package: the tag first on the way in, last on the way out.
bool swapPackage(std::vector<unsigned char>& bytes, bool toHost) {
  if (bytes.size() < 4) return false;
  if (toHost) write32(bytes.data(), swap32(read32(bytes.data())));
  const u32 tag = read32(bytes.data());
  if (!swapData(tag, bytes.data() + 4, u32(bytes.size() - 4), toHost, 0)) return false;
  if (!toHost) write32(bytes.data(), swap32(read32(bytes.data())));
  return true;
}

std::mutex& packageLock() {
  static std::mutex lock;
  return lock;
}

std::vector<unsigned char> makeItem(bool record, u32 key, u32 type, const void* data, u32 size) {
  const u32 header = record ? 12 : 8;
  std::vector<unsigned char> item(header + padded(size), 0);
  write32(item.data(), size);
  if (record) write32(item.data() + 4, key);
  write32(item.data() + header - 4, type);
  if (size) std::memcpy(item.data() + header, data, size);
  return item;
}

}  // namespace

COrvanPackage::COrvanPackage() : CObjectHeap("OrvanPackage") {}

COrvanPackage::~COrvanPackage() = default;

void COrvanPackage::reset() {
  const std::lock_guard guard(packageLock());
  m_bytes.reset();
}

// ---- Making and exporting

int COrvanPackage::initializeAsRecord() {
  m_bytes = std::vector<unsigned char>(8, 0);
  write32(m_bytes->data(), kRecord);
  return 1;
}

int COrvanPackage::initializeAsList() {
  m_bytes = std::vector<unsigned char>(8, 0);
  write32(m_bytes->data(), kList);
  return 1;
}

int COrvanPackage::initializeFromData(const void* bytes, u32 size) {
  if (!bytes || size < 4) return 0;
  const auto* begin = static_cast<const unsigned char*>(bytes);
  std::vector<unsigned char> copy(begin, begin + size);
  // The copy is converted aside and taken only when it is sound, so a
  // rejected input leaves the package as it was.
  const u32 tag = read32(copy.data());
  if (!isKnownType(tag)) {
    if (!isKnownType(swap32(tag))) return uerNoError(kUnknownData);
    if (!swapPackage(copy, true)) return 0;
  }
  m_bytes = std::move(copy);
  return 1;
}

int COrvanPackage::initializeFromPack(IPack* pack) {
  unsigned size = 0;
  const unsigned char* data = nullptr;
  if (!pack || comFailed(pack->getSize(&size)) || comFailed(pack->getPtr(&data))) return 0;
  const int done = initializeFromData(data, size);
  pack->releasePtr();
  return done;
}

int COrvanPackage::initializeFromString(const CXString& xml) {
  const char* utf8 = xml.getCharBuf();
  unsigned char** pack = nullptr;
  if (!utf8 || !xmlBufferToPack(utf8, int(std::strlen(utf8)), &pack)) return 0;
  const int done = initializeFromData(*pack, ommGetHdlSize(pack));
  upkDispose(pack);
  return done;
}

int COrvanPackage::getInfo(u32* tag, u32* size) const {
  if (!m_bytes || m_bytes->size() < 4) return 0;
  *tag = read32(m_bytes->data());
  *size = u32(m_bytes->size() - 4);
  return 1;
}

int COrvanPackage::getDataSize(u32* size) const {
  *size = m_bytes ? u32(m_bytes->size()) : 0;
  return 1;
}

int COrvanPackage::countItems(u32* items) const {
  if (!isKind(kRecord) && !isKind(kList)) return 0;
  *items = count();
  return 1;
}

int COrvanPackage::getData(void* buffer, u32 maximum, tPackByteOrder order) const {
  if (!m_bytes || !buffer) return 0;
  std::vector<unsigned char> copy = *m_bytes;
  if (order == 0 && !swapPackage(copy, false)) return 0;
  std::memcpy(buffer, copy.data(), std::min<size_t>(maximum, copy.size()));
  return 1;
}

int COrvanPackage::getData(unsigned char*** handle) const {
  if (!m_bytes) return 0;
  return ummNewHdlFromPtr(m_bytes->data(), u32(m_bytes->size()), handle);
}

int COrvanPackage::getData(IPack** pack) const {
  if (!m_bytes) return 0;
  IPack* made = nullptr;
  if (comFailed(createPackInstance(&made))) return 0;
  if (comFailed(made->readFromBuffer(m_bytes->data(), unsigned(m_bytes->size())))) {
    made->Release();
    return 0;
  }
  *pack = made;
  return 1;
}

int COrvanPackage::getAsXML(CXString* text, int) const {
  unsigned char** handle = nullptr;
  if (!getData(&handle)) return 0;
  IDataStream* stream = nullptr;
  int done = 0;
  u64 size = 0;
  if (!comFailed(createMemoryStreamInstance(&stream)) && xmlPackToXMLDataStream(handle, 0, 1, stream) &&
      stream->getSize(&size) >= 0 && stream->setPos(0) >= 0) {
    std::string bytes(size_t(size), '\0');
    if (stream->read(bytes.data(), size) >= 0) {
      text->setChars(bytes.data(), u32(bytes.size()), nullptr);
      done = 1;
    }
  }
  if (stream) stream->Release();
  ommDisposeHdl(handle);
  return done;
}

int COrvanPackage::swap(int toHost) {
  if (!m_bytes) return 0;
  std::vector<unsigned char> copy = *m_bytes;
  if (!swapPackage(copy, toHost != 0)) return 0;
  m_bytes = std::move(copy);
  return 1;
}

// ---- Walking the items

bool COrvanPackage::isKind(u32 tag) const { return m_bytes && m_bytes->size() >= 8 && read32(m_bytes->data()) == tag; }

u32 COrvanPackage::count() const { return read32(m_bytes->data() + 4); }

// The first item, of at most `count` items, that `wanted(index, item)`
// accepts; none when the package is no record or list or an item up to it
// does not lie wholly in the buffer. *intact tells whether the walk met only
// whole items of a record or list.
template <class Wanted>
std::optional<COrvanPackage::Item> COrvanPackage::findItem(Wanted wanted, bool* intact) const {
  *intact = false;
  const bool record = isKind(kRecord);
  if (!record && !isKind(kList)) return std::nullopt;
  const u32 header = record ? 12 : 8;
  const u32 items = count();
  u64 offset = 8;
  for (u32 i = 0; i < items; ++i) {
    if (offset + header > m_bytes->size()) return std::nullopt;
    const unsigned char* at = m_bytes->data() + offset;
    const u64 end = offset + header + padded(read32(at));
    if (end > m_bytes->size()) return std::nullopt;
    const Item item{u32(offset), u32(offset + header), u32(end), record ? read32(at + 4) : 0, read32(at + header - 4),
                    read32(at)};
    if (wanted(i, item)) {
      *intact = true;
      return item;
    }
    offset = end;
  }
  *intact = true;
  return std::nullopt;
}

std::optional<COrvanPackage::Item> COrvanPackage::findIndex(u32 index) const {
  bool intact = false;
  return findItem([index](u32 i, const Item&) { return i == index; }, &intact);
}

std::optional<COrvanPackage::Item> COrvanPackage::findKey(u32 key, bool* intact) const {
  bool whole = false;
  if (!intact) intact = &whole;
  *intact = false;
  if (!isKind(kRecord)) return std::nullopt;
  return findItem([key](u32, const Item& item) { return item.key == key; }, intact);
}

bool COrvanPackage::allItemsWhole() const {
  bool intact = false;
  findItem([](u32, const Item&) { return false; }, &intact);
  return intact;
}

int COrvanPackage::copyData(const std::optional<Item>& item, u32 type, void* buffer, u32 maximum) const {
  if (!item || item->type != type || item->size < maximum) return 0;
  std::memcpy(buffer, m_bytes->data() + item->dataOffset, maximum);
  return 1;
}

int COrvanPackage::readText(const std::optional<Item>& item, CXString* text) const {
  if (!item) return 0;
  const unsigned char* data = m_bytes->data() + item->dataOffset;
  if (item->type == kUnicode) {
    std::vector<unsigned short> units(item->size / 2);
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
    text->setUChars(units.data(), u32(units.size()), 0);
    return 1;
  }
  if (item->type == kText) {
    text->setChars(reinterpret_cast<const char*>(data), item->size, nullptr);
    return 1;
  }
  return 0;
}

int COrvanPackage::readUString(const std::optional<Item>& item, u16** text) const {
  CXString read;
  return readText(item, &read) && read.getNewUString(text);
}

int COrvanPackage::readCString(const std::optional<Item>& item, char* buffer, u32 bufferSize) const {
  CXString read;
  return readText(item, &read) && read.getChars(buffer, bufferSize);
}

int COrvanPackage::readPackage(const std::optional<Item>& item, COrvanPackage* package) const {
  if (!item || !package) return 0;
  std::vector<unsigned char> bytes(u64(item->size) + 4);
  write32(bytes.data(), item->type);
  if (item->size) std::memcpy(bytes.data() + 4, m_bytes->data() + item->dataOffset, item->size);
  return package->initializeFromData(bytes.data(), u32(bytes.size()));
}

int COrvanPackage::splice(u32 from, u32 to, const std::vector<unsigned char>& item, int countChange) {
  std::vector<unsigned char> rebuilt;
  rebuilt.reserve(m_bytes->size() - (to - from) + item.size());
  rebuilt.insert(rebuilt.end(), m_bytes->begin(), m_bytes->begin() + from);
  rebuilt.insert(rebuilt.end(), item.begin(), item.end());
  rebuilt.insert(rebuilt.end(), m_bytes->begin() + to, m_bytes->end());
  write32(rebuilt.data() + 4, u32(int64(count()) + countChange));
  m_bytes = std::move(rebuilt);
  return 1;
}

// ---- Record packages

int COrvanPackage::hasItem(u32 key, int* has) const {
  bool intact = false;
  *has = findKey(key, &intact).has_value();
  return intact;
}

int COrvanPackage::getItemInfo(u32 key, u32* type, u32* size) const {
  const std::optional<Item> item = findKey(key);
  if (!item) return 0;
  *type = item->type;
  *size = item->size;
  return 1;
}

int COrvanPackage::getIndKey(u32 index, u32* key) const {
  if (!isKind(kRecord)) return 0;
  const std::optional<Item> item = findIndex(index);
  if (!item) return 0;
  *key = item->key;
  return 1;
}

int COrvanPackage::getItemData(u32 key, u32 type, void* buffer, u32 maximum) const {
  return copyData(findKey(key), type, buffer, maximum);
}

int COrvanPackage::getBool(u32 key, int* value) const {
  unsigned char byte = 0;
  if (!getItemData(key, kBool, &byte, 1)) return 0;
  *value = byte;
  return 1;
}

int COrvanPackage::getInt8(u32 key, int8_t* value) const { return getItemData(key, kByte, value, 1); }
int COrvanPackage::getInt16(u32 key, int16_t* value) const { return getItemData(key, kShort, value, 2); }
int COrvanPackage::getInt32(u32 key, int32* value) const { return getItemData(key, kLong, value, 4); }
int COrvanPackage::getInt64(u32 key, int64* value) const { return getItemData(key, kLong64, value, 8); }
int COrvanPackage::getFloat64(u32 key, double* value) const { return getItemData(key, kDouble, value, 8); }
int COrvanPackage::getGuid(u32 key, _GUID* value) const { return getItemData(key, kGuid, value, 16); }

int COrvanPackage::getInt32Array(u32 key, CStdArray<int>* values) const {
  const std::optional<Item> item = findKey(key);
  if (!item) return 0;
  if (item->type != kLong) return uerNoError(kWrongFormat);
  const u32 entries = item->size / 4;
  if (!values->initialize(entries)) return 0;
  if (entries) std::memcpy(values->elements, m_bytes->data() + item->dataOffset, u64(entries) * 4);
  return 1;
}

int COrvanPackage::getUString(u32 key, u16** text) const { return readUString(findKey(key), text); }

int COrvanPackage::getCString(u32 key, char* buffer, u32 bufferSize) const {
  return readCString(findKey(key), buffer, bufferSize);
}

int COrvanPackage::getPackage(u32 key, COrvanPackage* package) const { return readPackage(findKey(key), package); }

int COrvanPackage::putItemData(u32 key, u32 type, const void* data, u32 size) {
  if (!isKind(kRecord) || (size && !data) || padded(size) + 12 + m_bytes->size() > 0xFFFFFFFFu) return 0;
  bool intact = false;
  const std::optional<Item> old = findKey(key, &intact);
  if (!intact) return 0;
  const std::vector<unsigned char> item = makeItem(true, key, type, data, size);
  if (!old) {
    const u32 end = u32(m_bytes->size());
    return splice(end, end, item, 1);
  }
  return splice(old->offset, old->end, item, 0);
}

int COrvanPackage::putBool(u32 key, int value) {
  const unsigned char byte = static_cast<unsigned char>(value);
  return putItemData(key, kBool, &byte, 1);
}

int COrvanPackage::putInt8(u32 key, int8_t value) { return putItemData(key, kByte, &value, 1); }
int COrvanPackage::putInt16(u32 key, int16_t value) { return putItemData(key, kShort, &value, 2); }
int COrvanPackage::putInt32(u32 key, int32 value) { return putItemData(key, kLong, &value, 4); }
int COrvanPackage::putInt64(u32 key, int64 value) { return putItemData(key, kLong64, &value, 8); }
int COrvanPackage::putFloat64(u32 key, double value) { return putItemData(key, kDouble, &value, 8); }
int COrvanPackage::putGuid(u32 key, const _GUID& value) { return putItemData(key, kGuid, &value, 16); }

int COrvanPackage::putUString(u32 key, const u16* text) {
  if (!text) return 0;
  return putItemData(key, kUnicode, text, uStringLength(text) * 2);
}

int COrvanPackage::putCString(u32 key, const char* text) {
  CXString converted;
  return text && putUString(key, converted.setFromUTF8(text) ? converted.getUCharPtrReadOnlyTerminated() : nullptr);
}

int COrvanPackage::putPackage(u32 key, const COrvanPackage& package) {
  if (!package.m_bytes) return 0;
  const std::vector<unsigned char> nested = *package.m_bytes;
  return putItemData(key, read32(nested.data()), nested.data() + 4, u32(nested.size() - 4));
}

int COrvanPackage::deleteItem(u32 key) {
  bool intact = false;
  const std::optional<Item> item = findKey(key, &intact);
  return intact && (!item || splice(item->offset, item->end, {}, -1));
}

// ---- List packages

int COrvanPackage::getItemInfoAt(u32 index, u32* type, u32* size) const {
  if (!isKind(kList)) return 0;
  const std::optional<Item> item = findIndex(index);
  if (!item) return 0;
  *type = item->type;
  *size = item->size;
  return 1;
}

int COrvanPackage::getItemDataAt(u32 index, u32 type, void* buffer, u32 maximum) const {
  if (!isKind(kList)) return 0;
  return copyData(findIndex(index), type, buffer, maximum);
}

int COrvanPackage::getBoolAt(u32 index, int* value) const {
  unsigned char byte = 0;
  if (!getItemDataAt(index, kBool, &byte, 1)) return 0;
  *value = byte;
  return 1;
}

int COrvanPackage::getInt8At(u32 index, int8_t* value) const { return getItemDataAt(index, kByte, value, 1); }
int COrvanPackage::getInt16At(u32 index, int16_t* value) const { return getItemDataAt(index, kShort, value, 2); }
int COrvanPackage::getInt32At(u32 index, int32* value) const { return getItemDataAt(index, kLong, value, 4); }
int COrvanPackage::getInt64At(u32 index, int64* value) const { return getItemDataAt(index, kLong64, value, 8); }
int COrvanPackage::getFloat64At(u32 index, double* value) const { return getItemDataAt(index, kDouble, value, 8); }
int COrvanPackage::getGuidAt(u32 index, _GUID* value) const { return getItemDataAt(index, kGuid, value, 16); }

int COrvanPackage::getUStringAt(u32 index, u16** text) const {
  return isKind(kList) && readUString(findIndex(index), text);
}

int COrvanPackage::getCStringAt(u32 index, char* buffer, u32 bufferSize) const {
  return isKind(kList) && readCString(findIndex(index), buffer, bufferSize);
}

int COrvanPackage::getPackageAt(u32 index, COrvanPackage* package) const {
  return isKind(kList) && readPackage(findIndex(index), package);
}

int COrvanPackage::putItemDataAt(u32 type, const void* data, u32 size, u32 index) {
  if (!isKind(kList) || (size && !data) || padded(size) + 8 + m_bytes->size() > 0xFFFFFFFFu) return 0;
  const std::vector<unsigned char> item = makeItem(false, 0, type, data, size);
  if (index == kAppend || index == count()) {
    if (!allItemsWhole()) return 0;
    const u32 end = u32(m_bytes->size());
    return splice(end, end, item, 1);
  }
  const std::optional<Item> before = index < count() ? findIndex(index) : std::nullopt;
  return before && splice(before->offset, before->offset, item, 1);
}

int COrvanPackage::putBoolAt(int value, u32 index) {
  const unsigned char byte = static_cast<unsigned char>(value);
  return putItemDataAt(kBool, &byte, 1, index);
}

int COrvanPackage::putInt8At(int8_t value, u32 index) { return putItemDataAt(kByte, &value, 1, index); }
int COrvanPackage::putInt16At(int16_t value, u32 index) { return putItemDataAt(kShort, &value, 2, index); }
int COrvanPackage::putInt32At(int32 value, u32 index) { return putItemDataAt(kLong, &value, 4, index); }
int COrvanPackage::putInt64At(int64 value, u32 index) { return putItemDataAt(kLong64, &value, 8, index); }
int COrvanPackage::putFloat64At(double value, u32 index) { return putItemDataAt(kDouble, &value, 8, index); }
int COrvanPackage::putGuidAt(const _GUID& value, u32 index) { return putItemDataAt(kGuid, &value, 16, index); }

int COrvanPackage::putUStringAt(const u16* text, u32 index) {
  if (!text) return 0;
  return putItemDataAt(kUnicode, text, uStringLength(text) * 2, index);
}

int COrvanPackage::putCStringAt(const char* text, u32 index) {
  CXString converted;
  return text && putUStringAt(converted.setFromUTF8(text) ? converted.getUCharPtrReadOnlyTerminated() : nullptr, index);
}

int COrvanPackage::putPackageAt(const COrvanPackage& package, u32 index) {
  if (!package.m_bytes) return 0;
  const std::vector<unsigned char> nested = *package.m_bytes;
  return putItemDataAt(read32(nested.data()), nested.data() + 4, u32(nested.size() - 4), index);
}

int COrvanPackage::deleteItemAt(u32 index) {
  if (!isKind(kList)) return 0;
  const std::optional<Item> item = findIndex(index);
  return item && splice(item->offset, item->end, {}, -1);
}
