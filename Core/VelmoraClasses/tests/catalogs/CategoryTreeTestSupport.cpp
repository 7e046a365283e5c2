/*
 * Builds category trees through the engine and gives the cases two ways to watch or disturb a
 * category collection. CategoriesScope adds categories and asset records behind the back of the
 * collection it tests, while collectionOver makes a second collection over a category interface
 * the case supplies, usually a CategoriesDouble. The double logs each operation before it decides
 * whether to refuse or forward it. RecordingCategoriesListener turns announcements into lines of
 * text that a case can compare. The helpers report failures with EXPECT and carry on, so a failed
 * step can hand back a null pointer or -1.
 */
#include "catalogs/CategoryTreeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CCatalog.h"
#include "CVelmoraSession.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "ITableClient.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "support/VectorContents.h"
#include "uerErrors.h"

namespace {

constexpr char kCategoriesTable[] = "Categories";
// Has the same value as kCategoryRefused in the header, which cases compare with the error a
// refusal leaves; the two must change together.
constexpr int kRefusal = 28;
// The key of an asset record's categories.
constexpr unsigned kCategoriesKey = 0xFFFFFFFF;

CInterfacePtr<ICollectionClient> allCategoriesOf(IDatabaseClient* client) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<ICollectionClient> records;
  EXPECT_EQ(1, quCreateFindAllQuery(CXString(kCategoriesTable), &query)) << takeError();
  EXPECT_EQ(kcomSuccess, client->createCollection(query, &records)) << takeError();
  return records;
}

}  // namespace

// The category interface is asked of the record set itself, so both members speak for the same
// engine object. When the record set could not be made, both stay null.
CategoryRecordSet::CategoryRecordSet(IDatabaseClient* client) : records(allCategoriesOf(client)) {
  if (records) {
    EXPECT_EQ(kcomSuccess, records->QueryInterface(IID_IDBCategories, reinterpret_cast<void**>(&categories)));
  }
}

int CategoryRecordSet::add(int parent, const char* name) {
  int id = -1;
  EXPECT_EQ(kcomSuccess, categories->addCategory(parent, CXString(name), &id)) << name << " " << takeError();
  return id;
}

// The base class is constructed first, so `client` and `catalog` are ready when the engine's
// record set and then the collection are made from them.
CategoriesScope::CategoriesScope() : engine(client) {
  EXPECT_EQ(1, catalog->newCategoryItemCollection(&categories)) << takeError();
}

std::vector<int> CategoriesScope::topLevel() {
  CStdVector<int> ids;
  EXPECT_EQ(1, categories->getSubCategories(0, &ids)) << takeError();
  return contentsOf(ids);
}

CInterfacePtr<CCategoryItem> CategoriesScope::item(int id) {
  CInterfacePtr<CCategoryItem> made;
  EXPECT_EQ(1, categories->getCategoryItemByID(id, &made)) << id << " " << takeError();
  return made;
}

// The engine stores a record's categories as big-endian IDs under the
// categories field's key.
int CategoriesScope::addAssetRecord(const std::vector<int>& categories) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  std::vector<unsigned char> bytes;
  // The highest byte goes first: ID 258 becomes 0, 0, 1, 2. The IDs follow each other without a
  // count, so the length of the value is four times their number.
  for (const int id : categories)
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<unsigned char>(unsigned(id) >> shift));
  EXPECT_EQ(kcomSuccess, record->putBinary(kCategoriesKey, bytes.data(), int(bytes.size())));
  int id = -1;
  EXPECT_EQ(kcomSuccess, engineTable(client)->addRecord(record, &id, nullptr)) << takeError();
  return id;
}

tResultCode CategoriesDouble::QueryInterface(const _GUID& iid, void** out) {
  // Only a deaf double answers for the update source itself. Every other interface comes from the
  // real object, so a caller who queries the double for another one gets past its counting and
  // refusing. The deaf source needs no AddRef, as it is a member with a constant count and lives
  // as long as the double.
  if (!deaf || iid != IID_IUpdateSource) return real->QueryInterface(iid, out);
  *out = &m_deafSource;
  return kcomSuccess;
}

tResultCode CategoriesDouble::DeafSource::QueryInterface(const _GUID& iid, void** out) {
  if (iid != IID_IUpdateSource && iid != IID_IUnknown) return kcomNoInterface;
  *out = this;
  return kcomSuccess;
}

int CategoriesDouble::calls(const std::string& name) const {
  // Refused calls are included, since they are logged before the refusal is decided.
  return int(std::count(m_calls.begin(), m_calls.end(), name));
}

