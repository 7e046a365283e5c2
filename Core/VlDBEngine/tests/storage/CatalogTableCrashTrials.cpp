// The crash trials through record tables (CatalogCrashTrials.h): the
// catalog every trial starts from, and what a reopened catalog holds.

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "storage/CatalogCrashTrials.h"
#include "storage/CatalogTableCrashPlan.h"
#include "schema/DefaultLayout.h"
#include "IIDList.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "database/VleDatabaseObject.h"
#include "CXString.h"
#include "comsComponentsFactory.h"

namespace {

// The deleter runs on every way out of a function, early returns included, and closes the catalog
// before the object's reference is given up. Where makeTableCatalog has closed the catalog itself,
// close is called a second time here.
struct CatalogRelease {
  void operator()(CVleDatabaseObject* database) const {
    database->close();
    database->ExternalRelease();
  }
};
typedef std::unique_ptr<CVleDatabaseObject, CatalogRelease> tCatalog;

constexpr unsigned kJournalingProperty = "UsJn"_4cc;

// A new journaled catalog of the default layout at `path` whose
// "AssetRecords" have the plan's key and value, both indexed.
bool makeTableCatalog(const std::string& path, std::string* problem) {
  tCatalog database(new CVleDatabaseObject);
  CInterfacePtr<IDatabasePrivate> layout;
  CDefaultLayout* const made = new CDefaultLayout;
  bool ok = !comFailed(made->ExternalQueryInterface(IID_IDatabasePrivate, reinterpret_cast<void**>(&layout)));
  // The layout's own reference goes with the interface's.
  if (layout) layout->Release();
  // From here each step runs only if all before it held, so the first failure skips the rest and
  // ends at the one error exit below, while the error is still pending for crashErrorText.
  ok = ok && database->cloneFrom(layout, crashFileRefFor(path));
  CInterfacePtr<IPack> properties;
  ok = ok && !comFailed(createRecPackInstance(&properties)) &&
       !comFailed(properties->putLong(kJournalingProperty, 1)) && database->setProperties(0, properties);
  ok = ok && database->writeLock();
  if (ok) {
    // The fields are made in one write section. The lock is given back whether or not they could
    // be made: `defined` tells writeUnlock the outcome, and both it and the unlock must succeed.
    const int defined =
        database->createField("AssetRecords", kTableCrashKeyField, "Crash key", tFieldType{2u, ""}) &&
        database->createField("AssetRecords", kTableCrashValueField, "Crash value", tFieldType{2u, ""}) &&
        database->createField("AssetRecords", kTableCrashWordsField, "Crash words", tFieldType{0u, ""});
    ok = database->writeUnlock(defined, __FILE__, __LINE__) && defined;
  }
  CInterfacePtr<ITable> records;
  // All three fields need their index before the first trial, because indexesAgree searches
  // through each. The words field is indexed in another mode than the two integers.
  ok = ok && database->getTable("AssetRecords", &records) &&
       !comFailed(records->setIndexing(kTableCrashKeyField, 1)) &&
       !comFailed(records->setIndexing(kTableCrashValueField, 1)) &&
       !comFailed(records->setIndexing(kTableCrashWordsField, 4));
  // Lets go of the table before its catalog is closed.
  records = nullptr;
  if (ok && database->close()) return true;
  *problem = crashErrorText("the catalog cannot be made");
  return false;
}

// The IDs that `table` finds for the query's condition, which `condition`
// appends.
template <class Condition>
bool foundBy(ITable* table, Condition condition, std::set<int>* ids) {
  // The condition comes as a callable, so that integer and word searches share the rest. `ids` is
  // added to, not cleared, so callers pass an empty set; finding nothing is a success that leaves
  // it empty.
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IIDList> found;
  if (comFailed(createQueryInstance(&query)) || comFailed(query->setTable("AssetRecords")) ||
      comFailed(condition(query.operator->())) || comFailed(createMemIDListInstance(&found)) ||
      comFailed(table->search(query, found))) {
    return false;
  }
  int count = 0;
  if (comFailed(found->countIDs(&count))) return false;
  // The IDs are fetched one by one, and a position below the count that yields none is a failure.
  // Collected in a set, they compare equal to the expected ones whatever their order in the list.
  for (int i = 0; i < count; ++i) {
    int id = 0, got = 0;
    if (comFailed(found->getIDs(i, 1, &id, &got)) || got != 1) return false;
    ids->insert(id);
  }
  return true;
}

// The IDs that the index of `field` finds for `value`.
bool foundByIndex(ITable* table, unsigned field, int value, std::set<int>* ids) {
  return foundBy(
      table,
      [&](IQuery* query) {
        // The query gets the address of this function's own `value`, which stays alive until
        // foundBy has finished the search.
        return query->appendCondition_Options(kQueryOr, field, nullptr, kQueryFindEqual, "Long"_4cc,
                                              reinterpret_cast<unsigned char*>(&value), sizeof value, 0);
      },
      ids);
}

// The IDs whose words the word index finds `word` in.
bool foundByWord(ITable* table, const std::string& word, std::set<int>* ids) {
  return foundBy(
      table,
      [&](IQuery* query) {
        // Whole words must match: if values 1 and 17 are held, "value1" may find only the record
        // of 1, or indexesAgree reports a mismatch.
        return query->appendCondition(kQueryOr, kTableCrashWordsField, nullptr, kQueryFindContains,
                                      CXString(word.c_str()));
      },
      ids);
}

// The records of "AssetRecords": key -> (record ID, value).
bool recordsOf(ITable* table, std::map<unsigned, std::pair<int, int>>* records) {
  // `cursor` carries the position from getFirstRecord to each getNextRecord. An empty table
  // succeeds with no records, which is the state before batch 1.
  CInterfacePtr<ITableBrowsing> browsing;
  unsigned count = 0, cursor = 0;
  if (comFailed(table->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&browsing))) ||
      comFailed(table->countRecords(-2, &count))) {
    return false;
  }
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IRecord> record;
    const tResultCode read =
        index == 0 ? browsing->getFirstRecord(&cursor, &record) : browsing->getNextRecord(&cursor, &record);
    int id = 0, key = 0, value = 0;
    // A missing record, an unreadable field or a key met twice fails the whole read. Without the
    // check for the key, a second record of it would silently replace the first in the map.
    if (comFailed(read) || !record || comFailed(record->getID(&id)) ||
        comFailed(record->getInteger(kTableCrashKeyField, &key)) ||
        comFailed(record->getInteger(kTableCrashValueField, &value)) || records->count(unsigned(key))) {
      return false;
    }
    (*records)[unsigned(key)] = {id, value};
  }
  return true;
}

