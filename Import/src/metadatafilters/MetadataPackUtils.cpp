// The catalog level of metadata packs (CMetadataPackUtils.h): catalog
// entries found by their reference, record and category entries read,
// replaced and removed inside them, the pack's record references, and
// finding a catalog field by GUID or name. The field level is in
// MetadataPackFields.cpp.

#include "CMetadataPackUtils.h"

#include <cstring>
#include <functional>
#include <vector>

#include "CLocaleDescriptor.h"
#include "CStdSet.h"
#include "IAssetInformation.h"
#include "MetadataPackItems.h"
#include "ModuleIdentity.h"

namespace {

// The catalog reference bytes a bridge was called with.
struct tReference {
  const void* bytes;
  unsigned length;
};

// Which entries of a catalog entry an operation works on, and how its read
// walks the entries of each catalog entry when none holds the asked ID.
struct tEntryKind {
  u32 key;
  // A pack without 'CMet' fails the read instead of reading nothing.
  bool catalogsRequired;
  bool lastKeyFirst;
};

constexpr tEntryKind kRecordEntries = {kRecordsKey, false, false};
constexpr tEntryKind kCategoryEntries = {kCategoriesKey, true, true};

typedef std::function<int(IPack* entry)> tEntryRead;

// The catalog entry's 'CRef' bytes.
int referenceOf(IPack* catalog, std::vector<unsigned char>* bytes) {
  unsigned type = 0, size = 0;
  if (catalog->getItemInfo(kReferenceKey, &type, &size) != kcomSuccess) return 0;
  bytes->assign(size_t(size) + 1, 0);
  unsigned got = size;
  if (catalog->getByteArray(kReferenceKey, bytes->data(), &got) != kcomSuccess || got > size) return 0;
  bytes->resize(got);
  return 1;
}

int referenceMatches(IPack* catalog, const tReference& reference, int* matches) {
  std::vector<unsigned char> bytes;
  *matches = 0;
  if (!referenceOf(catalog, &bytes)) return 0;
  *matches = bytes.size() == reference.length &&
             (reference.length == 0 || std::memcmp(bytes.data(), reference.bytes, reference.length) == 0);
  return 1;
}

int putReference(IPack* pack, const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> copy(bytes);
  copy.push_back(0);
  return pack->putByteArray(kReferenceKey, copy.data(), unsigned(bytes.size())) == kcomSuccess;
}

// The first catalog entry of `catalogs` whose reference matches, and its
// index; -1 and no entry when none does.
int findCatalog(IPack* catalogs, const tReference& reference, int* index, IPack** found) {
  unsigned count = 0;
  *index = -1;
  *found = nullptr;
  if (catalogs->countItems(&count) != kcomSuccess) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> catalog;
    int matches = 0;
    if (catalogs->getIndPack(i, &catalog) != kcomSuccess || !catalog ||
        !referenceMatches(catalog, reference, &matches)) {
      return 0;
    }
    if (matches) {
      *index = int(i);
      *found = catalog.detach();
      return 1;
    }
  }
  return 1;
}

int entriesOf(IPack* catalog, u32 key, IPack** entries) {
  return catalog->getPack(key, entries) == kcomSuccess && *entries;
}

// Reads the entry `id` of the first matching catalog entry that holds it
// (*found 1).
int readOwnEntry(IPack* catalogs, unsigned count, const tReference& reference, unsigned id, const tEntryKind& kind,
                 const tEntryRead& read, int* found) {
  *found = 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> catalog, entries, entry;
    int matches = 0, has = 0;
    if (catalogs->getIndPack(i, &catalog) != kcomSuccess || !catalog ||
        !referenceMatches(catalog, reference, &matches)) {
      return 0;
    }
    if (!matches) continue;
    if (!entriesOf(catalog, kind.key, &entries) || !hasItem(entries, id, &has)) return 0;
    if (!has) continue;
    *found = 1;
    return entries->getPack(id, &entry) == kcomSuccess && entry && read(entry);
  }
  return 1;
}

