// CBaseAssetStore (CBaseAssetStore.h): the defaults of a store of assets
// inside assets, and its nested parts, which hand every call to the
// virtual operation of the same name. The generic fields of a page are read
// in CBaseAssetStoreInformation.cpp.

#include "CBaseAssetStore.h"

#include "CXString.h"
#include "ModuleIdentity.h"

CBaseAssetStore::CBaseAssetStore(unsigned fieldCount, const tFieldEntry3* fields)
    : m_fieldSupport(fieldCount, fields) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CBaseAssetStore::~CBaseAssetStore() { decreaseModuleUsage(__FILE__, __LINE__); }

void CBaseAssetStore::OnFinalRelease() {
  m_host = nullptr;
  m_options = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CBaseAssetStore::initialize(IUnknown* host, IOptions* options) {
  m_host = host;
  m_options = options;
  return kcomSuccess;
}

tResultCode CBaseAssetStore::getUIName(unsigned, unsigned short**) { return kcomNotImplemented; }
tResultCode CBaseAssetStore::getVersion(unsigned*) { return kcomNotImplemented; }
tResultCode CBaseAssetStore::showAboutDialog() { return kcomNotImplemented; }
tResultCode CBaseAssetStore::hasSetup() { return 1; }
tResultCode CBaseAssetStore::showSetupDialog(int*) { return kcomNotImplemented; }

tResultCode CBaseAssetStore::countSupportedRelations(unsigned* count) {
  *count = 0;
  return kcomSuccess;
}
tResultCode CBaseAssetStore::getIndSupportedRelation(unsigned, _GUID*) { return kcomNotImplemented; }
tResultCode CBaseAssetStore::getRelationNames(const _GUID&, unsigned, unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CBaseAssetStore::readAssetInformation(IAssetAccess*, IAssetInformation*) { return kcomSuccess; }
tResultCode CBaseAssetStore::createAssetAccess(const _GUID&, unsigned, IAssetAccess**) { return kcomNotImplemented; }
tResultCode CBaseAssetStore::createAssetRef(IAssetAccess*, IAssetRef**) { return kcomNotImplemented; }
tResultCode CBaseAssetStore::createAssetRefFromStream(IDataStream*, IAssetRef**) { return kcomNotImplemented; }
tResultCode CBaseAssetStore::browseForAsset(unsigned, unsigned short*, IAssetAccess**) { return kcomNotImplemented; }
tResultCode CBaseAssetStore::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CBaseAssetStore::canBrowseForAsset(unsigned) { return 1; }
tResultCode CBaseAssetStore::canBrowseForMultipleAssets(unsigned) { return 1; }
tResultCode CBaseAssetStore::createTempAssetAccess(IAssetAccess*, const _GUID&, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CBaseAssetStore::canCreateAssetRef() { return kcomSuccess; }
tResultCode CBaseAssetStore::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  *can = 0;
  return kcomSuccess;
}
tResultCode CBaseAssetStore::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CBaseAssetStore::writeAssetInformation(IAssetInformation*, IAssetAccess*) { return kcomNotImplemented; }

tResultCode CBaseAssetStore::createAssetRef(IAssetAccess*, IAssetRef**, IAssetAccess**) { return kcomNotImplemented; }
tResultCode CBaseAssetStore::browseForAsset(unsigned, unsigned short*, IAssetAccess*, int*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CBaseAssetStore::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccess*, int*,
                                                     IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CBaseAssetStore::canBrowseForAsset(unsigned, IAssetAccess*) { return 1; }
tResultCode CBaseAssetStore::canBrowseForMultipleAssets(unsigned, IAssetAccess*) { return 1; }
tResultCode CBaseAssetStore::openAssetParser(IAssetAccess*, IAssetParser**) { return kcomNotImplemented; }

tResultCode CBaseAssetStore::getDefaultMasterCategoryName(unsigned short** name) {
  *name = nullptr;
  return CXString("$Categories").getNewUString(name) ? kcomSuccess : kcomFailure;
}

// ---- The nested parts

#define BASE_ASSET_STORE_CALL(Part, call)       \
  ORVAN_METHOD_PROLOGUE(CBaseAssetStore, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetStore, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetStore, IAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetStore, IAssetStoreInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetStore, IFieldSupport)
ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetStore, IFieldSupport2)
ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetStore, IFieldSupport3)
ORVAN_IMPLEMENT_IUNKNOWN(CBaseAssetStore, IFieldSupport4)

tResultCode CBaseAssetStore::XIPlugInModule::initialize(IUnknown* host, IOptions* options) {
  BASE_ASSET_STORE_CALL(IPlugInModule, initialize(host, options));
}
tResultCode CBaseAssetStore::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  BASE_ASSET_STORE_CALL(IPlugInModule, getUIName(language, name));
}
tResultCode CBaseAssetStore::XIPlugInModule::getVersion(unsigned int* version) {
  BASE_ASSET_STORE_CALL(IPlugInModule, getVersion(version));
}
tResultCode CBaseAssetStore::XIPlugInModule::showAboutDialog() {
  BASE_ASSET_STORE_CALL(IPlugInModule, showAboutDialog());
}
tResultCode CBaseAssetStore::XIPlugInModule::hasSetup() { BASE_ASSET_STORE_CALL(IPlugInModule, hasSetup()); }
tResultCode CBaseAssetStore::XIPlugInModule::showSetupDialog(int* changed) {
  BASE_ASSET_STORE_CALL(IPlugInModule, showSetupDialog(changed));
}

