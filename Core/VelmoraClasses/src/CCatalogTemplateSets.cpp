// The catalog templates (CCatalogTemplateSets.h).

#include "CCatalogTemplateSets.h"

#include <new>

#include "FourCharCode.h"

CCatalogTemplateSets::CCatalogTemplateSets()
    : CObjectHeap("CatalogTemplateSets"), CPrefsSetList("CatalogTemplateSets") {}

int CCatalogTemplateSets::createCatalogTemplateSets(CVelmoraSession* session, int childReference,
                                                    CCatalogTemplateSets** out) {
  return createList(new (std::nothrow) CCatalogTemplateSets, session, childReference, "CaTp"_4cc, 1, out);
}

int CCatalogTemplateSets::getLayoutPack(const CXString& name, IPack** layout) {
  CInterfacePtr<IPack> set;
  return getSetPack(name, &set, nullptr) && !comFailed(set->getPack("Layo"_4cc, layout));
}
