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

class CMemUnsortedIDList : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new empty list with one reference, or null (nothing recorded).
  static CMemUnsortedIDList* newInstance();

  CMemUnsortedIDList();
  ~CMemUnsortedIDList() override;

  ORVAN_BEGIN_INTERFACE_PART(IUnsortedIDList, IUnsortedIDList)
#define CMEMUNSORTEDIDLIST_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  IUNSORTEDIDLIST_OPERATIONS(CMEMUNSORTEDIDLIST_DECLARE_OPERATION)
#undef CMEMUNSORTEDIDLIST_DECLARE_OPERATION
  ORVAN_END_INTERFACE_PART(IUnsortedIDList)

  ORVAN_BEGIN_INTERFACE_PART(IObjectPack, IObjectPack)
  int32 getPack(IPack** pack) override;
  int32 initFromPack(IPack* pack) override;
  ORVAN_END_INTERFACE_PART(IObjectPack)

 private:
  // Each operation of the part has a method of its name that returns the
  // operation's result code.
#define CMEMUNSORTEDIDLIST_DECLARE_METHOD(name, parameters, arguments) tResultCode name parameters;
  IUNSORTEDIDLIST_OPERATIONS(CMEMUNSORTEDIDLIST_DECLARE_METHOD)
#undef CMEMUNSORTEDIDLIST_DECLARE_METHOD

  // 1 when `position` names an ID, or with `orEnd` the place behind the
  // last; else 0 after error 11.
  int checkPosition(int position, bool orEnd) const;

  CIDHandle m_ids;
};

#endif  // CMEM_UNSORTED_ID_LIST_H
