// CAppleIWorkAssetStore (AppleIWorkAssetStore.h): registration, parser,
// references and the record fields of media files.

#include "AppleIWorkAssetStore.h"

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

constexpr unsigned kNameString = 101;
const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 text, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAppleIWorkAssetStore, CAppleIWorkStoreBase)
ORVAN_INTERFACE_PART(CAppleIWorkAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CAppleIWorkAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CAppleIWorkAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CAppleIWorkAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CAppleIWorkAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CAppleIWorkAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CAppleIWorkAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CAppleIWorkAssetStore, IID_IAssetStoreBundle, IAssetStoreBundle)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CAppleIWorkAssetStore, CLSID_AppleIWorkAssetStore, "Orvan.AssetStore.AppleIWork.1",
                          "Orvan AppleIWork AssetStore", 1, kStoreCategories)

CAppleIWorkAssetStore::CAppleIWorkAssetStore() : CAppleIWorkStoreBase(kNameString, std::size(kFields), kFields) {}

tResultCode CAppleIWorkAssetStore::openAssetParser(IAssetAccess* host, IAssetParser** out) {
  if (!out) return kcomNotImplemented;
  *out = nullptr;
  const CInterfacePtr<IArchiveAssetStore> zip = archive();
  if (!zip || !host) return kcomNotImplemented;
  unsigned format = kiWorkNone;
  // A page has no data of its own: asking it for a document records an
  // error that is none here.
  CuerSilentScope silent;
  const bool media = (getIWorkFormat(host, zip, &format) && format == kiWorkPages) ||
                     partOf<IAppleIWorkPageAssetAccess>(host, IID_IAppleIWorkPageAssetAccess);
  return media && CAppleIWorkAssetParser::createInstance(host, zip, out) ? kcomSuccess : kcomNotImplemented;
}

tResultCode CAppleIWorkAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  return stream && CAppleIWorkAssetRef::createInstance(stream, out) ? kcomSuccess : kcomFailure;
}

tResultCode CAppleIWorkAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  if (!out || !host) return kcomNotImplemented;
  *out = nullptr;
  *host = nullptr;
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> container;
  CInterfacePtr<IAssetRef> ref;
  if (!partOf<IAppleIWorkMediaAssetAccess>(access, IID_IAppleIWorkMediaAssetAccess) || !contained ||
      !CAppleIWorkAssetRef::createInstance(access, &ref) || contained->getHostAssetAccess(&container) != kcomSuccess ||
      !container) {
    return kcomNotImplemented;
  }
  *out = ref.detach();
  *host = container.detach();
  return kcomSuccess;
}

void CAppleIWorkAssetStore::setMediaFields(IAssetAccess* access, IAssetAccess* container, IAssetInformation* info) {
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(access, IID_IAssetAccess2);
  CXString text;
  if (takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, &text)) {
    setText(info, g_fidAssetName, text);
  }
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (access->getDataStream(0, &stream) == kcomSuccess && stream && stream->getSize(&size) == kcomSuccess) {
    info->setFieldIntegerValue(g_fidAssetDataSize, int(u32(size)));
    const CInterfacePtr<IAssetInformation4> info4 = partOf<IAssetInformation4>(info, IID_IAssetInformation4);
    if (info4) info4->setFieldInt64Value(g_fidAssetDataSize64Bit, int64(size));
  }
  CXString containerName;
  const bool hasContainerName = nameInContainer(container, &containerName);
  if (hasContainerName) {
    CXString key = containerName;
    if (nameInContainer(access, &text)) key.append(CXString(":") + text);
    info->setFieldIntegerValue(g_fidAlmostUniqueAssetID, almostUniqueNameHash(key));
  }
  setDates(access, info);
  // Media of a page are of the page's document; a Pages document that is no
  // contained asset has no host, and no document name.
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(container, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> document;
  if (contained && contained->getHostAssetAccess(&document) == kcomSuccess && document) {
    setDocumentName(document, info);
  }
  if (hasContainerName) createCategories(containerName, info);
}

tResultCode CAppleIWorkAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* info) {
  if (!access || !info) return kcomSuccess;
  CInterfacePtr<IAssetAccess> container;
  if (partOf<IAppleIWorkMediaAssetAccess>(access, IID_IAppleIWorkMediaAssetAccess) &&
      partOf<IAssetAccess2>(access, IID_IAssetAccess2) && access->getContainer(&container) == kcomSuccess &&
      container) {
    setMediaFields(access, container, info);
    return kcomSuccess;
  }
  if (!canSet(info, g_fidCategories)) return kcomSuccess;
  const CInterfacePtr<IArchiveAssetStore> zip = archive();
  CXString name;
  CuerSilentScope silent;
  if (zip && getIWorkFormat(access, zip, nullptr) && nameInContainer(access, &name)) createCategories(name, info);
  return kcomSuccess;
}
