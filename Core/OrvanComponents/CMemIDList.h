// CMemIDList: the in-memory sorted record-ID list (IIDList.h), answering
// IIDList and IObjectPack (pack form: doc/id_list_packs.md). Not creatable
// by class ID: the components factory makes it.
//
// The IDs ascend by signed value; lookups are binary searches, and a single
// insert or removal moves the IDs behind it once. Other lists are read
// through their interface, in pieces, so that a file-based list is never
// read whole by intersect, subtract or merge. No lock: one thread uses a
// list at a time.

#ifndef CMEM_ID_LIST_H
#define CMEM_ID_LIST_H

#include "CIDHandle.h"
#include "COrvanTarget.h"
#include "IIDList.h"
#include "IObjectPack.h"

class CMemIDList : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new empty list with one reference, or null (nothing recorded).
  static CMemIDList* newInstance();

  CMemIDList();
  ~CMemIDList() override;

  // Replaces the IDs by a copy of the `count` IDs at `ids`, sorted,
  // duplicates kept. On failure (error 1000) the list is unchanged.
  int initFromIDs(const int* ids, unsigned count);

  ORVAN_BEGIN_INTERFACE_PART(IIDList, IIDList)
#define CMEMIDLIST_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  IIDLIST_OPERATIONS(CMEMIDLIST_DECLARE_OPERATION)
#undef CMEMIDLIST_DECLARE_OPERATION
  ORVAN_END_INTERFACE_PART(IIDList)

  ORVAN_BEGIN_INTERFACE_PART(IObjectPack, IObjectPack)
  int32 getPack(IPack** pack) override;
  int32 initFromPack(IPack* pack) override;
  ORVAN_END_INTERFACE_PART(IObjectPack)

 private:
  // Each operation of the part has a method of its name that returns the
  // operation's result code.
#define CMEMIDLIST_DECLARE_METHOD(name, parameters, arguments) tResultCode name parameters;
  IIDLIST_OPERATIONS(CMEMIDLIST_DECLARE_METHOD)
#undef CMEMIDLIST_DECLARE_METHOD

  // Whether `other` is this list's own interface.
  bool isSelf(IIDList* other) const { return other == &m_xIIDList; }

  CIDHandle m_ids;
};

#endif  // CMEM_ID_LIST_H
