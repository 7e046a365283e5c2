// The catalog templates (CCatalogTemplateSets.h).

#include "CCatalogTemplateSets.h"

#include <new>

#include "FourCharCode.h"

CCatalogTemplateSets::CCatalogTemplateSets()
    : CObjectHeap("CatalogTemplateSets"), CPrefsSetList("CatalogTemplateSets") {}

int CCatalogTemplateSets::createCatalogTemplateSets(CVelmoraSession* session, int childReference,
                                                    CCatalogTemplateSets** out) {
  return handOutInitialized(new (std::nothrow) CCatalogTemplateSets, out, session, childReference, "CaTp"_4cc, 1);
}

int CCatalogTemplateSets::getLayoutPack(const CXString& name, IPack** layout) {
  CInterfacePtr<IPack> set;
  return getSetPack(name, &set, nullptr) && !comFailed(set->getPack("Layo"_4cc, layout));
}
