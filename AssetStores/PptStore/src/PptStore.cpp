// CPptStore (PptStore.h): registration, the plug-in and store operations,
// the store's field table and the fields of slides. Categories are filed
// in SlideCategories.cpp.

#include "PptStore.h"

#include <iterator>
#include <new>

#include "AlmostUniqueAssetID.h"
#include "AssetInformationText.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPowerPointAssetAccess.h"
#include "IZipAssetAccess.h"
#include "InterfaceQueries.h"
#include "PowerPointAssetAccess.h"
#include "PowerPointAssetParser.h"
#include "PowerPointAssetRef.h"
#include "PowerPointDocument.h"
#include "PptModuleStrings.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Answers the asset-store manager's calls for presentations and the slides inside them. Slide
// references, accesses and parsers are made by their own classes, which receive this store's
// options and manager; the functions here check the input, pass it on and settle who owns the
// result. Reading information takes another path: the kind of access decides which fields are set,
// and text fields go through helpers that also free the text. Output pointers are cleared first,
// so that a failing call leaves no stale pointer behind.
constexpr unsigned kNameString = 104;
constexpr int kOutOfMemory = 1000;
// Browse flags: only the slide list is wanted; no single slide is wanted.
constexpr unsigned kBrowseListOnly = 0x2;
// Tested after the list flag, so flags of 0x6 take the list branch.
constexpr unsigned kBrowseNoSingle = 0x4;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 0x02, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

// The field counts as settable only when the call succeeds and also answers nonzero; a failing
// call means no.
bool canSet(IAssetInformation* information, const _GUID& field) {
  int can = 0;
  return information->canSetFieldValue(field, &can) == kcomSuccess && can;
}

// The asset a slide lives in, or null.
CInterfacePtr<IAssetAccess> hostOf(IAssetAccess* access) {
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  // The pointer is cleared on failure, so callers need to test only for null.
  if (inside && inside->getHostAssetAccess(&host) != kcomSuccess) host = nullptr;
  return host;
}

// Sets a text field to a text a call handed out, and frees the text.
void setTakenText(IAssetInformation* information, const _GUID& field, tResultCode result, unsigned short* text) {
  if (result == kcomSuccess && text) information->setFieldStringValue(field, text);
  uStringDispose(text);
}

// The hash of the path of the ZIP entry `host` is, or false.
bool zipEntryPathHash(IAssetAccess* host, u32* hash) {
  const CInterfacePtr<IZipAssetAccess> entry = partOf<IZipAssetAccess>(host, IID_IZipAssetAccess);
  unsigned short* path = nullptr;
  // path stays null when the host is no ZIP entry, and *hash is written only on success, so the
  // caller's starting value survives a false answer.
  const bool got = entry && entry->getPathname(&path) == kcomSuccess && path;
  if (got) *hash = u32(almostUniqueNameHash(CXString(path)));
  uStringDispose(path);
  return got;
}

}  // namespace

u32 slideAlmostUniqueID(IAssetAccess* access, u32 created, long long slideID) {
  u32 base = 0;
  // The creation date is only the fallback for hosts without a ZIP path. The sum wraps: a base of
  // 0xFFFFFFF0 and slide ID 256 give 0xF0.
  if (!zipEntryPathHash(hostOf(access), &base)) base = withoutHoursOfDay(created);
  return base + u32(slideID);
}

ORVAN_BEGIN_INTERFACE_MAP(CPptStore, CHostedAssetStore)
ORVAN_INTERFACE_PART(CPptStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPptStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CPptStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CPptStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CPptStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CPptStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CPptStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CPptStore, IID_IAssetStoreInAsset2, IAssetStoreInAsset2)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPptStore, CLSID_PptStore, "Orvan.AssetStore.PowerPoint.1", "Orvan PowerPoint AssetStore", 1,
                          kStoreCategories)

CPptStore::CPptStore() : CHostedAssetStore(kNameString, std::size(kFields), kFields) {}

tResultCode CPptStore::showSetupDialog(int* changed) {
  *changed = 0;
  return 1;
}

tResultCode CPptStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) {
  *ref = nullptr;
  auto* const made = new (std::nothrow) CPowerPointAssetRef;
  if (!made) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  // Options and manager are handed over before the stream is loaded into the reference.
  made->initialize(options(), manager());
  tResultCode result = made->loadFromStream(stream);
  // The interface is asked for only after a successful load. The release below drops the
  // construction reference, which destroys the object if no interface was handed out.
  if (result == kcomSuccess) result = made->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(ref));
  made->ExternalRelease();
  return result;
}