// Reads every entry of the catalog entry, in key order or from the last
// key to the first.
int readEveryEntry(IPack* catalog, const tEntryKind& kind, const tEntryRead& read) {
  CInterfacePtr<IPack> entries;
  unsigned count = 0;
  if (!entriesOf(catalog, kind.key, &entries) || entries->countItems(&count) != kcomSuccess) return 0;
  for (unsigned n = 0; n < count; ++n) {
    CInterfacePtr<IPack> entry;
    unsigned id = 0;
    if (entries->getIndKey(kind.lastKeyFirst ? count - 1 - n : n, &id) != kcomSuccess ||
        entries->getPack(id, &entry) != kcomSuccess || !entry || !read(entry)) {
      return 0;
    }
  }
  return 1;
}

int readFromCatalogs(IPack* pack, const tReference& reference, unsigned id, const tEntryKind& kind,
                     const tEntryRead& read) {
  CInterfacePtr<IPack> catalogs;
  unsigned count = 0;
  int has = 0, found = 0;
  if (!hasItem(pack, kCatalogsKey, &has)) return 0;
  if (!has && !kind.catalogsRequired) return 1;
  if (pack->getPack(kCatalogsKey, &catalogs) != kcomSuccess || !catalogs ||
      catalogs->countItems(&count) != kcomSuccess ||
      !readOwnEntry(catalogs, count, reference, id, kind, read, &found)) {
    return 0;
  }
  // A side-car written by another catalog, or for a record that is gone,
  // still fills the asset: every entry is applied. The information keeps
  // the first value written into a field, so the catalog entries go first
  // to last and the first record of the first entry wins.
  for (unsigned i = 0; i < count && !found; ++i) {
    CInterfacePtr<IPack> catalog;
    if (catalogs->getIndPack(i, &catalog) != kcomSuccess || !catalog || !readEveryEntry(catalog, kind, read)) return 0;
  }
  return 1;
}

// Runs `write` on the matching catalog entry (a new one when none
// matches) and puts it at the end of 'CMet'.
int writeToCatalogs(IPack* pack, const tReference& reference, const std::function<int(IPack*)>& write) {
  CInterfacePtr<IPack> catalogs, catalog;
  int index = -1;
  if (!packOrNew(pack, kCatalogsKey, true, &catalogs) || !findCatalog(catalogs, reference, &index, &catalog)) return 0;
  if (index < 0) {
    const auto* const bytes = static_cast<const unsigned char*>(reference.bytes);
    if (!newRecordPack(&catalog) ||
        !putReference(catalog, std::vector<unsigned char>(bytes, bytes + reference.length))) {
      return 0;
    }
  }
  if (!write(catalog) || (index >= 0 && catalogs->deleteIndItem(unsigned(index)) != kcomSuccess)) return 0;
  return catalogs->appendPack(catalog) == kcomSuccess && pack->putPack(kCatalogsKey, catalogs) == kcomSuccess;
}

// Runs `remove` on the matching catalog entry; when it removed something,
// the entry moves to the end of 'CMet'.
int removeFromCatalogs(IPack* pack, const tReference& reference, int* removed,
                       const std::function<int(IPack*, int*)>& remove) {
  CInterfacePtr<IPack> catalogs, catalog;
  int has = 0, index = -1;
  *removed = 0;
  if (!hasItem(pack, kCatalogsKey, &has)) return 0;
  if (!has) return 1;
  if (pack->getPack(kCatalogsKey, &catalogs) != kcomSuccess || !catalogs ||
      !findCatalog(catalogs, reference, &index, &catalog)) {
    return 0;
  }
  if (index < 0) return 1;
  if (!remove(catalog, removed)) return 0;
  if (!*removed) return 1;
  return catalogs->deleteIndItem(unsigned(index)) == kcomSuccess && catalogs->appendPack(catalog) == kcomSuccess &&
         pack->putPack(kCatalogsKey, catalogs) == kcomSuccess;
}

