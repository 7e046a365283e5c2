// The cached lookups of the master table (DBMasterTable.h): the formula
// fields of a table, fields by name, the names and types of fields and the
// index flags of a table's fields.
//
// The cache lock is never held while an entry is read: writers empty the
// caches while they hold the store's lock, so a lookup that waited for the
// store's lock under the cache lock could deadlock with them. A lookup
// notes the generation, which every reset advances, computes its answer
// without the lock and keeps it only when the generation has not moved: an
// answer computed from an entry that a writer changed meanwhile is handed
// out but never cached.

#include <map>
#include <memory>
#include <new>

#include "CCthLockGuard.h"
#include "CLocaleDescriptor.h"
#include "common/ResultFlags.h"
#include "CPackUtils.h"
#include "schema/DBMasterTable.h"
#include "FourCharCode.h"
#include "schema/MasterTableSpecialFields.h"
#include "ModuleIdentity.h"
#include "schema/TableRecFields.h"
#include "schema/TableRecIndices.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

constexpr u32 kFormulaKey = "FVMd"_4cc;
constexpr int kFormulaField = 1;

template <class Value>
int copyValue(const Value& from, Value* to) {
  *to = from;
  return 1;
}

int copyValue(const CStdSet<unsigned>& from, CStdSet<unsigned>* to) { return to->clear() && to->addAll(from); }

// Calls `visit` with each installed language until it returns false.
template <class Visit>
int forEachInstalledLanguage(const CStdSet<unsigned>& languages, Visit&& visit) {
  CStdSet<unsigned>::CIterator it;
  unsigned language = 0;
  if (!languages.iterator(&it)) return 0;
  while (it.next(&language)) {
    if (!visit(language)) break;
  }
  return 1;
}

int isFormulaField(CTableRecFields* fields, unsigned id, int* formula) {
  CInterfacePtr<IPack> properties;
  int mode = 0;
  if (!fields->getFieldAdditionalProperties(id, &properties) ||
      (packHasKey(properties, kFormulaKey) && !ok(properties->getLong(kFormulaKey, &mode)))) {
    return 0;
  }
  *formula = mode == kFormulaField;
  return 1;
}

}  // namespace

int CDBMasterTable::resetCache() {
  const CCthLockGuard<CCthSimpleLock> guard(m_cacheLock);
  if (!guard.locked()) return uerNoError(kdbeErrLockFailed);
  m_formulaFields.clear();
  m_fieldNames.clear();
  m_fields.clear();
  m_indexing.clear();
  ++m_cacheGeneration;
  return 1;
}

template <class Key, class Value, class Compute>
int CDBMasterTable::lookUpCached(std::map<Key, Value>* cache, const Key& key, Value* value, Compute&& compute) {
  uint64_t seen = 0;
  {
    const CCthLockGuard<CCthSimpleLock> guard(m_cacheLock);
    if (!guard.locked()) return uerNoError(kdbeErrLockFailed);
    const auto at = cache->find(key);
    if (at != cache->end()) return copyValue(at->second, value);
    seen = m_cacheGeneration;
  }
  if (!compute(value)) return 0;
  const CCthLockGuard<CCthSimpleLock> guard(m_cacheLock);
  if (!guard.locked() || m_cacheGeneration != seen) return 1;
  try {
    (*cache)[key] = *value;
  } catch (const std::bad_alloc&) {
    // Without room the answer is simply not kept.
  }
  return 1;
}

int CDBMasterTable::getAllFormulaFields(const CXString& name, CStdSet<unsigned>* ids) {
  if (!ids->clear()) return 0;
  return lookUpCached(&m_formulaFields, name, ids,
                      [&](CStdSet<unsigned>* formulaFields) { return collectFormulaFields(name, formulaFields); });
}

// Every change to the tables empties the cache, so a cached answer is of a
// table that is there and the name's check is left to a miss: a table's add
// asks this for every record.
int CDBMasterTable::getAllFormulaFieldsOfTable(const CXString& name, CStdSet<unsigned>* ids) {
  if (!ids->clear()) return 0;
  return lookUpCached(&m_formulaFields, name, ids, [&](CStdSet<unsigned>* formulaFields) {
    return checkTableName(name) && collectFormulaFields(name, formulaFields);
  });
}