// Whether each index finds exactly the records whose field holds the value
// looked for: every key of the plan, and every value held.
bool indexesAgree(ITable* table, const std::map<unsigned, std::pair<int, int>>& records, std::string* problem) {
  // Records are grouped by value because two may share one: batch 16 gives key 0 the value 16,
  // which batch 1 (1 * 16 + 0) may have given to another key.
  std::map<int, std::set<int>> byValue;
  for (const auto& [key, record] : records) byValue[record.second].insert(record.first);
  // Keys without a record are looked up too. For them `held` stays empty, so an index entry left
  // behind by a deleted record is noticed.
  for (unsigned key = 0; key < kTableCrashKeys; ++key) {
    std::set<int> found, held;
    const auto record = records.find(key);
    if (record != records.end()) held.insert(record->second.first);
    if (!foundByIndex(table, kTableCrashKeyField, int(key), &found) || found != held) {
      *problem = "the key index does not find the record of key " + std::to_string(key);
      return false;
    }
  }
  std::map<std::string, std::set<int>> byGroup;
  // The same pass gathers the records of each group from those of its values: value 17 belongs to
  // "group2", as 17 % 3 is 2.
  for (const auto& [value, held] : byValue) {
    std::set<int> found, foundWord;
    if (!foundByIndex(table, kTableCrashValueField, value, &found) || found != held) {
      *problem = "the value index does not find the records of value " + std::to_string(value);
      return false;
    }
    if (!foundByWord(table, tableCrashValueWord(value), &foundWord) || foundWord != held) {
      *problem = "the word index does not find the records of value " + std::to_string(value);
      return false;
    }
    byGroup[tableCrashGroupWord(value)].insert(held.begin(), held.end());
  }
  // A group without records is still searched; byGroup[word] then creates an empty set, and the
  // index must find nothing.
  for (int group = 0; group < kTableCrashGroups; ++group) {
    std::set<int> found;
    const std::string word = tableCrashGroupWord(group);
    if (!foundByWord(table, word, &found) || found != byGroup[word]) {
      *problem = "the word index does not find the records of " + word;
      return false;
    }
  }
  return true;
}

// Trusts the batch record only for the number, then recomputes all records from batch 1 up to it
// and compares. `*found` is set before that comparison, so it is also filled in when the records
// or the indexes turn out wrong.
bool tableBatchFound(const std::string& path, unsigned* found, std::string* problem) {
  tCatalog database(new CVleDatabaseObject);
  if (!database->initFromPath(crashFileRefFor(path), 0)) {
    *problem = crashErrorText("the catalog does not open");
    return false;
  }
  // Declared after `database`, so it is released before the deleter closes the catalog.
  CInterfacePtr<ITable> table;
  std::map<unsigned, std::pair<int, int>> records;
  if (!database->getTable("AssetRecords", &table) || !recordsOf(table, &records)) {
    *problem = crashErrorText("the records cannot be read");
    return false;
  }
  // The batch record names the batch.
  const auto batch = records.find(0);
  *found = batch == records.end() ? 0 : unsigned(batch->second.second);
  // The record IDs are dropped for the comparison, as the plan knows only keys and values. Without
  // a batch record the number is 0, and the table must then be empty.
  tTableCrashRecords held;
  for (const auto& [key, record] : records) held[key] = record.second;
  if (held != tableCrashRecordsAfter(*found)) {
    std::ostringstream text;
    text << "the records are not those of batch " << *found << ":";
    for (const auto& [key, value] : held) text << " " << key << "=" << value;
    *problem = text.str();
    return false;
  }
  // Records that match are not enough: the indexes must have come through the crash in step with
  // them.
  return indexesAgree(table, records, problem);
}

}  // namespace

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise be local to its source.
const tCrashTrialKind kTableCrashTrials = {makeTableCatalog, tableBatchFound};
