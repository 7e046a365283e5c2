// CMultiPlatformFileStore: the asset store whose references name one file
// for POSIX, Windows and Macintosh clients at once (CNativeFileAssetRef),
// and the saver that copies assets into a folder and may then catalog the
// copies. It has no file access of its own: every asset it hands out wraps
// an access of the POSIX file store (CNativeFileAssetAccess), whose fields
// it answers as its own.
//
// Every other store is reached through the asset-store manager by class ID;
// the object holds no lock, and the error mode it sets is the calling
// thread's.

#ifndef MULTI_PLATFORM_FILE_STORE_H
#define MULTI_PLATFORM_FILE_STORE_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IAssetAction.h"
#include "IAssetStore.h"
#include "IAssetStore4.h"
#include "IAssetStoreMgr.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"

class IAssetAccessRecordItemMap;

class CMultiPlatformFileStore : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CMultiPlatformFileStore)

 public:
  CMultiPlatformFileStore();
  ~CMultiPlatformFileStore() override;
  CMultiPlatformFileStore(const CMultiPlatformFileStore&) = delete;
  CMultiPlatformFileStore& operator=(const CMultiPlatformFileStore&) = delete;
  void OnFinalRelease() override;

  // A folder parameter: the nested pack `key` of `pack` as a reference of
  // `store`, from its 'ARef' bytes, else its 'Path', else the folder named
  // by "HOME". A success flag.
  virtual int getAssetRefFromPack(IAssetStore* store, IPackSDK* pack, u32 key, IAssetRef** out);
  // Stores `ref` in `pack` under `key` as a folder parameter {'ARef' its
  // stream form, 'Disp' its display text}. A success flag.
  virtual int putAssetRefToPack(IAssetRef* ref, u32 key, IPackSDK* pack);

  // The own map, after the POSIX store's field-support interfaces.
  tResultCode queryInterface(const _GUID& iid, void** out);

  // IPlugInModule
  tResultCode initialize(IUnknown* host);
  tResultCode getUIName(unsigned language, unsigned short** name);
  tResultCode getVersion(unsigned* version);
  tResultCode showAboutDialog();

  // IAssetStore, IAssetStore3
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information);
  tResultCode writeAssetInformation(IAssetInformation* information, IAssetAccess* access);
  tResultCode createAssetRef(IAssetAccess* access, int allPlatforms, IAssetRef** out);
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out);

  // IAssetAction, IAssetActionCataloger: copies `input` into the folder of
  // the parameters 'UPrm', replacing same-named files with 'OExF'; with
  // 'CatA', `cataloging` then runs on the copies with the parameters
  // 'CatS'. On failure no copy it made is left.
  tResultCode saveCopies(IAssetAccessCollection2* input, IAssetAction* cataloging, IPackSDK* parameters,
                         IAssetAccessCollection2* output);

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore, IAssetStore)
  tResultCode countSupportedRelations(unsigned int* count) override;
  tResultCode getIndSupportedRelation(unsigned int index, _GUID* relation) override;
  tResultCode getRelationNames(_GUID relation, unsigned int language, unsigned short** name,
                               unsigned short** inverseName) override;
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) override;
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override;
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override;
  tResultCode createAssetAccess(_GUID kind, unsigned int flags, IAssetAccess** access) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) override;
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                      IAssetAccessCollection** assets) override;
  tResultCode canBrowseForAsset(unsigned int flags) override;
  tResultCode canBrowseForMultipleAssets(unsigned int flags) override;
  tResultCode createTempAssetAccess(IAssetAccess* source, _GUID kind, IAssetAccess** temporary) override;
  tResultCode canCreateAssetRef() override;
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) override;
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access) override;
  ORVAN_END_INTERFACE_PART(IAssetStore)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore3, IAssetStore3)
  tResultCode createAssetRef(IAssetAccess* access, int mode, IAssetRef** ref) override;
  ORVAN_END_INTERFACE_PART(IAssetStore3)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore4, IAssetStore4)
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, unsigned short* startName,
                             IAssetAccess** access) override;
  tResultCode validateExclusiveAssetReference(unsigned short* catalog, IDataStream* reference, int* valid,
                                              int* exclusive) override;
  ORVAN_END_INTERFACE_PART(IAssetStore4)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAction, IAssetAction)
  tResultCode doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int showUI,
                            IAssetAccessCollection2* output) override;
  ORVAN_END_INTERFACE_PART(IAssetAction)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog2, IParametersDialog2)
  tResultCode showPlatformDependingParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetActionCataloger, IAssetActionCataloger)
  tResultCode doAssetAction(IAssetAccessCollection2* assets, IAssetAction* catalogingAction, IPackSDK* parameters,
                            int showUI, IAssetAccessCollection2* output) override;
  ORVAN_END_INTERFACE_PART(IAssetActionCataloger)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialogCataloger, IParametersDialogCataloger)
  tResultCode showParametersDialog(IPackSDK* in, IParametersDialog* catalogingDialog, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialogCataloger)

 private:
  // The POSIX store's interface `iid` through the manager; with `active`,
  // only while the store is active in the asset-handling set.
  tResultCode posixStore(const _GUID& iid, bool active, void** out);
  // The copy of input entry `index` in `folder`, listed in `outputMap`;
  // `listed` gets whether the entry listed is a file the copy made.
  bool saveCopy(IAssetAccessRecordItemMap* inputMap, unsigned index, IAssetAccess* folder, bool overwrite,
                IAssetAccessRecordItemMap* outputMap, std::vector<bool>* listed);

  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // MULTI_PLATFORM_FILE_STORE_H