int CDBMasterTable::collectFormulaFields(const CXString& name, CStdSet<unsigned>* formulaFields) {
  CInterfacePtr<IPack> entry;
  int count = 0;
  if (!readEntry(name, &entry)) return 0;
  CTableRecFields fields(entry);
  if (!fields.countFields(&count)) return 0;
  for (int index = 0; index < count; ++index) {
    unsigned id = 0;
    int formula = 0;
    if (!fields.getIndField(index, &id, nullptr, nullptr) || !isFormulaField(&fields, id, &formula)) return 0;
    if (formula && !formulaFields->add(id)) return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}

int CDBMasterTable::findFieldByName(const CXString& name, const CXString& fieldName, unsigned* id, int* found) {
  const CuerSilentScope silent;
  const CXString key = name + CXString(":") + CXString(int(getModuleDefaultLanguage())) + CXString(":") + fieldName;
  unsigned result = 0;
  const int looked = lookUpCached(&m_fieldNames, key, &result, [&](unsigned* value) -> int {
    CInterfacePtr<IPack> entry;
    // An unknown table has no fields: a miss like any other.
    if (!m_store || !m_store->getRecordCopy(name, &entry)) entry = nullptr;
    return searchFieldByName(entry, fieldName, value);
  });
  *id = looked ? result : 0;
  *found = *id != 0;
  return 1;
}

int CDBMasterTable::searchFieldByName(IPack* entry, const CXString& fieldName, unsigned* id) {
  *id = 0;
  if (!entry) return 1;
  const unsigned preferred = getModuleDefaultLanguage();
  CStdSet<unsigned> languages;
  CTableRecFields fields(entry);
  int count = 0;
  if (!CLocaleDescriptor::getInstalledLanguageIDs(&languages) || !fields.countFields(&count)) return 0;
  bool ended = false;
  // A match in the preferred language wins and ends the search; one in
  // another language counts only when it is the first.
  auto take = [&](unsigned matched, unsigned language, const CXString& candidate) {
    if (!candidate.equals(fieldName, kStringCompareIgnoreCase) || (*id != 0 && language != preferred)) return;
    *id = matched;
    ended = language == preferred;
  };
  for (int index = 0; index < count && !ended; ++index) {
    unsigned matched = 0;
    CInterfacePtr<IPack> names;
    if (!fields.getIndFieldProperties(index, &matched, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &names,
                                      nullptr)) {
      return 0;
    }
    int read = 1;
    if (!forEachInstalledLanguage(languages,
                                  [&](unsigned language) {
                                    CXString candidate;
                                    if (!packHasKey(names, language)) return true;
                                    read = ok(names->getString(language, &candidate));
                                    if (read) take(matched, language, candidate);
                                    return read && !ended;
                                  }) ||
        !read) {
      return 0;
    }
  }
  for (const tSpecialField& special : kSpecialFields) {
    int read = 1;
    if (ended) break;
    if (!forEachInstalledLanguage(languages,
                                  [&](unsigned language) {
                                    unsigned given = language;
                                    CXString candidate;
                                    read =
                                        getSpecialFieldProperties(entry, special.id, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr, &given, &candidate, nullptr, nullptr);
                                    if (read && given == language) take(special.id, language, candidate);
                                    return read && !ended;
                                  }) ||
        !read) {
      return 0;
    }
  }
  // The language-0 names: the first match wins.
  for (int index = 0; index < count && !ended; ++index) {
    unsigned matched = 0, language = 0;
    CXString candidate;
    if (!fields.getIndFieldProperties(index, &matched, nullptr, nullptr, nullptr, nullptr, &language, &candidate,
                                      nullptr, nullptr)) {
      return 0;
    }
    if (candidate.equals(fieldName, kStringCompareIgnoreCase)) {
      *id = matched;
      ended = true;
    }
  }
  for (const tSpecialField& special : kSpecialFields) {
    unsigned language = 0;
    CXString candidate;
    if (ended) break;
    if (!getSpecialFieldProperties(entry, special.id, nullptr, nullptr, nullptr, nullptr, nullptr, &language,
                                   &candidate, nullptr, nullptr)) {
      return 0;
    }
    if (candidate.equals(fieldName, kStringCompareIgnoreCase)) {
      *id = special.id;
      ended = true;
    }
  }
  return 1;
}

int CDBMasterTable::getField(const CXString& name, unsigned id, CXString* fieldName, tFieldType* type) {
  if (const tSpecialField* special = specialField(id)) {
    if (fieldName) *fieldName = special->name;
    if (type) *type = tFieldType{special->type, ""};
    return 1;
  }
  tCachedField field;
  const int cached = lookUpCached(&m_fields, std::make_pair(name, id), &field, [&](tCachedField* read) -> int {
    CInterfacePtr<IPack> entry;
    return readEntry(name, &entry) && CTableRecFields(entry).getField(id, &read->name, &read->type);
  });
  if (!cached) {
    // A field whose name or type cannot be read still answers what it can.
    CInterfacePtr<IPack> entry;
    return readEntry(name, &entry) && CTableRecFields(entry).getField(id, fieldName, type);
  }
  if (fieldName) *fieldName = field.name;
  if (type) *type = field.type;
  return 1;
}

int CDBMasterTable::collectIndexing(IPack* entry, tIndexingByField* indexing) {
  int count = 0;
  CTableRecIndices indices(entry);
  if (!indices.countSimpleIndices(&count)) return 0;
  std::map<unsigned, unsigned> flagsByField;
  try {
    for (int index = 0; index < count; ++index) {
      unsigned id = 0, flags = 0;
      if (!indices.getIndSimpleIndex(index, &id, &flags)) return 0;
      // As a lookup of one field finds it: its first index pack counts.
      flagsByField.emplace(id, flags);
    }
    *indexing = std::make_shared<const std::map<unsigned, unsigned>>(std::move(flagsByField));
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}

int CDBMasterTable::getSimpleIndexing(const CXString& name, unsigned id, unsigned* flags) {
  if (const tSpecialField* special = specialField(id)) {
    *flags = special->indexing;
    return 1;
  }
  tIndexingByField indexing;
  CInterfacePtr<IPack> entry;
  if (!lookUpCached(&m_indexing, name, &indexing,
                    [&](tIndexingByField* read) { return readEntry(name, &entry) && collectIndexing(entry, read); })) {
    // An index list that cannot be read whole still answers for the
    // fields whose index pack can be read.
    return entry && CTableRecIndices(entry).getSimpleIndexing(id, flags);
  }
  const auto at = indexing->find(id);
  *flags = at == indexing->end() ? 0 : at->second;
  return 1;
}
