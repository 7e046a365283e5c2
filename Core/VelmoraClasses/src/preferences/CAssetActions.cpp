// The asset actions (CAssetActions.h).

#include "CAssetActions.h"

#include <initializer_list>
#include <new>

#include "CAssetAction.h"
#include "FourCharCode.h"

CAssetActions::CAssetActions() : CObjectHeap("AssetActions"), CPrefsSetList("AssetActions") {}

int CAssetActions::createAssetActions(CVelmoraSession* session, int childReference, CAssetActions** out) {
  return handOutInitialized(new (std::nothrow) CAssetActions, out, session, childReference, "AASt"_4cc, 1);
}

int CAssetActions::getSet(const CXString& name, CAssetAction** set) {
  CInterfacePtr<IPack> pack;
  return getPackForSet(name, kEmptyNameNewDefault, &pack, nullptr) &&
         (!set || CAssetAction::createAssetAction(peekVelmoraSession(), childReference(), pack, set));
}

int CAssetActions::createDefaultSetPack(IPack** out) {
  CInterfacePtr<IPack> made;
  if (!CPrefsSetList::createDefaultSetPack(&made)) return 0;
  for (const unsigned key : {"AAPr"_4cc, "AAPa"_4cc, "AASa"_4cc}) {
    CInterfacePtr<IPack> list;
    if (!createListPack(&list) || comFailed(made->putPack(key, list))) return 0;
  }
  *out = made.detach();
  return 1;
}
