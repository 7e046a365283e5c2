// CMacBinaryStore::readAssetInformation (MacBinaryStore.h): the record
// fields of a file inside a container, from its header and name, and the
// category of the container file that holds it. Every field whose source
// fails is left unset; the read as a whole never fails.

#include "AlmostUniqueAssetID.h"
#include "AssetInformationText.h"
#include "CategoryLookup.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IMacBinaryAssetAccess.h"
#include "MacBinaryAssetAccess.h"
#include "MacBinaryAssetRef.h"
#include "MacBinaryStore.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

void setText(IAssetInformation* information, const _GUID& field, const CXString& text) {
  // Starts as null so that the dispose below is valid even when no string could be made. The
  // buffer stays this function's own after the field has been set.
  unsigned short* units = nullptr;
  if (text.getNewUString(&units)) information->setFieldStringValue(field, units);
  uStringDispose(units);
}

}  // namespace

void CMacBinaryStore::setContainedFields(IAssetAccess* access, IMacBinaryAssetAccess* contained,
                                         IAssetInformation* information) {
  CXString name;
  unsigned short* units = nullptr;
  if (access->getNameInContainer(&units) == kcomSuccess) {
    name = CXString(units);
    // The hash is taken from the name alone, so contained files of the same name get the same
    // value, whatever container they are in.
    information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, almostUniqueNameHash(name));
    setText(information, g_fidAssetName, name);
  }
  // Stands outside the condition so that a buffer is freed on both paths; after a failure it may
  // still be null.
  uStringDispose(units);

  unsigned created = 0, modified = 0;
  // The modification ID is made from the modification date, so it changes when that date does. A
  // header date of 3100000000 is read as 1017155200, and both fields carry that number, one as
  // text and one as a date.
  if (access->getAssetDates(&created, &modified) == kcomSuccess) {
    setFieldStringValue(information, g_fidAssetModificationID, CXString(modified));
    information->setFieldDateValue(g_fidAssetCreationDate, created);
    information->setFieldDateValue(g_fidAssetModificationDate, modified);
  }

  unsigned dataSize = 0, rsrcSize = 0;
  // The sizes are the last fields set, so returning here leaves nothing else out.
  if (contained->getAssetSizes(&dataSize, &rsrcSize) != kcomSuccess) return;
  CInterfacePtr<IAssetInformation4> wide;
  // The 64-bit field needs the newer record interface. A record without it still gets the two
  // 32-bit sizes below. Widening from unsigned keeps each size as it is, up to 4294967295.
  if (information->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&wide)) == kcomSuccess) {
    wide->setFieldInt64Value(g_fidAssetDataSize64Bit, (long long)dataSize);
  }
  information->setFieldIntegerValue(g_fidAssetDataSize, int(dataSize));
  information->setFieldIntegerValue(g_fidAssetRsrcSize, int(rsrcSize));
}

// The category is named after the container file: "<MacBinary file>:<its
// name>", one level per container name below the root.
void CMacBinaryStore::addAssetToCategory(IAssetAccess* access, IAssetInformation* information) {
  // Lives until the function returns, so it covers the early exits as well as the category calls.
  CuerSilentScope silent;
  CInterfacePtr<ICategoryList> list;
  int canSet = 0;
  // The record is asked first whether it takes a category at all, which spares the lookup and
  // keeps an unused category from being made. The category list is reached through the record
  // itself.
  if (information->canSetFieldValue(g_fidCategories, &canSet) != kcomSuccess || !canSet ||
      information->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&list)) != kcomSuccess) {
    return;
  }
  CInterfacePtr<IMacBinaryAssetAccess> contained;
  CInterfacePtr<IAssetAccess> file;
  // An access that is no contained file is taken to be the container, which the caller has checked
  // by the format test. A contained file uses its host instead, so both end up in the same
  // category.
  if (access->QueryInterface(IID_IMacBinaryAssetAccess, reinterpret_cast<void**>(&contained)) != kcomSuccess) {
    file = access;
  } else if (contained->getHostAsset(&file) != kcomSuccess) {
    return;
  }
  CXString fileName;
  if (!getAssetName(file, &fileName)) return;
  int id = 0;
  // The lock is handed to the lookup instead of being taken here, so reading the file's name above
  // does not hold up other threads. The field is set only on success, so the initial 0 is not
  // stored as a category.
  if (findOrAddCategory(list, macBinaryFileLabel() + ":" + fileName, &m_categoryLock, &id) == kcomSuccess) {
    information->setFieldIntegerValue(g_fidCategories, id);
  }
}

tResultCode CMacBinaryStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  // A missing argument counts as nothing to do, in keeping with a read that does not fail.
  if (!access || !information) return kcomSuccess;
  CInterfacePtr<IMacBinaryAssetAccess> contained;
  // Contained files are recognised by their interface first, and the format test is left to the
  // other assets. Those that fail it leave here without a field being set.
  if (access->QueryInterface(IID_IMacBinaryAssetAccess, reinterpret_cast<void**>(&contained)) == kcomSuccess) {
    setContainedFields(access, contained, information);
  } else if (!CMacBinaryAssetAccess::isMacBinaryFormat(access)) {
    return kcomSuccess;
  }
  // Reached by contained files and by containers; for a container it is the one step that sets
  // something.
  addAssetToCategory(access, information);
  return kcomSuccess;
}
