// CCatalogTemplateSets: the catalog templates of a session's user (set-list
// key 'CaTp', names compared ignoring case; CPrefsSetList.h), each holding
// a catalog layout in 'Layo'.

#ifndef C_CATALOG_TEMPLATE_SETS_H
#define C_CATALOG_TEMPLATE_SETS_H

#include "CPrefsSetList.h"

class CCatalogTemplateSets : public CPrefsSetList {
 public:
  CCatalogTemplateSets();

  // The bound list with one reference: 1, or 0 (error 1000 when it cannot
  // be allocated).
  static int createCatalogTemplateSets(CVelmoraSession* session, int childReference, CCatalogTemplateSets** out);

  // The 'Layo' pack of the named set (error 33087 when there is none).
  int getLayoutPack(const CXString& name, IPack** layout);
};

#endif  // C_CATALOG_TEMPLATE_SETS_H
