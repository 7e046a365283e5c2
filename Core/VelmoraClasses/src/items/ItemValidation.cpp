// The item's validation through the validators of the Java bridge, and the
// check that a collection's layout has the versioning fields (CItem.h).

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CXString.h"
#include "session/ClassLibraryErrors.h"
#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "jniJavaHost.h"
#include "uerErrors.h"

namespace {

typedef int (*tValidateItemProc)(CItem* item, const CStdSet<_GUID>& fields, CStdMap<_GUID, CXString>* errors);

// Guards the validator of the bridge, looked up until it is found.
CCthSimpleLock g_lock;
tValidateItemProc g_validateItemJNIProc = nullptr;

tValidateItemProc validator() {
  CCthLockGuard<CCthSimpleLock> guard(g_lock);
  if (!guard.locked()) return nullptr;
  if (!g_validateItemJNIProc)
    g_validateItemJNIProc = reinterpret_cast<tValidateItemProc>(jniFindVelmoraJCFunction("JItem_validate"));
  return g_validateItemJNIProc;
}

}  // namespace

int CItem::validate(const CStdSet<_GUID>& fields, CStdMap<_GUID, CXString>* errors) {
  if (!checkConsistency(nullptr, nullptr)) return 0;
  const tValidateItemProc validateItem = validator();
  return !validateItem || validateItem(this, fields, errors) ? 1 : 0;
}

int CItem::supportsMetadataWriteback(_GUID*) { return 0; }

int checkVersioningFields(CItemCollection* collection) {
  CInterfacePtr<CLayout> layout;
  int has = 0;
  if (!collection->getLayout(&layout) || !layout->hasFieldDefinition(g_fidCheckoutLocation, &has)) return 0;
  if (has) return 1;
  CXString name;
  name.loadFieldNameRsrc(g_fidCheckoutLocation, getModuleDefaultLanguage());
  return uerNoErrorParam(kFieldMissing, &name);
}
