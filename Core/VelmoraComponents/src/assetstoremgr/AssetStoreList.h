// CAssetStoreList: the asset-store manager's list of every module of
// CATID_AssetStoreModule (asset stores, asset processors and metadata
// bridges alike), with the modules that the current asset-handling set
// switches off losing the matching active flags (ModuleList.h). Every
// loaded module stays in the list.
//
// The set's asset-storage list decides the store role; the URL and ZIP
// stores are off as stores unless that list names them. A metadata bridge
// (a module answering IAssetMetadata) keeps its store role when the
// storage list switches it off and loses both roles through the bridge
// list; the OPI and DCS converters lose their store role with their
// processor role.

#ifndef ASSET_STORE_MGR_ASSET_STORE_LIST_H
#define ASSET_STORE_MGR_ASSET_STORE_LIST_H

#include "CStdSet.h"
#include "assetstoremgr/ModuleList.h"

class CPrefsGeneralModules;

// The modules switched off in an asset-handling set, by role.
struct tInactiveModules {
  CStdSet<_GUID> assetStores;
  CStdSet<_GUID> assetProcessors;
  CStdSet<_GUID> metadataBridges;
};

class CAssetStoreList : public CModuleList {
 public:
  // A new list loaded for the set of `options` (an options view that
  // answers IOptionsWrapper), handed out with one reference; 0 when the
  // set cannot be read (no module is loaded then) or the list cannot be
  // made (error 1000).
  static int newObject(IUnknown* host, IOptions* options, CAssetStoreList** list);

  CAssetStoreList();

  int initialize(IUnknown* host, IOptions* options);

 protected:
  int completeModuleDesc(void* completionContext, CModuleDesc* desc) override;

 private:
  // Adds the switched-off entries of `modules` to `set`; with
  // `defaultOff`, also the URL and ZIP stores unless `modules` lists them.
  static int addInactiveModulesToList(CPrefsGeneralModules* modules, bool defaultOff, CStdSet<_GUID>* set);
  // The switched-off modules of the named set.
  static int readInactiveModules(IOptions* options, const CXString& setName, tInactiveModules* inactive);
};

#endif  // ASSET_STORE_MGR_ASSET_STORE_LIST_H
