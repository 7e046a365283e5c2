// CMsgStore (MsgStore.h): registration, the plug-in and store operations,
// the store's field table and the fields of attachments. Categories are
// filed in MsgCategories.cpp.

#include "MsgStore.h"

#include <cstdint>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IOutlookMsgAssetAccess.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "OutlookMsgAssetAccess.h"
#include "OutlookMsgAssetParser.h"
#include "OutlookMsgAssetRef.h"
#include "uStringUtils.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr int32 kHashModulus = 2147483647;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 558, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 85, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 42, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 42, 4, 0, 0, nullptr, 0, nullptr},
};

bool canSet(IAssetInformation* information, const _GUID& field) {
  int can = 0;
  return information->canSetFieldValue(field, &can) == kcomSuccess && can;
}

// The access's name, or false.
bool nameOf(IAssetAccess* access, CXString* name) {
  unsigned short* units = nullptr;
  const bool got = access && access->getNameInContainer(&units) == kcomSuccess && units;
  if (got) *name = CXString(units);
  uStringDispose(units);
  return got;
}

int32 hashUnits(int32 hash, const CXString& text) {
  const unsigned short* units = text.getUCharPtrReadOnlyTerminated();
  for (u32 index = 0; index < text.length(); ++index) {
    const int32 product = int32(u32(hash) * 52u);
    const int32 sum = int32(u32(product) + u32(int32(int16_t(units[index]))));
    hash = sum % kHashModulus;
  }
  return hash;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMsgStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CMsgStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CMsgStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CMsgStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CMsgStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CMsgStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CMsgStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CMsgStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CMsgStore, CLSID_MsgStore, "Orvan.AssetStore.OutlookMsg.1",
                          "Orvan MS Outlook Message AssetStore", 1, kStoreCategories)

CMsgStore::CMsgStore() : CBaseAssetStore(sizeof kFields / sizeof kFields[0], kFields) {}

tResultCode CMsgStore::initialize(IUnknown* host, IOptions*) {
  CInterfacePtr<IAssetStoreMgr> manager;
  if (!host) return kcomFailure;
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager));
}

tResultCode CMsgStore::showAboutDialog() { return kcomSuccess; }

tResultCode CMsgStore::getUIName(unsigned language, unsigned short** name) {
  *name = nullptr;
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CMsgStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  return COutlookMsgAssetRef::createAssetRef(stream, out);
}

tResultCode CMsgStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  *out = nullptr;
  *host = nullptr;
  tResultCode result = COutlookMsgAssetRef::createAssetRef(access, out);
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  if (result == kcomSuccess &&
      access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) == kcomSuccess) {
    result = inAsset->getHostAssetAccess(host);
  }
  return result;
}

tResultCode CMsgStore::openAssetParser(IAssetAccess* container, IAssetParser** out) {
  return COutlookMsgAssetParser::createAssetParser(container, out);
}

int32 CMsgStore::attachmentNameHash(const CXString& hostName, const CXString& name) {
  return hashUnits(hashUnits(1, hostName), name);
}

void CMsgStore::setAttachmentFields(IAssetAccess* access, IAssetInformation* information) {
  CXString name;
  if (nameOf(access, &name)) {
    if (canSet(information, g_fidAlmostUniqueAssetID)) {
      CInterfacePtr<IAssetAccessInAsset> inAsset;
      CInterfacePtr<IAssetAccess> host;
      CXString hostName;
      if (access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess ||
          inAsset->getHostAssetAccess(&host) != kcomSuccess || !nameOf(host, &hostName)) {
        hostName = CXString();
      }
      information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, attachmentNameHash(hostName, name));
    }
    setFieldStringValue(information, g_fidAssetName, name);
  }

  unsigned created = 0, modified = 0;
  if (access->getAssetDates(&created, &modified) == kcomSuccess) {
    setFieldStringValue(information, g_fidAssetModificationID, CXString(modified));
    information->setFieldDateValue(g_fidAssetCreationDate, created);
    information->setFieldDateValue(g_fidAssetModificationDate, modified);
  }

  CInterfacePtr<IDataStream> data;
  u64 size = 0;
  if (access->getDataStream(0, &data) != kcomSuccess || !data || data->getSize(&size) != kcomSuccess) return;
  CInterfacePtr<IAssetInformation4> wide;
  if (information->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&wide)) == kcomSuccess) {
    wide->setFieldInt64Value(g_fidAssetDataSize64Bit, (long long)size);
  }
  information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(size)));
}

tResultCode CMsgStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  CInterfacePtr<IOutlookMsgAssetAccess> attachment;
  if (access->QueryInterface(IID_IOutlookMsgAssetAccess, reinterpret_cast<void**>(&attachment)) == kcomSuccess) {
    setAttachmentFields(access, information);
    addAssetToCategory(access, true, information);
  } else {
    addAssetToCategory(access, false, information);
  }
  return kcomSuccess;
}
