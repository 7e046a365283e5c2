// The small helpers of CUtils (CUtils.h): fallback names of special fields,
// display names of named sets and the test for a catalog's size limit.

#include "CInterfacePtr.h"
#include "CNamedSets.h"
#include "CPreferences.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

// The catalog engine's error that a catalog file has reached its largest
// size.
constexpr unsigned kRecordLimitError = 8004;

struct tSpecialField {
  const _GUID* field;
  const char* name;
};
const tSpecialField kSpecialFields[] = {{&g_fidCategories, "Categories"},
                                        {&g_fidRecordID, "ID"},
                                        {&g_fidCatalogName, "Catalog Name"},
                                        {&g_fidHostItemID, "Host Item ID"}};

}  // namespace

int CUtils::getSpecialFieldNameFallback(const _GUID& field, unsigned int language, CXString* name) {
  for (const tSpecialField& special : kSpecialFields) {
    if (*special.field != field) continue;
    if (language == 0) {
      *name = special.name;
      return 1;
    }
    name->loadFieldNameRsrc(field, language);
    return name->isEmpty() ? 0 : 1;
  }
  return 1;
}

int CUtils::getSetUIName(CVelmoraSession* session, unsigned int setListKey, const CXString& setName, CXString* uiName) {
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CNamedSets> sets;
  return session->getPreferences(&preferences) && preferences->getNamedSets(setListKey, &sets) &&
         sets->getSetUIName(setName, getModuleDefaultLanguage(), uiName);
}

int CUtils::isRecordLimitReached(int collect, int* reached) {
  unsigned number = 0;
  uerGetError(&number);
  const int isLimit = number == kRecordLimitError ? 1 : 0;
  if (isLimit) {
    if (collect) uerCollectLastError(nullptr);
    // Whatever is still pending is the limit's error: it is not to be
    // shown.
    uerIgnoreError();
  }
  if (reached) *reached = isLimit;
  return 1;
}
