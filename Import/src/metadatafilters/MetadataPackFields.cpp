// The field level of metadata packs (CMetadataPackUtils.h): the field
// entries of a record or category entry read into and written from the
// asset information or the category information, with the display texts
// of record values, and a record's categories as their paths.

#include <functional>

#include "CFieldDefinition.h"
#include "CMetadataPackUtils.h"
#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "ICategoryInformation.h"
#include "ICategoryList.h"
#include "MetadataPackItems.h"
#include "MetadataPackValues.h"
#include "ModuleIdentity.h"
#include "uStringUtils.h"

namespace {

// The category fields that place a category in the tree or on a disk:
// stored with the category, never read back into it.
const _GUID* const kPlacingCategoryFields[] = {
    &g_fidCategoryName,          &g_fidCategoryType,           &g_fidCategoryParentID,    &g_fidCategoryOriginalID,
    &g_fidCategoryWinFolderPath, &g_fidCategoryMacDirectoryID, &g_fidCategoryMacVolumeID, &g_fidCategoryURLFolderPath,
};

// A multi-language field of this kind keeps its values under the GUID
// that its field support gives with it.
constexpr int kLanguageFieldKind = 1;

// Deeper than any real tree: a parent chain this long is a loop.
constexpr unsigned kMaxCategoryDepth = 1024;

bool isPlacingCategoryField(const _GUID& field) {
  for (const _GUID* placing : kPlacingCategoryFields) {
    if (*placing == field) return true;
  }
  return false;
}

// Whether the field's value is to be read, or is set to be written.
typedef std::function<int(const _GUID& field, int* yes)> tFieldQuestion;
typedef std::function<int(IPack* entry, const _GUID& field, unsigned type)> tEntryWrite;

int readFieldEntries(IPack* holder, IFieldSupport* support, CFieldValues* values, bool passOver,
                     const tFieldQuestion& wanted) {
  CInterfacePtr<IPack> entries;
  unsigned count = 0;
  if (!support || holder->getPack(kFieldsKey, &entries) != kcomSuccess || !entries ||
      support->countFields(&count) != kcomSuccess) {
    return 0;
  }
  const unsigned language = getModuleDefaultLanguage();
  for (unsigned index = 0; index < count; ++index) {
    _GUID field = NULL_GUID;
    CXString name;
    CInterfacePtr<IPack> entry;
    int want = 0, at = -1;
    unsigned type = 0;
    if (support->getIndFieldID(index, &field) != kcomSuccess || !wanted(field, &want)) return 0;
    if (!want) continue;
    if (!fieldName(support, field, language, &name) || !findFieldEntry(entries, field, name, passOver, &at)) return 0;
    if (at < 0) continue;
    if (support->getFieldType(field, &type) != kcomSuccess ||
        entries->getIndPack(unsigned(at), &entry) != kcomSuccess || !entry ||
        !readFieldValue(entry, field, type, values)) {
      return 0;
    }
  }
  return 1;
}

// The GUID under which the field's values are stored: the one that comes
// with a multi-language field of kind 1, else its own. A support that
// cannot tell (the filters' own answer so) keeps the field's GUID.
_GUID storedFieldID(IFieldSupport5* languages, const _GUID& field) {
  kMultipleLanguagesFieldType kind{};
  unsigned language = 0;
  _GUID stored = NULL_GUID;
  if (languages && languages->getMultipleLanguagesInformation(field, &kind, &language, &stored) == kcomSuccess &&
      int(kind) == kLanguageFieldKind) {
    return stored;
  }
  return field;
}

// The field's entry of `entries` taken out of the list to be rewritten, or
// a new one naming the field.
int takeFieldEntry(IPack* entries, IFieldSupport* support, const _GUID& field, CXString name, IPack** entry) {
  int at = -1;
  if (!findFieldEntry(entries, field, name, false, &at)) return 0;
  if (at >= 0) {
    return entries->getIndPack(unsigned(at), entry) == kcomSuccess && *entry &&
           entries->deleteIndItem(unsigned(at)) == kcomSuccess;
  }
  if (name.isEmpty() && !fieldName(support, field, 0, &name)) return 0;
  return newRecordPack(entry) && (*entry)->putGUID(kFieldIDKey, field) == kcomSuccess &&
         (*entry)->putString(kFieldNameKey, name) == kcomSuccess;
}

int writeFieldEntries(IPack* holder, IFieldSupport* support, const tFieldQuestion& isSet, const tEntryWrite& write) {
  CInterfacePtr<IPack> entries;
  CInterfacePtr<IFieldSupport5> languages;
  unsigned count = 0;
  if (!support || !packOrNew(holder, kFieldsKey, true, &entries) || support->countFields(&count) != kcomSuccess) {
    return 0;
  }
  if (support->QueryInterface(IID_IFieldSupport5, reinterpret_cast<void**>(&languages)) != kcomSuccess) {
    languages = nullptr;
  }
  const unsigned language = getModuleDefaultLanguage();
  for (unsigned index = 0; index < count; ++index) {
    _GUID field = NULL_GUID;
    if (support->getIndFieldID(index, &field) != kcomSuccess) return 0;
    // The reference is the catalog's own; categories go to 'RCtg'.
    if (field == g_fidAssetReference || field == g_fidCategories) continue;
    field = storedFieldID(languages, field);
    CXString name;
    CInterfacePtr<IPack> entry;
    int set = 0;
    unsigned type = 0;
    if (!isSet(field, &set)) return 0;
    if (!set) continue;
    if (!fieldName(support, field, language, &name) || support->getFieldType(field, &type) != kcomSuccess ||
        !takeFieldEntry(entries, support, field, name, &entry) || !write(entry, field, type) ||
        entries->appendPack(entry) != kcomSuccess) {
      return 0;
    }
  }
  return holder->putPack(kFieldsKey, entries) == kcomSuccess;
}

int putDisplayText(IPack* entry, const CXString& text) {
  return entry->putString(kDisplayValueKey, text) == kcomSuccess;
}

// The text of the enumeration value whose ID the entry stores, in the
// module's default language; none (and success) for an ID without text.
int putEnumerationText(IPack* entry, const _GUID& field, IAssetInformation* information) {
  const CInterfacePtr<IFieldSupport> support = recordFieldSupportOf(information);
  int id = 0;
  unsigned count = 0;
  if (!support || entry->getLong(kFieldValueKey, &id) != kcomSuccess ||
      support->countStringEnumValues(field, &count) != kcomSuccess) {
    return 0;
  }
  const unsigned language = getModuleDefaultLanguage();
  for (unsigned index = 0; index < count; ++index) {
    unsigned valueID = 0;
    unsigned short* name = nullptr;
    int found = 0;
    if (support->getIndStringEnumValue(field, language, index, &valueID, &name, &found) != kcomSuccess) return 0;
    const CXString text = takeText(name);
    if (int(valueID) != id) continue;
    if (found && !text.isEmpty()) putDisplayText(entry, text);
    break;
  }
  return 1;
}

int putDataSizeText(IPack* entry) {
  int size = 0;
  CXString text;
  return entry->getLong(kFieldValueKey, &size) == kcomSuccess &&
         CStringUtils::formatDataSize(nullptr, static_cast<unsigned long long>(static_cast<long long>(size)), &text) &&
         putDisplayText(entry, text);
}

int putRealText(IPack* entry, const _GUID& field) {
  double value = 0;
  CXString text;
  if (entry->getDouble(kFieldValueKey, &value) != kcomSuccess) return 0;
  if (field == g_fidWidth || field == g_fidHeight) {
    if (!CStringUtils::formatLengthInInch(nullptr, value, 0, 0.0, &text)) return 0;
  } else {
    text.floatToString(value, 10);
  }
  putDisplayText(entry, text);
  return 1;
}

int putDateText(IPack* entry) {
  int date = 0;
  CXString text;
  if (entry->getLong(kFieldValueKey, &date) != kcomSuccess) return 0;
  if (text.setDate(unsigned(date), 0)) putDisplayText(entry, text);
  return 1;
}

// The display text of the value just stored under 'FVal'. Only the data
// sizes, lengths and enumeration values depend on theirs; elsewhere a
// failed 'DVal' is no failure.
int putDisplayValue(IPack* entry, const _GUID& field, unsigned type, IAssetInformation* information) {
  switch (type) {
    case kFieldTypeInt32:
      return (field != g_fidAssetDataSize && field != g_fidAssetRsrcSize) || putDataSizeText(entry);
    case kFieldTypeReal:
      return putRealText(entry, field);
    case kFieldTypeDate:
      return putDateText(entry);
    case kFieldTypeStringEnum:
      return putEnumerationText(entry, field, information);
    default:
      return 1;
  }
}

// The path of the category from the top of the tree, each name escaped;
// its name alone without ICategoryList2.
int categoryPath(ICategoryList* list, ICategoryList2* tree, int id, CXString* path) {
  unsigned short* units = nullptr;
  if (list->getCategoryName(id, &units) != kcomSuccess) return 0;
  *path = escapeColons(takeText(units));
  for (unsigned depth = 0; tree; ++depth) {
    int parent = 0;
    if (depth == kMaxCategoryDepth || tree->getParentCategory(id, &parent) != kcomSuccess) return 0;
    if (parent == 0) break;
    units = nullptr;
    if (tree->getCategoryName(parent, &units) != kcomSuccess) return 0;
    CXString prefix = escapeColons(takeText(units));
    prefix += CXString(":");
    prefix += *path;
    *path = prefix;
    id = parent;
  }
  return 1;
}

}  // namespace