// Stores a new entry that `fill` fills under `id` of the catalog entry's
// `key`, replacing any entry there whole.
int storeEntry(IPack* catalog, u32 key, int id, const std::function<int(IPack*)>& fill) {
  CInterfacePtr<IPack> entries, entry;
  return packOrNew(catalog, key, false, &entries) && newRecordPack(&entry) && fill(entry) &&
         entries->putPack(unsigned(id), entry) == kcomSuccess && catalog->putPack(key, entries) == kcomSuccess;
}

int removeEntry(IPack* catalog, u32 key, int id, int* removed) {
  CInterfacePtr<IPack> entries, entry;
  int has = 0;
  *removed = 0;
  // Key 0 holds what was removed before; there is no reference of it to
  // remove, and moving it onto itself would delete it.
  if (unsigned(id) == kRemovedKey) return 1;
  if (!hasItem(catalog, key, &has)) return 0;
  if (!has) return 1;
  if (!entriesOf(catalog, key, &entries) || !hasItem(entries, unsigned(id), &has)) return 0;
  if (!has) return 1;
  if (entries->getPack(unsigned(id), &entry) != kcomSuccess || !entry ||
      entries->putPack(kRemovedKey, entry) != kcomSuccess) {
    return 0;
  }
  *removed = 1;
  return entries->deleteItem(unsigned(id)) == kcomSuccess && catalog->putPack(key, entries) == kcomSuccess;
}

// The record references of one catalog entry, appended to `references`.
int appendReferences(IPack* catalog, IPack* references) {
  std::vector<unsigned char> bytes;
  CInterfacePtr<IPack> records;
  unsigned count = 0;
  if (!referenceOf(catalog, &bytes) || !entriesOf(catalog, kRecordsKey, &records) ||
      records->countItems(&count) != kcomSuccess) {
    return 0;
  }
  for (unsigned k = 0; k < count; ++k) {
    CInterfacePtr<IPack> reference;
    unsigned id = 0;
    if (records->getIndKey(k, &id) != kcomSuccess) return 0;
    if (id == kRemovedKey) continue;
    if (!newRecordPack(&reference) || !putReference(reference, bytes) ||
        reference->putLong(kRecordIDKey, int(id)) != kcomSuccess || references->appendPack(reference) != kcomSuccess) {
      return 0;
    }
  }
  return 1;
}

// Whether one of the field's names in `languages` equals `name` exactly.
int nameMatches(IFieldSupport* support, const _GUID& field, const CStdSet<unsigned>& languages, const CXString& name,
                int* matches) {
  *matches = 0;
  CStdSet<unsigned>::CIterator it;
  languages.iterator(&it);
  for (unsigned language = 0; it.next(&language);) {
    CXString text;
    if (!fieldName(support, field, language, &text)) return 0;
    if (!text.isEmpty() && text == name) {
      *matches = 1;
      return 1;
    }
  }
  return 1;
}

}  // namespace

CXString escapeColons(const CXString& text) {
  CXString escaped(text);
  escaped.replaceAllSubstrings(CXString(":"), CXString("::"));
  return escaped;
}

int CMetadataPackUtils::readVelmoraMetadata(IPack* pack, const void* reference, unsigned length, int recordID,
                                            IAssetInformation* information) {
  return readFromCatalogs(pack, {reference, length}, unsigned(recordID), kRecordEntries, [&](IPack* record) {
    return readRecordFieldValues(record, information) && readRecordCategories(record, information);
  });
}

int CMetadataPackUtils::writeVelmoraMetadata(IPack* pack, const void* reference, unsigned length, int recordID,
                                             IAssetInformation* information) {
  return writeToCatalogs(pack, {reference, length},
                         [&](IPack* catalog) { return writeCatalogMetadata(catalog, recordID, information); });
}

int CMetadataPackUtils::removeVelmoraMetadata(IPack* pack, const void* reference, unsigned length, int recordID,
                                              int* removed) {
  return removeFromCatalogs(pack, {reference, length}, removed,
                            [&](IPack* catalog, int* done) { return removeCatalogMetadata(catalog, recordID, done); });
}

int CMetadataPackUtils::readVelmoraCategoryMetadata(IPack* pack, const void* reference, unsigned length, int categoryID,
                                                    ICategoryInformation* information) {
  return readFromCatalogs(pack, {reference, length}, unsigned(categoryID), kCategoryEntries,
                          [&](IPack* category) { return readCategoryFieldValues(category, information, categoryID); });
}