tResultCode CBaseAssetStore::XIAssetStore::countSupportedRelations(unsigned int* count) {
  BASE_ASSET_STORE_CALL(IAssetStore, countSupportedRelations(count));
}
tResultCode CBaseAssetStore::XIAssetStore::getIndSupportedRelation(unsigned int index, _GUID* relation) {
  BASE_ASSET_STORE_CALL(IAssetStore, getIndSupportedRelation(index, relation));
}
tResultCode CBaseAssetStore::XIAssetStore::getRelationNames(_GUID relation, unsigned int language,
                                                            unsigned short** name, unsigned short** inverseName) {
  BASE_ASSET_STORE_CALL(IAssetStore, getRelationNames(relation, language, name, inverseName));
}
tResultCode CBaseAssetStore::XIAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* info) {
  BASE_ASSET_STORE_CALL(IAssetStore, readAssetInformation(access, info));
}
tResultCode CBaseAssetStore::XIAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** ref) {
  BASE_ASSET_STORE_CALL(IAssetStore, createAssetRef(access, ref));
}
tResultCode CBaseAssetStore::XIAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) {
  BASE_ASSET_STORE_CALL(IAssetStore, createAssetRefFromStream(stream, ref));
}
tResultCode CBaseAssetStore::XIAssetStore::createAssetAccess(_GUID kind, unsigned int flags, IAssetAccess** access) {
  BASE_ASSET_STORE_CALL(IAssetStore, createAssetAccess(kind, flags, access));
}
tResultCode CBaseAssetStore::XIAssetStore::browseForAsset(unsigned int flags, unsigned short* prompt,
                                                          IAssetAccess** access) {
  BASE_ASSET_STORE_CALL(IAssetStore, browseForAsset(flags, prompt, access));
}
tResultCode CBaseAssetStore::XIAssetStore::browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                                                   IAssetAccessCollection** assets) {
  BASE_ASSET_STORE_CALL(IAssetStore, browseForMultipleAssets(flags, prompt, assets));
}
tResultCode CBaseAssetStore::XIAssetStore::canBrowseForAsset(unsigned int flags) {
  BASE_ASSET_STORE_CALL(IAssetStore, canBrowseForAsset(flags));
}
tResultCode CBaseAssetStore::XIAssetStore::canBrowseForMultipleAssets(unsigned int flags) {
  BASE_ASSET_STORE_CALL(IAssetStore, canBrowseForMultipleAssets(flags));
}
tResultCode CBaseAssetStore::XIAssetStore::createTempAssetAccess(IAssetAccess* source, _GUID kind,
                                                                 IAssetAccess** temporary) {
  BASE_ASSET_STORE_CALL(IAssetStore, createTempAssetAccess(source, kind, temporary));
}
tResultCode CBaseAssetStore::XIAssetStore::canCreateAssetRef() { BASE_ASSET_STORE_CALL(IAssetStore, canCreateAssetRef()); }
tResultCode CBaseAssetStore::XIAssetStore::canConvertToAssetAccessCollection(IUnknown* object, int* can) {
  BASE_ASSET_STORE_CALL(IAssetStore, canConvertToAssetAccessCollection(object, can));
}
tResultCode CBaseAssetStore::XIAssetStore::convertToAssetAccessCollection(IUnknown* object,
                                                                          IAssetAccessCollection** assets) {
  BASE_ASSET_STORE_CALL(IAssetStore, convertToAssetAccessCollection(object, assets));
}
tResultCode CBaseAssetStore::XIAssetStore::writeAssetInformation(IAssetInformation* info, IAssetAccess* access) {
  BASE_ASSET_STORE_CALL(IAssetStore, writeAssetInformation(info, access));
}

