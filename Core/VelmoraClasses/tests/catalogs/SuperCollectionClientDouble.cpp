// The recording multi-catalog collection component of the tests.

#include "catalogs/SuperCollectionClientDouble.h"

#include <algorithm>

#include "CXString.h"
#include "IDatabaseClient.h"
#include "IPack.h"
#include "IQuery.h"
#include "TestStrings.h"
#include "support/VectorContents.h"
#include "comsComponentsFactory.h"

namespace {

bool listed(const std::vector<tItemIdentifier>& identifiers, const tItemIdentifier& wanted) {
  return std::find(identifiers.begin(), identifiers.end(), wanted) != identifiers.end();
}

}  // namespace

std::vector<tItemIdentifier> identifierRun(int catalogID, int first, int count) {
  std::vector<tItemIdentifier> run;
  for (int index = 0; index < count; ++index) run.push_back({catalogID, first + index});
  return run;
}

CInterfacePtr<SuperCollectionClientDouble> SuperCollectionClientDouble::make() {
  SuperCollectionClientDouble* const made = new SuperCollectionClientDouble;
  CInterfacePtr<SuperCollectionClientDouble> held(made);
  made->Release();
  return held;
}

tResultCode SuperCollectionClientDouble::QueryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_ISuperCollectionClient) {
    *out = static_cast<ISuperCollectionClient*>(this);
  } else if (iid == IID_IUpdateSource) {
    *out = static_cast<IUpdateSource*>(this);
  } else {
    *out = nullptr;
    return kcomNoInterface;
  }
  AddRef();
  return kcomSuccess;
}

u32 SuperCollectionClientDouble::Release() {
  const u32 left = --m_count;
  if (left == 0) delete this;
  return left;
}

bool SuperCollectionClientDouble::fails(const char* name) {
  tally(name);
  return failing.count(name) != 0;
}

// ---- Channels

CUpdateSource* SuperCollectionClientDouble::channelOf(const _GUID& iid) {
  if (iid == IID_ICollectionListener) return &m_collectionChannel;
  if (iid == IID_IClosingListener) return &m_closingChannel;
  return nullptr;
}

tResultCode SuperCollectionClientDouble::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  CUpdateSource* const channel = channelOf(iid);
  return !channel || channel->registerUpdateInterface(listener) ? kcomSuccess : kcomFailure;
}

tResultCode SuperCollectionClientDouble::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  CUpdateSource* const channel = channelOf(iid);
  if (channel) channel->unregisterUpdateInterface(listener);
  return kcomSuccess;
}

int SuperCollectionClientDouble::listeners(const _GUID& iid) {
  CUpdateSource* const channel = channelOf(iid);
  return channel ? channel->countUpdateInterfaces() : 0;
}

void SuperCollectionClientDouble::fireItemAdded(int catalogID, int itemID, int position) {
  m_collectionChannel.notifyCollectionItemAdded(this, catalogID, itemID, position);
}

void SuperCollectionClientDouble::fireItemUpdated(int catalogID, int itemID, int oldPosition, int newPosition) {
  m_collectionChannel.notifyCollectionItemUpdated(this, catalogID, itemID, oldPosition, newPosition, 0,
                                                  CStdSet<_GUID>());
}

void SuperCollectionClientDouble::fireItemDeleted(int catalogID, int itemID, int position) {
  m_collectionChannel.notifyCollectionItemDeleted(this, catalogID, itemID, position);
}

void SuperCollectionClientDouble::fireContentChanged(int count) {
  m_collectionChannel.notifyCollectionContentChanged(this, -1, count);
}

void SuperCollectionClientDouble::fireSortingChanged() {
  CStdVector<tSortFieldDescriptor> fields;
  for (const tSortFieldDescriptor& field : sortFields) fields.add(field);
  m_collectionChannel.notifyCollectionSortingChanged(this, -1, sortMode, sortDirection, fields);
}

void SuperCollectionClientDouble::fireCatalogAdded(int catalogID) {
  m_collectionChannel.notifyCollectionCatalogAdded(this, catalogID);
}