int CMetadataPackUtils::writeVelmoraCategoryMetadata(IPack* pack, const void* reference, unsigned length,
                                                     int categoryID, ICategoryInformation* information) {
  return writeToCatalogs(pack, {reference, length}, [&](IPack* catalog) {
    return writeCatalogCategoryMetadata(catalog, categoryID, information);
  });
}

int CMetadataPackUtils::removeVelmoraCategoryMetadata(IPack* pack, const void* reference, unsigned length,
                                                      int categoryID, int* removed) {
  return removeFromCatalogs(pack, {reference, length}, removed, [&](IPack* catalog, int* done) {
    return removeCatalogCategoryMetadata(catalog, categoryID, done);
  });
}

int CMetadataPackUtils::getRecordReferences(IPack* pack, IAssetAccess*, IPack** references) {
  CInterfacePtr<IPack> list, catalogs;
  unsigned count = 0;
  int has = 0;
  *references = nullptr;
  if (!newListPack(&list) || !hasItem(pack, kCatalogsKey, &has)) return 0;
  if (has && (pack->getPack(kCatalogsKey, &catalogs) != kcomSuccess || !catalogs ||
              catalogs->countItems(&count) != kcomSuccess)) {
    return 0;
  }
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> catalog;
    if (catalogs->getIndPack(i, &catalog) != kcomSuccess || !catalog || !appendReferences(catalog, list)) return 0;
  }
  *references = list.detach();
  return 1;
}

int CMetadataPackUtils::getRecordFieldInfo(IAssetInformation* information, _GUID* field, CXString* name,
                                           unsigned* type) {
  const CInterfacePtr<IFieldSupport> support = recordFieldSupportOf(information);
  unsigned count = 0;
  if (!support || support->countFields(&count) != kcomSuccess) return 0;
  const bool byName = name && !name->isEmpty();
  CStdSet<unsigned> installed;
  if (byName && !CLocaleDescriptor::getInstalledLanguageIDs(&installed)) return 0;
  CStdSet<unsigned> defaultLanguage, languageZero;
  defaultLanguage.add(getModuleDefaultLanguage());
  languageZero.add(0);
  for (unsigned index = 0; index < count; ++index) {
    _GUID candidate = NULL_GUID;
    if (support->getIndFieldID(index, &candidate) != kcomSuccess) return 0;
    int matches = candidate == *field;
    for (const CStdSet<unsigned>* languages : {&defaultLanguage, &languageZero, &installed}) {
      if (matches || !byName) break;
      if (!nameMatches(support, candidate, *languages, *name, &matches)) return 0;
    }
    if (!matches) continue;
    if (type && support->getFieldType(candidate, type) != kcomSuccess) return 0;
    *field = candidate;
    return 1;
  }
  return 0;
}

int CMetadataPackUtils::addStringToPack(const CXString& text, unsigned key, IPack* pack) {
  return pack->putString(key, text) == kcomSuccess;
}

int CMetadataPackUtils::writeCatalogMetadata(IPack* catalog, int recordID, IAssetInformation* information) {
  return storeEntry(catalog, kRecordsKey, recordID, [&](IPack* record) {
    return writeRecordFieldValues(record, information) && writeRecordCategories(record, information);
  });
}

int CMetadataPackUtils::removeCatalogMetadata(IPack* catalog, int recordID, int* removed) {
  return removeEntry(catalog, kRecordsKey, recordID, removed);
}

int CMetadataPackUtils::writeCatalogCategoryMetadata(IPack* catalog, int categoryID,
                                                     ICategoryInformation* information) {
  return storeEntry(catalog, kCategoriesKey, categoryID,
                    [&](IPack* category) { return writeCategoryFieldValues(category, information, categoryID); });
}

int CMetadataPackUtils::removeCatalogCategoryMetadata(IPack* catalog, int categoryID, int* removed) {
  return removeEntry(catalog, kCategoriesKey, categoryID, removed);
}
