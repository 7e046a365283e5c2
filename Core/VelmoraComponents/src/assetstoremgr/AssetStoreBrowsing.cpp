// Choosing a store and browsing for assets through the asset-store
// manager's active stores, into containers while an in-asset store can
// (AssetStoreMgr.h).

#include "IAssetAccess.h"
#include "IPowerPointAssetRef.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "common/ComponentCalls.h"

namespace {

// Narrows the manager's active stores to those that say they can browse, has the single remaining
// one ask for an asset, and goes round again inside the chosen asset while that asset has no data
// stream. Both browse methods keep the latest choice in `result` and the asset to look into in
// `container`, and gather candidates afresh on each round. An empty container means an ordinary
// pass over the stores; a set one means a pass over the in-asset stores. The interface parts at
// the end forward to these two methods.
constexpr unsigned kSkipPreScan = 0x80000000u;
// This bit and kSkipPreScan are instructions to browseForAsset itself and are taken out of the
// flags before a store sees them.
constexpr unsigned kNativeStoreOnly = 0x40000000u;
constexpr unsigned kWriteInsideAssets = 4;
constexpr int kErrCancelled = 1;

// Whether the first active in-asset store that tells it can write inside
// assets.
bool someStoreWritesInsideAssets(const CAssetStoreList& list) {
  // The callback returns true to go on to the next module and false to end the walk.
  bool writes = false;
  list.forEachModule([&](const CModuleDesc& desc) {
    CInterfacePtr<IAssetStoreInAsset> inside;
    if (!desc.activeAsAssetStore || !interfaceOf(desc.module, IID_IAssetStoreInAsset, &inside)) return true;
    CInterfacePtr<IAssetStoreInAsset2> writer;
    int can = 0;
    // A store with the newer interface is asked, and a failing call counts as no. One without it
    // counts as a writer only when it is the CLSID_PptStore class.
    writes = interfaceOf(desc.module, IID_IAssetStoreInAsset2, &writer) ? succeeded(writer->canWriteAsset(&can)) && can
                                                                        : desc.classID == CLSID_PptStore;
    // A store that answers no does not settle the matter; the walk goes on until one answers yes
    // or the list ends.
    return !writes;
  });
  return writes;
}

// Fills `candidates` with the active stores that can browse: without a
// container those for which `canBrowse(IAssetStore*)` holds, with one the
// in-asset stores for which `canBrowseInside(IAssetStoreInAsset*)` holds.
// True for an in-asset pass.
template <class tCanBrowse, class tCanBrowseInside>
bool gatherCandidates(const CAssetStoreList& list, bool inContainer, tCanBrowse canBrowse,
                      tCanBrowseInside canBrowseInside, CInterfaceList* candidates) {
  // Stays false when a container is given but no in-asset store accepts it. The callers rely on
  // that to tell that browsing can go no deeper.
  bool inAsset = false;
  list.forEachModule([&](const CModuleDesc& desc) {
    CInterfacePtr<IAssetStore> store;
    if (!desc.activeAsAssetStore || !interfaceOf(desc.module, IID_IAssetStore, &store)) return true;
    CInterfacePtr<IAssetStoreInAsset> inside;
    if (!inContainer && canBrowse(static_cast<IAssetStore*>(store))) {
      candidates->append(store);
    } else if (inContainer && interfaceOf(desc.module, IID_IAssetStoreInAsset, &inside) && canBrowseInside(inside)) {
      // The IAssetStore interface is appended here too, not the in-asset one, because
      // selectAssetStore casts what it takes from the list to IAssetStore. selectInAssetStore asks
      // for the in-asset interface again afterwards.
      candidates->append(store);
      inAsset = true;
    }
    return true;
  });
  return inAsset;
}

// The chosen in-asset store's interface for browsing inside.
tResultCode selectInAssetStore(CInterfaceList& candidates, IAssetStoreInAsset** inside) {
  // Goes through the same one-candidate rule as an ordinary pass, then turns the chosen store back
  // into its in-asset interface.
  CInterfacePtr<IAssetStore> chosen;
  const tResultCode selected = CAssetStoreFilterMgr::selectAssetStore(candidates, &chosen);
  if (comFailed(selected)) return selected;
  return interfaceOf(chosen, IID_IAssetStoreInAsset, inside) ? kcomSuccess : kcomNoInterface;
}

}  // namespace

