// The page and media stores (OfficeOpenXMLAssetStore.h): registration, the
// plug-in and store operations, the field tables and the ZIP store's
// archive interface. The record fields and categories are filled in
// OfficeOpenXMLAssetInformation.cpp.

#include "OfficeOpenXMLAssetStore.h"

#include <iterator>

#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IOfficeOpenXMLMediaAssetAccess.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "IPlugInModule.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "OfficeOpenXMLAssetParser.h"
#include "OfficeOpenXMLAssetRef.h"
#include "OfficeOpenXMLDocumentRead.h"
#include "OfficeOpenXMLPackage.h"
#include "OoxmlModuleStrings.h"

namespace {

// String ids that reach getUIName by way of each store's constructor and m_nameString;
// getModuleString turns them into text for the language asked for.
constexpr unsigned kMediaStoreNameString = 102;
constexpr unsigned kPageStoreNameString = 103;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer; value
// interpretation 4 is a size.
const tFieldEntry3 kPageFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

// The rows of kPageFields without g_fidPageNumber, so 8 entries against 9. The constructors take
// the counts with std::size, so a row can be added here without changing a number elsewhere. The
// base class is given a pointer to the table, which therefore has to stay static.
const tFieldEntry3 kMediaFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

// A new reference handed out with the access's host; 0x80000001 on any
// failure.
template <class MakeRef>
tResultCode refWithHost(IAssetAccess* access, IAssetRef** out, IAssetAccess** host, const MakeRef& makeRef) {
  // With either out pointer missing nothing is written at all; past this line both are null until
  // the very end.
  if (!out || !host) return kcomNotImplemented;
  *out = nullptr;
  *host = nullptr;
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> container;
  CInterfacePtr<IAssetRef> ref;
  // The order matters: the host is asked for first and makeRef runs last, so no reference is built
  // for an access that cannot name its host. Both results stay in local smart pointers until
  // everything has worked, so a failure half way releases them and the caller sees two nulls. On
  // success detach passes ownership to the caller, who then has two interfaces to release.
  if (!contained || contained->getHostAssetAccess(&container) != kcomSuccess || !container || !makeRef(&ref)) {
    return kcomNotImplemented;
  }
  *out = ref.detach();
  *host = container.detach();
  return kcomSuccess;
}

}  // namespace

// ---- What both share

COfficeOpenXMLAssetStore::COfficeOpenXMLAssetStore(unsigned nameString, unsigned fieldCount,
                                                   const tFieldEntry3* fields)
    : CBaseAssetStore(fieldCount, fields), m_nameString(nameString) {}

// Gives up the manager and the ZIP store's interface before the base class runs its part, so no
// member is touched once the base class has finished the final release.
void COfficeOpenXMLAssetStore::OnFinalRelease() {
  m_manager = nullptr;
  m_zip = nullptr;
  CBaseAssetStore::OnFinalRelease();
}

tResultCode COfficeOpenXMLAssetStore::initialize(IUnknown* host, IOptions* options) {
  const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host, IID_IAssetStoreMgr);
  // The base class is initialized only after options and manager have been found good, and
  // m_manager is set only after the base class succeeded. A failed call therefore leaves m_manager
  // as it was, null on a new store.
  if (!options || !manager || CBaseAssetStore::initialize(host, options) != kcomSuccess) return kcomFailure;
  m_manager = manager;
  return kcomSuccess;
}

tResultCode COfficeOpenXMLAssetStore::getUIName(unsigned language, unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  CXString text = getModuleString(m_nameString, language);
  // An empty text counts as a failure before any copy is made, so a string that cannot be found
  // gives 0x80000008 and a null name, not an empty one.
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode COfficeOpenXMLAssetStore::getVersion(unsigned* version) {
  if (!version) return kcomFailure;
  *version = 1;
  return kcomSuccess;
}

tResultCode COfficeOpenXMLAssetStore::showAboutDialog() { return kcomSuccess; }

// No argument is read or written. After this answer the caller's stop flag and collection pointer
// hold whatever they held before.
tResultCode COfficeOpenXMLAssetStore::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccess*, int*,
                                                             IAssetAccessCollection**) {
  return kcomFailure;
}

tResultCode COfficeOpenXMLAssetStore::getDefaultMasterCategoryName(unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  // Unlike getUIName, a failed copy is answered with the code from ooxmlOutOfMemory, since the
  // text is fixed and cannot be missing.
  return CXString("$Categories").getNewUString(name) ? kcomSuccess : ooxmlOutOfMemory();
}

// The way to reach the archive interface from the store's methods. They should not read m_zip
// directly, because another cataloging thread may be filling it under m_zipLock. The result can be
// null, and a later call may still succeed.
CInterfacePtr<IArchiveAssetStore> COfficeOpenXMLAssetStore::getArchiveStore() {
  return fetchArchiveStore(m_manager, m_zip, &m_zipLock);
}

