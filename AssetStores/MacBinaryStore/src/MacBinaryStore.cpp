// CMacBinaryStore (MacBinaryStore.h): registration, the plug-in and store
// operations and the store's field table. The record fields of contained
// files and containers are read in MacBinaryStoreInformation.cpp.

#include "MacBinaryStore.h"

#include <new>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "MacBinaryAssetAccess.h"
#include "MacBinaryAssetParser.h"
#include "MacBinaryAssetRef.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "uStringUtils.h"

namespace {

constexpr unsigned kNameString = 100;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetRsrcSize, 2, 0x28, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

// Hands the new object out as `iid`, with its one reference.
template <class Interface>
tResultCode handOut(COrvanTarget* object, const _GUID& iid, Interface** out) {
  const tResultCode result = object->ExternalQueryInterface(iid, reinterpret_cast<void**>(out));
  object->ExternalRelease();
  return result;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMacBinaryStore, COrvanTarget)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CMacBinaryStore, CLSID_MacBinaryStore, "Orvan.AssetStore.MacBinary.1",
                          "Orvan MacBinary AssetStore", 1, kStoreCategories)

CMacBinaryStore::CMacBinaryStore() : m_fieldSupport(sizeof kFields / sizeof kFields[0], kFields) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CMacBinaryStore::~CMacBinaryStore() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CMacBinaryStore::getUIName(unsigned language, unsigned short** name) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), kNameString, language);
  if (text.isEmpty() && language != 0) text.loadRsrc(getModuleRsrcFile(), kNameString, 0);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CMacBinaryStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  CMacBinaryAssetRef* const ref = new (std::nothrow) CMacBinaryAssetRef;
  if (!ref) return macBinaryOutOfMemory();
  if (ref->loadFromStream(stream) != kcomSuccess) {
    ref->ExternalRelease();
    return kcomFailure;
  }
  return handOut(ref, IID_IAssetRef, out);
}

tResultCode CMacBinaryStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  *out = nullptr;
  *host = nullptr;
  CInterfacePtr<IMacBinaryAssetAccess> contained;
  CInterfacePtr<IAssetAccess> container;
  unsigned short* name = nullptr;
  if (!access ||
      access->QueryInterface(IID_IMacBinaryAssetAccess, reinterpret_cast<void**>(&contained)) != kcomSuccess ||
      contained->getHostAsset(&container) != kcomSuccess || access->getNameInContainer(&name) != kcomSuccess) {
    uStringDispose(name);
    return kcomNotImplemented;
  }
  CMacBinaryAssetRef* const ref = new (std::nothrow) CMacBinaryAssetRef;
  if (!ref) {
    uStringDispose(name);
    macBinaryOutOfMemory();
    return kcomNotImplemented;
  }
  const tResultCode made = ref->initialize(name);
  uStringDispose(name);
  if (made != kcomSuccess) {
    ref->ExternalRelease();
    return kcomNotImplemented;
  }
  if (handOut(ref, IID_IAssetRef, out) != kcomSuccess) return kcomNotImplemented;
  *host = container.detach();
  return kcomSuccess;
}

tResultCode CMacBinaryStore::openAssetParser(IAssetAccess* container, IAssetParser** out) {
  *out = nullptr;
  CMacBinaryAssetParser* const parser = new (std::nothrow) CMacBinaryAssetParser;
  if (!parser) return macBinaryOutOfMemory();
  if (parser->initialize(container) != kcomSuccess) {
    parser->ExternalRelease();
    return kcomFailure;
  }
  return handOut(parser, IID_IAssetParser, out);
}

// ---- The nested interface parts: constant answers, and calls handed to
// the class.

#define MAC_BINARY_STORE_CALL(Part, call)       \
  ORVAN_METHOD_PROLOGUE(CMacBinaryStore, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryStore, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryStore, IFieldSupport)
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryStore, IFieldSupport2)
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryStore, IFieldSupport3)
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryStore, IFieldSupport4)
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryStore, IAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryStore, IAssetStoreInAsset)

tResultCode CMacBinaryStore::XIPlugInModule::initialize(IUnknown*, IOptions*) { return kcomSuccess; }
tResultCode CMacBinaryStore::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  MAC_BINARY_STORE_CALL(IPlugInModule, getUIName(language, name));
}
tResultCode CMacBinaryStore::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CMacBinaryStore::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// The store has no setup: the answer "no".
tResultCode CMacBinaryStore::XIPlugInModule::hasSetup() { return 1; }
tResultCode CMacBinaryStore::XIPlugInModule::showSetupDialog(int* changed) {
  *changed = 0;
  return kcomSuccess;
}

