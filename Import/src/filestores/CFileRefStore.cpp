// CFileRefStore (CFileRefStore.h): the plug-in and store answers common to
// the file-reference stores, the hand-out of their references and the
// frame of their clients' requests, over the base library's packs and
// field support.

#include "CFileRefStore.h"

#include <iterator>
#include <vector>

#include "CFileRefAssetRef.h"
#include "CPackOwner.h"
#include "CPackUtils.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "upkPack.h"

namespace {

constexpr unsigned kNameString = 100;

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer.
const tFieldEntry3 kLocationFields[] = {
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetRsrcSize, 2, 0x28, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidServerName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidVolumeName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFolderName, 0, 0x22F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
};

// Type 5 binary, interpretation 1 reference.
const tFieldEntry3 kCategoryFields[] = {
    {g_fidCategoryFolderReference, 5, 0x28, 1, 0, 0, nullptr, 0, nullptr},
};

std::vector<tFieldEntry3> joinedFields(unsigned long ownCount, const tFieldEntry3* own) {
  std::vector<tFieldEntry3> fields(std::begin(kLocationFields), std::end(kLocationFields));
  fields.insert(fields.end(), own, own + ownCount);
  return fields;
}

// Hands the new reference out as IAssetRef, with its one reference.
void handOut(CFileRefAssetRef* ref, IAssetRef** out) {
  ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out));
  ref->ExternalRelease();
}

}  // namespace

CFileRefStore::CFileRefStore(unsigned long ownFieldCount, const tFieldEntry3* ownFields)
    : m_fields(joinedFields(ownFieldCount, ownFields)),
      m_fieldSupport(m_fields.size(), m_fields.data()),
      m_categoryFieldSupport(sizeof kCategoryFields / sizeof kCategoryFields[0], kCategoryFields) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CFileRefStore::~CFileRefStore() { decreaseModuleUsage(__FILE__, __LINE__); }

void CFileRefStore::OnFinalRelease() {
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CFileRefStore::initialize(IUnknown* host) {
  CInterfacePtr<IAssetStoreMgr> manager;
  const tResultCode result =
      host ? host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) : kcomNoInterface;
  m_manager = manager;
  return result;
}

tResultCode CFileRefStore::getUIName(unsigned language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CFileRefStore::createAssetRef(IAssetAccess* access, IAssetRef** out) {
  *out = nullptr;
  CFileRefAssetRef* const ref = newAssetRef();
  if (!ref) return kcomFailure;
  if (access) {
    const tResultCode result = ref->setFromAccess(access);
    if (result != kcomSuccess) {
      ref->ExternalRelease();
      return result;
    }
  }
  handOut(ref, out);
  return kcomSuccess;
}

tResultCode CFileRefStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  CFileRefAssetRef* const ref = newAssetRef();
  if (!ref) return kcomFailure;
  const tResultCode result = ref->loadFromStream(stream);
  if (result != kcomSuccess) {
    ref->ExternalRelease();
    return result;
  }
  handOut(ref, out);
  return kcomSuccess;
}

tResultCode CFileRefStore::handleMessage(IDataStream* request, IDataStream* reply) {
  if (!reply || reply->setSize(0) != kcomSuccess) return kcomFailure;
  CPackOwner asked, answer;
  if (!request || !CPackUtils::readPackFromDataStream(request, &asked.pack)) return kcomFailure;
  if (!answerRequest(asked.pack, &answer.pack)) return kcomFailure;
  if (!CPackUtils::writePackToDataStream(answer.pack, reply)) {
    reply->setSize(0);
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CFileRefStore::getCategoryFieldSupport(IFieldSupport** support) {
  return m_categoryFieldSupport.ExternalQueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(support));
}

bool CFileRefStore::requestBytes(unsigned char** request, u32 key, std::string* bytes) {
  u32 type = 0, size = 0;
  unsigned char has = 0;
  if (!upkRecHasKey(request, key, &has) || !has || !upkRecGetItemInfo(request, key, &type, &size)) return false;
  // One byte more than the item, so that bytes without a NUL end in one.
  std::vector<char> buffer(size_t(size) + 1, '\0');
  if (size != 0 && !upkRecGetPtr(request, key, &type, buffer.data(), &size)) return false;
  bytes->assign(buffer.data());
  return true;
}

// ---- The nested parts hand every call to the store.

#define FILE_REF_STORE_CALL(Part, call)       \
  ORVAN_METHOD_PROLOGUE(CFileRefStore, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CFileRefStore, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CFileRefStore, IFieldSupport)
ORVAN_IMPLEMENT_IUNKNOWN(CFileRefStore, ICategoryFieldSupport)
ORVAN_IMPLEMENT_IUNKNOWN(CFileRefStore, IAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CFileRefStore, IAssetStore3)
ORVAN_IMPLEMENT_IUNKNOWN(CFileRefStore, IRemoteHandler)
ORVAN_IMPLEMENT_IUNKNOWN(CFileRefStore, IFieldSupport2)
ORVAN_IMPLEMENT_IUNKNOWN(CFileRefStore, IFieldSupport3)
ORVAN_IMPLEMENT_IUNKNOWN(CFileRefStore, IFieldSupport4)

// The options are not used: nothing of these stores is configurable.
tResultCode CFileRefStore::XIPlugInModule::initialize(IUnknown* host, IOptions*) {
  FILE_REF_STORE_CALL(IPlugInModule, initialize(host));
}
tResultCode CFileRefStore::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  FILE_REF_STORE_CALL(IPlugInModule, getUIName(language, name));
}
tResultCode CFileRefStore::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CFileRefStore::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// No setup: the answer "no".
tResultCode CFileRefStore::XIPlugInModule::hasSetup() { return 1; }
tResultCode CFileRefStore::XIPlugInModule::showSetupDialog(int* changed) {
  *changed = 0;
  return kcomSuccess;
}

