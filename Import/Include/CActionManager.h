// CActionManager: runs asset actions, the named recipes of the preferences'
// set list 'AASt' (CAssetAction.h) that turn the assets of catalog records
// into new files: a chain of processors applied to each asset, a chain of
// packers that combine the processed assets into one package, and a saver
// that delivers the result. Processors, packers and savers are plug-in
// modules of an environment's asset-store manager, addressed by class ID,
// with their parameters as record packs.
//
// One manager serves one run, on the stack of its static entry point and on
// the calling thread only; it has no lock. Operations return 1 on success
// and 0 on failure with the error in the thread's error state. Its own
// errors: 1 (the user cancelled), 2 (a missing argument, or conversion
// parameters that are no pack), 50102 (a record's file format is not
// among the action's) and 51008 (a level needs a choice of module and no
// selector is installed, with the stage's name).

#ifndef C_ACTION_MANAGER_H
#define C_ACTION_MANAGER_H

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetAction.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "ItemIdentifier.h"
#include "IAssetStore.h"
#include "IPackSDK.h"
#include "IPlugInModule.h"
#include "OrvanGUID.h"

class CAssetCollection;
class CItemCollection;
class CMultiItemCollection;
class CVelmoraSession;
class IAssetAccessCollection2;
class IAssetAction;
class IAssetPackaging;
class IProgress;

// The module of a level stored with this class ID is chosen when the level
// first runs; its stored parameters are never used.
// {8B47A5F4-7C30-4A8F-AE8F-E4DEAF633DDB}
inline constexpr _GUID CLSID_ANY_MODULE = {
    0x8B47A5F4, 0x7C30, 0x4A8F, {0xAE, 0x8F, 0xE4, 0xDE, 0xAF, 0x63, 0x3D, 0xDB}};
// The converter class ID under which an item's conversion runs an asset
// action.
// {68464D53-7D5C-404D-9E68-EBE53FC2B2CC}
inline constexpr _GUID CLSID_ACTION_MANAGER = {
    0x68464D53, 0x7D5C, 0x404D, {0x9E, 0x68, 0xEB, 0xE5, 0x3F, 0xC2, 0xB2, 0xCC}};
