// CSuperCollectionLocal: the in-process collection of one table over
// several catalogs of this process, which the local catalog manager makes
// (DBManagerLocal.h). It answers ISuperCollectionClient. Its operations come
// with the multi-catalog collections; until then initialize and every slot
// fail as not implemented, so the manager makes none.

#ifndef SUPER_COLLECTION_LOCAL_H
#define SUPER_COLLECTION_LOCAL_H

#include "COrvanTarget.h"
#include "ISuperCollectionClient.h"

class CXString;

class CSuperCollectionLocal : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CSuperCollectionLocal();
  ~CSuperCollectionLocal() override;

  // Names the collection and registers its idle and preference listeners;
  // 1 on success.
  int initialize(const CXString& name);

#define SUPER_COLLECTION_LOCAL_DECLARE_SLOT(name, parameters) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ISuperCollectionClient, ISuperCollectionClient)
  SUPER_COLLECTION_CLIENT_SLOTS(SUPER_COLLECTION_LOCAL_DECLARE_SLOT)
  ORVAN_END_INTERFACE_PART(ISuperCollectionClient)
#undef SUPER_COLLECTION_LOCAL_DECLARE_SLOT
};

#endif  // SUPER_COLLECTION_LOCAL_H
