// CPosixFileStore: the asset store of the local POSIX file system, the
// plug-in through which the asset-store manager turns every native file
// path into an asset (CUnixFileAssetAccess). It relies on the module glue
// for its registration and live-object count, and on the base library's
// field support and file-sharing information.

#ifndef POSIX_FILE_STORE_H
#define POSIX_FILE_STORE_H

#include "CCthSimpleLock.h"
#include "CFieldSupport.h"
#include "CFileSharingInfo.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "intf_IOptions.h"

class CPosixFileStore : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPosixFileStore)

 public:
  CPosixFileStore();
  ~CPosixFileStore() override;
  CPosixFileStore(const CPosixFileStore&) = delete;
  CPosixFileStore& operator=(const CPosixFileStore&) = delete;

  // IPlugInModule
  tResultCode initialize(IUnknown* host, IOptions* options);
  tResultCode getUIName(unsigned language, unsigned short** name);
  tResultCode getVersion(unsigned* version);
  tResultCode showAboutDialog();
  tResultCode hasSetup();
  tResultCode showSetupDialog(int* changed);

  // IAssetStore
  tResultCode countSupportedRelations(unsigned* count);
  tResultCode getIndSupportedRelation(unsigned index, _GUID* relation);
  tResultCode getRelationNames(_GUID relation, unsigned language, unsigned short** name, unsigned short** inverse);
  // Fills the file-system fields of the asset's record; always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information);
  tResultCode createAssetAccess(_GUID kind, unsigned flags, IAssetAccess** out);
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out);
  // A new empty file or folder named after `source` in the shared
  // temporary folder, readable by its owner only.
  tResultCode createTempAssetAccess(IAssetAccess* source, _GUID kind, IAssetAccess** out);
  tResultCode canCreateAssetRef();
  // IAssetStore3 (IAssetStore's createAssetRef is mode 1 of it).
  tResultCode createAssetRef(IAssetAccess* access, int mode, IAssetRef** out);

  // IRemoteHandler: a share path of a client to a reference of the file.
  tResultCode handleMessage(_GUID messageID, unsigned short* name, IDataStream* in, IDataStream* out);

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

  // The field-support parts answer from the store's field table.
  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport, IFieldSupport)
  tResultCode countFields(unsigned* count) override;
  tResultCode getIndFieldID(unsigned index, _GUID* field) override;
  tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) override;
  tResultCode getFieldType(_GUID field, unsigned* type) override;
  tResultCode countStringEnumValues(_GUID field, unsigned* count) override;
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport2, IFieldSupport2)
  tResultCode getFieldFlags(_GUID field, unsigned* flags) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport2)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport3, IFieldSupport3)
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport3)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport4, IFieldSupport4)
  tResultCode getValueInterpretation(_GUID field, unsigned* interpretation) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport4)

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler, IRemoteHandler)
  tResultCode handleMessage(_GUID moduleClassID, unsigned short* address, IDataStream* request,
                            IDataStream* answer) override;
  ORVAN_END_INTERFACE_PART(IRemoteHandler)

 private:
  void setLocation(const char* path, IAssetInformation* information);
  void setCategories(const char* path, IAssetInformation* information);

  CInterfacePtr<IOptions> m_options;
  CFieldSupport m_fieldSupport;
  // Held while a folder's category chain is looked up and made, so that
  // threads cataloging one new folder make its categories once.
  CCthSimpleLock m_categoryLock;
  // Every access the store makes keeps a plain pointer to it: they must be
  // released before the store.
  CFileSharingInfo m_sharing;
};

#endif  // POSIX_FILE_STORE_H