int CMetadataPackUtils::readRecordFieldValues(IPack* record, IAssetInformation* information) {
  CFieldValues values(information);
  return readFieldEntries(
      record, recordFieldSupportOf(information), &values, true,
      [&](const _GUID& field, int* canSet) { return information->canSetFieldValue(field, canSet) == kcomSuccess; });
}

int CMetadataPackUtils::writeRecordFieldValues(IPack* record, IAssetInformation* information) {
  return writeFieldEntries(
      record, recordFieldSupportOf(information),
      [&](const _GUID& field, int* set) { return information->isFieldValueSet(field, set) == kcomSuccess; },
      [&](IPack* entry, const _GUID& field, unsigned type) {
        return writeFieldMetadata(entry, field, type, information);
      });
}

int CMetadataPackUtils::readRecordCategories(IPack* record, IAssetInformation* information) {
  CInterfacePtr<IPack> assignments;
  int canSet = 0, has = 0;
  unsigned count = 0;
  if (information->canSetFieldValue(g_fidCategories, &canSet) != kcomSuccess) return 0;
  if (!canSet) return 1;
  if (!hasItem(record, kCategoriesKey, &has)) return 0;
  if (!has) return 1;
  if (record->getPack(kCategoriesKey, &assignments) != kcomSuccess || !assignments ||
      assignments->countItems(&count) != kcomSuccess) {
    return 0;
  }
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> assignment;
    CXString path;
    unsigned short* units = nullptr;
    if (assignments->getIndPack(index, &assignment) != kcomSuccess || !assignment ||
        assignment->getString(kCategoryPathKey, &path) != kcomSuccess || !path.getNewUString(&units)) {
      return 0;
    }
    const tResultCode set = information->setFieldStringValue(g_fidCategories, units);
    uStringDispose(units);
    if (set != kcomSuccess) return 0;
  }
  return 1;
}