tResultCode CMacBinaryStore::XIFieldSupport::countFields(unsigned* count) {
  MAC_BINARY_STORE_CALL(IFieldSupport, m_fieldSupport.countFields(count));
}
tResultCode CMacBinaryStore::XIFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  MAC_BINARY_STORE_CALL(IFieldSupport, m_fieldSupport.getIndFieldID(index, field));
}
tResultCode CMacBinaryStore::XIFieldSupport::getFieldName(_GUID field, unsigned language, int* found,
                                                          unsigned short** name) {
  MAC_BINARY_STORE_CALL(IFieldSupport, m_fieldSupport.getFieldName(field, language, found, name));
}
tResultCode CMacBinaryStore::XIFieldSupport::getFieldType(_GUID field, unsigned* type) {
  MAC_BINARY_STORE_CALL(IFieldSupport, m_fieldSupport.getFieldType(field, type));
}
tResultCode CMacBinaryStore::XIFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  MAC_BINARY_STORE_CALL(IFieldSupport, m_fieldSupport.countStringEnumValues(field, count));
}
tResultCode CMacBinaryStore::XIFieldSupport::getIndStringEnumValue(_GUID field, unsigned language, unsigned index,
                                                                   unsigned* valueID, unsigned short** name,
                                                                   int* found) {
  MAC_BINARY_STORE_CALL(IFieldSupport,
                        m_fieldSupport.getIndStringEnumValue(field, language, index, valueID, name, found));
}
tResultCode CMacBinaryStore::XIFieldSupport2::getFieldFlags(_GUID field, unsigned* flags) {
  MAC_BINARY_STORE_CALL(IFieldSupport2, m_fieldSupport.getFieldFlags(field, flags));
}
tResultCode CMacBinaryStore::XIFieldSupport3::getDefaultMasterCategoryName(unsigned short** name) {
  *name = nullptr;
  return CXString("$Categories").getNewUString(name) ? kcomSuccess : macBinaryOutOfMemory();
}
tResultCode CMacBinaryStore::XIFieldSupport4::getValueInterpretation(_GUID field, unsigned* interpretation) {
  MAC_BINARY_STORE_CALL(IFieldSupport4, m_fieldSupport.getValueInterpretation(field, interpretation));
}

// The store relates nothing, creates, browses, converts and writes nothing:
// it only looks into the assets other stores deliver.
tResultCode CMacBinaryStore::XIAssetStore::countSupportedRelations(unsigned int* count) {
  *count = 0;
  return kcomSuccess;
}
tResultCode CMacBinaryStore::XIAssetStore::getIndSupportedRelation(unsigned int, _GUID*) { return kcomNotImplemented; }
tResultCode CMacBinaryStore::XIAssetStore::getRelationNames(_GUID, unsigned int, unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryStore::XIAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* info) {
  MAC_BINARY_STORE_CALL(IAssetStore, readAssetInformation(access, info));
}
// A reference needs the container, which only the in-asset form is given.
tResultCode CMacBinaryStore::XIAssetStore::createAssetRef(IAssetAccess*, IAssetRef**) { return kcomNotImplemented; }
tResultCode CMacBinaryStore::XIAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) {
  MAC_BINARY_STORE_CALL(IAssetStore, createAssetRefFromStream(stream, ref));
}
tResultCode CMacBinaryStore::XIAssetStore::createAssetAccess(_GUID, unsigned int, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryStore::XIAssetStore::browseForAsset(unsigned int, unsigned short*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryStore::XIAssetStore::browseForMultipleAssets(unsigned int, unsigned short*,
                                                                   IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryStore::XIAssetStore::canBrowseForAsset(unsigned int) { return 1; }
tResultCode CMacBinaryStore::XIAssetStore::canBrowseForMultipleAssets(unsigned int) { return 1; }
tResultCode CMacBinaryStore::XIAssetStore::createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryStore::XIAssetStore::canCreateAssetRef() { return kcomSuccess; }
tResultCode CMacBinaryStore::XIAssetStore::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  *can = 0;
  return kcomSuccess;
}
tResultCode CMacBinaryStore::XIAssetStore::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryStore::XIAssetStore::writeAssetInformation(IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

tResultCode CMacBinaryStore::XIAssetStoreInAsset::createAssetRef(IAssetAccess* access, IAssetRef** ref,
                                                                 IAssetAccess** container) {
  MAC_BINARY_STORE_CALL(IAssetStoreInAsset, createAssetRef(access, ref, container));
}
tResultCode CMacBinaryStore::XIAssetStoreInAsset::browseForAsset(unsigned int, unsigned short*, IAssetAccess*, int*,
                                                                 IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryStore::XIAssetStoreInAsset::browseForMultipleAssets(unsigned int, unsigned short*, IAssetAccess*,
                                                                          int*, IAssetAccessCollection**) {
  return kcomFailure;
}
tResultCode CMacBinaryStore::XIAssetStoreInAsset::canBrowseForAsset(unsigned int, IAssetAccess*) { return 1; }
tResultCode CMacBinaryStore::XIAssetStoreInAsset::canBrowseForMultipleAssets(unsigned int, IAssetAccess*) { return 1; }
tResultCode CMacBinaryStore::XIAssetStoreInAsset::openAssetParser(IAssetAccess* container, IAssetParser** parser) {
  MAC_BINARY_STORE_CALL(IAssetStoreInAsset, openAssetParser(container, parser));
}

#undef MAC_BINARY_STORE_CALL
