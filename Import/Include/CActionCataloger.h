// CActionCataloger: the asset action that catalogs what another action has
// just produced (copied, moved or saved files) into a catalog, and ties
// each new record to the record its asset came from. The action manager
// hands it to a cataloging saver (IAssetActionCataloger), which runs it on
// the assets it made, each mapped to its source item
// (IAssetAccessRecordItemMap).
//
// Its parameters, a record pack:
//   'CatN' string, required: the name of the target catalog;
//   'UATC' boolean: each asset goes into the collection of its own source
//          record instead ('CatN' is still required);
//   'AHSt' string: the asset-handling set of cataloging and of the saved
//          relation;
//   'PmTp' string: the permission template of the new records.
//
// Every asset is cataloged by a synchronous run of its own
// (CCataloger::catalogAssets); a CActionCatalogerCatalogingListener hears
// that run and, where the asset went into its source record's catalog,
// gives the new record a variant reference to the source record.

#ifndef C_ACTION_CATALOGER_H
#define C_ACTION_CATALOGER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "CatalogingListener.h"
#include "IAssetAction.h"
#include "IParametersDialog.h"
#include "OrvanGUID.h"

class CCatalog;
class CItem;
class CItemCollection;
class CMultiItemCollection;
class IAssetAccessRecordItemMap;

class CActionCataloger : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The action for the catalogs of `multi` or else of `items` (either may
  // be null, not both), asked for `iid`, with one reference in *out; 0
  // when both are null, the interface is not answered or memory runs out
  // (error 1000).
  static int newObject(CMultiItemCollection* multi, CItemCollection* items, const _GUID& iid, void** out);

  // Keeps both collections; 0, keeping nothing, when both are null.
  int initialize(CMultiItemCollection* multi, CItemCollection* items);

  // Catalogs `assets` as the parameters say; `flags` and `output` are not
  // used. 0, or 0x80000008 when anything failed: assets cataloged before
  // the failing one keep their records.
  tResultCode doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int flags,
                            IAssetAccessCollection2* output);

  // The collection of the catalog named `name` (exact case) among the
  // action's catalogs, else a new empty record collection of that catalog
  // opened on the server of the last catalog looked at; one reference.
  int getItemCollectionByCatalogName(const CXString& name, CItemCollection** out);

  // Catalogs the asset at `index` of `map` into `target` by a run of its
  // own, tying its record to the asset's source item when both are of one
  // catalog. 0 when the user may not create records there (error 22) or the
  // run failed.
  int catalogIndAssetFromCollection(IAssetAccessRecordItemMap* map, unsigned index, CItemCollection* target,
                                    const CXString& assetHandlingSet, const CXString& permissionTemplate);

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)
  ORVAN_BEGIN_INTERFACE_PART(IAssetAction, IAssetAction)
  tResultCode doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int flags,
                            IAssetAccessCollection2* output) override;
  ORVAN_END_INTERFACE_PART(IAssetAction)

 private:
  CActionCataloger();
  ~CActionCataloger() override;
  void OnFinalRelease() override;

  int catalogEachIntoNamedCatalog(IAssetAccessRecordItemMap* map, unsigned count, const CXString& catalogName,
                                  const CXString& assetHandlingSet, const CXString& permissionTemplate);
  int catalogEachIntoItsSourceCatalog(IAssetAccessRecordItemMap* map, unsigned count, const CXString& assetHandlingSet,
                                      const CXString& permissionTemplate);
  // Walks the action's catalogs in ascending ID; *found stays null when
  // none bears `name`, and `lastExamined` is then the catalog looked at last.
  int findAmongCatalogs(const CXString& name, CItemCollection** found, CInterfacePtr<CCatalog>& lastExamined);

  CInterfacePtr<CMultiItemCollection> m_multiCollection;
  CInterfacePtr<CItemCollection> m_itemCollection;
};

// Hears one cataloging run and gives the first record it adds or updates a
// variant reference to the source item. It lives on the stack of the
// thread that runs the run and is called by that run's cataloger.
class CActionCatalogerCatalogingListener : public CCatalogingListener {
 public:
  // `source` may be null: then no relation is set.
  CActionCatalogerCatalogingListener(const _GUID& run, CItemCollection* target, CItem* source,
                                     const CXString& assetHandlingSet);

  // Events of other runs are not this listener's; the relation's errors
  // are silenced and its failure does not fail the cataloging.
  int assetAdded(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                 int32 recordID) override;
  int assetUpdated(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                   int32 recordID) override;

  // Ties record `recordID` of the target to the source item, once: the
  // source item goes after the first attempt. 1 also when it is gone; 0
  // when the source has neither asset nor record name or a step failed.
  int setRelation(int recordID);

 private:
  int relateOwnRun(const _GUID& run, int32 recordID);

  _GUID m_run;
  CInterfacePtr<CItemCollection> m_target;
  CInterfacePtr<CItem> m_source;
  CXString m_assetHandlingSet;
};

#endif  // C_ACTION_CATALOGER_H
