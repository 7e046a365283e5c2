// CCatalogInfo: what a server plug-in learns of the catalog a call
// concerns (ICatalogInfo, IClientInfo.h): its name, read when the
// description is made. The catalog's reference comes with the catalog
// server; until then its two operations answer 0x80000001.

#ifndef CATALOG_INFO_H
#define CATALOG_INFO_H

#include "COrvanTarget.h"
#include "CXString.h"
#include "IClientInfo.h"
#include "IDatabase.h"

class CCatalogInfo : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CCatalogInfo();
  ~CCatalogInfo() override;

  // Reads the catalog's name: 1, or 0.
  int initialize(IDatabase* catalog);

 private:
  ORVAN_BEGIN_INTERFACE_PART(ICatalogInfo, ICatalogInfo)
  tResultCode getName(unsigned short** name) override;
  tResultCode getCatalogRefSize(unsigned* size) override;
  tResultCode getCatalogRef(void* buffer, unsigned size) override;
  ORVAN_END_INTERFACE_PART(ICatalogInfo)

  CXString m_name;
};

#endif  // CATALOG_INFO_H