int CMetadataPackUtils::writeRecordCategories(IPack* record, IAssetInformation* information) {
  CInterfacePtr<ICategoryList> list;
  CInterfacePtr<ICategoryList2> tree;
  CInterfacePtr<IAssetTagCategories> assigned;
  CInterfacePtr<IPack> assignments;
  int set = 0, count = 0;
  if (information->isFieldValueSet(g_fidCategories, &set) != kcomSuccess) return 0;
  if (!set) return 1;
  if (information->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&list)) != kcomSuccess || !list ||
      information->QueryInterface(IID_IAssetTagCategories, reinterpret_cast<void**>(&assigned)) != kcomSuccess ||
      !assigned || !packOrNew(record, kCategoriesKey, true, &assignments) ||
      assigned->getCount(&count) != kcomSuccess) {
    return 0;
  }
  if (information->QueryInterface(IID_ICategoryList2, reinterpret_cast<void**>(&tree)) != kcomSuccess) tree = nullptr;
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<IPack> assignment;
    CXString path;
    int id = 0;
    if (assigned->getIndCategory(index, &id) != kcomSuccess || !newRecordPack(&assignment) ||
        assignment->putLong(kCategoryIDKey, id) != kcomSuccess || !categoryPath(list, tree, id, &path) ||
        assignment->putString(kCategoryPathKey, path) != kcomSuccess ||
        assignments->appendPack(assignment) != kcomSuccess) {
      return 0;
    }
  }
  return record->putPack(kCategoriesKey, assignments) == kcomSuccess;
}

int CMetadataPackUtils::readFieldMetadata(IPack* entry, const _GUID& field, unsigned type,
                                          IAssetInformation* information) {
  CFieldValues values(information);
  return readFieldValue(entry, field, type, &values);
}

int CMetadataPackUtils::writeFieldMetadata(IPack* entry, const _GUID& field, unsigned type,
                                           IAssetInformation* information) {
  CFieldValues values(information);
  return writeFieldValue(entry, field, type, &values) &&
         (type > values.lastType() || putDisplayValue(entry, field, type, information));
}

int CMetadataPackUtils::readCategoryFieldValues(IPack* category, ICategoryInformation* information, int categoryID) {
  CFieldValues values(information, categoryID);
  return readFieldEntries(
      category, categoryFieldSupportOf(information), &values, false, [&](const _GUID& field, int* canSet) {
        *canSet = 0;
        return isPlacingCategoryField(field) || information->canSetFieldValue(categoryID, field, canSet) == kcomSuccess;
      });
}

int CMetadataPackUtils::writeCategoryFieldValues(IPack* category, ICategoryInformation* information, int categoryID) {
  return writeFieldEntries(
      category, categoryFieldSupportOf(information),
      [&](const _GUID& field, int* set) { return information->isFieldValueSet(categoryID, field, set) == kcomSuccess; },
      [&](IPack* entry, const _GUID& field, unsigned type) {
        return writeCategoryFieldMetadata(entry, field, type, information, categoryID);
      });
}

int CMetadataPackUtils::readCategoryFieldMetadata(IPack* entry, const _GUID& field, unsigned type,
                                                  ICategoryInformation* information, int categoryID) {
  CFieldValues values(information, categoryID);
  return readFieldValue(entry, field, type, &values);
}

int CMetadataPackUtils::writeCategoryFieldMetadata(IPack* entry, const _GUID& field, unsigned type,
                                                   ICategoryInformation* information, int categoryID) {
  CFieldValues values(information, categoryID);
  return writeFieldValue(entry, field, type, &values);
}
