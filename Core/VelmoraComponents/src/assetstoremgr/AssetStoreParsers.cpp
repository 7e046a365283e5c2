// Parsers over the assets inside a container, from the container itself
// or the asset-store manager's active stores (AssetStoreMgr.h).

#include "CAssetBundles.h"
#include "IAssetAccess.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/MultiTypeAsset.h"
#include "common/ComponentCalls.h"

namespace {

// Parsers see the container through one shared stream.
constexpr unsigned kParserBuffering = 128;

// The first parser that a store of `list` answering `iid` opens over
// `wrapped`, or null.
template <class tStore>
CInterfacePtr<IAssetParser> storeParser(const CAssetStoreList& list, const _GUID& iid, IAssetAccess* wrapped) {
  CInterfacePtr<IAssetParser> found;
  list.forEachModule([&](const CModuleDesc& desc) {
    CInterfacePtr<tStore> store;
    // A store that fails may have left something in found, so it is cleared; otherwise the walk
    // would stop there with a parser that was never opened.
    if (desc.activeAsAssetStore && interfaceOf(desc.module, iid, &store) &&
        comFailed(store->openAssetParser(wrapped, &found))) {
      found = nullptr;
    }
    return !found;
  });
  return found;
}

}  // namespace

tResultCode CAssetStoreFilterMgr::openAssetParser(IAssetAccess* container, int* hasParser, IAssetParser** parser) {
  // Three ways lead to a parser. A bundle always goes to the stores with IAssetStoreBundle, even
  // if it has a data stream; any other container with a data stream opens its own parser; one
  // without goes to the stores with IAssetStoreInAsset.
  const bool bundle = CMacBundle::isMacBundle(container) || CSCORMBundle::isSCORMBundle(container);
  CInterfacePtr<IAssetParser> found;
  if (container->hasDataStream() != 0 && !bundle) {
    if (comFailed(container->openAssetParser(&found))) found = nullptr;
  } else {
    CInterfacePtr<CAssetStoreList> list;
    CInterfacePtr<IAssetAccess> wrapped;
    if (!getAssetStoreList(&list) || !CSingleTypeAsset::newObject(container, kParserBuffering, &wrapped))
      return kcomNotImplemented;
    found = bundle ? storeParser<IAssetStoreBundle>(*list, IID_IAssetStoreBundle, wrapped)
                   : storeParser<IAssetStoreInAsset>(*list, IID_IAssetStoreInAsset, wrapped);
  }
  if (hasParser) *hasParser = found ? 1 : 0;
  // Without a parser pointer the call is only a question, so finding none is still a success and
  // is told through hasParser alone.
  if (!parser) return kcomSuccess;
  if (!found) return kcomNotImplemented;
  *parser = found.detach();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::hasAssetParser(IAssetAccess* container, int* has) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  // Asking costs as much as opening: a parser is really opened and released again.
  return pThis->openAssetParser(container, has, nullptr);
}

tResultCode CAssetStoreFilterMgr::XIAssetStoreMgr::openAssetParser(IAssetAccess* container, IAssetParser** parser) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IAssetStoreMgr);
  return pThis->openAssetParser(container, nullptr, parser);
}
