// Stand-ins for the catalog engine's objects (CatalogFakes.h).

#include "catalogs/CatalogFakes.h"

#include <algorithm>

#include "IUserInfo.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"

// Answers catalog, table and string-list calls from in-memory maps and vectors. A catalog finds
// its tables and lists by name and hands them out with a reference added for the caller. A table
// answers field queries from the entries made by addField, and keeps the data pack of each added
// record beside a note of whether a user was current. Interface lookups return a pointer already
// cast to the right base, or null; the trigger and mirroring interfaces appear only while their
// flags are set.
void* FakeCatalog::interfaceFor(const _GUID& iid) {
  if (iid == IID_IUnknown || iid == IID_IDatabase) return static_cast<IDatabase*>(this);
  if (iid == IID_IDatabaseTriggers && offersTriggers) return static_cast<IDatabaseTriggers*>(this);
  if (iid == IID_IDBMirroring2 && offersMirroring) return static_cast<IDBMirroring2*>(this);
  if (iid == IID_IDBCategoriesPrivate) return static_cast<IDBCategoriesPrivate*>(this);
  return nullptr;
}

tResultCode FakeCatalog::getTable(const CXString& tableName, ITable** out) {
  const auto found = tables.find(tableName.getCharBuf());
  // An unknown name fails and leaves the output unwritten.
  if (found == tables.end()) return kcomFailure;
  found->second->AddRef();
  *out = found->second;
  return kcomSuccess;
}

tResultCode FakeCatalog::getStringListTable(const CXString& listName, IStringListTable** out) {
  const auto found = stringLists.find(listName.getCharBuf());
  if (found == stringLists.end()) return kcomFailure;
  found->second->AddRef();
  *out = found->second;
  return kcomSuccess;
}

tResultCode FakeCatalog::getAllTriggers(int sourceType, IPack** out) {
  const auto found = lists.find(sourceType);
  if (found != lists.end()) {
    found->second->AddRef();
    *out = found->second;
    return kcomSuccess;
  }
  // A source type without a list is no error: the caller gets a newly created pack, which it owns
  // just like a stored one.
  return createRecPackInstance(out);
}

// Collects the ancestors from the nearest upwards; a parent of 0 ends the walk. With 5 under 3, 3
// under 1 and 1 at the top, asking for 5 adds 3 and then 1. The parents must form no cycle, as the
// walk would not end.
tResultCode FakeCatalog::addAllCategoriesAbove(int id, CStdVector<int>* above) {
  for (auto it = categories.find(id); it != categories.end() && it->second.parent != 0;
       it = categories.find(it->second.parent)) {
    // A parent missing from the map fails the call, but ancestors added before it stay in the
    // output. The check also means the next lookup finds its entry.
    if (!categories.count(it->second.parent)) return kcomFailure;
    above->add(it->second.parent);
  }
  // Tells a top category, which succeeds with nothing added, from an unknown one, for which the
  // loop never ran.
  return categories.count(id) ? kcomSuccess : kcomFailure;
}

tResultCode FakeCatalog::getCategoryInfo(int id, int* parent, unsigned*, int*, CXString* categoryName) {
  const auto found = categories.find(id);
  if (found == categories.end()) return kcomFailure;
  // Either output may be null; the unnamed parameters are left unwritten.
  if (parent) *parent = found->second.parent;
  if (categoryName) *categoryName = found->second.name.c_str();
  return kcomSuccess;
}

void* FakeTable::interfaceFor(const _GUID& iid) {
  if (iid == IID_IUnknown || iid == IID_ITable) return static_cast<ITable*>(this);
  if (iid == IID_ITablePrivate) return static_cast<ITablePrivate*>(this);
  if (iid == IID_IFieldProperties) return static_cast<IFieldProperties*>(this);
  if (iid == IID_IFieldProperties2) return static_cast<IFieldProperties2*>(this);
  if (iid == IID_IUpdateSource) return static_cast<IUpdateSource*>(this);
  return nullptr;
}

