// CVideoAssetStore (VideoAssetStore.h): registration, the plug-in answers,
// the field table and the operations the store does not
// offer. Recognition is in VideoFormats.cpp, the record fields in
// VideoAssetStoreInformation.cpp, shot references and streaming addresses
// in VideoAssetStoreReferences.cpp.

#include "VideoAssetStore.h"

#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "uerErrors.h"

namespace {

// Looked up by getUIName in the language the caller asks for.
constexpr unsigned kNameString = 100;
constexpr int kNoShotList = 51012;

// Handed to ORVAN_IMPLEMENT_CREATABLE below with the class identifier and the two names.
const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 1 boolean, 2 32-bit integer, 3 real, 4 date, 9
// 64-bit integer; interpretation 3 is a length, 4 a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 558, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 42, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 42, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetRsrcSize, 2, 40, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidVersionVideo, 0, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 40, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 40, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidBitRateVideo, 3, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFrameRate, 3, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDuration, 3, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidShotStart, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidShotEnd, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeyFrame, 2, 42, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidShotInfo, 0, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeyFrameInfo, 0, 40, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIsStreamable, 1, 41, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 85, 0, 0, 0, nullptr, 0, nullptr},
};

}  // namespace

// A query reaches an interface of this class through its entry here, so a new interface part needs
// a line of its own. The last entry names the part nested in this class, whose one method is
// defined at the end of the file; the others name parts that the asset-store base supplies.
ORVAN_BEGIN_INTERFACE_MAP(CVideoAssetStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CVideoAssetStore, IID_IVideoAssetStore, VideoAssetStore)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CVideoAssetStore, CLSID_VideoAssetStore, "Orvan.AssetStore.MPEG.1", "Orvan MPEG AssetStore",
                          1, kStoreCategories)

ORVAN_IMPLEMENT_IUNKNOWN(CVideoAssetStore, VideoAssetStore)

CVideoAssetStore::CVideoAssetStore() : CBaseAssetStore(sizeof kFields / sizeof kFields[0], kFields) {}

// The manager is let go before the base does its own final release, so no member of this class is
// touched after that call.
void CVideoAssetStore::OnFinalRelease() {
  m_manager = nullptr;
  CBaseAssetStore::OnFinalRelease();
}

// Must run before shot references are made, because createAssetRef and createAssetRefFromStream
// pass `m_manager` on to each new reference.
tResultCode CVideoAssetStore::initialize(IUnknown* host, IOptions* options) {
  // The base receives the options but null in place of the host, and its result is not used; the
  // manager query alone decides what is returned.
  CBaseAssetStore::initialize(nullptr, options);
  // Empties the pointer before the query writes to its address, so a repeated call does not
  // overwrite a manager still held, and a null host leaves none behind.
  m_manager = nullptr;
  if (!host) return kcomNoInterface;
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&m_manager));
}

// `name` is null unless a text is found and handed out. An empty text counts as a failure, so
// success means there is a name to show.
tResultCode CVideoAssetStore::getUIName(unsigned language, unsigned short** name) {
  *name = nullptr;
  CXString text = getModuleString(kNameString, language);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CVideoAssetStore::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

// Reports success without showing anything, so a host that asks for the dialog sees no error.
tResultCode CVideoAssetStore::showAboutDialog() { return kcomSuccess; }

// The access is not looked at: the answer is the same for every container. `out` is cleared first,
// so a caller that overlooks the failure finds null and not a stale pointer.
tResultCode CVideoAssetStore::openAssetParser(IAssetAccess*, IAssetParser** out) {
  *out = nullptr;
  uerNoError(kNoShotList);
  return kcomFailure;
}

// The interface part does no work of its own. It passes the arguments unchanged to the store's
// method of the same name, which ignores `flags`.
tResultCode CVideoAssetStore::XVideoAssetStore::getStreamingServerURL(CItem* item, const CXString& server,
                                                                      unsigned int port, const CXString& path,
                                                                      unsigned int flags, CXString* url) {
  // Supplies `pThis`, the store that contains this part, so it has to come before the call that
  // uses it.
  ORVAN_METHOD_PROLOGUE(CVideoAssetStore, VideoAssetStore);
  return pThis->getStreamingServerURL(item, server, port, path, flags, url);
}