bool CategoriesDouble::refused(const char* name) {
  m_calls.push_back(name);
  const auto budget = failingAfter.find(name);
  // The count is compared before it is lowered: with 2, the first two calls see 2 and 1 and pass,
  // the third sees 0 and fails. It keeps falling below zero afterwards, so the operation goes on
  // failing until the case changes the map.
  const bool spent = budget != failingAfter.end() && budget->second-- <= 0;
  if (!spent && !failing.count(name)) return false;
  // Leaves error 28 on the thread, because the kcomFailure that the forwarding method returns says
  // nothing about the cause.
  uerNoError(kRefusal);
  return true;
}

// `categories` should belong to `records`, possibly wrapped in a double, since the collection
// takes its found set from one and its tree from the other. The session, catalog and table are
// those of the scope.
CInterfacePtr<CCategoryItemCollection> collectionOver(CategoriesScope& scope, IDBCategories* categories,
                                                      ICollectionClient* records) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<ITableClient> table;
  CInterfacePtr<CCategoryItemCollection> made;
  EXPECT_EQ(1, scope.catalog->getVelmoraSession(&session)) << takeError();
  EXPECT_EQ(kcomSuccess, scope.client->getTable(CXString(kCategoriesTable), &table));
  EXPECT_EQ(1, CCategoryItemCollection::newObject(session, scope.catalog, records, table, -2, categories, CXString(),
                                                  &made))
      << takeError();
  return made;
}

tResultCode RecordingCategoriesListener::QueryInterface(const _GUID& iid, void** out) {
  if (iid != IID_ICategoriesListener && iid != IID_IUnknown) return kcomNoInterface;
  AddRef();
  *out = static_cast<ICategoriesListener*>(this);
  return kcomSuccess;
}

tResultCode RecordingCategoriesListener::logged(long long source, const std::string& event) {
  // The lock covers both containers, so an announcement from another thread cannot meet a reader
  // halfway. The events keep their order and duplicates, while the origins are a set and show just
  // who has announced something.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_events.push_back(event);
  m_origins.insert(source);
  return result;
}

std::vector<std::string> RecordingCategoriesListener::events() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_events;
}

std::set<long long> RecordingCategoriesListener::origins() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_origins;
}

tResultCode RecordingCategoriesListener::categoryAdded(long long source, int32, int32 parentID, int32 categoryID,
                                                       unsigned type, const CXString& name) {
  // Parent 3, new category 7, type 0 and name "b" are logged as "categoryAdded 3 7 0 b". The
  // catalog argument is left out, here as in the other events, so cases cannot tell catalogs apart
  // by the text.
  return logged(source, "categoryAdded " + std::to_string(parentID) + " " + std::to_string(categoryID) + " " +
                            std::to_string(type) + " " + utf8Of(name));
}

tResultCode RecordingCategoriesListener::relatedCategoryAdded(long long source, int32, int32 parentID,
                                                              int32 originalID, int32 categoryID,
                                                              const CXString& name) {
  return logged(source, "relatedCategoryAdded " + std::to_string(parentID) + " " + std::to_string(originalID) + " " +
                            std::to_string(categoryID) + " " + utf8Of(name));
}

tResultCode RecordingCategoriesListener::categoryDeleted(long long source, int32, int32 categoryID) {
  return logged(source, "categoryDeleted " + std::to_string(categoryID));
}

tResultCode RecordingCategoriesListener::categoryChangedParent(long long source, int32, int32 categoryID,
                                                               int32 parentID) {
  return logged(source, "categoryChangedParent " + std::to_string(categoryID) + " " + std::to_string(parentID));
}

tResultCode RecordingCategoriesListener::categoryChangedType(long long source, int32, int32 categoryID,
                                                             unsigned type) {
  return logged(source, "categoryChangedType " + std::to_string(categoryID) + " " + std::to_string(type));
}

tResultCode RecordingCategoriesListener::categoryChangedToRelated(long long source, int32, int32 categoryID,
                                                                  int32 originalID) {
  return logged(source, "categoryChangedToRelated " + std::to_string(categoryID) + " " + std::to_string(originalID));
}

tResultCode RecordingCategoriesListener::categoryRenamed(long long source, int32, int32 categoryID,
                                                         const CXString& name) {
  return logged(source, "categoryRenamed " + std::to_string(categoryID) + " " + utf8Of(name));
}

tResultCode RecordingCategoriesListener::categoryTreeReset(long long source, int32) {
  return logged(source, "categoryTreeReset");
}

tResultCode RecordingCategoriesListener::recordAssignmentChanged(long long source, int32,
                                                                 const CStdSet<int32>& categoryIDs) {
  // Logs how many categories are affected and not which: the IDs 4 and 9 give
  // "recordAssignmentChanged 2".
  return logged(source, "recordAssignmentChanged " + std::to_string(categoryIDs.size()));
}

// The parameter type matters: a pointer to a derived collection is first converted to
// CItemCollection, so the number is the address of that base part whatever type the caller holds.
long long originOf(CItemCollection* collection) { return reinterpret_cast<long long>(collection); }