// Each listener kind has its own list, so a listener must be unregistered under the identifier it
// was registered with.
tResultCode FakeTable::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (iid == IID_IClosingListener) return comResultOf(closing.registerUpdateInterface(listener));
  if (iid == IID_ITableLayoutListener) return comResultOf(layout.registerUpdateInterface(listener));
  return kcomFailure;
}

tResultCode FakeTable::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (iid == IID_IClosingListener) return comResultOf(closing.unregisterUpdateInterface(listener));
  if (iid == IID_ITableLayoutListener) return comResultOf(layout.unregisterUpdateInterface(listener));
  return kcomFailure;
}

void FakeTable::addField(unsigned id, const _GUID& guid, u32 code, const char* fieldName, const char* qualifier) {
  tField field{guid, {}, fieldName};
  field.type.type = code;
  field.type.qualifier = qualifier;
  // An existing field with the same number is replaced.
  fields[id] = field;
}

tResultCode FakeTable::addRecord(IRecord* record, int*, IRecord**) {
  CInterfacePtr<IPack> data;
  // Failing before either vector grows keeps the two in step: entry i of both describes the same
  // record.
  if (comFailed(record->getDataPack(&data))) return kcomFailure;
  added.push_back(data);
  CInterfacePtr<IUserInfo> user;
  // Counts as 1 only if the call succeeds and also yields a user.
  addedWithUser.push_back(scGetCurrentUserInfo(&user) && user ? 1 : 0);
  return kcomSuccess;
}

tResultCode FakeTable::getByGlobalID(_GUID guid, unsigned* fieldID, CXString* fieldName, tFieldType* type, unsigned*,
                                     int* found) {
  // Lets a test make the query itself fail, as opposed to a query that succeeds and finds nothing.
  if (failsQueries) return kcomFailure;
  const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.second.guid == guid; });
  *found = field != fields.end();
  if (*found) {
    if (fieldID) *fieldID = field->first;
    if (fieldName) *fieldName = field->second.name.c_str();
    if (type) *type = field->second.type;
  }
  return kcomSuccess;
}

tResultCode FakeTable::getGlobalID(unsigned fieldID, _GUID* guid, int* found) {
  const auto field = fields.find(fieldID);
  *found = field != fields.end();
  if (*found) *guid = field->second.guid;
  return kcomSuccess;
}

// Unlike getByGlobalID, an unknown identifier is a failure here, since there is no found flag to
// report it.
tResultCode FakeTable::getFieldProperties(_GUID guid, unsigned* fieldID, tFieldType* type, unsigned*, CXString*,
                                          unsigned*, CXString*, IPack** names, IPack**) {
  const auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.second.guid == guid; });
  if (field == fields.end()) return kcomFailure;
  if (fieldID) *fieldID = field->first;
  if (type) *type = field->second.type;
  if (names) {
    // The name goes into a new pack at index 0. If creating it fails, the field number and type
    // have already been written.
    if (comFailed(createRecPackInstance(names))) return kcomFailure;
    (*names)->putString(0, CXString(field->second.name.c_str()));
  }
  return kcomSuccess;
}

tResultCode FakeStringList::findEntryByName(const CXString& text, int* id, int* found) {
  const auto entry = std::find(entries.begin(), entries.end(), std::string(text.getCharBuf()));
  *found = entry != entries.end();
  // Entry numbers start at 1: the second of three texts has index 1 and number 2. With duplicates
  // the first one is found.
  if (*found) *id = int(entry - entries.begin()) + 1;
  return kcomSuccess;
}

// The size after appending equals the number findEntryByName computes for that position, so a
// fourth entry gets 4. Duplicates are not refused.
tResultCode FakeStringList::appendEntry(unsigned, const CXString* text, int* newID) {
  entries.push_back(text->getCharBuf());
  *newID = int(entries.size());
  return kcomSuccess;
}

// A null pack gives a record without data; if the record cannot be created, the result is a null
// pointer.
CInterfacePtr<IRecord> recordWith(IPack* data) {
  CInterfacePtr<IRecord> record;
  if (!comFailed(createRecordInstance(&record)) && data) record->putDataPack(data);
  return record;
}