tResultCode CPptStore::createAssetAccess(const _GUID& kind, unsigned flags, IAssetAccess** access) {
  *access = nullptr;
  if (kind != IID_IPowerPointAssetAccess) return kcomNoInterface;
  return CPowerPointAssetAccess::newObject(options(), manager(), flags, access) ? kcomSuccess : kcomFailure;
}

tResultCode CPptStore::createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) {
  *ref = nullptr;
  *host = nullptr;
  // Only accesses that know their slide can be referenced; anything else is answered with
  // kcomNoInterface before an object is made.
  const CInterfacePtr<IPowerPointAssetAccess> slideAccess =
      partOf<IPowerPointAssetAccess>(access, IID_IPowerPointAssetAccess);
  if (!slideAccess) return kcomNoInterface;
  CSlide slide;
  tResultCode result = slideAccess->getSlide(&slide);
  if (result != kcomSuccess) return result;
  auto* const made = new (std::nothrow) CPowerPointAssetRef;
  if (!made) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  made->initialize(options(), manager());
  // The finished reference waits here until the host is known as well. If a later step fails, this
  // pointer releases it and *ref stays null.
  CInterfacePtr<IAssetRef> reference;
  result = made->setSlide(slide);
  if (result == kcomSuccess) result = made->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(&reference));
  made->ExternalRelease();
  if (result != kcomSuccess) return result;
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  if (!inside) return kcomNoInterface;
  result = inside->getHostAssetAccess(host);
  // Ownership passes to the caller only now, once both the reference and its host are there.
  if (result == kcomSuccess) *ref = reference.detach();
  return result;
}

tResultCode CPptStore::browseForAsset(unsigned flags, unsigned short*, IAssetAccess* container, int* cancelled,
                                      IAssetAccess** access) {
  *access = nullptr;
  // cancelled may be null; when given it is always 0, since no dialog is shown that a user could
  // cancel.
  if (cancelled) *cancelled = 0;
  CPowerPointDocument* made = nullptr;
  if (!container || !CPowerPointDocument::newObject(container, nullptr, manager(), &made)) return kcomFailure;
  // The wrapper holds the document from here on, so the reference that came from newObject is
  // given back at once and the returns below need no cleanup.
  PtrReference<CPowerPointDocument> document(made);
  made->Release();
  if (flags & kBrowseListOnly) {
    // There is no chooser to show the list in.
    CListOf<CSlide> slides;
    CListOf<CXString> labels;
    // The lists themselves are dropped. Reading them separates a presentation whose slides cannot
    // be listed, which is kcomFailure, from one that could be listed if there were a chooser.
    return document->getSlideLists(&slides, &labels) ? kcomNotImplemented : kcomFailure;
  }
  if (flags & kBrowseNoSingle) return kcomNotImplemented;
  // The slide of -1, -1 stands for the presentation as a whole and not for one of its slides.
  return CPowerPointAssetAccess::createAssetAccessFromSlide(options(), manager(), CSlide(-1, -1), document, access);
}

// Flags play no part in the answer; it rests on the container alone.
tResultCode CPptStore::canBrowseForAsset(unsigned, IAssetAccess* container) { return isPowerPointAsset(container); }

tResultCode CPptStore::openAssetParser(IAssetAccess* container, IAssetParser** parser) {
  return CPowerPointAssetParser::createAssetParser(options(), container, manager(), parser);
}

tResultCode CPptStore::canWriteAsset(int* can) {
  *can = 1;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CPptStore, IAssetStoreInAsset2)

tResultCode CPptStore::XIAssetStoreInAsset2::canWriteAsset(int* can) {
  ORVAN_METHOD_PROLOGUE(CPptStore, IAssetStoreInAsset2);
  return pThis->canWriteAsset(can);
}

// ---- Fields

tResultCode CPptStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  // Missing arguments are no error: there is nothing to fill, and the caller still gets success.
  if (!access || !information) return kcomSuccess;
  // The slide test comes first because such an access gets the full set of fields, while a plain
  // presentation file gets only page number 0 and its category.
  if (partOf<IPowerPointAssetAccess>(access, IID_IPowerPointAssetAccess)) {
    setSlideFields(access, information);
    addAssetToCategory(access, information);
  } else if (isPowerPointAsset(access) == kcomSuccess) {
    information->setFieldIntegerValue(g_fidPageNumber, 0);
    addAssetToCategory(access, information);
  }
  return kcomSuccess;
}

