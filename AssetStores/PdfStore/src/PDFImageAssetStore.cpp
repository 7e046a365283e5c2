// CPDFImageAssetStore (PDFImageAssetStore.h): registration, the plug-in
// and store operations over the image accesses, the record fields of
// images and pages and the categories images are filed under.

#include "PDFImageAssetStore.h"

#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IPDFDocumentAssetAccess.h"
#include "ModuleIdentity.h"
#include "PDFAssetAccess.h"
#include "PDFDoc.h"
#include "PDFImageAssetRef.h"
#include "PDFImageParser.h"
#include "PdfRecordFields.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 104;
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
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

// The host of `access` (the page of an image), with one reference.
CInterfacePtr<IAssetAccess> hostOf(IAssetAccess* access) {
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  if (inside && inside->getHostAssetAccess(&host) != kcomSuccess) host = nullptr;
  return host;
}

// The document `host` belongs to when it is a page; null otherwise.
CInterfacePtr<IAssetAccess> documentOf(IAssetAccess* host) {
  const CInterfacePtr<IPDFAssetAccess> page = partOf<IPDFAssetAccess>(host, IID_IPDFAssetAccess);
  CInterfacePtr<IAssetAccess> document;
  if (page && page->getHostAsset(&document) != kcomSuccess) document = nullptr;
  return document;
}

// Appends ":" and the name of `access`; false when it has none.
bool appendName(IAssetAccess* access, CXString* path) {
  CXString name;
  if (CPDFAssetAccess::getAssetName(access, &name) != kcomSuccess) return false;
  *path += ":";
  *path += name;
  return true;
}


// The 32-bit key of a page or image; 0 when it has none.
u32 objectKeyOf(IAssetAccess* access) {
  unsigned key = 0;
  if (const CInterfacePtr<IPDFAssetAccess> page = partOf<IPDFAssetAccess>(access, IID_IPDFAssetAccess)) {
    if (page->getPageObjID(&key) != kcomSuccess) key = 0;
  } else if (const CInterfacePtr<IPDFImageAssetAccess> image =
                 partOf<IPDFImageAssetAccess>(access, IID_IPDFImageAssetAccess)) {
    if (image->getImageObjID(&key) != kcomSuccess) key = 0;
  }
  return key;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPDFImageAssetStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CPDFImageAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPDFImageAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CPDFImageAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CPDFImageAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CPDFImageAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CPDFImageAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CPDFImageAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPDFImageAssetStore, CLSID_PDFImageAssetStore, "Orvan.AssetStore.PDFImage.1",
                          "Orvan PDF Image AssetStore", 1, kStoreCategories)

CPDFImageAssetStore::CPDFImageAssetStore()
    : CHostedAssetStore(kNameString, sizeof kFields / sizeof kFields[0], kFields) {}

// ---- References and the enumerator

tResultCode CPDFImageAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  return stream && CPDFImageAssetRef::createInstance(stream, out) ? kcomSuccess : kcomFailure;
}

tResultCode CPDFImageAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) {
  *ref = nullptr;
  *host = nullptr;
  if (!partOf<IPDFImageAssetAccess>(access, IID_IPDFImageAssetAccess)) return kcomFailure;
  CInterfacePtr<IAssetRef> made;
  CInterfacePtr<IAssetAccess> page = hostOf(access);
  if (!page || !CPDFImageAssetRef::createInstance(access, &made)) return kcomFailure;
  *ref = made.detach();
  *host = page.detach();
  return kcomSuccess;
}

tResultCode CPDFImageAssetStore::openAssetParser(IAssetAccess* page, IAssetParser** parser) {
  *parser = nullptr;
  if (!partOf<IPDFAssetAccess>(page, IID_IPDFAssetAccess)) return kcomNotImplemented;
  return CPDFImageParser::createInstance(page, parser) ? kcomSuccess : kcomNotImplemented;
}

// ---- Record fields

tResultCode CPDFImageAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  const bool page = bool(partOf<IPDFAssetAccess>(access, IID_IPDFAssetAccess));
  if (!page && !partOf<IPDFImageAssetAccess>(access, IID_IPDFImageAssetAccess)) {
    if (CPDFDoc::isPDFData(access)) addAssetToCategory(access, information);
    return kcomSuccess;
  }
  readNameField(access, information);
  // Images have no data of their own, so only pages get sizes.
  if (page) readDataSizeFields(access, information);
  readDateFields(access, information, objectKeyOf(access));
  if (canSetField(information, g_fidDocumentName)) {
    // An image's document is its page's host; a page's its own host.
    const CInterfacePtr<IAssetAccess> host = page ? CInterfacePtr<IAssetAccess>(access) : hostOf(access);
    const CInterfacePtr<IAssetAccess> document = documentOf(host);
    CXString name;
    if (document && CPDFAssetAccess::getAssetName(document, &name) == kcomSuccess)
      setTextField(information, g_fidDocumentName, name);
  }
  addAssetToCategory(access, information);
  return kcomSuccess;
}

// ---- Categories

void CPDFImageAssetStore::addAssetToCategory(IAssetAccess* access, IAssetInformation* information) {
  CuerSilentScope silent;
  if (!partOf<IPDFImageAssetAccess>(access, IID_IPDFImageAssetAccess)) return;
  const CInterfacePtr<IAssetAccess> page = hostOf(access);
  if (!page) return;
  const CInterfacePtr<IAssetAccess> document = documentOf(page);
  const CInterfacePtr<IAssetAccess> outer = partOf<IPDFDocumentAssetAccess>(document, IID_IPDFDocumentAssetAccess)
                                                ? hostOf(document)
                                                : CInterfacePtr<IAssetAccess>();
  CXString path;
  path.loadRsrc(getModuleRsrcFile(), kCategoryRootString, 0);
  if ((outer && !appendName(outer, &path)) || (document && !appendName(document, &path)) || !appendName(page, &path))
    return;
  fileUnderCategory(m_categoryLock, information, path);
}
