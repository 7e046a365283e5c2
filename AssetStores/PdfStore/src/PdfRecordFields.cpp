// The record fields both PDF stores fill (PdfRecordFields.h).

#include "PdfRecordFields.h"

#include <mutex>

#include "AlmostUniqueAssetID.h"
#include "CCthLockGuard.h"
#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "IZipAssetAccess.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// What the key is added to: inside a ZIP entry the hash of the entry's
// path (0 when the path cannot be had), else the creation date without
// the hours of its day.
u32 identityBase(IAssetAccess* access, u32 created) {
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  if (!inside || inside->getHostAssetAccess(&host) != kcomSuccess || !host) return withoutHoursOfDay(created);
  const CInterfacePtr<IZipAssetAccess> entry = partOf<IZipAssetAccess>(host, IID_IZipAssetAccess);
  if (!entry) return withoutHoursOfDay(created);
  u16* path = nullptr;
  u32 base = 0;
  if (entry->getPathname(&path) == kcomSuccess && path) base = u32(almostUniqueNameHash(CXString(path)));
  uStringDispose(path);
  return base;
}

// The modification identifier of `day` (a date without the hours of its
// day). The pages and images of one document share their host's dates,
// and each text made anew costs an ICU date format of its own, so the
// last one made is kept.
bool modificationIdentifier(u32 day, CXString* text) {
  static std::mutex lock;
  static u32 lastDay = 0;
  static CXString lastText;
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (!lastText.isEmpty() && lastDay == day) {
      *text = lastText;
      return true;
    }
  }
  if (!CStringUtils::formatDateTimeUniversal(day, text)) return false;
  const std::lock_guard<std::mutex> hold(lock);
  lastDay = day;
  lastText = *text;
  return true;
}

}  // namespace

bool canSetField(IAssetInformation* information, const _GUID& field) {
  int can = 0;
  return information->canSetFieldValue(field, &can) == kcomSuccess && can;
}

void setTextField(IAssetInformation* information, const _GUID& field, const CXString& text) {
  unsigned short* units = nullptr;
  if (canSetField(information, field) && text.getNewUString(&units)) information->setFieldStringValue(field, units);
  uStringDispose(units);
}

void readNameField(IAssetAccess* access, IAssetInformation* information) {
  unsigned short* name = nullptr;
  if (access->getNameInContainer(&name) == kcomSuccess && name)
    setTextField(information, g_fidAssetName, CXString(name));
  uStringDispose(name);
}

void readDataSizeFields(IAssetAccess* access, IAssetInformation* information) {
  const bool narrow = canSetField(information, g_fidAssetDataSize);
  const bool wide = canSetField(information, g_fidAssetDataSize64Bit);
  if (!narrow && !wide) return;
  // For a page this makes its one-page document.
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (access->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess) return;
  const CInterfacePtr<IAssetInformation4> wider = partOf<IAssetInformation4>(information, IID_IAssetInformation4);
  if (wide && wider) wider->setFieldInt64Value(g_fidAssetDataSize64Bit, static_cast<long long>(size));
  if (narrow) information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(size)));
}

void readDateFields(IAssetAccess* access, IAssetInformation* information, u32 key) {
  const bool created = canSetField(information, g_fidAssetCreationDate);
  const bool modified = canSetField(information, g_fidAssetModificationDate);
  const bool identity = canSetField(information, g_fidAlmostUniqueAssetID);
  const bool modificationID = canSetField(information, g_fidAssetModificationID);
  unsigned creation = 0, modification = 0;
  if (!(created || modified || identity || modificationID) ||
      access->getAssetDates(&creation, &modification) != kcomSuccess)
    return;
  if (identity && key != 0)
    information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, int(identityBase(access, creation) + key));
  if (created) information->setFieldDateValue(g_fidAssetCreationDate, creation);
  if (modified) information->setFieldDateValue(g_fidAssetModificationDate, modification);
  CXString text;
  if (modificationID && modificationIdentifier(withoutHoursOfDay(modification), &text))
    setTextField(information, g_fidAssetModificationID, text);
}

void fileUnderCategory(CCthSimpleLock& lock, IAssetInformation* information, const CXString& path) {
  CuerSilentScope silent;
  if (!canSetField(information, g_fidCategories)) return;
  const CInterfacePtr<ICategoryList> categories = partOf<ICategoryList>(information, IID_ICategoryList);
  unsigned short* units = nullptr;
  if (!categories || !path.getNewUString(&units)) return;
  int id = 0;
  bool filed = false;
  {
    CCthLockGuard<CCthSimpleLock> guard(lock);
    filed = guard.locked() && (categories->findCategory(units, &id) == kcomSuccess ||
                               categories->addCategory(units, 0, &id) == kcomSuccess);
  }
  uStringDispose(units);
  if (filed) information->setFieldIntegerValue(g_fidCategories, id);
}
