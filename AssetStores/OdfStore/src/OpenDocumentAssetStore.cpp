// COpenDocumentAssetStore (OpenDocumentAssetStore.h): registration, the
// plug-in and store operations, the field table and the ZIP store's
// package interface. The record fields are read in
// OpenDocumentAssetInformation.cpp.

#include "OpenDocumentAssetStore.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IOpenDocumentAssetAccess.h"
#include "IPlugInModule.h"
#include "IVideoAssetAccess.h"
#include "ModuleIdentity.h"
#include "InterfaceQueries.h"
#include "OdfModuleStrings.h"
#include "OpenDocumentAssetParser.h"
#include "OpenDocumentAssetRef.h"
#include "OpenDocumentObjects.h"
#include "OpenDocumentUtils.h"

namespace {

constexpr unsigned kNameString = 101;
// A ZIP member's local header starts the archive, and one byte at least
// follows the signature.
constexpr u8 kZipSignature[4] = {0x50, 0x4B, 0x03, 0x04};
constexpr u64 kSmallestZip = 5;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

// Hands the new object out as `iid`, with its one reference.
template <class Interface>
tResultCode handOut(COrvanTarget* object, const _GUID& iid, Interface** out) {
  // A successful query adds the caller's reference and the release drops the one from creation,
  // leaving the caller as sole owner. After a failed query the release destroys the object, so it
  // must not be touched afterwards. Any failure code is reduced to kcomFailure.
  const tResultCode result = object->ExternalQueryInterface(iid, reinterpret_cast<void**>(out));
  object->ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

// Whether the host's data starts as a ZIP archive. Movies are never
// opened here, whatever their data: their own stores read them.
bool isZipHost(IAssetAccess* host) {
  if (!host || partOf<IVideoAssetAccess>(host, IID_IVideoAssetAccess)) return false;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  u8 signature[4] = {};
  // The order matters: the size is checked before the read, so four bytes are known to be there,
  // and the position is set to 0 rather than taken as it stands. A file of just the four signature
  // bytes is refused as too small. An archive without members starts with 50 4B 05 06 and so does
  // not match either.
  return host->getDataStream(0, &stream) == kcomSuccess && stream && stream->getSize(&size) == kcomSuccess &&
         size >= kSmallestZip && stream->setPos(0) == kcomSuccess &&
         stream->read(signature, sizeof signature) == kcomSuccess &&
         std::equal(std::begin(signature), std::end(signature), std::begin(kZipSignature));
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COpenDocumentAssetStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(COpenDocumentAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(COpenDocumentAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(COpenDocumentAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(COpenDocumentAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(COpenDocumentAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(COpenDocumentAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(COpenDocumentAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(COpenDocumentAssetStore, CLSID_OpenDocumentAssetStore, "Orvan.AssetStore.OpenDocument.1",
                          "Orvan OpenDocument AssetStore", 1, kStoreCategories)

COpenDocumentAssetStore::COpenDocumentAssetStore() : CBaseAssetStore(std::size(kFields), kFields) {}

// The references to the manager and the ZIP store are given up before the base class finishes the
// release.
void COpenDocumentAssetStore::OnFinalRelease() {
  m_manager = nullptr;
  m_zip = nullptr;
  CBaseAssetStore::OnFinalRelease();
}

// ---- IPlugInModule

tResultCode COpenDocumentAssetStore::initialize(IUnknown* host, IOptions* options) {
  // The manager is kept only once the base class has been initialized too. Until then m_manager
  // stays null and getODFAssetStore answers null, so packages cannot be opened.
  CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host, IID_IAssetStoreMgr);
  if (!options || !manager || CBaseAssetStore::initialize(host, options) != kcomSuccess) return kcomFailure;
  m_manager = manager;
  return kcomSuccess;
}

tResultCode COpenDocumentAssetStore::getUIName(unsigned language, unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  CXString text = getModuleString(kNameString, language);
  // An empty text is treated as a missing string and reported as failure, with the name left null.
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode COpenDocumentAssetStore::getVersion(unsigned* version) {
  if (!version) return kcomFailure;
  *version = 1;
  return kcomSuccess;
}

tResultCode COpenDocumentAssetStore::showAboutDialog() { return kcomSuccess; }

tResultCode COpenDocumentAssetStore::getDefaultMasterCategoryName(unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  return CXString("$Categories").getNewUString(name) ? kcomSuccess : odfOutOfMemory();
}

// The ZIP store is fetched on first use and then kept. A failed attempt is not remembered, so the
// next call tries again. The lock covers both the fetch and the copy into a local pointer, which
// gives the caller a reference of its own. There must be no return between lock and unlock, as
// nothing else would unlock it.
CInterfacePtr<IODFAssetStore> COpenDocumentAssetStore::getODFAssetStore() {
  m_zipLock.lock();
  if (!m_zip && m_manager) {
    CInterfacePtr<IPlugInModule> module;
    if (m_manager->getModule(CLSID_ZipStore, &module) == kcomSuccess) {
      m_zip = partOf<IODFAssetStore>(module, IID_IODFAssetStore);
    }
  }
  CInterfacePtr<IODFAssetStore> zip = m_zip;
  m_zipLock.unlock();
  return zip;
}

// ---- Packages and references

tResultCode COpenDocumentAssetStore::openAssetParser(IAssetAccess* host, IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  // The signature test comes first because it is cheap: a host that is no ZIP archive is turned
  // away before the ZIP store is fetched or a parser is made.
  if (!isZipHost(host)) return kcomFailure;
  const CInterfacePtr<IODFAssetStore> zip = getODFAssetStore();
  if (!zip) return kcomFailure;
  COpenDocumentAssetParser* const parser = new (std::nothrow) COpenDocumentAssetParser;
  if (!parser) return odfOutOfMemory();
  const tResultCode opened = parser->initialize(host, zip);
  // The parser's own code is passed on unchanged, so kcomNotImplemented for a ZIP that is no
  // OpenDocument package stays distinct from kcomFailure. The release destroys the parser, which
  // handOut would otherwise have taken care of.
  if (opened != kcomSuccess) {
    parser->ExternalRelease();
    return opened;
  }
  return handOut(parser, IID_IAssetParser, out);
}

tResultCode COpenDocumentAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  const CInterfacePtr<IODFAssetStore> zip = getODFAssetStore();
  if (!zip || !stream) return kcomFailure;
  return COpenDocumentAssetRef::createAssetRef(zip, stream, out) ? kcomSuccess : kcomFailure;
}

// A reference takes two levels: out receives the one for the picture, and host receives the
// package, for which the caller needs a reference from another store. Both are cleared first and
// host is filled last, so a failure leaves no package behind for the caller to release.
tResultCode COpenDocumentAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  if (!out || !host) return kcomFailure;
  *out = nullptr;
  *host = nullptr;
  const CInterfacePtr<IOpenDocumentAssetAccess> picture =
      partOf<IOpenDocumentAssetAccess>(access, IID_IOpenDocumentAssetAccess);
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> package;
  int needs = 0;
  if (!picture || !contained || contained->getHostAssetAccess(&package) != kcomSuccess || !package ||
      picture->needsUpdate(&needs) != kcomSuccess) {
    return kcomFailure;
  }
  // A null ZIP store is not tested for at once: the update below checks it when it is needed, and
  // createAssetRef refuses a null one.
  const CInterfacePtr<IODFAssetStore> zip = getODFAssetStore();
  // The update has to come before the reference is made, because the pack records the name the
  // access holds at that moment. Take a picture resolved under the stored name Logo whose frame is
  // now called Emblem: updating first stores Emblem, while skipping it would store Logo again.
  if (needs) {
    CODFObjectList objects;
    if (!zip || !getObjects(package, zip, &objects) || picture->update(objects) != kcomSuccess) return kcomFailure;
  }
  if (!COpenDocumentAssetRef::createAssetRef(zip, access, out)) return kcomFailure;
  *host = package.detach();
  return kcomSuccess;
}

tResultCode COpenDocumentAssetStore::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccess*, int*,
                                                            IAssetAccessCollection**) {
  // Pictures cannot be picked through this store, and the output arguments are left untouched.
  return kcomFailure;
}