// Succeeds for exactly one candidate and shows no choice to the user. None records
// kgdbErrNoCandidate and gives kcomFailure; two or more record kErrCancelled and give
// kcomCancelled. *store is not written on any failure, so callers must test the result first.
tResultCode CAssetStoreFilterMgr::selectAssetStore(CInterfaceList& candidates, IAssetStore** store) {
  int count = 0;
  candidates.getCount(&count);
  if (count == 0) {
    uerNoError(kgdbErrNoCandidate);
    return kcomFailure;
  }
  if (count > 1) {
    uerNoError(kErrCancelled);
    return kcomCancelled;
  }
  IUnknown* chosen = nullptr;
  if (!candidates.get(0, &chosen)) return kcomFailure;
  // The list holds the candidates' IAssetStore interfaces.
  *store = static_cast<IAssetStore*>(chosen);
  return kcomSuccess;
}

// Browses until an asset with a data stream is chosen, a store asks to stop, or no in-asset store
// can look into the current container. `storeArgument` may be null. *access is written only on
// success.
tResultCode CAssetStoreFilterMgr::browseForAsset(unsigned int flags, unsigned short* prompt, int* storeArgument,
                                                 IAssetAccess** access) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  bool nativeStoreOnly = flags & kNativeStoreOnly;
  // The scan must come before the next line strips the bit that turns it off. For example, flags
  // 0x80000004 skip the scan and reach the stores as 4, while flags 4 reach them as 0 when some
  // store can write inside assets.
  if (!(flags & kSkipPreScan) && someStoreWritesInsideAssets(*list)) flags &= ~kWriteInsideAssets;
  flags &= ~(kSkipPreScan | kNativeStoreOnly);
  CInterfacePtr<IAssetAccess> container, result;
  for (;;) {
    CInterfaceList candidates;
    bool inAsset = false;
    if (nativeStoreOnly) {
      // The restriction holds for the first round only; a container chosen there may be opened by
      // any active in-asset store.
      nativeStoreOnly = false;
      CInterfacePtr<IPlugInModule> module;
      CInterfacePtr<IAssetStore> store;
      if (comFailed(findActiveAssetStoreModule(CLSID_MultiPlatformFileStore, &module)) ||
          !interfaceOf(module, IID_IAssetStore, &store)) {
        return kcomFailure;
      }
      // If the store declines, the list stays empty and selectAssetStore below fails with
      // kgdbErrNoCandidate.
      if (store->canBrowseForAsset(flags) == kcomSuccess) candidates.append(store);
    } else {
      // `container` serves as the in-container switch: null on the first round, set on later ones.
      inAsset = gatherCandidates(
          *list, container, [&](IAssetStore* store) { return store->canBrowseForAsset(flags) == kcomSuccess; },
          [&](IAssetStoreInAsset* store) { return store->canBrowseForAsset(flags, container) == kcomSuccess; },
          &candidates);
    }
    CInterfacePtr<IAssetAccess> asset;
    if (inAsset) {
      CInterfacePtr<IAssetStoreInAsset> inside;
      int stop = 0;
      if (comFailed(selectInAssetStore(candidates, &inside)) ||
          comFailed(inside->browseForAsset(flags, prompt, container, &stop, &asset))) {
        return kcomFailure;
      }
      // The store settles on the container itself, so the asset chosen in the previous round is
      // the answer.
      if (stop) {
        *access = container.detach();
        return kcomSuccess;
      }
    } else {
      // A container is set but no in-asset store took it, so the container is handed out as the
      // choice although it has no data stream. Without this test the ordinary stores would be
      // asked to browse again from the start.
      if (container) {
        *access = result.detach();
        return kcomSuccess;
      }
      CInterfacePtr<IAssetStore> chosen;
      CInterfacePtr<IAssetStore2> withArgument;
      if (comFailed(selectAssetStore(candidates, &chosen))) return kcomFailure;
      // The argument reaches a store only when the caller gave one and the store has IAssetStore2;
      // otherwise the plain call is made and the argument is left unused.
      const tResultCode browsed = storeArgument && interfaceOf(chosen, IID_IAssetStore2, &withArgument)
                                      ? withArgument->browseForAsset(flags, prompt, storeArgument, &asset)
                                      : chosen->browseForAsset(flags, prompt, &asset);
      if (comFailed(browsed)) return kcomFailure;
    }
    // A store's success without an asset is its fault, not a choice.
    if (!asset) return kcomFailure;
    result = asset;
    // Any nonzero answer ends the browsing; zero makes the asset the container of the next round.
    if (result->hasDataStream() != 0) {
      *access = result.detach();
      return kcomSuccess;
    }
    container = result;
  }
}