void SuperCollectionClientDouble::fireCatalogRemoved(int catalogID) {
  m_collectionChannel.notifyCollectionCatalogRemoved(this, catalogID);
}

void SuperCollectionClientDouble::fireClosed(int catalogID) { m_closingChannel.notifyHasClosed(this, catalogID); }

// ---- Lifecycle and sets

tResultCode SuperCollectionClientDouble::close() {
  if (fails("close")) return kcomFailure;
  closed = true;
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::save(const CXString&, int, unsigned int, IPack** setPack) {
  return fails("save") ? kcomFailure : createRecPackInstance(setPack);
}

tResultCode SuperCollectionClientDouble::load(const CXString&) { return fails("load") ? kcomFailure : kcomSuccess; }

// ---- Catalogs

tResultCode SuperCollectionClientDouble::addCatalog(IDatabaseClient* catalog, ICollectionClient*) {
  int id = 0;
  if (fails("addCatalog") || comFailed(catalog->getID(&id))) return kcomFailure;
  catalogs.push_back(id);
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::removeCatalog(int catalogID) {
  if (fails("removeCatalog")) return kcomFailure;
  catalogs.erase(std::remove(catalogs.begin(), catalogs.end(), catalogID), catalogs.end());
  std::erase_if(items, [&](const tItemIdentifier& item) { return item.catalogID == catalogID; });
  return kcomSuccess;
}

// ---- The list

tResultCode SuperCollectionClientDouble::countItems(unsigned int* count) {
  if (fails("countItems")) return kcomFailure;
  *count = unsigned(items.size());
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::getItemIdentifiers(unsigned int start, unsigned int count,
                                                            CStdVector<tItemIdentifier>* identifiers) {
  if (fails("getItemIdentifiers")) return kcomFailure;
  identifiers->clear();
  for (size_t position = start; position < items.size() && position - start < count; ++position)
    identifiers->add(items[position]);
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::moveItem(unsigned int from, unsigned int to) {
  if (fails("moveItem") || from >= items.size() || to >= items.size()) return kcomFailure;
  const tItemIdentifier moved = items[from];
  items.erase(items.begin() + from);
  items.insert(items.begin() + to, moved);
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::addItem(int catalogID, int itemID, unsigned int* position) {
  if (fails("addItem")) return kcomFailure;
  items.push_back({catalogID, itemID});
  *position = unsigned(items.size() - 1);
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::addItems(CStdVector<tItemIdentifier>& identifiers, IProgress*) {
  if (fails("addItems")) return kcomFailure;
  for (const tItemIdentifier& identifier : contentsOf(identifiers)) items.push_back(identifier);
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::removeItem(int catalogID, int itemID, int* position) {
  if (fails("removeItem")) return kcomFailure;
  const auto found = std::find(items.begin(), items.end(), tItemIdentifier{catalogID, itemID});
  *position = found == items.end() ? -1 : int(found - items.begin());
  if (found != items.end()) items.erase(found);
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::removeItems(const CStdVector<tItemIdentifier>& identifiers) {
  if (fails("removeItems")) return kcomFailure;
  const std::vector<tItemIdentifier> removed = contentsOf(identifiers);
  std::erase_if(items, [&](const tItemIdentifier& item) { return listed(removed, item); });
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::cloneItemIDs(ISuperCollectionClient* source) {
  unsigned count = 0;
  CStdVector<tItemIdentifier> copied;
  if (fails("cloneItemIDs") || comFailed(source->countItems(&count)) ||
      comFailed(source->getItemIdentifiers(0, count, &copied)))
    return kcomFailure;
  items = contentsOf(copied);
  return kcomSuccess;
}

// ---- Values and statistics

tResultCode SuperCollectionClientDouble::getItemFieldValues(CStdVector<tItemIdentifier>* identifiers,
                                                            const CStdSet<_GUID>&, IPack** values) {
  if (fails("getItemFieldValues")) return kcomFailure;
  fieldValueItems = contentsOf(*identifiers);
  return createRecPackInstance(values);
}

// Day `day` counts `start` + `day` items.
tResultCode SuperCollectionClientDouble::getDailyStatistics(const _GUID&, unsigned int start, unsigned int* counts,
                                                            unsigned int dayCount) {
  if (fails("getDailyStatistics")) return kcomFailure;
  for (unsigned day = 0; day < dayCount; ++day) counts[day] = start + day;
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::getItemFieldsWithStatistics(const CStdSet<_GUID>&, const CXString&,
                                                                     CStdPtrVector<IPack*>* ranges) {
  if (fails("getItemFieldsWithStatistics")) return kcomFailure;
  return answerStatistics(ranges);
}

tResultCode SuperCollectionClientDouble::getItemFieldStatistics(IPack* range, CStdPtrVector<IPack*>* ranges) {
  if (fails("getItemFieldStatistics")) return kcomFailure;
  statisticsAsked = range;
  return answerStatistics(ranges);
}

tResultCode SuperCollectionClientDouble::answerStatistics(CStdPtrVector<IPack*>* ranges) {
  for (IPack* range : statisticsRanges)
    if (!ranges->add(range)) return kcomFailure;
  return kcomSuccess;
}

// ---- Sorting

tResultCode SuperCollectionClientDouble::setSortDirection(int direction) {
  if (fails("setSortDirection")) return kcomFailure;
  sortDirection = direction;
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::setSorting(const _GUID& field, IProgress*) {
  if (fails("setSorting")) return kcomFailure;
  sortMode = 1;
  sortFields = {{field, sortDirection}};
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::setFreesorted() {
  if (fails("setFreesorted")) return kcomFailure;
  sortMode = 2;
  sortFields.clear();
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::getSorting(int* mode, _GUID* field, int* direction) {
  if (fails("getSorting")) return kcomFailure;
  *mode = sortMode;
  *field = sortFields.empty() ? _GUID{} : sortFields.front().field;
  *direction = sortDirection;
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::setSorting(const CStdVector<tSortFieldDescriptor>& fields, IProgress*) {
  if (fails("setSorting")) return kcomFailure;
  sortMode = 1;
  sortFields.clear();
  for (unsigned index = 0; index < fields.size(); ++index) {
    tSortFieldDescriptor field = {};
    fields.get(index, &field);
    sortFields.push_back(field);
  }
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::getSorting(int* mode, int* direction,
                                                    CStdVector<tSortFieldDescriptor>* fields) {
  if (fails("getSorting")) return kcomFailure;
  *mode = sortMode;
  *direction = sortDirection;
  fields->clear();
  for (const tSortFieldDescriptor& field : sortFields) fields->add(field);
  return kcomSuccess;
}

// ---- Searching

void SuperCollectionClientDouble::search(int combine) {
  lastCombine = combine;
  if (combine == 1) {
    std::erase_if(items, [&](const tItemIdentifier& item) { return !listed(matches, item); });
  } else if (combine == 2) {
    for (const tItemIdentifier& match : matches) {
      if (!listed(items, match)) items.push_back(match);
    }
  } else {
    items = matches;
  }
}

tResultCode SuperCollectionClientDouble::find(const CStdPtrMap<int, IQuery*>& queries, tQueryCombine combine) {
  if (fails("find")) return kcomFailure;
  CStdSet<int> ids;
  queries.getKeys(&ids);
  lastQueryCatalogs.clear();
  CStdSet<int>::CIterator it;
  ids.iterator(&it);
  int id = 0;
  while (it.next(&id)) lastQueryCatalogs.push_back(id);
  search(combine);
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::find(const CXString& sourceTable, const CStdVector<tItemIdentifier>&,
                                              const CXString& recordFilterName,
                                              const CStdPtrMap<int, IQuery*>& queries) {
  if (find(queries, 0) != kcomSuccess) return kcomFailure;
  lastCombine = -1;
  lastSourceTable = utf8Of(sourceTable);
  lastRecordFilter = utf8Of(recordFilterName);
  return kcomSuccess;
}

tResultCode SuperCollectionClientDouble::findAll() {
  if (fails("findAll")) return kcomFailure;
  search(0);
  lastCombine = -1;
  return kcomSuccess;
}
