// The steps that the levels of metadata packs share (MetadataPackItems.h).

#include "MetadataPackItems.h"

#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

// Whether the value of `entry` under `key` is the field's: its GUID for
// 'FID ', its name for 'FNam'.
int entryMatches(IPack* entry, u32 key, const _GUID& field, const CXString& name, int* matches) {
  if (key == kFieldIDKey) {
    _GUID id = NULL_GUID;
    if (entry->getGUID(key, &id) != kcomSuccess) return 0;
    *matches = id == field;
    return 1;
  }
  CXString text;
  if (entry->getString(key, &text) != kcomSuccess) return 0;
  *matches = text == name;
  return 1;
}

}  // namespace

int newRecordPack(IPack** pack) { return createRecPackInstance(pack) == kcomSuccess && *pack; }

int newListPack(IPack** pack) { return createListPackInstance(pack) == kcomSuccess && *pack; }

int packOrNew(IPack* parent, u32 key, bool list, IPack** pack) {
  int has = 0;
  if (!hasItem(parent, key, &has)) return 0;
  if (has) return parent->getPack(key, pack) == kcomSuccess && *pack;
  return list ? newListPack(pack) : newRecordPack(pack);
}

int hasItem(IPack* pack, u32 key, int* has) {
  *has = 0;
  return pack->hasKey(key, has) == kcomSuccess;
}

CInterfacePtr<IFieldSupport> recordFieldSupportOf(IUnknown* information) {
  CInterfacePtr<IFieldSupport> support;
  if (information->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support)) != kcomSuccess) {
    return CInterfacePtr<IFieldSupport>();
  }
  return support;
}

CInterfacePtr<IFieldSupport> categoryFieldSupportOf(IUnknown* information) {
  CInterfacePtr<ICategoryFieldSupport> categories;
  CInterfacePtr<IFieldSupport> support;
  if (information->QueryInterface(IID_ICategoryFieldSupport, reinterpret_cast<void**>(&categories)) != kcomSuccess ||
      !categories || categories->getCategoryFieldSupport(&support) != kcomSuccess) {
    return CInterfacePtr<IFieldSupport>();
  }
  return support;
}

CXString takeText(unsigned short* units) {
  CXString text;
  if (units) text = CXString(units);
  uStringDispose(units);
  return text;
}

int fieldName(IFieldSupport* support, const _GUID& field, unsigned language, CXString* name) {
  unsigned short* units = nullptr;
  int found = 0;
  *name = CXString();
  if (support->getFieldName(field, language, &found, &units) != kcomSuccess) {
    uStringDispose(units);
    return 0;
  }
  const CXString text = takeText(units);
  if (found) *name = text;
  return 1;
}

int findFieldEntry(IPack* entries, const _GUID& field, const CXString& name, bool passOver, int* index) {
  *index = -1;
  unsigned count = 0;
  if (entries->countItems(&count) != kcomSuccess) return 0;
  for (const u32 key : {kFieldIDKey, kFieldNameKey}) {
    if (key == kFieldNameKey && name.isEmpty()) break;
    for (unsigned e = 0; e < count; ++e) {
      CInterfacePtr<IPack> entry;
      int has = 1, matches = 0;
      if (entries->getIndPack(e, &entry) != kcomSuccess || !entry) return 0;
      if (passOver && !hasItem(entry, key, &has)) return 0;
      if (!has) continue;
      if (!entryMatches(entry, key, field, name, &matches)) return 0;
      if (matches) {
        *index = int(e);
        return 1;
      }
    }
  }
  return 1;
}
