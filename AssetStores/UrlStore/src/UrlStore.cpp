// CUrlStore (UrlStore.h): registration, the plug-in and store operations,
// references, the upload action and the store's field table. The
// description of URL assets is in UrlAssetInformation.cpp.

#include "UrlStore.h"

#include <new>
#include <vector>

#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IURLAssetAccess.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "URLAssetAccess.h"
#include "URLAssetRef.h"
#include "UrlStackErrors.h"
#include "UrlStoreErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 100;
constexpr unsigned kVersion = 2;
// Base library errors of browsing: the request cannot be served, and a
// request for several new objects.
constexpr unsigned kBaseErrCannotBrowse = 1;
constexpr unsigned kBaseErrBadRequest = 1003;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidServerName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFolderName, 0, 0x22F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLProtocolName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLHostName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLFolderName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLFileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLContentType, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLContentEncoding, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLContentLanguage, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLContentMD5, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidURLExpires, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

tResultCode browsingFails(unsigned number) {
  uerResetError();
  urlBaseError(number);
  return kcomFailure;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CUrlStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CUrlStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CUrlStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CUrlStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CUrlStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CUrlStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CUrlStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CUrlStore, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CUrlStore, IID_IAssetAction, IAssetAction)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CUrlStore, CLSID_UrlStore, "Orvan.AssetStorage.URL.1", "Orvan URL Asset Storage", 1,
                          kStoreCategories)

CUrlStore::CUrlStore() : CBaseAssetStore(sizeof kFields / sizeof kFields[0], kFields) {}

int CUrlStore::checkURL(PtrReference<CURL>& url) { return url && url->isValid() ? 1 : (url ? url->getError() : 0); }

tResultCode CUrlStore::initialize(IUnknown* owner, IOptions* options, const PtrReference<CURLConnector>& connector) {
  const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(owner, IID_IAssetStoreMgr);
  if (!manager || !connector) return kcomFailure;
  m_connector = connector;
  return CBaseAssetStore::initialize(owner, options);
}

tResultCode CUrlStore::initialize(IUnknown* owner, IOptions* options) {
  if (!partOf<IAssetStoreMgr>(owner, IID_IAssetStoreMgr)) return kcomFailure;
  const PtrReference<CURLConnector> connector(new (std::nothrow) CURLConnector);
  if (!connector || !connector->getFTPConnector() || !connector->getHTTPConnector()) {
    return urlStoreError(kurlBaseErrOutOfMemory);
  }
  return initialize(owner, options, connector);
}

void CUrlStore::OnFinalRelease() {
  if (m_connector) m_connector->exit();
  m_connector = nullptr;
  CBaseAssetStore::OnFinalRelease();
}

tResultCode CUrlStore::getUIName(unsigned language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CUrlStore::getVersion(unsigned* version) {
  *version = kVersion;
  return kcomSuccess;
}

tResultCode CUrlStore::showAboutDialog() { return kcomSuccess; }

tResultCode CUrlStore::getDefaultMasterCategoryName(unsigned short** name) {
  return CXString("$Sources").getNewUString(name) ? kcomSuccess : kcomFailure;
}

// ---- Accesses and references

tResultCode CUrlStore::createAssetAccess(const _GUID& kind, unsigned flags, IAssetAccess** out) {
  *out = nullptr;
  if (kind != IID_IURLAssetAccess) return kcomNoInterface;
  return CURLAssetAccess::createURLAssetAccess(this, options(), flags, m_connector, nullptr, out);
}

tResultCode CUrlStore::createAssetRef(IAssetAccess* access, IAssetRef** out) {
  *out = nullptr;
  const CInterfacePtr<IURLAssetFileInfo> url = partOf<IURLAssetFileInfo>(access, IID_IURLAssetFileInfo);
  PtrReference<CFileInfo> info;
  if (!url || url->getFileInfo(info) != kcomSuccess || !info) return kcomFailure;
  CURLAssetRef* const ref = CURLAssetRef::create(this, options(), m_connector);
  if (!ref) return kcomFailure;
  CURL copy(*info->getURL());
  tResultCode result = ref->setURL(&copy, 0);
  if (result == kcomSuccess) result = ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out));
  ref->ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CUrlStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  CURLAssetRef* const ref = CURLAssetRef::create(this, options(), m_connector);
  if (!ref) return kcomFailure;
  const tResultCode handed = ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out));
  ref->ExternalRelease();
  if (handed != kcomSuccess) return kcomFailure;
  // The reference is the caller's even when it holds nothing.
  return (*out)->loadFromStream(stream) == kcomSuccess ? kcomSuccess : kcomFailure;
}

