// The typed key and the forward iterator that every index of the catalog
// engine hands out (B-tree and sorted-array indexes alike), and
// IAdvancedIndex, the bulk removal that the B-tree indexes add.
//
// Results: 0, or kcomFailure with the error recorded. The slot order below
// is the interfaces' contract.

#ifndef I_INDEX_ITERATOR_H
#define I_INDEX_ITERATOR_H

#include "IIDList.h"
#include "OrvanTypes.h"

// {36085CCE-14FA-480C-9DBA-67C0BE1BF6D0}
inline constexpr _GUID IID_IIndexIterator = {
    0x36085CCE, 0x14FA, 0x480C, {0x9D, 0xBA, 0x67, 0xC0, 0xBE, 0x1B, 0xF6, 0xD0}};
// {63A8D728-52CC-498F-AE94-995C12D73E1B}
inline constexpr _GUID IID_IAdvancedIndex = {
    0x63A8D728, 0x52CC, 0x498F, {0xAE, 0x94, 0x99, 0x5C, 0x12, 0xD7, 0x3E, 0x1B}};

// What a key of tAnyIndexKey holds; the same numbers as the index types of
// the fields (tSortIndexType).
enum : u32 {
  kAnyIndexKeyUnsigned32 = 1,
  kAnyIndexKeySigned32 = 2,
  kAnyIndexKeyString = 3,
  kAnyIndexKeyReal = 4,
  kAnyIndexKeyUnsigned64 = 5,
  kAnyIndexKeySigned64 = 6,
};

// A key of any index, tagged with its kind. Signed keys travel as the same
// bits in the unsigned members.
struct tAnyIndexKey {
  u32 keyType;
  union {
    u32 integerKey;  // types 1 and 2
    u64 longKey;     // types 5 and 6
    double realKey;  // type 4
    struct {
      u8 bytes[512];
      u32 length;
    } stringKey;  // type 3: the string index's key bytes
  };
};

// Walks an index's entries in key order, then record-ID order. The index
// must not change while an iterator is in use.
class IIndexIterator : public IUnknown {
 public:
  // *more: 1 while entries remain.
  virtual tResultCode hasNext(int* more) = 0;
  // Delivers the next entry; fails when none remains.
  virtual tResultCode next(tAnyIndexKey* key, int* recordID) = 0;

 protected:
  ~IIndexIterator() = default;
};

class IAdvancedIndex : public IUnknown {
 public:
  // Removes every entry whose record ID `ids` does not hold.
  virtual tResultCode retainAll(IIDList* ids) = 0;

 protected:
  ~IAdvancedIndex() = default;
};

// The operations of each interface as X(name, parameters, arguments), in
// slot order, for classes that declare and forward them in one go.
// clang-format off
#define IINDEXITERATOR_OPERATIONS(X)                                 \
  X(hasNext, (int* more), (more))                                    \
  X(next, (tAnyIndexKey* key, int* recordID), (key, recordID))
#define IADVANCEDINDEX_OPERATIONS(X)                                 \
  X(retainAll, (IIDList* ids), (ids))
// clang-format on

#endif  // I_INDEX_ITERATOR_H
