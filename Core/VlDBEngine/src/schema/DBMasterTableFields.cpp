// The field and index operations of the master table (DBMasterTable.h):
// stored fields through the entry's field list (TableRecFields.h) and
// index definitions (TableRecIndices.h); the special fields from their
// table (MasterTableSpecialFields.h), their overrides in 'GPro' and their
// fallback names (CUtils.h).

#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "CCthLockGuard.h"
#include "CPackUtils.h"
#include "common/ResultFlags.h"
#include "CUtils.h"
#include "schema/DBMasterTable.h"
#include "FourCharCode.h"
#include "common/InstalledLanguages.h"
#include "schema/MasterTableSpecialFields.h"
#include "ModuleIdentity.h"
#include "schema/TableRecFields.h"
#include "schema/TableRecIndices.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kOverridesKey = "intF"_4cc;
constexpr u32 kOverrideNamesKey = "inFN"_4cc;
constexpr u32 kFieldFlagsKey = "fFlg"_4cc;
constexpr u32 kValueInterpretationKey = "fVlI"_4cc;
// Index flags live in the table's index definitions, not in the stored field. This key is added
// only to the field packs that getFieldsProperties hands out, so that one pack carries both.
constexpr u32 kIndexingKey = "IxKd"_4cc;
// The stored form of a field (TableRecFields.h).
constexpr u32 kFieldIDKey = "FiID"_4cc;
constexpr u32 kGlobalIDKey = "GlID"_4cc;
constexpr u32 kNameKey = "FINm"_4cc;
constexpr u32 kExternalNamesKey = "FENm"_4cc;
constexpr u32 kPropertiesKey = "FPro"_4cc;
constexpr u32 kNameLanguageKey = "LaID"_4cc;
constexpr u32 kExternalNameKey = "ExNm"_4cc;
// What "Categories" takes over from the table's 'GPro'.
constexpr u32 kCategoriesGlobalKeys[] = {"fMtL"_4cc, "fLnk"_4cc, "ERLs"_4cc};

constexpr u32 kStringEnumType = 7;
// The value interpretation under which a string-enumeration field has no
// sort index.
constexpr int kNoSortInterpretation = 7;
constexpr unsigned kSortIndex = 1;
constexpr unsigned kContentIndex = 2;
constexpr unsigned kWordIndex = 4;
// The value is 2 | 8, so it contains the plain content bit. A test for it has to compare both
// bits, since flags 2 alone also gives a non-zero result when masked with 10.
constexpr unsigned kContentWithoutWordBreaks = 10;
// Index files and sort languages are not possible for some special fields.
constexpr int kErrNotForSpecialField = kdbeErrIndexOutOfRange;

int newRecordPack(IPack** out) { return ok(createRecPackInstance(out)); }

// The Long under `key`, else `fallback`.
int getLongOr(IPack* pack, u32 key, int fallback, int* value) {
  *value = fallback;
  // A missing key counts as success and leaves the fallback. Only a Long that is there but cannot
  // be read makes this fail, which lets callers chain it with other steps.
  return !packHasKey(pack, key) || ok(pack->getLong(key, value));
}

// The pack under `key`, left null when there is none.
int getOptionalPack(IPack* pack, u32 key, IPack** out) { return !packHasKey(pack, key) || ok(pack->getPack(key, out)); }

// The fallback name of a special field in `language`, else in language 0.
CXString fallbackName(const tSpecialField& field, unsigned language) {
  CXString name;
  if (!CUtils::getSpecialFieldNameFallback(*field.guid, language, &name)) {
    CUtils::getSpecialFieldNameFallback(*field.guid, 0, &name);
  }
  return name;
}

// Adds the fallback name of every installed language and language 0 that
// `names` lacks, where there is one.
int addFallbackNames(const tSpecialField& field, IPack* names) {
  // The visitor goes on when a name is already there or when no fallback exists, and stops only
  // when storing fails. Names from the table's override therefore win over the fallback names, and
  // a language without either simply stays out of the pack.
  return forEachLanguageAndDefault([&](unsigned language) {
    CXString name;
    return packHasKey(names, language) || !CUtils::getSpecialFieldNameFallback(*field.guid, language, &name) ||
           ok(names->putString(language, name));
  });
}

