// CMacBinaryStore: the plug-in that makes the file inside a MacBinary
// container an asset of its own. It neither browses nor creates assets:
// the asset-store manager offers it the files other stores delivered, it
// opens containers with a parser that yields the contained file
// (MacBinaryAssetParser.h), makes references to contained files
// (MacBinaryAssetRef.h) and fills their records' fields while they are
// cataloged. It relies on the module glue for its registration and
// live-object count and on the base library's field support.
//
// One store object may serve several cataloging threads at once: only the
// find-or-add of a container's category is locked.

#ifndef MAC_BINARY_STORE_H
#define MAC_BINARY_STORE_H

#include "CCthSimpleLock.h"
#include "CFieldSupport.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"

// {353F0BB1-60C8-11D6-B649-0050BAEBA6C7}
inline constexpr _GUID CLSID_MacBinaryStore = {
    0x353F0BB1, 0x60C8, 0x11D6, {0xB6, 0x49, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IAssetInformation;
class IMacBinaryAssetAccess;

class CMacBinaryStore : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CMacBinaryStore)

 public:
  CMacBinaryStore();
  ~CMacBinaryStore() override;
  CMacBinaryStore(const CMacBinaryStore&) = delete;
  CMacBinaryStore& operator=(const CMacBinaryStore&) = delete;

  // IPlugInModule: the store keeps nothing of its host and has no setup.
  tResultCode getUIName(unsigned language, unsigned short** name);

  // IAssetStore
  // A contained file gets its name, name hash, modification ID, dates,
  // sizes and its container's category; a container file only that
  // category; any other asset nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information);
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out);

  // IAssetStoreInAsset
  // A reference to a contained file and that file's container; 0x80000001
  // for any other access and for every failure.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host);
  // 0x80000008 for a container that fails the format test.
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** out);

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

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

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreInAsset, IAssetStoreInAsset)
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** container) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess* container, int* stop,
                             IAssetAccess** access) override;
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt, IAssetAccess* container, int* stop,
                                      IAssetAccessCollection** assets) override;
  tResultCode canBrowseForAsset(unsigned int flags, IAssetAccess* container) override;
  tResultCode canBrowseForMultipleAssets(unsigned int flags, IAssetAccess* container) override;
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** parser) override;
  ORVAN_END_INTERFACE_PART(IAssetStoreInAsset)

 private:
  // The fields of a contained file's own header and host.
  void setContainedFields(IAssetAccess* access, IMacBinaryAssetAccess* contained, IAssetInformation* information);
  // Assigns the asset to the category of its container file, made when it
  // is missing. Errors are silenced; a failure leaves the field unset.
  void addAssetToCategory(IAssetAccess* access, IAssetInformation* information);

  CFieldSupport m_fieldSupport;
  // Held while a container's category is looked up and made, so that
  // threads cataloging containers of one name make it once.
  CCthSimpleLock m_categoryLock;
};

#endif  // MAC_BINARY_STORE_H
