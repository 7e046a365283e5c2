// The category view sets (CCategoryViewSets.h).

#include "CCategoryViewSets.h"

#include <new>

#include "CCategoryViewSet.h"
#include "FourCharCode.h"

namespace {

constexpr char kOwnTable[] = "Categories";

}  // namespace

CCategoryViewSets::CCategoryViewSets() : CObjectHeap("CategoryViewSets"), CPrefsSetList("CategoryViewSets") {}

int CCategoryViewSets::createCategoryViewSets(CVelmoraSession* session, int childReference, CCategoryViewSets** out) {
  return handOutInitialized(new (std::nothrow) CCategoryViewSets, out, session, childReference, "CTVW"_4cc, 1);
}

int CCategoryViewSets::getSet(const CXString& name, const CXString& tableName, CCategoryViewSet** set) {
  CInterfacePtr<IPack> pack;
  return getViewPackForSet(name, tableName, kOwnTable, &pack) &&
         (!set || CCategoryViewSet::createCategoryViewSet(peekVelmoraSession(), childReference(), pack, set));
}

int CCategoryViewSets::createDefaultSetPack(const CXString&, IPack** out) { return createDefaultViewSetPack(out); }