// The same rounds for a collection of assets. The flags go to the stores as given, with no
// pre-scan.
tResultCode CAssetStoreFilterMgr::browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                                          IAssetAccessCollection** assets) {
  CInterfacePtr<CAssetStoreList> list;
  if (!getAssetStoreList(&list)) return kcomFailure;
  CInterfacePtr<IAssetAccess> container;
  CInterfacePtr<IAssetAccessCollection> result;
  for (;;) {
    CInterfaceList candidates;
    const bool inAsset = gatherCandidates(
        *list, container, [&](IAssetStore* store) { return store->canBrowseForMultipleAssets(flags) == kcomSuccess; },
        [&](IAssetStoreInAsset* store) { return store->canBrowseForMultipleAssets(flags, container) == kcomSuccess; },
        &candidates);
    CInterfacePtr<IAssetAccessCollection> chosenAssets;
    if (inAsset) {
      CInterfacePtr<IAssetStoreInAsset> inside;
      int stop = 0;
      if (comFailed(selectInAssetStore(candidates, &inside)) ||
          comFailed(inside->browseForMultipleAssets(flags, prompt, container, &stop, &chosenAssets))) {
        return kcomFailure;
      }
      // `result` still holds the collection of the previous round, whose one member is the
      // container, so that collection is the answer.
      if (stop) {
        *assets = result.detach();
        return kcomSuccess;
      }
    } else {
      // No store can look into the single chosen asset, so the collection holding it is handed out
      // as it is.
      if (container) {
        *assets = result.detach();
        return kcomSuccess;
      }
      CInterfacePtr<IAssetStore> chosen;
      if (comFailed(selectAssetStore(candidates, &chosen)) ||
          comFailed(chosen->browseForMultipleAssets(flags, prompt, &chosenAssets))) {
        return kcomFailure;
      }
    }
    if (!chosenAssets) return kcomFailure;
    result = chosenAssets;
    container = nullptr;
    unsigned count = 0;
    CInterfacePtr<IAssetAccess> only;
    // Only a lone asset without a data stream is looked into. Two assets, or one with a stream,
    // end the browsing, and so does a collection whose count or member cannot be read.
    if (succeeded(result->getCount(&count)) && count == 1 && succeeded(result->get(0, &only)) && only &&
        only->hasDataStream() == 0) {
      container = only;
      continue;
    }
    *assets = result.detach();
    return kcomSuccess;
  }
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::browseForAsset(unsigned int flags, unsigned short* prompt,
                                                                  IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  // This signature has no store argument; null makes browseForAsset use the store's plain call.
  return pThis->browseForAsset(flags, prompt, nullptr, access);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::browseForAsset(unsigned int flags, unsigned short* prompt,
                                                                  int* storeArgument, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->browseForAsset(flags, prompt, storeArgument, access);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                                                           IAssetAccessCollection** assets) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->browseForMultipleAssets(flags, prompt, assets);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::browseForAsset(unsigned int flags, unsigned short* prompt,
                                                                     IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  // Null for the store argument, as on the other interface's short form.
  return pThis->browseForAsset(flags, prompt, nullptr, access);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgrSDK::browseForMultipleAssets(unsigned int flags,
                                                                              unsigned short* prompt,
                                                                              IAssetAccessCollection** assets) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgrSDK);
  return pThis->browseForMultipleAssets(flags, prompt, assets);
}
