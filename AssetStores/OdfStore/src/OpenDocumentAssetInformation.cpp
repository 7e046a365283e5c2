// COpenDocumentAssetStore::readAssetInformation (OpenDocumentAssetStore.h):
// the record fields of a picture from its access and its package, and the
// category of the document, which a document and each of its pictures
// share. Every field whose source fails is left unset; the read as a whole
// never fails.

#include "AlmostUniqueAssetID.h"
#include "CStringUtils.h"
#include "CategoryLookup.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IOpenDocumentAssetAccess.h"
#include "InterfaceQueries.h"
#include "OdfModuleStrings.h"
#include "OpenDocumentAssetStore.h"
#include "OpenDocumentUtils.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Both the answer and the flag must agree: a failed call, or one that leaves the flag at 0, counts
// as a field that is not wanted. It is asked before fields that cost more to work out.
bool canSet(IAssetInformation* information, const _GUID& field) {
  int accepted = 0;
  return information->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

bool nameInContainer(IAssetAccess* access, CXString* name) {
  return takeText([&](unsigned short** out) { return access->getNameInContainer(out); }, name);
}

// The text is handed over as a fresh copy that is released here whether or not it could be made or
// set, since units starts as null.
void setText(IAssetInformation* information, const _GUID& field, const CXString& text) {
  unsigned short* units = nullptr;
  if (text.getNewUString(&units)) information->setFieldStringValue(field, units);
  uStringDispose(units);
}

// The package's own name: its original name, else its name in container.
bool documentName(IAssetAccess* package, CXString* name) {
  // A package without IAssetAccess2 gives a null pointer here, so the test below stops early and
  // falls through to the name in container. The same happens when the original name cannot be
  // read.
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(package, IID_IAssetAccess2);
  return (named && takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, name)) ||
         nameInContainer(package, name);
}

}  // namespace

// The access must also offer IAssetAccess2 and IAssetAccessInAsset, because both are used below
// without a null test; readAssetInformation checks this before it calls. One text variable serves
// the steps in turn, so each must use it before the next one fills it.
void COpenDocumentAssetStore::setPictureFields(IAssetAccess* access, IOpenDocumentAssetAccess* picture,
                                               IAssetInformation* information) {
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(access, IID_IAssetAccess2);
  CXString text;
  if (takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, &text)) {
    setText(information, g_fidAssetName, text);
  }
  if (nameInContainer(access, &text)) {
    // The hash is taken from the name in container, not from the asset name set above, so a new
    // name given in the document leaves it as it was.
    information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, almostUniqueNameHash(text));
  }
  unsigned created = 0, modified = 0;
  if (access->getAssetDates(&created, &modified) == kcomSuccess) {
    information->setFieldDateValue(g_fidAssetModificationDate, modified);
    // The date field takes the modification date as it came, while the ID is text formatted from
    // the value that withoutHoursOfDay returns.
    CXString modificationID;
    if (CStringUtils::formatDateTimeUniversal(withoutHoursOfDay(modified), &modificationID)) {
      setText(information, g_fidAssetModificationID, modificationID);
    }
  }
  // Asking first spares the way to the package and its names when the field is not wanted.
  if (canSet(information, g_fidDocumentName)) {
    const CInterfacePtr<IAssetAccessInAsset> contained =
        partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
    CInterfacePtr<IAssetAccess> package;
    if (contained->getHostAssetAccess(&package) == kcomSuccess && package && documentName(package, &text)) {
      setText(information, g_fidDocumentName, text);
    }
  }
  if (takeText([&](unsigned short** out) { return picture->getHostName(out); }, &text)) {
    createCategories(text, odfDocumentLabel(), information);
  }
}

// The category is a path of root and name joined by a colon: root R and name report.odt give
// R:report.odt. An empty name returns early, so no path ends in a bare colon.
void COpenDocumentAssetStore::createCategories(const CXString& name, const CXString& root,
                                               IAssetInformation* information) {
  const CInterfacePtr<ICategoryList> list = partOf<ICategoryList>(information, IID_ICategoryList);
  if (!canSet(information, g_fidCategories) || !list || name.isEmpty()) return;
  CuerSilentScope silent;
  int id = 0;
  if (findOrAddCategory(list, root + ":" + name, &m_categoryLock, &id) == kcomSuccess) {
    information->setFieldIntegerValue(g_fidCategories, id);
  }
}

tResultCode COpenDocumentAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  if (!access || !information) return kcomSuccess;
  const CInterfacePtr<IOpenDocumentAssetAccess> picture =
      partOf<IOpenDocumentAssetAccess>(access, IID_IOpenDocumentAssetAccess);
  // All three interfaces are required, as setPictureFields relies on them. An access that lacks
  // one is tried as a document below, where only the category is set.
  if (picture && partOf<IAssetAccess2>(access, IID_IAssetAccess2) &&
      partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset)) {
    setPictureFields(access, picture, information);
    return kcomSuccess;
  }
  const CInterfacePtr<IODFAssetStore> zip = getODFAssetStore();
  int32 type = 0;
  CXString name;
  CuerSilentScope silent;
  if (zip && isOpenDocumentAsset(access, zip, &type) && nameInContainer(access, &name)) {
    createCategories(name, odfDocumentLabel(), information);
  }
  return kcomSuccess;
}
