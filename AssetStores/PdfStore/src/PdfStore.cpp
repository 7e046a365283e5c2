// CPdfStore (PdfStore.h): registration, the plug-in and store operations
// over the page and member accesses, the record fields they fill and the
// categories they are filed under.

#include "PdfStore.h"

#include <new>

#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IPDFDocumentAssetAccess.h"
#include "ModuleIdentity.h"
#include "PDFAssetAccess.h"
#include "PDFAssetParser.h"
#include "PDFAssetRef.h"
#include "PDFDoc.h"
#include "PdfRecordFields.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Serves PDF pages and embedded PDF files as assets inside their file. Operations on an access ask
// which interface it offers, the page one, the member one or neither, and the answer picks the
// branch. openAssetParser starts the listing of a host, createAssetRef pairs a part with its host,
// and readAssetInformation fills the record and then files it under a category. That category
// comes from buildAssetCategoryPath, which climbs from host to host; the final find-or-add is
// handed the store's category lock.
constexpr int kOutOfMemory = 1000;
constexpr unsigned kNameString = 100;
constexpr unsigned kCategoryRootString = 103;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer; value
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 0x02, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

// Whether `access` is a page or member; *host gets the asset it lies in,
// null when that cannot be had.
bool pdfHostOf(IAssetAccess* access, IAssetAccess** host) {
  *host = nullptr;
  tResultCode found = kcomFailure;
  if (const CInterfacePtr<IPDFAssetAccess> page = partOf<IPDFAssetAccess>(access, IID_IPDFAssetAccess)) {
    found = page->getHostAsset(host);
  } else if (partOf<IPDFDocumentAssetAccess>(access, IID_IPDFDocumentAssetAccess)) {
    const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
    if (inside) found = inside->getHostAssetAccess(host);
  } else {
    return false;
  }
  // A failed call that still wrote a pointer is undone here, so callers can take a null host as
  // the sign of failure; the return value tells only whether the access is a page or member.
  if (found != kcomSuccess && *host) {
    (*host)->Release();
    *host = nullptr;
  }
  return true;
}

// The 32-bit page key of a page or member; 0 when it has none.
u32 pageKeyOf(IAssetAccess* access) {
  u32 key = 0;
  if (const CInterfacePtr<IPDFAssetAccess> page = partOf<IPDFAssetAccess>(access, IID_IPDFAssetAccess)) {
    unsigned given = 0;
    if (page->getPageObjID(&given) == kcomSuccess) key = given;
  } else if (const CInterfacePtr<IPDFDocumentAssetAccess> member =
                 partOf<IPDFDocumentAssetAccess>(access, IID_IPDFDocumentAssetAccess)) {
    unsigned long long identity = 0;
    // Packs the 64-bit identity into the page form of the key: object 12, generation 0 arrives as
    // 0x0000000C00000000 and becomes 0x000C0000. A failed call leaves 0.
    if (member->getDocumentObjID(&identity) == kcomSuccess)
      key = u32(((identity >> 32) << 16) | (identity & 0xFFFFFFFFu));
  }
  return key;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPdfStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CPdfStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPdfStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CPdfStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CPdfStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CPdfStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CPdfStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CPdfStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPdfStore, CLSID_PdfStore, "Orvan.AssetStore.PDF.1", "Orvan PDF AssetStore", 1,
                          kStoreCategories)

CPdfStore::CPdfStore() : CHostedAssetStore(kNameString, sizeof kFields / sizeof kFields[0], kFields) {}

// ---- References and the enumerator

tResultCode CPdfStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  return CPDFAssetRef::createInstance(stream, out) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CPdfStore::createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) {
  *ref = nullptr;
  *host = nullptr;
  if (!partOf<IPDFAssetAccess>(access, IID_IPDFAssetAccess) &&
      !partOf<IPDFDocumentAssetAccess>(access, IID_IPDFDocumentAssetAccess))
    return kcomNotImplemented;
  CInterfacePtr<IAssetRef> made;
  CInterfacePtr<IAssetAccess> found;
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  // Both results are gathered in local pointers and handed over together, so a failure of either
  // leaves both outputs null and releases whatever was obtained.
  if (CPDFAssetRef::createInstance(access, &made) != kcomSuccess || !inside ||
      inside->getHostAssetAccess(&found) != kcomSuccess || !found)
    return kcomNotImplemented;
  *ref = made.detach();
  *host = found.detach();
  return kcomSuccess;
}

