// The relation tables of the catalog engine: a set of pairs (left ID,
// right ID) of record IDs that answers, for an ID of either side, the IDs
// paired with it. The catalog assigns records to categories through one
// ("RecordCategoryRelations": record ID left, category ID right).
//
// - IIDPairTable: the pairs one by one and the partners of one ID.
// - IIDPairTableExtension: the left IDs as a whole (the left projection),
//   the partners of many IDs into a caller's list, the pairs by position.
// - IIDPairTable2: how many pairs one right ID has.
//
// Adding a pair that is there, or removing one that is not, changes
// nothing and succeeds. Callers hold the catalog's lock: the read lock for
// lookups and counts, the write lock for changes. Results: 0, or
// kcomFailure with the error recorded. The slot orders below are the
// interfaces' contract.

#ifndef I_ID_PAIR_TABLE_H
#define I_ID_PAIR_TABLE_H

#include "IUnknown.h"

class IIDList;

// {7A70BCD7-9A4E-4DFD-97C2-E3C2250B6CBF}
inline constexpr _GUID IID_IIDPairTable = {
    0x7A70BCD7, 0x9A4E, 0x4DFD, {0x97, 0xC2, 0xE3, 0xC2, 0x25, 0x0B, 0x6C, 0xBF}};
// {EEB6CEE5-8CA5-4896-9AFC-F6B5BA181F26}
inline constexpr _GUID IID_IIDPairTableExtension = {
    0xEEB6CEE5, 0x8CA5, 0x4896, {0x9A, 0xFC, 0xF6, 0xB5, 0xBA, 0x18, 0x1F, 0x26}};
// {CBB01F7E-7304-44E1-ADD0-5FD9F0D3F754}
inline constexpr _GUID IID_IIDPairTable2 = {
    0xCBB01F7E, 0x7304, 0x44E1, {0xAD, 0xD0, 0x5F, 0xD9, 0xF0, 0xD3, 0xF7, 0x54}};

class IIDPairTable : public IUnknown {
 public:
  virtual tResultCode countEntries(int* count) = 0;
  virtual tResultCode putPair(int left, int right) = 0;
  virtual tResultCode removePair(int left, int right) = 0;
  // Every pair of the left, or right, ID.
  virtual tResultCode removeLeft(int left) = 0;
  virtual tResultCode removeRight(int right) = 0;
  // A new list of the partners of the ID; on failure *partners is null.
  virtual tResultCode getByLeftID(int left, IIDList** rights) = 0;
  virtual tResultCode getByRightID(int right, IIDList** lefts) = 0;
  // Pairs the ID with every ID of the list.
  virtual tResultCode putByLeftID(int left, IIDList* rights) = 0;
  virtual tResultCode putByRightID(IIDList* lefts, int right) = 0;

 protected:
  ~IIDPairTable() = default;
};

class IIDPairTableExtension : public IUnknown {
 public:
  // Adds to, or removes from, the list every ID that is the left ID of a
  // pair.
  virtual tResultCode mergeLeftProjection(IIDList* list) = 0;
  virtual tResultCode subtractLeftProjection(IIDList* list) = 0;
  // Adds the partners of each of the `count` IDs to the list.
  virtual tResultCode getByLeftIDs(const int* lefts, int count, IIDList* rights) = 0;
  virtual tResultCode getByRightIDs(const int* rights, int count, IIDList* lefts) = 0;
  // The pair at a position (from 0) in the order of the left IDs; a
  // position without a pair is 8010.
  virtual tResultCode getIndPair(int position, int* left, int* right) = 0;

 protected:
  ~IIDPairTableExtension() = default;
};

class IIDPairTable2 : public IUnknown {
 public:
  virtual tResultCode countByRightID(int right, unsigned* count) = 0;

 protected:
  ~IIDPairTable2() = default;
};

// The operations of each interface as X(name, parameters, arguments), in
// slot order, for classes that declare and forward them in one go.
// clang-format off
#define IIDPAIRTABLE_OPERATIONS(X)                                          \
  X(countEntries, (int* count), (count))                                    \
  X(putPair, (int left, int right), (left, right))                          \
  X(removePair, (int left, int right), (left, right))                       \
  X(removeLeft, (int left), (left))                                         \
  X(removeRight, (int right), (right))                                      \
  X(getByLeftID, (int left, IIDList** rights), (left, rights))              \
  X(getByRightID, (int right, IIDList** lefts), (right, lefts))             \
  X(putByLeftID, (int left, IIDList* rights), (left, rights))               \
  X(putByRightID, (IIDList* lefts, int right), (lefts, right))
#define IIDPAIRTABLEEXTENSION_OPERATIONS(X)                                             \
  X(mergeLeftProjection, (IIDList* list), (list))                                       \
  X(subtractLeftProjection, (IIDList* list), (list))                                    \
  X(getByLeftIDs, (const int* lefts, int count, IIDList* rights), (lefts, count, rights)) \
  X(getByRightIDs, (const int* rights, int count, IIDList* lefts), (rights, count, lefts)) \
  X(getIndPair, (int position, int* left, int* right), (position, left, right))
#define IIDPAIRTABLE2_OPERATIONS(X) \
  X(countByRightID, (int right, unsigned* count), (right, count))
// clang-format on

#endif  // I_ID_PAIR_TABLE_H
