// CCatalog: a catalog of the class library, local or served. It comes with
// the catalogs and collections; until then each operation declared here
// fails as not implemented (error 0x80000001).

#ifndef C_CATALOG_H
#define C_CATALOG_H

#include "CObjectHeap.h"

class CVelmoraSession;
class CXString;
class IStringListTable;

class CCatalog : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0.
  int getName(CXString* name);
  int isRemoteCatalog(int* remote);
  int getVelmoraSession(CVelmoraSession** session);
  // Any out-parameter may be null.
  int getCatalogInfo(int* readOnly, int* accessible, int* damaged, int* first, int* second, int* third);
  // Opens the string-list table of that name, with a reference.
  int getStringListTable(const CXString& name, IStringListTable** table);

 protected:
  CCatalog();
};

#endif  // C_CATALOG_H
