// CCatalogInfo: what a server plug-in learns of the catalog a call
// concerns (ICatalogInfo, IClientInfo.h): its name, read when asked, and
// its persistent reference, made on the first request and kept in the
// stream byte order. The description also answers IID_IDatabase with the
// catalog itself. The plug-in host makes one per call; it is not creatable
// by class ID.

#ifndef CATALOG_INFO_H
#define CATALOG_INFO_H

#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IClientInfo.h"
#include "IDatabase.h"
#include "IPack.h"

class CCatalogInfo : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CCatalogInfo();
  // Gives back the reference's bytes lent by its pack.
  ~CCatalogInfo() override;

  // Keeps the catalog; always 1.
  int initialize(IDatabase* catalog);

 private:
  ORVAN_BEGIN_INTERFACE_PART(ICatalogInfo, ICatalogInfo)
  tResultCode getName(unsigned short** name) override;
  tResultCode getCatalogRefSize(unsigned* size) override;
  tResultCode getCatalogRef(void* buffer, unsigned size) override;
  ORVAN_END_INTERFACE_PART(ICatalogInfo)

  // The part's own interface, or the wrapped catalog for IID_IDatabase.
  tResultCode query(const _GUID& iid, void** out);
  // Makes the reference once: 1, or 0 with the error recorded.
  int makeReference();

  CInterfacePtr<IDatabase> m_catalog;
  std::mutex m_referenceLock;  // guards the three below
  CInterfacePtr<IPack> m_reference;
  const unsigned char* m_referenceBytes = nullptr;
  unsigned m_referenceSize = 0;
};

#endif  // CATALOG_INFO_H