tResultCode CPdfStore::openAssetParser(IAssetAccess* host, IAssetParser** parser) {
  *parser = nullptr;
  // A page is refused as a host, but a member passes on to the PDF test below, so a PDF inside a
  // collection can be listed in turn.
  if (!host || partOf<IPDFAssetAccess>(host, IID_IPDFAssetAccess)) return kcomNotImplemented;
  CPDFAssetParser* const made = new (std::nothrow) CPDFAssetParser;
  if (!made) {
    // Recorded before the silent scope begins, so lack of memory is reported while an unreadable
    // file is not.
    uerNoError(kOutOfMemory);
    return kcomNotImplemented;
  }
  bool opened;
  {
    // A file that is no readable PDF is an answer, not an error.
    CuerSilentScope silent;
    opened = CPDFDoc::isPDFData(host) && made->initialize(host) == kcomSuccess &&
             made->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(parser)) == kcomSuccess;
  }
  // Gives up the reference held since creation; on success the caller keeps the one obtained by
  // the query above.
  made->ExternalRelease();
  return opened ? kcomSuccess : kcomNotImplemented;
}

// ---- Record fields

tResultCode CPdfStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  const bool page = bool(partOf<IPDFAssetAccess>(access, IID_IPDFAssetAccess));
  if (page || partOf<IPDFDocumentAssetAccess>(access, IID_IPDFDocumentAssetAccess)) {
    readPartInformation(access, page, information);
  } else {
    // Anything but a PDF leaves with success before the category step, so it gets neither fields
    // nor a category.
    if (!CPDFDoc::isPDFData(access)) return kcomSuccess;
    if (canSetField(information, g_fidPageNumber)) information->setFieldIntegerValue(g_fidPageNumber, 0);
  }
  addAssetToCategory(access, information);
  return kcomSuccess;
}

void CPdfStore::readPartInformation(IAssetAccess* access, bool page, IAssetInformation* information) {
  readNameField(access, information);
  readDataSizeFields(access, information);
  // A key of 0, from a part whose identity cannot be had, makes this call leave out the
  // almost-unique identifier but still set the dates.
  readDateFields(access, information, pageKeyOf(access));
  if (!page) return;
  // Used below without a null test: `page` must be the result of this same query on this same
  // access, as in readAssetInformation.
  const CInterfacePtr<IPDFAssetAccess> pdfPage = partOf<IPDFAssetAccess>(access, IID_IPDFAssetAccess);
  unsigned number = 0;
  if (canSetField(information, g_fidPageNumber) && pdfPage->getPage(&number) == kcomSuccess)
    information->setFieldIntegerValue(g_fidPageNumber, int(number));
  CInterfacePtr<IAssetAccess> host;
  CXString hostName;
  if (canSetField(information, g_fidDocumentName) && pdfPage->getHostAsset(&host) == kcomSuccess &&
      CPDFAssetAccess::getAssetName(host, &hostName) == kcomSuccess)
    setTextField(information, g_fidDocumentName, hostName);
}

// ---- Categories

bool CPdfStore::buildAssetCategoryPath(IAssetAccess* access, CXString* path) {
  CInterfacePtr<IAssetAccess> host;
  // End of the climb: an access that is neither page nor member adds nothing and counts as
  // success.
  if (!pdfHostOf(access, &host)) return true;
  CXString name;
  // The host's own path is appended before its name, which puts the outermost file first. For a
  // page of b.pdf embedded in a.pdf, the inner call adds "a.pdf" and this one then adds ":b.pdf".
  if (!host || !buildAssetCategoryPath(host, path) || CPDFAssetAccess::getAssetName(host, &name) != kcomSuccess)
    return false;
  // A nameless host is passed over without a separator, so no empty level appears in the path.
  if (name.isEmpty()) return true;
  if (!path->isEmpty()) *path += ":";
  *path += name;
  return true;
}

void CPdfStore::addAssetToCategory(IAssetAccess* access, IAssetInformation* information) {
  CuerSilentScope silent;
  CXString path;
  if (!buildAssetCategoryPath(access, &path)) return;
  // An empty path is normal for a whole PDF file, which is then filed under its own name, next to
  // its pages' category.
  if (path.isEmpty() && CPDFAssetAccess::getAssetName(access, &path) != kcomSuccess) return;
  CXString name;
  // Loaded in language 0 whatever language the user interface has, so the root does not vary with
  // it.
  name.loadRsrc(getModuleRsrcFile(), kCategoryRootString, 0);
  if (!path.isEmpty()) {
    name += ":";
    name += path;
  }
  fileUnderCategory(m_categoryLock, information, name);
}