// Expects an access that offers IPowerPointAssetAccess, which readAssetInformation has checked;
// the pointer queried below is used without a test.
void CPptStore::setSlideFields(IAssetAccess* access, IAssetInformation* information) {
  // Asking first avoids fetching a name that the record would not take.
  if (canSet(information, g_fidAssetName)) {
    unsigned short* name = nullptr;
    const tResultCode named = access->getNameInContainer(&name);
    setTakenText(information, g_fidAssetName, named, name);
  }
  setDatesAndIdentity(access, information);
  setDataSizes(access, information);
  CSlide slide;
  const CInterfacePtr<IPowerPointAssetAccess> slideAccess =
      partOf<IPowerPointAssetAccess>(access, IID_IPowerPointAssetAccess);
  if (slideAccess->getSlide(&slide) == kcomSuccess) {
    // Set without asking canSet, as the index is already at hand once the slide has been read.
    information->setFieldIntegerValue(g_fidPageNumber, int(slide.slideIndex));
  }
  if (canSet(information, g_fidDocumentName)) {
    const CInterfacePtr<IAssetAccess> host = hostOf(access);
    unsigned short* hostName = nullptr;
    // A slide whose host cannot be found simply keeps its document name field untouched.
    if (host) {
      const tResultCode named = getAssetName(host, &hostName);
      setTakenText(information, g_fidDocumentName, named, hostName);
    }
  }
}

void CPptStore::setDatesAndIdentity(IAssetAccess* access, IAssetInformation* information) {
  const bool identity = canSet(information, g_fidAlmostUniqueAssetID);
  // The dates are fetched as soon as one of the four fields can be set. If only the modification
  // ID is settable, the work is still done, and the two date fields are offered to the record as
  // well.
  if (!identity && !canSet(information, g_fidAssetCreationDate) &&
      !canSet(information, g_fidAssetModificationDate) && !canSet(information, g_fidAssetModificationID)) {
    return;
  }
  unsigned created = 0, modified = 0;
  // Without dates nothing here is set, not even the almost-unique ID, because its fallback is
  // built from the creation date.
  if (access->getAssetDates(&created, &modified) != kcomSuccess) return;
  CSlide slide;
  const CInterfacePtr<IPowerPointAssetAccess> slideAccess =
      partOf<IPowerPointAssetAccess>(access, IID_IPowerPointAssetAccess);
  if (identity && slideAccess->getSlide(&slide) == kcomSuccess) {
    information->setFieldIntegerValue(g_fidAlmostUniqueAssetID,
                                      int(slideAlmostUniqueID(access, created, slide.slideID)));
  }
  information->setFieldDateValue(g_fidAssetCreationDate, created);
  information->setFieldDateValue(g_fidAssetModificationDate, modified);
  CXString modificationID;
  // Taking the hours out gives dates that differ only in their hour of the day the same text, so a
  // shift by whole hours within a day does not look like a modification.
  if (CStringUtils::formatDateTimeUniversal(withoutHoursOfDay(modified), &modificationID)) {
    setFieldStringValue(information, g_fidAssetModificationID, modificationID);
  }
}

void CPptStore::setDataSizes(IAssetAccess* access, IAssetInformation* information) {
  // Getting the data stream can mean making the slide file, so it is avoided unless at least one
  // of the two size fields is wanted.
  if (!canSet(information, g_fidAssetDataSize) && !canSet(information, g_fidAssetDataSize64Bit)) return;
  // The slide file is made by the presentation application; without it
  // there is no size, and the other fields do not depend on one.
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> data;
  u64 size = 0;
  // Failure at any of the three steps leaves both size fields as they were.
  if (access->getDataStream(0, &data) != kcomSuccess || !data || data->getSize(&size) != kcomSuccess) return;
  const CInterfacePtr<IAssetInformation4> wide = partOf<IAssetInformation4>(information, IID_IAssetInformation4);
  // Records without IAssetInformation4 get only the 32-bit field.
  if (wide) wide->setFieldInt64Value(g_fidAssetDataSize64Bit, (long long)size);
  // This field holds the low 32 bits: a size of 5368709120 bytes (5 GiB) is stored as 1073741824
  // here, and in full only in the 64-bit field.
  information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(size)));
}
