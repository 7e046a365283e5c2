// Writing an item's changed metadata back into its asset (CItem.h): the
// decision is made here; rewriting the asset comes with the re-cataloging
// of assets and fails as not implemented (error 0x80000001) until then.

#include "CItem.h"

#include "CAssetHandlingSet.h"
#include "CAssetHandlingSets.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPreferences.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "uerErrors.h"

// Decides whether changed fields call for writing metadata into the item's asset, and if so asks
// updateAsset_locked to do it. The asset handling set named by setName supplies the mode and the
// destination; the layout tells which fields are linked for saving. A result of 1 also covers the
// cases with nothing to write.
int CItem::saveMetadata_locked(const CStdSet<_GUID>& modifiedFields, const CXString& setName) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CAssetHandlingSets> sets;
  CInterfacePtr<CAssetHandlingSet> set;
  CInterfacePtr<CLayout> layout;
  tWriteMetadataMode mode = kWriteMetadataNever;
  int has = 0;
  if (!checkConsistency(&session, &collection) || !session->getPreferences(&preferences) ||
      !preferences->getAssetHandlingSets(&sets) || !sets->getSet(setName, &set) || !set->getWriteMetadata(&mode))
    return 0;
  if (mode == kWriteMetadataNever) return 1;
  // Without an asset reference there is nothing to write and !has gives 1. With one, a failed
  // getLayout gives 0.
  if (!hasValue(g_fidAssetReference, &has) || !has || !collection->getLayout(&layout)) return !has;
  CStdSet<_GUID>::CIterator it;
  _GUID field = {};
  int linked = 0;
  if (!modifiedFields.iterator(&it)) return 0;
  // One linked field is enough, so the search stops there. An empty set leaves linked at 0 and
  // ends in success below.
  while (!linked && it.next(&field)) {
    CInterfacePtr<CFieldDefinition> definition;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getFieldLinkingModeForSaving(&linked))
      return 0;
  }
  if (!linked || !hasValue(g_fidAssetReference, &has) || !has) return 1;
  tWriteMetadataDestination destination = kWriteMetadataDefaultDestination;
  // From here on errors are silenced and the update's result is ignored, so a failed write does
  // not make this call fail.
  CuerSilentScope silent;
  if (set->getWriteMetadataDestination(&destination))
    updateAsset_locked(setName, destination == kWriteMetadataDefaultDestination, nullptr);
  return 1;
}

int CItem::updateAsset_locked(const CXString&, int, const CStdSet<_GUID>*) {
  return uerNoError(int(kcomNotImplemented));
}

int CItem::removeMetadata_locked() { return uerNoError(int(kcomNotImplemented)); }