// The additional properties of a special field without an override.
int madeSpecialProperties(const tSpecialField& field, IPack* global, int flags, IPack** out) {
  // The pack is held locally until every entry is in it, and detached to the caller only then. A
  // failure on the way releases it and leaves *out untouched.
  CInterfacePtr<IPack> properties;
  if (!newRecordPack(&properties)) return 0;
  if (field.id == CDBMasterTable::kCategoriesField) {
    // Only "Categories" draws on the table's global properties here. The other special fields get
    // a pack with nothing but their flags.
    for (const u32 key : kCategoriesGlobalKeys) {
      if (!copyPackEntry(global, key, properties, key)) return 0;
    }
  }
  if (!ok(properties->putLong(kFieldFlagsKey, flags))) return 0;
  *out = properties.detach();
  return 1;
}

// External names keyed by language as the stored list of {'LaID', 'ExNm'}.
int externalNamesList(IPack* byLanguage, IPack** out) {
  // Turns the lookup form into the list form a stored field uses. A pack {0: "A", 7: "B"} becomes
  // two record packs, {'LaID' 0, 'ExNm' "A"} and {'LaID' 7, 'ExNm' "B"}, in the order in which the
  // source enumerates its keys.
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  if (!ok(createListPackInstance(&list)) || !ok(byLanguage->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    unsigned language = 0;
    CXString name;
    if (!ok(byLanguage->getIndKey(i, &language)) || !ok(byLanguage->getString(language, &name)) ||
        !newRecordPack(&entry) || !ok(entry->putLong(kNameLanguageKey, int(language))) ||
        !ok(entry->putString(kExternalNameKey, name)) || !ok(list->appendPack(entry))) {
      return 0;
    }
  }
  *out = list.detach();
  return 1;
}

// The index kinds whose files the flags define: the sort index, the
// content index with or without word breaks, the word index.
struct tDefinedKinds {
  unsigned kinds[3];
  unsigned count;
};
// Splits combined flags into the kinds under which index files are filed. Flags 3 give 1 and 2,
// flags 15 give 1, 10 and 4, and flags 8 alone give none. At most one of 2 and 10 comes out, so
// three slots are enough.
tDefinedKinds definedKinds(unsigned flags) {
  tDefinedKinds defined = {{}, 0};
  if (flags & kSortIndex) defined.kinds[defined.count++] = kSortIndex;
  // The test for 10 has to come before the one for 2: flags 11 would otherwise pass as plain
  // content, and files would be looked up under kind 2 instead of 10.
  if ((flags & kContentWithoutWordBreaks) == kContentWithoutWordBreaks) {
    defined.kinds[defined.count++] = kContentWithoutWordBreaks;
  } else if (flags & kContentIndex) {
    defined.kinds[defined.count++] = kContentIndex;
  }
  if (flags & kWordIndex) defined.kinds[defined.count++] = kWordIndex;
  return defined;
}

// "Categories" is deliberately not covered: its index flags and files are stored like those of a
// stored field. The sort index setters refuse it as well and therefore test with specialField
// instead.
bool isRecordIDOrCatalogName(unsigned id) {
  return id == CDBMasterTable::kRecordIDField || id == CDBMasterTable::kCatalogNameField;
}

}  // namespace

// Only clears bits and never sets one. For a type 7 field, flags 7 become 6 when 'fVlI' is 7, and
// 5 for another value or none. The caller must pass the field list in its new state, because type
// and properties are read from it here.
int adjustIndexKind(CTableRecFields* fields, unsigned id, unsigned* flags) {
  if (isReservedFieldID(id)) return 1;
  tFieldType type;
  if (!fields->getField(id, nullptr, &type)) return 0;
  if (type.type != kStringEnumType) return 1;
  CInterfacePtr<IPack> properties;
  // Without 'fVlI' the interpretation counts as 0, so such a field keeps its sort index and loses
  // the content index.
  int interpretation = 0;
  if (!fields->getFieldAdditionalProperties(id, &properties) ||
      !getLongOr(properties, kValueInterpretationKey, 0, &interpretation)) {
    return 0;
  }
  *flags &= interpretation == kNoSortInterpretation ? ~kSortIndex : ~kContentIndex;
  return 1;
}

// ---- The entry kept for the next read

struct CDBMasterTable::tScannedEntry {
  // Both helpers work on the same pack as `entry`, so a field and its index flags read through one
  // scanned entry belong to the same state of the table.
  tScannedEntry(const CXString& table, uint64_t readAt, IPack* read)
      : name(table), generation(readAt), entry(read), fields(read), indices(read) {}

  CXString name;
  // The cache generation noted before the entry was read. The entry may be used only while it
  // equals m_cacheGeneration.
  uint64_t generation;
  // Declared before the two helpers and so destroyed after them, which keeps the pack they read
  // alive for as long as they exist.
  CInterfacePtr<IPack> entry;
  CTableRecFields fields;
  CTableRecIndices indices;
};