tResultCode CBaseAssetStore::XIAssetStoreInAsset::createAssetRef(IAssetAccess* access, IAssetRef** ref,
                                                                 IAssetAccess** container) {
  BASE_ASSET_STORE_CALL(IAssetStoreInAsset, createAssetRef(access, ref, container));
}
tResultCode CBaseAssetStore::XIAssetStoreInAsset::browseForAsset(unsigned int flags, unsigned short* prompt,
                                                                 IAssetAccess* container, int* stop,
                                                                 IAssetAccess** access) {
  BASE_ASSET_STORE_CALL(IAssetStoreInAsset, browseForAsset(flags, prompt, container, stop, access));
}
tResultCode CBaseAssetStore::XIAssetStoreInAsset::browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                                                          IAssetAccess* container, int* stop,
                                                                          IAssetAccessCollection** assets) {
  BASE_ASSET_STORE_CALL(IAssetStoreInAsset, browseForMultipleAssets(flags, prompt, container, stop, assets));
}
tResultCode CBaseAssetStore::XIAssetStoreInAsset::canBrowseForAsset(unsigned int flags, IAssetAccess* container) {
  BASE_ASSET_STORE_CALL(IAssetStoreInAsset, canBrowseForAsset(flags, container));
}
tResultCode CBaseAssetStore::XIAssetStoreInAsset::canBrowseForMultipleAssets(unsigned int flags,
                                                                             IAssetAccess* container) {
  BASE_ASSET_STORE_CALL(IAssetStoreInAsset, canBrowseForMultipleAssets(flags, container));
}
tResultCode CBaseAssetStore::XIAssetStoreInAsset::openAssetParser(IAssetAccess* container, IAssetParser** parser) {
  BASE_ASSET_STORE_CALL(IAssetStoreInAsset, openAssetParser(container, parser));
}

tResultCode CBaseAssetStore::XIFieldSupport::countFields(unsigned* count) {
  BASE_ASSET_STORE_CALL(IFieldSupport, m_fieldSupport.countFields(count));
}
tResultCode CBaseAssetStore::XIFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  BASE_ASSET_STORE_CALL(IFieldSupport, m_fieldSupport.getIndFieldID(index, field));
}
tResultCode CBaseAssetStore::XIFieldSupport::getFieldName(_GUID field, unsigned language, int* found,
                                                          unsigned short** name) {
  BASE_ASSET_STORE_CALL(IFieldSupport, m_fieldSupport.getFieldName(field, language, found, name));
}
tResultCode CBaseAssetStore::XIFieldSupport::getFieldType(_GUID field, unsigned* type) {
  BASE_ASSET_STORE_CALL(IFieldSupport, m_fieldSupport.getFieldType(field, type));
}
tResultCode CBaseAssetStore::XIFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  BASE_ASSET_STORE_CALL(IFieldSupport, m_fieldSupport.countStringEnumValues(field, count));
}
tResultCode CBaseAssetStore::XIFieldSupport::getIndStringEnumValue(_GUID field, unsigned language, unsigned index,
                                                                   unsigned* valueID, unsigned short** name,
                                                                   int* found) {
  BASE_ASSET_STORE_CALL(IFieldSupport,
                        m_fieldSupport.getIndStringEnumValue(field, language, index, valueID, name, found));
}
tResultCode CBaseAssetStore::XIFieldSupport2::getFieldFlags(_GUID field, unsigned* flags) {
  BASE_ASSET_STORE_CALL(IFieldSupport2, m_fieldSupport.getFieldFlags(field, flags));
}
tResultCode CBaseAssetStore::XIFieldSupport3::getDefaultMasterCategoryName(unsigned short** name) {
  BASE_ASSET_STORE_CALL(IFieldSupport3, getDefaultMasterCategoryName(name));
}
tResultCode CBaseAssetStore::XIFieldSupport4::getValueInterpretation(_GUID field, unsigned* interpretation) {
  BASE_ASSET_STORE_CALL(IFieldSupport4, m_fieldSupport.getValueInterpretation(field, interpretation));
}

#undef BASE_ASSET_STORE_CALL
