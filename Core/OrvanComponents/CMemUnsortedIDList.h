// CMemUnsortedIDList: the in-memory unsorted record-ID list (IIDList.h),
// answering IUnsortedIDList and IObjectPack (pack form:
// doc/id_list_packs.md). Not creatable by class ID: the components factory
// makes it.
//
// The IDs stay in the order given, duplicates allowed; lookups search from
// the start. No lock: one thread uses a list at a time.

#ifndef CMEM_UNSORTED_ID_LIST_H
#define CMEM_UNSORTED_ID_LIST_H

#include "CIDHandle.h"
#include "COrvanTarget.h"
#include "IIDList.h"
#include "IObjectPack.h"

// The IUnsortedIDList operations as X(name, parameters, arguments); each has
// a method of the same name that returns the operation's result code.
// clang-format off
#define CMEMUNSORTEDIDLIST_OPERATIONS(X)                                                          \
  X(countIDs, (int* count), (count))                                                              \
  X(getIDs, (int start, int maxCount, int* ids, int* gotCount), (start, maxCount, ids, gotCount)) \
  X(insertID, (int id, int position), (id, position))                                             \
  X(appendIDs, (int* ids, int count), (ids, count))                                               \
  X(removeID, (int position), (position))                                                         \
  X(moveID, (int from, int to), (from, to))                                                       \
  X(removeAllIDs, (), ())                                                                         \
  X(copyFrom, (IUnknown* other), (other))                                                         \
  X(hasID, (int id, int* present, int* position), (id, present, position))
// clang-format on

class CMemUnsortedIDList : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new empty list with one reference, or null (nothing recorded).
  static CMemUnsortedIDList* newInstance();

  CMemUnsortedIDList();
  ~CMemUnsortedIDList() override;

  ORVAN_BEGIN_INTERFACE_PART(IUnsortedIDList, IUnsortedIDList)
#define CMEMUNSORTEDIDLIST_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  CMEMUNSORTEDIDLIST_OPERATIONS(CMEMUNSORTEDIDLIST_DECLARE_OPERATION)
#undef CMEMUNSORTEDIDLIST_DECLARE_OPERATION
  ORVAN_END_INTERFACE_PART(IUnsortedIDList)

  ORVAN_BEGIN_INTERFACE_PART(IObjectPack, IObjectPack)
  int32 getPack(IPack** pack) override;
  int32 initFromPack(IPack* pack) override;
  ORVAN_END_INTERFACE_PART(IObjectPack)

 private:
#define CMEMUNSORTEDIDLIST_DECLARE_METHOD(name, parameters, arguments) tResultCode name parameters;
  CMEMUNSORTEDIDLIST_OPERATIONS(CMEMUNSORTEDIDLIST_DECLARE_METHOD)
#undef CMEMUNSORTEDIDLIST_DECLARE_METHOD

  // 1 when `position` names an ID, or with `orEnd` the place behind the
  // last; else 0 after error 11.
  int checkPosition(int position, bool orEnd) const;

  CIDHandle m_ids;
};

#endif  // CMEM_UNSORTED_ID_LIST_H
