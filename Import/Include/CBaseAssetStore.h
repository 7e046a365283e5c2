// CBaseAssetStore: the base of the store plug-ins that expose the parts of
// one asset (the pages of a document, the entries of an archive) as assets
// of their own inside it, their host. It answers the plug-in, store,
// in-asset store and field-support interfaces with defaults: 0x80000001
// for what a store does not offer, 1 ("no") for the can- and has- queries.
// A derived store lists the nested parts in its own interface map (the
// base declares none), hands its field table to the constructor and
// overrides what it offers: at least getUIName, readAssetInformation
// (calling readAssetBaseInformation for the generic fields),
// createAssetRefFromStream and the in-asset createAssetRef and
// openAssetParser.
//
// The unit is compiled into each deriving plug-in, so that resource texts
// and live-object counts are the plug-in's own. The base takes no lock: its
// only state is the host and the options, which initialize sets before the
// store is used, so a derived store may serve several threads when its own
// state allows it.

#ifndef C_BASE_ASSET_STORE_H
#define C_BASE_ASSET_STORE_H

#include "CFieldSupport.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "intf_IOptions.h"

class IAssetInformation;

class CBaseAssetStore : public COrvanTarget {
 public:
  // `fields` is static data of the derived store, not copied.
  CBaseAssetStore(unsigned fieldCount, const tFieldEntry3* fields);
  ~CBaseAssetStore() override;
  CBaseAssetStore(const CBaseAssetStore&) = delete;
  CBaseAssetStore& operator=(const CBaseAssetStore&) = delete;
  // Lets go of the host and the options.
  void OnFinalRelease() override;

  // ---- IPlugInModule
  // Keeps `host` (one reference; null allowed) and `options`, replacing
  // what an earlier call kept. 0.
  virtual tResultCode initialize(IUnknown* host, IOptions* options);
  virtual tResultCode getUIName(unsigned language, unsigned short** name);
  virtual tResultCode getVersion(unsigned* version);
  virtual tResultCode showAboutDialog();
  virtual tResultCode hasSetup();
  virtual tResultCode showSetupDialog(int* changed);

  // ---- IAssetStore
  // Count 0.
  virtual tResultCode countSupportedRelations(unsigned* count);
  virtual tResultCode getIndSupportedRelation(unsigned index, _GUID* relation);
  virtual tResultCode getRelationNames(const _GUID& relation, unsigned language, unsigned short** name,
                                       unsigned short** inverseName);
  // 0, setting nothing.
  virtual tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information);
  virtual tResultCode createAssetAccess(const _GUID& kind, unsigned flags, IAssetAccess** access);
  virtual tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref);
  virtual tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref);
  virtual tResultCode browseForAsset(unsigned flags, unsigned short* prompt, IAssetAccess** access);
  virtual tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt,
                                              IAssetAccessCollection** assets);
  virtual tResultCode canBrowseForAsset(unsigned flags);
  virtual tResultCode canBrowseForMultipleAssets(unsigned flags);
  virtual tResultCode createTempAssetAccess(IAssetAccess* source, const _GUID& kind, IAssetAccess** temporary);
  // 0: references can be made.
  virtual tResultCode canCreateAssetRef();
  // Flag 0.
  virtual tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can);
  virtual tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets);
  virtual tResultCode writeAssetInformation(IAssetInformation* information, IAssetAccess* access);

  // ---- IAssetStoreInAsset
  virtual tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host);
  virtual tResultCode browseForAsset(unsigned flags, unsigned short* prompt, IAssetAccess* host, int* stop,
                                     IAssetAccess** access);
  virtual tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccess* host, int* stop,
                                              IAssetAccessCollection** assets);
  virtual tResultCode canBrowseForAsset(unsigned flags, IAssetAccess* host);
  virtual tResultCode canBrowseForMultipleAssets(unsigned flags, IAssetAccess* host);
  virtual tResultCode openAssetParser(IAssetAccess* host, IAssetParser** parser);

  // ---- IFieldSupport3
  // A new "$Categories"; 0x80000008 when it cannot be made.
  virtual tResultCode getDefaultMasterCategoryName(unsigned short** name);

  // The generic fields of a page asset that `access` (a CBaseAssetAccess or
  // any access answering IMultiPageAssetAccess and IAssetAccessInAsset)
  // stands for: its name, creation and modification dates and
  // modification ID, the almost-unique ID (the host's creation time without
  // its hours, or the path hash of a ZIP entry host, plus the page index),
  // the page number and the host's name as the document name. Fields the
  // information refuses are skipped; always 0.
  virtual tResultCode readAssetBaseInformation(IAssetAccess* access, IAssetInformation* information);
  // What readAssetBaseInformation adds the page index of `page` to for the
  // almost-unique ID: the path hash of its host when that is a ZIP entry
  // (0 when the path cannot be read), else `created` (the page's creation
  // time) without its hours.
  static u32 pageIdentityBase(IAssetAccess* page, u32 created);

  // The nested parts; a derived store lists them in its interface map.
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

  // The field-support parts answer from the field table; IFieldSupport3
  // from getDefaultMasterCategoryName.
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

 protected:
  IUnknown* host() const { return m_host; }
  IOptions* options() const { return m_options; }
  CFieldSupport* fieldSupport() { return &m_fieldSupport; }

 private:
  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IUnknown> m_host;
  CFieldSupport m_fieldSupport;
};

#endif  // C_BASE_ASSET_STORE_H
