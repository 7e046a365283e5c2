// COrvanPackage: a self-contained pack in one owned byte buffer, in host
// byte order, with typed reads and writes by key (record packages) and by
// index (list packages), byte-order conversion of the whole buffer, and
// conversion to and from IPack objects, memory handles and pack XML. It works
// on the bytes directly; the Java bridge keeps one per Java pack object.
//
// Every operation returns 1 for success and 0 for failure. Failures record
// no error except: 28 for data that start with no known type code in either
// byte order, 1003 for getInt32Array on an item of another type and for
// packages nested deeper than kupkMaxNesting. Bytes may come from anywhere:
// an item counts only when it lies wholly inside the buffer, and a lookup
// that meets an item running past the end fails.
//
// One package is used by one thread at a time; only reset takes the
// process-wide package lock.

#ifndef C_ORVAN_PACKAGE_H
#define C_ORVAN_PACKAGE_H

#include <cstdint>
#include <optional>
#include <vector>

#include "CObjectHeap.h"
#include "CStdArray.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class CXString;
class IPack;

// getData's byte order: 0 the other order than the host's, any other value
// host order.
using tPackByteOrder = int;

class COrvanPackage : public virtual CObjectHeap {
 public:
  COrvanPackage();
  ~COrvanPackage() override;
  // Frees the buffer; size 0.
  void reset() override;

  // ---- Making and exporting

  int initializeAsRecord();
  int initializeAsList();
  // A copy of the bytes, converted into host order when they are in the
  // other order. Fewer than 4 bytes fail without an error; any failure
  // leaves the package as it was.
  int initializeFromData(const void* bytes, u32 size);
  int initializeFromPack(IPack* pack);
  // Pack XML text; invalid text leaves the package unchanged.
  int initializeFromString(const CXString& xml);
  // The tag and the size after it.
  int getInfo(u32* tag, u32* size) const;
  // Always succeeds; 0 without a buffer.
  int getDataSize(u32* size) const;
  int countItems(u32* count) const;
  // Copies the first min(maximum, size) bytes in the order asked for.
  int getData(void* buffer, u32 maximum, tPackByteOrder order) const;
  // A new memory handle (the caller disposes of it) holding the bytes.
  int getData(unsigned char*** handle) const;
  // A new pack (one reference for the caller) holding the bytes.
  int getData(IPack** pack) const;
  int getAsXML(CXString* text, int reserved) const;
  // toHost non-zero: the buffer is in the other order and ends in host
  // order; 0 the reverse. A failure leaves the buffer unchanged.
  int swap(int toHost);

  // ---- Record packages

  // *has 1 when an item has the key; a package that is no record fails.
  int hasItem(u32 key, int* has) const;
  int getItemInfo(u32 key, u32* type, u32* size) const;
  int getIndKey(u32 index, u32* key) const;
  // Copies min(data size, maximum) bytes of an item of exactly `type` whose
  // data hold at least `maximum` bytes.
  int getItemData(u32 key, u32 type, void* buffer, u32 maximum) const;
  int getBool(u32 key, int* value) const;
  int getInt8(u32 key, int8_t* value) const;
  int getInt16(u32 key, int16_t* value) const;
  int getInt32(u32 key, int32* value) const;
  int getInt64(u32 key, int64* value) const;
  int getFloat64(u32 key, double* value) const;
  int getGuid(u32 key, _GUID* value) const;
  int getInt32Array(u32 key, CStdArray<int>* values) const;
  // A new terminated UTF-16 text ('UChr' or 'text' item), freed by the
  // caller with uStringDispose.
  int getUString(u32 key, u16** text) const;
  int getCString(u32 key, char* buffer, u32 bufferSize) const;
  // Initialises `package` from the item's type word and data.
  int getPackage(u32 key, COrvanPackage* package) const;
  int putItemData(u32 key, u32 type, const void* data, u32 size);
  int putBool(u32 key, int value);
  int putInt8(u32 key, int8_t value);
  int putInt16(u32 key, int16_t value);
  int putInt32(u32 key, int32 value);
  int putInt64(u32 key, int64 value);
  int putFloat64(u32 key, double value);
  int putGuid(u32 key, const _GUID& value);
  int putUString(u32 key, const u16* text);
  int putCString(u32 key, const char* text);
  int putPackage(u32 key, const COrvanPackage& package);
  // Succeeds, changing nothing, when no item has the key.
  int deleteItem(u32 key);

  // ---- List packages (indexes from 0)

  int getItemInfoAt(u32 index, u32* type, u32* size) const;
  int getItemDataAt(u32 index, u32 type, void* buffer, u32 maximum) const;
  int getBoolAt(u32 index, int* value) const;
  int getInt8At(u32 index, int8_t* value) const;
  int getInt16At(u32 index, int16_t* value) const;
  int getInt32At(u32 index, int32* value) const;
  int getInt64At(u32 index, int64* value) const;
  int getFloat64At(u32 index, double* value) const;
  int getGuidAt(u32 index, _GUID* value) const;
  int getUStringAt(u32 index, u16** text) const;
  int getCStringAt(u32 index, char* buffer, u32 bufferSize) const;
  int getPackageAt(u32 index, COrvanPackage* package) const;
  // Inserts before the item at `index`; the count or 0xFFFFFFFF appends.
  int putItemDataAt(u32 type, const void* data, u32 size, u32 index);
  int putBoolAt(int value, u32 index);
  int putInt8At(int8_t value, u32 index);
  int putInt16At(int16_t value, u32 index);
  int putInt32At(int32 value, u32 index);
  int putInt64At(int64 value, u32 index);
  int putFloat64At(double value, u32 index);
  int putGuidAt(const _GUID& value, u32 index);
  int putUStringAt(const u16* text, u32 index);
  int putCStringAt(const char* text, u32 index);
  int putPackageAt(const COrvanPackage& package, u32 index);
  int deleteItemAt(u32 index);

 private:
  // One item: where its header starts, where its data start, and where the
  // next item starts (all inside the buffer).
  struct Item {
    u32 offset;
    u32 dataOffset;
    u32 end;
    u32 key;
    u32 type;
    u32 size;
  };

  bool isKind(u32 tag) const;
  template <class Wanted>
  std::optional<Item> findItem(Wanted wanted, bool* intact) const;
  // *intact (may be null) tells whether the lookup met only whole items.
  std::optional<Item> findKey(u32 key, bool* intact = nullptr) const;
  bool allItemsWhole() const;
  std::optional<Item> findIndex(u32 index) const;
  int copyData(const std::optional<Item>& item, u32 type, void* buffer, u32 maximum) const;
  int readText(const std::optional<Item>& item, CXString* text) const;
  int readUString(const std::optional<Item>& item, u16** text) const;
  int readCString(const std::optional<Item>& item, char* buffer, u32 bufferSize) const;
  int readPackage(const std::optional<Item>& item, COrvanPackage* package) const;
  // Replaces the bytes from `from` to `to` by `item` (header and padded
  // data) and adds `countChange` to the count.
  int splice(u32 from, u32 to, const std::vector<unsigned char>& item, int countChange);
  u32 count() const;

  std::optional<std::vector<unsigned char>> m_bytes;
};

#endif  // C_ORVAN_PACKAGE_H