template <class Read>
int CDBMasterTable::readScannedEntry(const CXString& name, Read&& read) {
  // Three phases: note the generation, try the kept entry, else read a new one and keep it. The
  // cache lock and the scan lock are each taken in a block of their own, so they are never held
  // together.
  uint64_t generation = 0;
  {
    const CCthLockGuard<CCthSimpleLock> guard(m_cacheLock);
    if (!guard.locked()) return uerNoError(kdbeErrLockFailed);
    generation = m_cacheGeneration;
  }
  {
    const CCthLockGuard<CCthSimpleLock> guard(m_scanLock);
    if (!guard.locked()) return uerNoError(kdbeErrLockFailed);
    // Both generation and table name must match. The callback runs inside the guard, since another
    // thread could otherwise use the same helpers at the same time or replace the kept entry.
    if (m_scanned && m_scanned->generation == generation && m_scanned->name == name) return read(*m_scanned);
  }
  // Read without the scan lock, which is taken with no other held: a
  // missing entry's damage report may call back into the catalog. The
  // generation was noted before the read, so a reset during it leaves the
  // entry kept as stale.
  CInterfacePtr<IPack> entry;
  std::shared_ptr<tScannedEntry> scanned;
  if (!readEntry(name, &entry)) return 0;
  try {
    // If the generation noted was 5 and a reset makes it 6 during the read, the entry is kept with
    // 5. This call still answers from it, but the next one compares 5 with 6 and reads again.
    scanned = std::make_shared<tScannedEntry>(name, generation, entry);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  const CCthLockGuard<CCthSimpleLock> guard(m_scanLock);
  if (!guard.locked()) return uerNoError(kdbeErrLockFailed);
  // Two threads that miss together both read, and the later one replaces the other's entry. If
  // that puts an older generation in place, the comparison above rejects it on the next call, so
  // the cost is one more read.
  m_scanned = scanned;
  // Still under the scan lock: once assigned to m_scanned, the entry can be reached by other
  // callers too.
  return read(*scanned);
}

// ---- Special fields

int CDBMasterTable::getSpecialFieldProperties(IPack* entry, unsigned id, int* hasGUID, _GUID* guid, tFieldType* type,
                                              unsigned* indexing, CXString* fieldName, unsigned* language,
                                              CXString* externalName, IPack** externalNames,
                                              IPack** additionalProperties) {
  const tSpecialField* const field = specialField(id);
  if (!field) return uerNoError(kdbeErrUnknownField);
  // These answers come from the constant table and are written at once, so they may be set even
  // when a later step fails. Names, language and packs are written only after the steps they
  // depend on.
  if (hasGUID) *hasGUID = 1;
  if (guid) *guid = *field->guid;
  if (type) *type = tFieldType{field->type, ""};
  if (indexing) *indexing = field->indexing;
  if (fieldName) *fieldName = field->name;
  const unsigned asked = language ? *language : getModuleDefaultLanguage();
  unsigned nameLanguage = asked;
  // Starts with the fallback name, which stays when the table has no override names that fit. In
  // that case the language reported is the one asked for, even if fallbackName had to take the
  // language 0 text.
  CXString name = fallbackName(*field, asked);
  // The table's global properties are unpacked only when a name or a pack is asked for. A caller
  // that wants just the ID's fixed data spends nothing on them.
  if (externalName || externalNames || additionalProperties) {
    CInterfacePtr<IPack> global, overrides, override, names;
    // For "Categories" the flags come from three places, each overriding the one before: the base
    // flags of the constant table, 'fFlg' of the table's global properties, and 'fFlg' of the
    // override. The other special fields skip the global properties.
    int flags = int(field->baseFlags);
    if (!globalProperties(entry, &global) || !getOptionalPack(global, kOverridesKey, &overrides) ||
        (overrides && !getOptionalPack(overrides, id, &override)) ||
        (override && !getOptionalPack(override, kOverrideNamesKey, &names)) ||
        (id == kCategoriesField && !getLongOr(global, kFieldFlagsKey, flags, &flags))) {
      return 0;
    }
    // The asked language wins over language 0. With override names only for 0 and language 7
    // asked, the language 0 name is given and the language goes back as 0, by which
    // getExternalName tells that it stood in.
    if (names) {
      if (externalName && packHasKey(names, asked)) {
        if (!ok(names->getString(asked, &name))) return 0;
      } else if (packHasKey(names, 0)) {
        if (!ok(names->getString(0, &name))) return 0;
        nameLanguage = 0;
      }
      // The names travel in a pack of their own, `names`, so they are taken out before the
      // override serves as additional properties. Done later, they would show up in both results.
      if (!ok(override->deleteItem(kOverrideNamesKey))) return 0;
    }
    if (additionalProperties) {
      // An existing override is given as a whole, with no entries from the constant table or the
      // global properties mixed in. Properties are made up only when there is no override.
      CInterfacePtr<IPack> properties(override);
      if (!properties && !madeSpecialProperties(*field, global, flags, &properties)) return 0;
      // The category bit is set whatever the override says, so stored flags cannot switch it off.
      if (id == kCategoriesField && (!getLongOr(properties, kFieldFlagsKey, flags, &flags) ||
                                     !ok(properties->putLong(kFieldFlagsKey, flags | int(kCategoriesFlagBit))))) {
        return 0;
      }
      *additionalProperties = properties.detach();
    }
    if (externalNames) {
      // `names` receives the fallback names for the result only; nothing is written back to the
      // entry, and later reads add them afresh.
      if ((!names && !newRecordPack(&names)) || !addFallbackNames(*field, names)) return 0;
      *externalNames = names.detach();
    }
  }
  if (externalName) *externalName = name;
  if (language) *language = nameLanguage;
  return 1;
}

int CDBMasterTable::getSpecialFieldPack(IPack* entry, unsigned id, IPack** field) {
  CInterfacePtr<IPack> pack, names, list, properties;
  _GUID guid = {};
  tFieldType type;
  unsigned indexing = 0;
  CXString name;
  // Asking for the external names also guarantees a pack, if need be a new one filled with
  // fallback names, so externalNamesList never gets null. The name asked for here is the internal
  // field name, not the external one.
  if (!getSpecialFieldProperties(entry, id, nullptr, &guid, &type, &indexing, &name, nullptr, nullptr, &names,
                                 &properties) ||
      !externalNamesList(names, &list) || !newRecordPack(&pack) || !ok(pack->putLong(kFieldIDKey, int(id))) ||
      !ok(pack->putGUID(kGlobalIDKey, guid)) || !ok(pack->putString(kNameKey, name)) || !putFieldType(pack, type) ||
      !ok(pack->putLong(kIndexingKey, int(indexing))) || !ok(pack->putPack(kExternalNamesKey, list)) ||
      !ok(pack->putPack(kPropertiesKey, properties))) {
    return 0;
  }
  *field = pack.detach();
  return 1;
}

int CDBMasterTable::setSpecialFieldProperties(const CXString& name, unsigned id, IPack* properties,
                                              IPack* externalNames) {
  // Nothing to change, yet an unknown table must still fail, so only the entry's existence is
  // checked and nothing is written.
  if (!properties && !externalNames) return checkEntry(name, __LINE__);
  return changeEntry(name, [&](IPack* entry) -> int {
    CInterfacePtr<IPack> global, overrides, stored, storedNames;
    // New properties replace the old override completely: a key they lack is gone afterwards. Only
    // the external names are carried over from the old one, below.
    CInterfacePtr<IPack> update(properties);
    if (!globalProperties(entry, &global) || !getOptionalPack(global, kOverridesKey, &overrides) ||
        (!overrides && !newRecordPack(&overrides)) || !getOptionalPack(overrides, id, &stored) ||
        (stored && !getOptionalPack(stored, kOverrideNamesKey, &storedNames))) {
      return 0;
    }
    // Without new properties the override stays as it is but for its
    // names.
    if (!update && !stored && !newRecordPack(&stored)) return 0;
    if (!update) update = stored;
    // Names passed in win over stored ones. With neither, 'inFN' is not touched, and a value
    // already inside the given properties stays.
    IPack* const names = externalNames ? externalNames : static_cast<IPack*>(storedNames);
    // Each changed pack is put back into the one that holds it, from the inside out: names,
    // override, overrides, global properties, entry. Leaving out a level would make the change
    // depend on getPack handing out a shared pack.
    return (!names || ok(update->putPack(kOverrideNamesKey, names))) && ok(overrides->putPack(id, update)) &&
           ok(global->putPack(kOverridesKey, overrides)) && putGlobalProperties(entry, global) && resetCache();
  });
}

// ---- Fields

int CDBMasterTable::createField(const CXString& name, unsigned id, const CXString& fieldName, const tFieldType& type) {
  return changeEntry(name, [&](IPack* entry) -> int {
    return CTableRecFields(entry).createField(id, fieldName, type) && resetCache();
  });
}

int CDBMasterTable::deleteField(const CXString& name, unsigned id) {
  return changeEntry(name, [&](IPack* entry) -> int { return CTableRecFields(entry).deleteField(id) && resetCache(); });
}

int CDBMasterTable::countFields(const CXString& name, int* count) {
  int stored = 0;
  // Counts into a local, so *count stays unchanged when the table cannot be read.
  if (!readScannedEntry(name, [&](tScannedEntry& scanned) { return scanned.fields.countFields(&stored); })) return 0;
  *count = stored + specialFieldCount(name);
  return 1;
}

int CDBMasterTable::getIndField(const CXString& name, int index, unsigned* id, CXString* fieldName, tFieldType* type) {
  int stored = 0;
  const int read = readScannedEntry(name, [&](tScannedEntry& scanned) -> int {
    if (!scanned.fields.countFields(&stored)) return 0;
    // With 5 stored fields and one special field shown, 0 to 5 are valid and 5 is the first
    // special field. The limit depends on the table, unlike in getIndFieldProperties, so an index
    // valid there may be refused here.
    if (index < 0 || index - stored >= specialFieldCount(name)) return uerNoError(kdbeErrOutOfRange);
    return index >= stored || scanned.fields.getIndField(index, id, fieldName, type);
  });
  // Stored fields are finished at this point. For a special one getField is called only now, after
  // the scan lock is released, since no other lock may be taken while that one is held.
  if (!read || index < stored) return read;
  const tSpecialField& special = kSpecialFields[index - stored];
  if (id) *id = special.id;
  return getField(name, special.id, fieldName, type);
}

int CDBMasterTable::hasField(const CXString& name, unsigned id, int* has) {
  // Answered without reading the entry, so a special ID gives 1 even for a table that does not
  // exist.
  if (specialField(id)) {
    *has = 1;
    return 1;
  }
  return readScannedEntry(name, [&](tScannedEntry& scanned) { return scanned.fields.hasField(id, has); });
}

int CDBMasterTable::makeNewFieldID(const CXString& name, unsigned* id) {
  return changeEntry(name, [&](IPack* entry) -> int {
    unsigned made = 0;
    if (!CTableRecFields(entry).makeNewFieldID(&made)) return 0;
    // Returning 0 keeps changeEntry from writing the entry back, so an exhausted table stays as it
    // was. The limit lies below the special IDs, of which 0xFFFFFFFB is the lowest, so a new ID
    // cannot collide with one.
    if (made == 0xFFFFFFF0) return uerNoError(kdbeErrNoMoreFieldIDs);
    *id = made;
    return 1;
  });
}

int CDBMasterTable::getDateFields(const CXString& name, CStdSet<unsigned>* ids) {
  return readScannedEntry(name, [&](tScannedEntry& scanned) { return scanned.fields.getDateFields(ids); });
}

// ---- External names, global IDs and properties

int CDBMasterTable::setExternalName(const CXString& name, unsigned id, const CXString& externalName,
                                    unsigned language) {
  // Succeeds without looking at the table. Names of special fields are changed through
  // setFieldAdditionalProperties or setFieldProperties, which write the override.
  if (specialField(id)) return 1;
  return changeEntry(name, [&](IPack* entry) -> int {
    return CTableRecFields(entry).setExternalName(id, externalName, language) && resetCache();
  });
}

int CDBMasterTable::getExternalName(const CXString& name, unsigned id, unsigned language, CXString* externalName,
                                    int* found) {
  return readScannedEntry(name, [&](tScannedEntry& scanned) -> int {
    if (!specialField(id)) return scanned.fields.getExternalName(id, language, externalName, found);
    unsigned given = language;
    if (!getSpecialFieldProperties(scanned.entry, id, nullptr, nullptr, nullptr, nullptr, nullptr, &given, externalName,
                                   nullptr, nullptr)) {
      return 0;
    }
    *found = given == language || language == 0;
    return 1;
  });
}

int CDBMasterTable::setGlobalID(const CXString& name, unsigned id, const _GUID& guid) {
  if (specialField(id)) return 1;
  return changeEntry(name,
                     [&](IPack* entry) -> int { return CTableRecFields(entry).setGlobalID(id, guid) && resetCache(); });
}

int CDBMasterTable::getGlobalID(const CXString& name, unsigned id, _GUID* guid, int* has) {
  if (const tSpecialField* special = specialField(id)) {
    *guid = *special->guid;
    *has = 1;
    return 1;
  }
  return readScannedEntry(name, [&](tScannedEntry& scanned) { return scanned.fields.getGlobalID(id, guid, has); });
}

int CDBMasterTable::getByGlobalID(const CXString& name, const _GUID& guid, unsigned* id, int* found) {
  return readScannedEntry(name, [&](tScannedEntry& scanned) -> int {
    // Special GUIDs are compared first, so they win over a stored field with the same one. Unlike
    // getGlobalID, this reads the entry before anything else, so an unknown table fails here.
    if (const tSpecialField* special = specialField(guid)) {
      *id = special->id;
      *found = 1;
      return 1;
    }
    return scanned.fields.getByGlobalID(guid, id, found);
  });
}

int CDBMasterTable::getFieldAdditionalProperties(const CXString& name, unsigned id, IPack** properties) {
  return readScannedEntry(name, [&](tScannedEntry& scanned) -> int {
    if (specialField(id)) {
      return getSpecialFieldProperties(scanned.entry, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, properties);
    }
    return scanned.fields.getFieldAdditionalProperties(id, properties);
  });
}

template <class Change>
int CDBMasterTable::changeFieldAndIndexing(const CXString& name, unsigned id, const unsigned* indexing,
                                           Change&& change) {
  // The field change and the index flags go into one entry and are written together. If either
  // step fails, changeEntry writes neither, so the flags cannot fall out of step with the type and
  // properties.
  return changeEntry(name, [&](IPack* entry) -> int {
    CTableRecFields fields(entry);
    CTableRecIndices indices(entry);
    unsigned stored = 0;
    // The change has to come first, because adjustIndexKind reads the new type and properties. The
    // old flags are read in any case, to tell whether there is something to store.
    if (!change(&fields) || !indices.getSimpleIndexing(id, &stored)) return 0;
    unsigned flags = indexing ? *indexing : stored;
    // Example: a type 7 field with flags 3 gets properties with 'fVlI' 7. The flags become 2,
    // differ from the stored 3 and are written. For a field of another type without new flags they
    // stay equal, and the index definitions are left alone.
    return adjustIndexKind(&fields, id, &flags) && (flags == stored || indices.setSimpleIndexing(id, flags)) &&
           resetCache();
  });
}

int CDBMasterTable::setFieldAdditionalProperties(const CXString& name, unsigned id, IPack* properties,
                                                 IPack* externalNames) {
  if (specialField(id)) return setSpecialFieldProperties(name, id, properties, externalNames);
  // A stored field has no override to keep, so null properties are an error here, while a special
  // field may pass names alone. `externalNames` has no effect on a stored field.
  if (!properties) return uerNoError(kdbeErrOutOfRange);
  return changeFieldAndIndexing(
      name, id, nullptr, [&](CTableRecFields* fields) { return fields->setFieldAdditionalProperties(id, properties); });
}

int CDBMasterTable::getIndFieldProperties(const CXString& name, int index, unsigned* id, int* hasGUID, _GUID* guid,
                                          tFieldType* type, unsigned* indexing, CXString* fieldName, unsigned* language,
                                          CXString* externalName, IPack** externalNames, IPack** additionalProperties) {
  return readScannedEntry(name, [&](tScannedEntry& scanned) -> int {
    int stored = 0;
    if (!scanned.fields.countFields(&stored)) return 0;
    // The special fields follow the stored ones in every table: with 5 stored fields, 5 to 7 are
    // "ID", "Catalog Name" and "Categories". getIndField and countFields may show fewer.
    if (index < 0 || index - stored >= int(std::size(kSpecialFields))) return uerNoError(kdbeErrOutOfRange);
    if (index >= stored) {
      const unsigned special = kSpecialFields[index - stored].id;
      if (id) *id = special;
      return getSpecialFieldProperties(scanned.entry, special, hasGUID, guid, type, indexing, fieldName, language,
                                       externalName, externalNames, additionalProperties);
    }
    // A local ID, because the index flags are looked up by it even when the caller passes null for
    // `id`. It is handed out only when both reads have succeeded.
    unsigned key = 0;
    if (!scanned.fields.getIndFieldProperties(index, &key, hasGUID, guid, type, fieldName, language, externalName,
                                              externalNames, additionalProperties) ||
        (indexing && !scanned.indices.getSimpleIndexing(key, indexing))) {
      return 0;
    }
    if (id) *id = key;
    return 1;
  });
}

int CDBMasterTable::getFieldProperties(const CXString& name, const _GUID& guid, unsigned* id, tFieldType* type,
                                       unsigned* indexing, CXString* fieldName, unsigned* language,
                                       CXString* externalName, IPack** externalNames, IPack** additionalProperties) {
  return readScannedEntry(name, [&](tScannedEntry& scanned) -> int {
    // Special GUIDs are settled first, as the field list knows only stored fields and would report
    // them as unknown.
    if (const tSpecialField* special = specialField(guid)) {
      if (id) *id = special->id;
      return getSpecialFieldProperties(scanned.entry, special->id, nullptr, nullptr, type, indexing, fieldName,
                                       language, externalName, externalNames, additionalProperties);
    }
    unsigned key = 0;
    if (!scanned.fields.getFieldProperties(guid, &key, type, fieldName, language, externalName, externalNames,
                                           additionalProperties) ||
        (indexing && !scanned.indices.getSimpleIndexing(key, indexing))) {
      return 0;
    }
    if (id) *id = key;
    return 1;
  });
}

int CDBMasterTable::setFieldProperties(const CXString& name, unsigned id, unsigned indexing, const CXString& fieldName,
                                       unsigned language, const CXString& externalName, IPack* externalNames,
                                       IPack* additionalProperties) {
  if (specialField(id)) return setSpecialFieldProperties(name, id, additionalProperties, externalNames);
  // Passes the caller's flags instead of the stored ones. They are still adjusted to the field, so
  // what is stored can have fewer bits than `indexing`.
  return changeFieldAndIndexing(name, id, &indexing, [&](CTableRecFields* fields) {
    return fields->setFieldProperties(id, fieldName, language, externalName, externalNames, additionalProperties);
  });
}

int CDBMasterTable::getFieldsProperties(const CXString& name, IPack** fields) {
  CInterfacePtr<IPack> entry, list;
  unsigned count = 0;
  // Reads an entry of its own instead of the kept one, so the long assembly below runs without the
  // scan lock.
  if (!readEntry(name, &entry) || !CTableRecFields(entry).getFieldsProperties(&list) || !ok(list->countItems(&count))) {
    return 0;
  }
  std::vector<unsigned> ids;
  try {
    ids.resize(count);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  for (unsigned i = 0; i < count; ++i) {
    // The IDs are collected before any pack is changed. The loop below puts packs back into the
    // same list, and so does not depend on positions staying as they are during that.
    if (!ok(list->getIndKey(i, &ids[i]))) return 0;
  }
  CTableRecIndices indices(entry);
  for (const unsigned id : ids) {
    CInterfacePtr<IPack> field;
    unsigned flags = 0;
    // The changed field pack is put back under its ID, so the flags reach the result whether or
    // not getPack gave out a copy.
    if (!indices.getSimpleIndexing(id, &flags) || !ok(list->getPack(id, &field)) ||
        !ok(field->putLong(kIndexingKey, int(flags))) || !ok(list->putPack(id, field))) {
      return 0;
    }
  }
  // Added after the loop over stored IDs, as their flags come from the constant table through
  // getSpecialFieldPack and not from the index definitions.
  for (const tSpecialField& special : kSpecialFields) {
    CInterfacePtr<IPack> field;
    if (!getSpecialFieldPack(entry, special.id, &field) || !ok(list->putPack(special.id, field))) return 0;
  }
  *fields = list.detach();
  return 1;
}

// ---- Index definitions

int CDBMasterTable::setSimpleIndexing(const CXString& name, unsigned id, unsigned flags) {
  if (isRecordIDOrCatalogName(id)) return 1;
  return changeEntry(name, [&](IPack* entry) -> int {
    CTableRecFields fields(entry);
    // Adjusts the by-value parameter, so the caller does not see which bits were dropped.
    // "Categories" gets here too, and its flags are stored as given, because adjustIndexKind
    // leaves special IDs alone.
    return adjustIndexKind(&fields, id, &flags) && CTableRecIndices(entry).setSimpleIndexing(id, flags);
  });
}

int CDBMasterTable::countSimpleIndices(const CXString& name, int* count) {
  return readScannedEntry(name, [&](tScannedEntry& scanned) { return scanned.indices.countSimpleIndices(count); });
}

int CDBMasterTable::getIndSimpleIndex(const CXString& name, int index, unsigned* id, unsigned* flags) {
  return readScannedEntry(name,
                          [&](tScannedEntry& scanned) { return scanned.indices.getIndSimpleIndex(index, id, flags); });
}

int CDBMasterTable::getSimpleIndexFile(const CXString& name, unsigned id, unsigned kind, int* file, int* found) {
  return readScannedEntry(
      name, [&](tScannedEntry& scanned) { return scanned.indices.getSimpleIndexFile(id, kind, file, found); });
}

int CDBMasterTable::setSimpleIndexFile(const CXString& name, unsigned id, unsigned kind, int file) {
  if (isRecordIDOrCatalogName(id)) return 1;
  return changeEntry(name,
                     [&](IPack* entry) -> int { return CTableRecIndices(entry).setSimpleIndexFile(id, kind, file); });
}

int CDBMasterTable::removeSimpleIndexFile(const CXString& name, unsigned id, unsigned kind, int* removed) {
  return changeEntry(
      name, [&](IPack* entry) -> int { return CTableRecIndices(entry).removeSimpleIndexFile(id, kind, removed); });
}

int CDBMasterTable::getHaveValueFile(const CXString& name, unsigned id, unsigned kind, int* file, int* found) {
  return readScannedEntry(
      name, [&](tScannedEntry& scanned) { return scanned.indices.getHaveValueFile(id, kind, file, found); });
}

int CDBMasterTable::setHaveValueFile(const CXString& name, unsigned id, unsigned kind, int file) {
  // Refuses with an error where setSimpleIndexFile quietly succeeds, so a caller looping over
  // fields has to leave these two out itself.
  if (isRecordIDOrCatalogName(id)) return uerNoError(kErrNotForSpecialField);
  return changeEntry(name,
                     [&](IPack* entry) -> int { return CTableRecIndices(entry).setHaveValueFile(id, kind, file); });
}

int CDBMasterTable::getSortIndexFile(const CXString& name, unsigned id, unsigned language, int* file, int* found) {
  return readScannedEntry(
      name, [&](tScannedEntry& scanned) { return scanned.indices.getSortIndexFile(id, language, file, found); });
}

int CDBMasterTable::setSortIndexFile(const CXString& name, unsigned id, unsigned language, int file) {
  if (specialField(id)) return uerNoError(kErrNotForSpecialField);
  return changeEntry(name,
                     [&](IPack* entry) -> int { return CTableRecIndices(entry).setSortIndexFile(id, language, file); });
}

int CDBMasterTable::getSortIndexLanguages(const CXString& name, unsigned id, unsigned*** languages) {
  return readScannedEntry(name,
                          [&](tScannedEntry& scanned) { return scanned.indices.getSortIndexLanguages(id, languages); });
}

int CDBMasterTable::setSortIndexLanguages(const CXString& name, unsigned id, unsigned* languages, unsigned count) {
  if (specialField(id)) return uerNoError(kErrNotForSpecialField);
  return changeEntry(
      name, [&](IPack* entry) -> int { return CTableRecIndices(entry).setSortIndexLanguages(id, languages, count); });
}

int CDBMasterTable::getIndexFileIDs(IIDList** files) {
  CInterfacePtr<IIDList> list;
  if (!ok(createMemIDListInstance(&list))) return 0;
  // Each table is read as a separate copy, so the list is no snapshot of the catalog if tables
  // change meanwhile. A failure in one table ends the walk, and the partial list is released
  // instead of handed out.
  const int listed = forEachTable([&](const CXString& table) -> int {
    CInterfacePtr<IPack> entry;
    int count = 0;
    if (!readEntry(table, &entry)) return 0;
    CTableRecIndices indices(entry);
    if (!indices.countSimpleIndices(&count)) return 0;
    for (int index = 0; index < count; ++index) {
      unsigned id = 0, flags = 0;
      if (!indices.getIndSimpleIndex(index, &id, &flags)) return 0;
      // Files are looked up only for kinds the flags still define. With flags 3, kinds 1 and 2 are
      // asked for, and a file recorded under 4 is not listed.
      const tDefinedKinds defined = definedKinds(flags);
      for (unsigned k = 0; k < defined.count; ++k) {
        const unsigned kind = defined.kinds[k];
        int file = 0, found = 0, present = 0, position = 0;
        // `file` and `found` serve both lookups in turn, so the simple index file must be added
        // before the have-value lookup overwrites them. A kind without a file is no error and adds
        // nothing.
        if (!indices.getSimpleIndexFile(id, kind, &file, &found) ||
            (found && !ok(list->addID(file, &present, &position))) ||
            !indices.getHaveValueFile(id, kind, &file, &found) ||
            (found && !ok(list->addID(file, &present, &position)))) {
          return 0;
        }
      }
    }
    return 1;
  });
  if (!listed) return 0;
  *files = list.detach();
  return 1;
}