tResultCode CFileRefStore::XIFieldSupport::countFields(unsigned* count) {
  FILE_REF_STORE_CALL(IFieldSupport, m_fieldSupport.countFields(count));
}
tResultCode CFileRefStore::XIFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  FILE_REF_STORE_CALL(IFieldSupport, m_fieldSupport.getIndFieldID(index, field));
}
tResultCode CFileRefStore::XIFieldSupport::getFieldName(_GUID field, unsigned language, int* found,
                                                        unsigned short** name) {
  FILE_REF_STORE_CALL(IFieldSupport, m_fieldSupport.getFieldName(field, language, found, name));
}
tResultCode CFileRefStore::XIFieldSupport::getFieldType(_GUID field, unsigned* type) {
  FILE_REF_STORE_CALL(IFieldSupport, m_fieldSupport.getFieldType(field, type));
}
tResultCode CFileRefStore::XIFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  FILE_REF_STORE_CALL(IFieldSupport, m_fieldSupport.countStringEnumValues(field, count));
}
tResultCode CFileRefStore::XIFieldSupport::getIndStringEnumValue(_GUID field, unsigned language, unsigned index,
                                                                 unsigned* valueID, unsigned short** name, int* found) {
  FILE_REF_STORE_CALL(IFieldSupport,
                      m_fieldSupport.getIndStringEnumValue(field, language, index, valueID, name, found));
}
tResultCode CFileRefStore::XIFieldSupport2::getFieldFlags(_GUID field, unsigned* flags) {
  FILE_REF_STORE_CALL(IFieldSupport2, m_fieldSupport.getFieldFlags(field, flags));
}
tResultCode CFileRefStore::XIFieldSupport3::getDefaultMasterCategoryName(unsigned short** name) {
  *name = nullptr;
  return CXString("$Sources").getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode CFileRefStore::XIFieldSupport4::getValueInterpretation(_GUID field, unsigned* interpretation) {
  FILE_REF_STORE_CALL(IFieldSupport4, m_fieldSupport.getValueInterpretation(field, interpretation));
}
tResultCode CFileRefStore::XICategoryFieldSupport::getCategoryFieldSupport(IFieldSupport** support) {
  FILE_REF_STORE_CALL(ICategoryFieldSupport, getCategoryFieldSupport(support));
}

// The stores relate no assets, browse nowhere, make no accesses of their
// own and have no record fields to read or write.
tResultCode CFileRefStore::XIAssetStore::countSupportedRelations(unsigned int* count) {
  *count = 0;
  return kcomSuccess;
}
tResultCode CFileRefStore::XIAssetStore::getIndSupportedRelation(unsigned int, _GUID*) { return kcomNotImplemented; }
tResultCode CFileRefStore::XIAssetStore::getRelationNames(_GUID, unsigned int, unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CFileRefStore::XIAssetStore::readAssetInformation(IAssetAccess*, IAssetInformation*) { return kcomSuccess; }
tResultCode CFileRefStore::XIAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** ref) {
  FILE_REF_STORE_CALL(IAssetStore, createAssetRef(access, ref));
}
tResultCode CFileRefStore::XIAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) {
  FILE_REF_STORE_CALL(IAssetStore, createAssetRefFromStream(stream, ref));
}
tResultCode CFileRefStore::XIAssetStore::createAssetAccess(_GUID, unsigned int, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CFileRefStore::XIAssetStore::browseForAsset(unsigned int, unsigned short*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CFileRefStore::XIAssetStore::browseForMultipleAssets(unsigned int, unsigned short*,
                                                                 IAssetAccessCollection**) {
  return kcomNotImplemented;
}
// The answer "no" to both.
tResultCode CFileRefStore::XIAssetStore::canBrowseForAsset(unsigned int) { return 1; }
tResultCode CFileRefStore::XIAssetStore::canBrowseForMultipleAssets(unsigned int) { return 1; }
tResultCode CFileRefStore::XIAssetStore::createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CFileRefStore::XIAssetStore::canCreateAssetRef() { return kcomSuccess; }
tResultCode CFileRefStore::XIAssetStore::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  *can = 0;
  return kcomSuccess;
}
tResultCode CFileRefStore::XIAssetStore::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CFileRefStore::XIAssetStore::writeAssetInformation(IAssetInformation*, IAssetAccess*) {
  return kcomNotImplemented;
}

tResultCode CFileRefStore::XIAssetStore3::createAssetRef(IAssetAccess* access, int, IAssetRef** ref) {
  FILE_REF_STORE_CALL(IAssetStore3, createAssetRef(access, ref));
}

// The message ID and name are not looked at: the request says what it is.
tResultCode CFileRefStore::XIRemoteHandler::handleMessage(_GUID, unsigned short*, IDataStream* request,
                                                          IDataStream* answer) {
  FILE_REF_STORE_CALL(IRemoteHandler, handleMessage(request, answer));
}

#undef FILE_REF_STORE_CALL