// The ZIP packer, whose output file name the manager forces.
// {E9E18C71-0020-11D6-B5F6-0050BAEBA6C7}
inline constexpr _GUID CLSID_ZipPacker = {
    0xE9E18C71, 0x0020, 0x11D6, {0xB5, 0xF6, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// CLSID_MultiPlatformFileStore (IAssetStore.h), the native file store,
// saves to a target path.

// Appended to an action's name, it asks a save to a target path to carry
// the cataloging parameters along; it is not part of the set's name.
inline constexpr const char* kActionNameCatalogingMarker = "{3274bffb-d093-48c5-be89-4f5eaa786e35}";

// One level of a stage.
struct tLevelActionData {
  _GUID moduleID = NULL_GUID;
  CInterfacePtr<IPackSDK> parameters;
  // 1 when the module may show its user interface.
  int showUI = 0;

  // Another module or another parameter pack object; showUI is not compared.
  bool operator!=(const tLevelActionData& other) const {
    return !(moduleID == other.moduleID) || parameters != other.parameters;
  }
};

// One asset on its way through the stages; copies share the asset and item.
struct tSingleAssetData {
  // 1 when the asset is a temporary result of this run.
  int isTemporary = 0;
  CInterfacePtr<CAsset> asset;
  // The record the asset belongs to; empty for packages.
  CInterfacePtr<CItem> item;
  // 1 when the record's file format is among the action's (always 1
  // without a format filter).
  int matchesFormatFilter = 1;
};

// One candidate offered by the module selector.
struct tModuleSelectorEntry {
  CInterfacePtr<IPlugInModule> module;
  _GUID moduleID = NULL_GUID;
};

// The stage whose modules are listed.
enum tKindOfModuleList : int { kProcessorModules = 0, kPackerModules = 1, kSaverModules = 2 };

class CActionManager {
 public:
  // The module selector: the candidates, the entry to fill, the title
  // string ID and 1; non-zero when the user picked one.
  typedef int (*tShowModuleListDialog)(CStdVector<tModuleSelectorEntry>& candidates, tModuleSelectorEntry* selected,
                                       int titleStringID, int);

  // ---- Entry points

  // Runs `actionName` on every record of `records`. `target` (may be null)
  // is a folder or file whose path replaces the action's savers; `result`
  // (may be null) receives the assets the saver made. On success the
  // records log an asset usage with the action's name.
  static int doAssetAction(CMultiItemCollection* records, const CXString& actionName, CAsset* target,
                           CAssetCollection** result);
  // Runs the action on the asset of one path on behalf of `item`, with the
  // XML form of a record pack: 'ANam' the action's name and 'Path' the
  // asset's path (both required), 'AVer' the version to use (optional).
  // Every argument is required; `result` gets the first asset saved.
  static int convertAsset(CAppEnv* appEnv, CItem* item, CAsset* target, const CXString& parameters,
                          CAsset** result);

  CActionManager();
  CActionManager(const CActionManager&) = delete;
  CActionManager& operator=(const CActionManager&) = delete;
  virtual ~CActionManager();

  // ---- Loading and the questions of a run

  // Loads the action (or, without a name, a level of any module per stage)
  // for the records of `multi` or else of `items`. The name of the action's
  // own asset-handling set, when it uses one, is written to
  // `assetHandlingSetOut` (may be null), which is emptied first.
  int Init(CMultiItemCollection* multi, CItemCollection* items, const CXString* actionName,
           CXString* assetHandlingSetOut);
  // Marks the run cancelled, and `flag` (may be null) with it.
  void setCanceled(int* flag);
  // 1 when the records' assets must be opened before the processors run:
  // there are none, or the first cannot tell that it does without.
  int needsToResolveAssetAccess();
  // 1 when the item's file format is among the action's (always without a
  // format filter).
  int itemMatchesFormatList(CItem* item);

  // ---- The stages: processors one record at a time, then the packers over
  // all processed assets, then one saver. Each deletes the temporary results
  // it no longer needs.

  int applyProcessors(CAppEnv* appEnv, const CStdVector<tSingleAssetData>& in, IProgress* progress,
                      CStdVector<tSingleAssetData>* out, int* canceledOut);
  int applyPackagers(const CStdVector<tSingleAssetData>& in, CStdVector<tSingleAssetData>* out);
  int applySavers(const CStdVector<tSingleAssetData>& in, IAssetAccessCollection2* output, CXString* targetPath);

  // One module application each; module selection and the parameter check
  // change `moduleID` and `parameters` in place. The integer after `showUI`
  // is not read.
  int ApplyThisProcessor(_GUID& moduleID, CInterfacePtr<IPackSDK>& parameters, int showUI, int, CAppEnv* env,
                         int first, tSingleAssetData& in, tSingleAssetData* out, int* canceledOut);
  int ApplyThisPacker(_GUID& moduleID, CInterfacePtr<IPackSDK>& parameters, int showUI, int,
                      const CStdVector<tSingleAssetData>& in, tSingleAssetData* out);
  int ApplyThisSaver(_GUID& moduleID, CInterfacePtr<IPackSDK>& parameters, int showUI, int, int mapItems,
                     const CStdVector<tSingleAssetData>& in, IAssetAccessCollection2* output);

  // ---- Module selection and temporary results

  // No entry point installs a selector: without one, a level that needs a
  // choice fails.
  void SetShowModuleListDialog(tShowModuleListDialog selector);
  // Gives a level stored as CLSID_ANY_MODULE its module: the only candidate
  // of `kind`, or the selector's choice. A selector that declines cancels
  // the run, and `canceledOut` (may be null) with it.
  int AskForModule(tKindOfModuleList kind, int titleStringID, _GUID& moduleID, int* canceledOut);
  // The modules of `env`'s asset-store manager that can serve `kind`, in
  // the manager's order.
  static int GetModuleList(CAppEnv* env, tKindOfModuleList kind, CStdVector<tModuleSelectorEntry>& candidates);
  // Makes the ZIP packer write to the placeholder name "$ZipTmp$"; other
  // modules pass unchanged. 0 only when the pack cannot be read or written.
  int validateParameters(const _GUID& moduleID, CInterfacePtr<IPackSDK>& parameters);
  // Delete a temporary result and, when this run made it, its folder; with
  // errors silent, reporting nothing.
  void deleteAssetAndContainer(tSingleAssetData& entry);
  void deleteAssetsAndContainer(const CStdVector<tSingleAssetData>& entries);

 protected:
  // The fields of the run, for the stages and for hosts that drive a run
  // themselves.
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> actionAppEnv;
  CInterfacePtr<CAppEnv> appEnv;
  CInterfacePtr<CMultiItemCollection> multiCollection;
  CInterfacePtr<CItemCollection> itemCollection;
  CStdVector<tLevelActionData> processors;
  CStdVector<tLevelActionData> packers;
  CStdVector<tLevelActionData> savers;
  int catalogingMarker = 0;
  int canceled = 0;
  int hasUI = 0;
  CXString assetHandlingSetName;
  tShowModuleListDialog showModuleListDialog = nullptr;
  int continueOnError = 0;
  int useFileFormatFilter = 0;
  CStdSet<CXString> fileFormatFilters;
  int fileFormatErrorMode = 0;

 private:
  // A new, empty folder of this run for one module application.
  int createTemporaryFolder(CAppEnv* env, IAssetAccess** folder);
  // Deletes a folder this run made, given as an access.
  void deleteTemporaryFolder(IAssetAccess* folder);
  // The folders this run made: only those are ever deleted with their
  // contents.
  CStdSet<CXString> temporaryFolders;

  // A failed processor stage leaves nothing it made behind.
  int failProcessors(CStdVector<tSingleAssetData>* out);
  // The environment of a record's processors: `env` when given, else that
  // of the record's catalog, looked up once per catalog.
  int processorEnvOf(CAppEnv* env, CStdMap<int, CInterfacePtr<CAppEnv>>* catalogEnvs, CItem* item,
                     CInterfacePtr<CAppEnv>& out);
  // The whole processor chain over one record.
  int processRecord(CAppEnv* env, CStdMap<int, CInterfacePtr<CAppEnv>>* catalogEnvs, const tSingleAssetData& input,
                    tSingleAssetData* out, int* cancelFlag);
  int packageInto(IAssetPackaging* packaging, const _GUID& moduleID, CInterfacePtr<IPackSDK>& parameters,
                  IAssetAccess* folder, int showUI, IAssetAccessCollection2* collection, int* packagerCanceled,
                  IAssetAccess** result);
  // The native file store's parameters for saving to `targetPath`.
  int targetParameters(const CXString& targetPath, IPackSDK** out);
  // The cataloging action of a cataloging saver; 0 when there is none.
  int catalogingActionFor(IAssetAction** out);

  int loadLevels(CAssetAction* action, tAssetActionModule kind, CStdVector<tLevelActionData>* levels);
  int loadLevel(CAssetAction* action, tAssetActionModule kind, unsigned index, tLevelActionData* level);
  // Gathers the records' inputs (permission, format filter, assets).
  int gatherInputs(CMultiItemCollection* records, const CStdVector<tItemIdentifier>& identifiers,
                   const CXString& setName, CStdVector<tSingleAssetData>* inputs);
  int gatherInput(CMultiItemCollection* records, const tItemIdentifier& identifier, const CXString& setName,
                  int resolve, CStdSet<int>* permittedCatalogs, CStdVector<tSingleAssetData>* inputs);
  // The three stages after gathering; the saver appends to `output`.
  int runStages(const CStdVector<tSingleAssetData>& inputs, CAppEnv* processorEnv, CXString* targetPath,
                IAssetAccessCollection2* output);
};

#endif  // C_ACTION_MANAGER_H
