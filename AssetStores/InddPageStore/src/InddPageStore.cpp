// CInddPageStore (InddPageStore.h): registration, the field table, the
// plug-in and store operations, and the category of a document and its
// pages.

#include "InddPageStore.h"

#include <iterator>

#include "CBaseAssetAccess.h"
#include "CInDesignUtils.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "DocumentCategory.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "IInDesignAssetAccess.h"
#include "IPack.h"
#include "InDesignAssetParser.h"
#include "InDesignAssetRef.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Connects documents, pages and references for the asset-store manager. A document enters through
// openAssetParser(), which finds its information pack and passes it to a parser; the pages that
// come out return to readAssetInformation() for their fields and category, and to createAssetRef()
// to be remembered. References saved earlier come back through createAssetRefFromStream(). The
// category lock is the one member the class adds to its base.
constexpr unsigned kNameString = 100;
constexpr unsigned kDocumentLabelString = 103;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 0x02, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CInddPageStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CInddPageStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CInddPageStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CInddPageStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CInddPageStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CInddPageStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CInddPageStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CInddPageStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CInddPageStore, CLSID_InddPageStore, "Orvan.AssetStore.InDesign.1",
                          "Orvan InDesign AssetStore", 1, kStoreCategories)

CInddPageStore::CInddPageStore() : CBaseAssetStore(std::size(kFields), kFields) {}

tResultCode CInddPageStore::getUIName(unsigned language, unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  CXString text = getModuleString(kNameString, language);
  // An empty string counts as failure, so a caller that gets success also gets a name it must
  // dispose of.
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CInddPageStore::showAboutDialog() { return kcomSuccess; }

tResultCode CInddPageStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  // Pages are recognised by their interface and whole documents by isInDesignAsset(). For page 2
  // of brochure.indd the record gets page number 2, for brochure.indd itself 0, and both get the
  // category of brochure.indd.
  if (partOf<IInDesignAssetAccess>(access, IID_IInDesignAssetAccess)) {
    readAssetBaseInformation(access, information);
    addAssetToCategory(access, information);
  } else if (CInDesignUtils::isInDesignAsset(access, 0)) {
    information->setFieldIntegerValue(g_fidPageNumber, 0);
    addAssetToCategory(access, information);
  }
  // Failures of the steps above are not reported: a record without a category still counts as
  // read.
  return kcomSuccess;
}

int CInddPageStore::addAssetToCategory(IAssetAccess* access, IAssetInformation* information) {
  CInterfacePtr<IAssetAccess> document;
  // Resolving to the document first is what makes a page and its document share a category,
  // because the name is taken from the document in both cases.
  if (!documentOf(access, &document)) return 0;
  CXString label;
  label.loadRsrc(getModuleRsrcFile(), kDocumentLabelString, 0);
  return fileUnderDocumentCategory(document, information, label, &m_categoryLock);
}

tResultCode CInddPageStore::openAssetParser(IAssetAccess* document, IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  if (!CInDesignUtils::isInDesignAsset(document, 0)) return kcomFailure;
  CInterfacePtr<IPack> pack;
  // The pack pointer, not the call's result, decides what follows: it stays null for a document
  // without an information pack. A pack that lacks a page list gets past this point and is refused
  // by the parser's open().
  CInDesignUtils::getXMPAssetAndInDesignPack(host(), document, nullptr, &pack);
  return pack ? CInDesignAssetParser::createAssetParser(document, pack, out) : kcomFailure;
}

tResultCode CInddPageStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  if (!stream) return kcomFailure;
  // The manager is looked up on the host for each new reference; the reference keeps it for
  // resolving its page later.
  return CInDesignAssetRef::createAssetRef(partOf<IAssetStoreMgr>(host(), IID_IAssetStoreMgr), stream, out);
}

tResultCode CInddPageStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** hostOut) {
  if (!out || !hostOut) return kcomFailure;
  *out = nullptr;
  *hostOut = nullptr;
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> document;
  // The order matters: the containing document is found before the reference is made, so a failure
  // here leaves no reference to undo. A whole document is refused because it does not yield a host
  // document.
  if (!contained || contained->getHostAssetAccess(&document) != kcomSuccess || !document ||
      CInDesignAssetRef::createAssetRef(partOf<IAssetStoreMgr>(host(), IID_IAssetStoreMgr), access, out) !=
          kcomSuccess) {
    return kcomFailure;
  }
  *hostOut = document.detach();
  return kcomSuccess;
}