// ---- Browsing

tResultCode CUrlStore::browseForAsset(unsigned, unsigned short*, IAssetAccess** out) {
  *out = nullptr;
  return browsingFails(kBaseErrCannotBrowse);
}

tResultCode CUrlStore::browseForMultipleAssets(unsigned flags, unsigned short*, IAssetAccessCollection** out) {
  *out = nullptr;
  return browsingFails((flags & 1) ? kBaseErrBadRequest : kBaseErrCannotBrowse);
}

tResultCode CUrlStore::convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection** assets) {
  if (assets) *assets = nullptr;
  return kcomSuccess;
}

// ---- Upload

int CUrlStore::getURLAssetFromPack(IPackSDK* parameters, int flags, IAssetAccess** out) {
  *out = nullptr;
  int has = 0;
  unsigned type = 0;
  unsigned size = 0;
  if (!parameters || parameters->hasKey(kTargetFolderKey, &has) != kcomSuccess || !has ||
      parameters->getItemInfo(kTargetFolderKey, &type, &size) != kcomSuccess) {
    uerNoError(kURLErrBadParameter);
    return 0;
  }
  std::vector<unsigned char> bytes(size);
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IAssetRef> ref;
  return parameters->getByteArray(kTargetFolderKey, bytes.data(), &size) == kcomSuccess &&
                 createMemoryStreamInstance(&stream) == kcomSuccess && stream->setSize(size) == kcomSuccess &&
                 stream->setPos(0) == kcomSuccess && stream->write(bytes.data(), size) == kcomSuccess &&
                 createAssetRefFromStream(stream, &ref) == kcomSuccess &&
                 ref->getAccess(flags, nullptr, out) == kcomSuccess
             ? 1
             : 0;
}

tResultCode CUrlStore::doAssetAction(IAssetAccessCollection2* sources, IPackSDK* parameters, int flags,
                                     IAssetAccessCollection2* results) {
  int count = 0;
  if (!sources || sources->getCount(&count) != kcomSuccess) return kcomFailure;
  if (count == 0) {
    if (results) results->removeAll();
    return kcomSuccess;
  }
  CInterfacePtr<IAssetAccess> folder;
  if (!getURLAssetFromPack(parameters, flags, &folder)) return kcomFailure;
  if (results) results->removeAll();
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<IAssetAccess> source;
    CInterfacePtr<IAssetAccess> made;
    if (sources->get(index, &source) != kcomSuccess ||
        folder->createRelatedAsset(ID_AssetRelationContains, flags, source, &made) != kcomSuccess) {
      return kcomFailure;
    }
    if (made->copyFrom(source) != kcomSuccess) {
      made->deleteAsset();
      return kcomFailure;
    }
    if (results) results->append(made);
  }
  return kcomSuccess;
}

// ---- Parameters dialog: the store has none to show.

ORVAN_IMPLEMENT_IUNKNOWN(CUrlStore, IParametersDialog)
tResultCode CUrlStore::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
tResultCode CUrlStore::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) { return kcomFailure; }

ORVAN_IMPLEMENT_IUNKNOWN(CUrlStore, IAssetAction)
tResultCode CUrlStore::XIAssetAction::doAssetAction(IAssetAccessCollection2* assets, IPackSDK* parameters, int showUI,
                                                    IAssetAccessCollection2* output) {
  ORVAN_METHOD_PROLOGUE(CUrlStore, IAssetAction);
  return pThis->doAssetAction(assets, parameters, showUI, output);
}