// ---- The page store

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXMLPageAssetStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(COfficeOpenXMLPageAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(COfficeOpenXMLPageAssetStore, CLSID_OfficeOpenXMLPageAssetStore,
                          "Orvan.AssetStore.OpenXMLPages.1", "Orvan Office Open XML Pages AssetStore", 1,
                          kStoreCategories)

COfficeOpenXMLPageAssetStore::COfficeOpenXMLPageAssetStore()
    : COfficeOpenXMLAssetStore(kPageStoreNameString, std::size(kPageFields), kPageFields) {}

tResultCode COfficeOpenXMLPageAssetStore::openAssetParser(IAssetAccess* host, IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  // A page is refused as a host here, since pages are not nested; its insides belong to the media
  // store.
  if (!host || partOf<IOfficeOpenXMLPageAssetAccess>(host, IID_IOfficeOpenXMLPageAssetAccess)) {
    return kcomNotImplemented;
  }
  // The document kind is not tested in this method. A host without pages, such as a
  // word-processing document, is turned away by createInstance failing, which becomes 0x80000001.
  return COfficeOpenXMLAssetParser::createInstance(m_manager, getArchiveStore(), host, kOXMLParserPages, out)
             ? kcomSuccess
             : kcomNotImplemented;
}

tResultCode COfficeOpenXMLPageAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  const CInterfacePtr<IArchiveAssetStore> zip = getArchiveStore();
  if (!zip || !stream) return kcomFailure;
  // The type of stream selects the overload that loads a stored pack; createAssetRef passes an
  // access and so gets the one that makes a new pack. The manager goes along because a page
  // reference keeps it.
  return COfficeOpenXMLPageAssetRef::createInstance(m_manager, zip, stream, out) ? kcomSuccess : kcomFailure;
}

tResultCode COfficeOpenXMLPageAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  // This test comes before refWithHost clears the out pointers, so for an access that is no page
  // they keep their old values and only the return code counts.
  if (!partOf<IOfficeOpenXMLPageAssetAccess>(access, IID_IOfficeOpenXMLPageAssetAccess)) {
    return kcomNotImplemented;
  }
  // The lambda captures by reference, which works because refWithHost calls it before returning
  // and does not keep it.
  return refWithHost(access, out, host, [&](IAssetRef** ref) {
    return COfficeOpenXMLPageAssetRef::createInstance(m_manager, getArchiveStore(), access, ref);
  });
}

// ---- The media store

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXMLMediaAssetStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(COfficeOpenXMLMediaAssetStore, CLSID_OfficeOpenXMLMediaAssetStore,
                          "Orvan.AssetStore.OfficeOpenXMLMedia.1", "Orvan Office OpenXML Media AssetStore", 1,
                          kStoreCategories)

COfficeOpenXMLMediaAssetStore::COfficeOpenXMLMediaAssetStore()
    : COfficeOpenXMLAssetStore(kMediaStoreNameString, std::size(kMediaFields), kMediaFields) {}

tResultCode COfficeOpenXMLMediaAssetStore::openAssetParser(IAssetAccess* host, IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  const CInterfacePtr<IArchiveAssetStore> zip = getArchiveStore();
  // A page is accepted by its interface alone, so its package is not opened just to learn the
  // kind.
  bool wanted = partOf<IOfficeOpenXMLPageAssetAccess>(host, IID_IOfficeOpenXMLPageAssetAccess);
  CInterfacePtr<IAssetAccess> package;
  unsigned kind = 0;
  if (!wanted && openOfficeOpenXMLPackage(zip, host, &package) && isOfficeOpenXMLAsset(package, &kind)) {
    // Only the two word-processing kinds take media straight from the document. A presentation,
    // for example, leaves wanted false and gets 0x80000001; its pictures are reached by opening
    // each slide as host.
    wanted = kind == kOXMLKindWordDocument || kind == kOXMLKindWordTemplate;
  }
  if (!wanted) return kcomNotImplemented;
  // The parser is given the host itself, not the package opened above, which served only to find
  // the kind.
  return COfficeOpenXMLAssetParser::createInstance(m_manager, zip, host, kOXMLParserMedia, out) ? kcomSuccess
                                                                                                : kcomNotImplemented;
}

tResultCode COfficeOpenXMLMediaAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  const CInterfacePtr<IArchiveAssetStore> zip = getArchiveStore();
  if (!zip || !stream) return kcomFailure;
  // No manager is passed, unlike in the page store: a media reference works with the ZIP store's
  // interface alone.
  return COfficeOpenXMLMediaAssetRef::createInstance(zip, stream, out) ? kcomSuccess : kcomFailure;
}

tResultCode COfficeOpenXMLMediaAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** out,
                                                          IAssetAccess** host) {
  if (!partOf<IOfficeOpenXMLMediaAssetAccess>(access, IID_IOfficeOpenXMLMediaAssetAccess)) {
    return kcomNotImplemented;
  }
  // The host handed back is one level up. For a picture on a slide it is the slide, and passing
  // that to the page store's createAssetRef gives the slide's reference and the document. For a
  // picture in a word-processing document it is the document at once.
  return refWithHost(access, out, host, [&](IAssetRef** ref) {
    return COfficeOpenXMLMediaAssetRef::createInstance(getArchiveStore(), access, ref);
  });
}
