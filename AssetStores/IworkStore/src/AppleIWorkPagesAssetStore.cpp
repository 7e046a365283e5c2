// CAppleIWorkPagesAssetStore (AppleIWorkPagesAssetStore.h): registration,
// parser, references and the record fields of pages.

#include "AppleIWorkPagesAssetStore.h"

#include <iterator>

#include "AlmostUniqueAssetID.h"
#include "AppleIWorkAssetParser.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAppleIWorkAssetAccess.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IWorkPackageReader.h"
#include "InterfaceQueries.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNameString = 106;
const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// As the media store's table, with the page number; the data sizes are
// declared but a page has none.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAppleIWorkPagesAssetStore, CAppleIWorkStoreBase)
ORVAN_INTERFACE_PART(CAppleIWorkPagesAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CAppleIWorkPagesAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CAppleIWorkPagesAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CAppleIWorkPagesAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CAppleIWorkPagesAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CAppleIWorkPagesAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CAppleIWorkPagesAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CAppleIWorkPagesAssetStore, IID_IAssetStoreBundle, IAssetStoreBundle)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CAppleIWorkPagesAssetStore, CLSID_AppleKeynoteAssetStore, "Orvan.AssetStore.Keynote.1",
                          "Orvan Apple Keynote AssetStore", 1, kStoreCategories)

CAppleIWorkPagesAssetStore::CAppleIWorkPagesAssetStore()
    : CAppleIWorkStoreBase(kNameString, std::size(kFields), kFields) {}

tResultCode CAppleIWorkPagesAssetStore::canBrowseForAsset(unsigned) { return kcomFailure; }
tResultCode CAppleIWorkPagesAssetStore::canBrowseForMultipleAssets(unsigned) { return kcomFailure; }
tResultCode CAppleIWorkPagesAssetStore::canBrowseForAsset(unsigned, IAssetAccess*) { return kcomFailure; }
tResultCode CAppleIWorkPagesAssetStore::canBrowseForMultipleAssets(unsigned, IAssetAccess*) { return kcomFailure; }

tResultCode CAppleIWorkPagesAssetStore::openAssetParser(IAssetAccess* host, IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  const CInterfacePtr<IArchiveAssetStore> zip = archive();
  unsigned format = kiWorkNone;
  CuerSilentScope silent;
  if (!zip || !host || !getIWorkFormat(host, zip, &format) || (format != kiWorkKeynote && format != kiWorkNumbers)) {
    return kcomFailure;
  }
  return CAppleIWorkAssetParser::createInstance(host, zip, out) ? kcomSuccess : kcomFailure;
}

tResultCode CAppleIWorkPagesAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  const CInterfacePtr<IArchiveAssetStore> zip = archive();
  return zip && stream && CAppleIWorkPageAssetRef::createInstance(zip, stream, out) ? kcomSuccess : kcomFailure;
}

tResultCode CAppleIWorkPagesAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  if (!out || !host) return kcomNotImplemented;
  *out = nullptr;
  *host = nullptr;
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  const CInterfacePtr<IArchiveAssetStore> zip = archive();
  CInterfacePtr<IAssetAccess> document;
  CInterfacePtr<IAssetRef> ref;
  if (!partOf<IAppleIWorkPageAssetAccess>(access, IID_IAppleIWorkPageAssetAccess) || !contained || !zip ||
      !CAppleIWorkPageAssetRef::createInstance(zip, access, &ref) ||
      contained->getHostAssetAccess(&document) != kcomSuccess || !document) {
    return kcomNotImplemented;
  }
  *out = ref.detach();
  *host = document.detach();
  return kcomSuccess;
}

void CAppleIWorkPagesAssetStore::setPageFields(IAssetAccess* access, IAssetAccess* document, IAssetInformation* info) {
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(access, IID_IAssetAccess2);
  CXString text;
  if (takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, &text)) {
    setText(info, g_fidAssetName, text);
  }
  CXString documentName;
  const bool hasDocumentName = nameInContainer(document, &documentName);
  if (hasDocumentName) {
    CXString key = documentName;
    if (nameInContainer(access, &text)) key.append(CXString(":") + text);
    info->setFieldIntegerValue(g_fidAlmostUniqueAssetID, almostUniqueNameHash(key));
  }
  setDates(access, info);
  const CInterfacePtr<IAppleIWorkPageAssetAccess> page =
      partOf<IAppleIWorkPageAssetAccess>(access, IID_IAppleIWorkPageAssetAccess);
  unsigned index = 0;
  if (page->getIndex(&index) == kcomSuccess) info->setFieldIntegerValue(g_fidPageNumber, int(index + 1));
  setDocumentName(document, info);
  if (hasDocumentName) createCategories(documentName, info);
}

tResultCode CAppleIWorkPagesAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* info) {
  if (!access || !info) return kcomSuccess;
  CInterfacePtr<IAssetAccess> document;
  if (partOf<IAppleIWorkPageAssetAccess>(access, IID_IAppleIWorkPageAssetAccess) &&
      partOf<IAssetAccess2>(access, IID_IAssetAccess2) && access->getContainer(&document) == kcomSuccess &&
      document) {
    setPageFields(access, document, info);
    return kcomSuccess;
  }
  const CInterfacePtr<IArchiveAssetStore> zip = archive();
  CuerSilentScope silent;
  if (!zip || !getIWorkFormat(access, zip, nullptr)) return kcomSuccess;
  info->setFieldIntegerValue(g_fidPageNumber, 0);
  CXString name;
  if (canSet(info, g_fidCategories) && nameInContainer(access, &name)) createCategories(name, info);
  return kcomSuccess;
}
