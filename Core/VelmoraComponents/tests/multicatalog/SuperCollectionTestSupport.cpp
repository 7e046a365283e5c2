// The shared fixture of the multi-catalog collection's tests
// (SuperCollectionTestSupport.h).

#include "multicatalog/SuperCollectionTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "CPrefs.h"
#include "CVelmora.h"
#include "FieldIdentifiers.h"
#include "IGetBaseObject.h"
#include "IIDList.h"
#include "IQuery.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionLocal.h"

namespace {

ORVAN_OFFSETOF_BEGIN
long long sourceOf(ISuperCollectionClient* super) {
  // Steps back from the interface member to the start of the object around it. With the member
  // 0x40 bytes in, an interface at 0x1040 gives 0x1000. This holds only while `super` points at
  // that very member of a CSuperCollectionLocal.
  return reinterpret_cast<long long>(reinterpret_cast<char*>(super) -
                                     offsetof(CSuperCollectionLocal, m_xISuperCollectionClient));
}
ORVAN_OFFSETOF_END

// The single object of an in-process client, as `iid`.
template <class Interface>
CInterfacePtr<Interface> baseObjectAs(IUnknown* client, const _GUID& iid) {
  CInterfacePtr<IGetBaseObject> base;
  CInterfacePtr<IUnknown> object;
  CInterfacePtr<Interface> wanted;
  // A failed EXPECT records the failure but does not stop the helper, hence the null checks below.
  // On failure the caller gets a null pointer.
  EXPECT_EQ(kcomSuccess, client->QueryInterface(IID_IGetBaseObject, reinterpret_cast<void**>(&base)));
  if (!base) return wanted;
  EXPECT_EQ(kcomSuccess, base->getSingleObject(&object));
  if (object) {
    EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&wanted)));
  }
  return wanted;
}

}  // namespace

void SuperCollectionTest::SetUp() {
  LocalCatalogTest::SetUp();
  m_user.setIUserContext(&m_context);
  options.keepSorted = 1;
  // The global keeps a plain pointer to a member of this fixture, so TearDown must reset it before
  // the fixture goes away.
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&options);
}

void SuperCollectionTest::TearDown() {
  for (auto& super : m_supers) {
    // Listeners come off before close(), so these two registrations add nothing to `events` while
    // the lists shut down.
    stopListening(super, IID_ICollectionListener, events);
    stopListening(super, IID_IClosingListener, events);
    super->close();
  }
  // The lists must let go before the watched collections are destroyed: FailingCollection does not
  // delete itself on its last Release, and its destructor expects a count of 0.
  m_supers.clear();
  m_watched.clear();
  members.clear();
  // An engine collection closed by its list no longer tells its local
  // client about the catalog's closing, so the clients are closed here.
  for (auto& collection : m_collections) collection->close();
  m_collections.clear();
  CVelmora::g_pIOptionsMgr = nullptr;
  m_session.reset();
  LocalCatalogTest::TearDown();
}

SuperCollectionTest::tCatalog SuperCollectionTest::newCatalog(const std::string& fileName,
                                                              const std::vector<tAsset>& assets) {
  tCatalog made;
  // The lambda captures by reference, which works because outsideSession runs it before returning.
  outsideSession([&] { made = newCatalogOutsideSession(fileName, assets); });
  return made;
}

void SuperCollectionTest::outsideSession(const std::function<void()>& work) {
  // Only a session that was running is started again, so a catalog made before the first list
  // leaves the thread without one.
  const bool inSession = m_session != nullptr;
  m_session.reset();
  work();
  if (inSession) startSession();
}

void SuperCollectionTest::startSession() {
  // A running session is kept, so repeated calls do nothing.
  if (!m_session) m_session = std::make_unique<SessionScope>(&m_user);
}

SuperCollectionTest::tCatalog SuperCollectionTest::newCatalogOutsideSession(const std::string& fileName,
                                                                            const std::vector<tAsset>& assets) {
  tCatalog made;
  made.client = newLocalCatalog(fileName);
  EXPECT_TRUE(made.client);
  // The caller then gets a catalog with a null client, ID 0 and no records.
  if (!made.client) return made;
  EXPECT_EQ(kcomSuccess, made.client->getID(&made.id));
  CInterfacePtr<ITable> records = engineTableOf(made.client);
  const unsigned name = fieldID(records, g_fidRecordName), pixels = fieldID(records, g_fidPixelX);
  for (const tAsset& asset : assets) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    // An empty name or a negative count leaves the field unset, while 0 is stored: {"", -1} sets
    // neither field, {"a", 0} sets both. The name is dereferenced and so must not be null.
    if (*asset.name) {
      EXPECT_EQ(kcomSuccess, record->putString(name, CXString(asset.name)));
    }
    if (asset.pixels >= 0) {
      EXPECT_EQ(kcomSuccess, record->putInteger(pixels, asset.pixels));
    }
    int id = 0;
    EXPECT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
    // One ID is pushed per asset even after a failed add, so item(i) keeps matching assets[i].
    made.records.push_back(id);
  }
  return made;
}

CInterfacePtr<ICollectionClient> SuperCollectionTest::everythingOf(const tCatalog& catalog, const char* table) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<ICollectionClient> collection;
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  EXPECT_EQ(kcomSuccess, query->setTable(table));
  EXPECT_EQ(kcomSuccess, query->setSpecial(kQueryFindAll));
  EXPECT_EQ(kcomSuccess, catalog.client->createCollection(query, &collection)) << takeError();
  if (collection) {
    EXPECT_EQ(kcomSuccess, collection->findAll());
    // The fixture holds its own reference, so the collection stays open until TearDown even if the
    // caller drops the result at once, as addAll does.
    m_collections.push_back(collection);
  }
  return collection;
}

CInterfacePtr<ISuperCollectionClient> SuperCollectionTest::newSuper(const char* table) {
  startSession();
  CInterfacePtr<ISuperCollectionClient> super;
  EXPECT_EQ(kcomSuccess, manager->createSuperCollection(CXString(table), &super)) << takeError();
  if (super) follow(super);
  return super;
}

CInterfacePtr<ISuperCollectionClient> SuperCollectionTest::newSuperHere(const char* table, CSuperCollectionLocal* made) {
  startSession();
  CInterfacePtr<ISuperCollectionClient> super;
  if (!made) made = new CSuperCollectionLocal;
  EXPECT_EQ(1, made->initialize(CXString(table))) << takeError();
  EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_ISuperCollectionClient, reinterpret_cast<void**>(&super)));
  // Gives up the creator's reference only after `super` has taken its own; the other way round the
  // object could be gone before the query. A caller that passed `made` must not release or delete
  // it.
  made->ExternalRelease();
  if (super) follow(super);
  return super;
}

void SuperCollectionTest::follow(ISuperCollectionClient* super) {
  m_supers.emplace_back(super);
  // The name is tied to the object's address and set before listening starts. Every followed list
  // gets the same name, so events of two lists in one test are not told apart by it.
  events.name(sourceOf(super), "list");
  listen(super, IID_ICollectionListener, events);
  listen(super, IID_IClosingListener, events);
}

CSuperCollectionLocal* SuperCollectionTest::objectOf(ISuperCollectionClient* super) {
  // The pointer is borrowed: no reference is added, so the caller must keep `super` while using
  // it.
  return reinterpret_cast<CSuperCollectionLocal*>(sourceOf(super));
}

CInterfacePtr<ICollection> SuperCollectionTest::engineCollectionOf(ICollectionClient* collection) {
  return baseObjectAs<ICollection>(collection, IID_ICollection);
}

CInterfacePtr<ISuperCollection> SuperCollectionTest::engineSideOf(ISuperCollectionClient* super) {
  return baseObjectAs<ISuperCollection>(super, IID_ISuperCollection);
}

void SuperCollectionTest::addAll(ISuperCollectionClient* super, const tCatalog& catalog) {
  CInterfacePtr<ICollectionClient> collection = everythingOf(catalog);
  EXPECT_EQ(kcomSuccess, super->addCatalog(catalog.client, collection)) << takeError();
}

void SuperCollectionTest::join(ISuperCollectionClient* super, const tCatalog& catalog) {
  CInterfacePtr<ICollectionClient> collection = everythingOf(catalog);
  EXPECT_EQ(kcomSuccess, super->addCatalog(catalog.client, collection)) << takeError();
  // Keyed by catalog ID, so joining the same catalog again replaces the earlier entry.
  members[catalog.id] = engineCollectionOf(collection);
}

FailingCollection& SuperCollectionTest::joinWatched(ISuperCollectionClient* super, const tCatalog& catalog) {
  CInterfacePtr<ICollection> real = engineCollectionOf(everythingOf(catalog));
  // Held through unique_ptr, so the object keeps its address as the vector grows, and the returned
  // reference stays valid until TearDown.
  m_watched.push_back(std::make_unique<FailingCollection>(real));
  // The wrapper is an engine collection without a local client, so it is added through the
  // in-process interface.
  EXPECT_EQ(kcomSuccess, engineSideOf(super)->addCatalog(engineOf(catalog.client), m_watched.back().get()))
      << takeError();
  // The real collection is stored, not the wrapper, so memberItems still works while failCount or
  // failIDs is set.
  members[catalog.id] = real;
  return *m_watched.back();
}

std::vector<tItem> SuperCollectionTest::memberItems() {
  std::vector<tItem> items;
  // The map runs in ascending key order: catalog 3 with records 5, 2 and catalog 7 with record 1
  // give (3,5), (3,2), (7,1).
  for (const auto& [catalogID, collection] : members) {
    int32 count = 0, got = 0;
    EXPECT_EQ(kcomSuccess, collection->getCount(&count));
    if (count == 0) continue;
    CInterfacePtr<IUnsortedIDList> ids;
    std::vector<int32> records(size_t(count), 0);
    EXPECT_EQ(kcomSuccess, collection->getIDs(0, count, &ids));
    if (!ids) continue;
    EXPECT_EQ(kcomSuccess, ids->getIDs(0, count, records.data(), &got));
    for (int32 i = 0; i < got; ++i) items.emplace_back(catalogID, records[size_t(i)]);
  }
  return items;
}

std::vector<tItem> SuperCollectionTest::itemsOf(ISuperCollectionClient* super) {
  CStdVector<tItemIdentifier> found;
  // The largest signed 32-bit count asks for the whole list without fetching its size first.
  EXPECT_EQ(kcomSuccess, super->getItemIdentifiers(0, 0x7FFFFFFF, &found));
  return itemsIn(found);
}

std::vector<tItem> SuperCollectionTest::itemsIn(const CStdVector<tItemIdentifier>& identifiers) {
  std::vector<tItem> items;
  for (unsigned i = 0; i < identifiers.size(); ++i) {
    tItemIdentifier item{};
    identifiers.get(i, &item);
    items.emplace_back(item.catalogID, item.recordID);
  }
  return items;
}

std::vector<tItem> SuperCollectionTest::itemsAt(const tCatalog& catalog, const std::vector<size_t>& indexes) {
  std::vector<tItem> items;
  // Order and repeats of `indexes` are kept; an index past the last record throws from at().
  for (size_t index : indexes) items.push_back(catalog.item(index));
  return items;
}

void SuperCollectionTest::setSortLimit(unsigned limit) {
  const char* key = nullptr;
  // A failed ASSERT leaves only this helper, not the calling test, and keeps a null key from being
  // used below.
  ASSERT_EQ(1, CPrefs::getConfigInfo("ResortCollectionBarrier", &key, nullptr, nullptr));
  ASSERT_EQ(1, CPrefs().setPrefInteger(key, limit));
}

// ---- The failing collection

FailingCollection::~FailingCollection() { EXPECT_EQ(0u, m_count) << "a collection is still held"; }

tResultCode FailingCollection::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // IUnknown and ICollection get the same address, as COM identity requires. IUpdateSource is
  // answered here too, so that registrations pass through this object.
  if (iid == IID_IUnknown || iid == IID_ICollection) *out = static_cast<ICollection*>(this);
  if (iid == IID_IUpdateSource) *out = static_cast<IUpdateSource*>(this);
  // Other interfaces come from the real collection, and their references are not counted in
  // m_count.
  if (!*out) return m_real->QueryInterface(iid, out);
  AddRef();
  return kcomSuccess;
}

tResultCode FailingCollection::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  CInterfacePtr<IUpdateSource> real;
  if ((failListener && iid == *failListener) ||
      comFailed(m_real->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&real)))) {
    return kcomFailure;
  }
  const tResultCode result = real->registerUpdateInterface(iid, listener);
  // Only successful registrations count towards listeners(). The listener is stored as a plain
  // pointer, without a reference.
  if (!comFailed(result)) m_registered.emplace_back(iid, listener);
  return result;
}

tResultCode FailingCollection::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  CInterfacePtr<IUpdateSource> real;
  if (comFailed(m_real->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&real)))) return kcomFailure;
  for (auto it = m_registered.begin(); it != m_registered.end(); ++it) {
    if (it->first == iid && it->second == listener) {
      m_registered.erase(it);
      // One call removes one entry, so a pair registered twice stays listed once. Leaving the loop
      // also matters because erase invalidates the iterator.
      break;
    }
  }
  return real->unregisterUpdateInterface(iid, listener);
}

tResultCode FailingCollection::getCount(int32* count) { return failCount ? kcomFailure : m_real->getCount(count); }

tResultCode FailingCollection::getIDs(int32 start, int32 count, IUnsortedIDList** ids) {
  return failIDs ? kcomFailure : m_real->getIDs(start, count, ids);
}

tResultCode FailingCollection::findAll() { return searched() ? m_real->findAll() : kcomFailure; }
tResultCode FailingCollection::queryNew(IQuery* query) { return searched() ? m_real->queryNew(query) : kcomFailure; }
tResultCode FailingCollection::queryIn(IQuery* query) { return searched() ? m_real->queryIn(query) : kcomFailure; }
tResultCode FailingCollection::queryExtend(IQuery* query) {
  return searched() ? m_real->queryExtend(query) : kcomFailure;
}

bool FailingCollection::searched() {
  // The step runs before the flag is read, so it can set failSearches and fail the very search
  // that called it. A step that blocks holds that search back.
  if (beforeSearch) beforeSearch();
  return !failSearches;
}

// Parameters and arguments arrive with their own parentheses, so (setUnsorted, (), ()) becomes a
// method that returns m_real->setUnsorted ().
#define FAILING_COLLECTION_FORWARD(name, parameters, arguments) \
  tResultCode FailingCollection::name parameters { return m_real->name arguments; }
// The same list declares these methods in the class, so an entry added there is both declared and
// defined.
FAILING_COLLECTION_FORWARDS(FAILING_COLLECTION_FORWARD)
#undef FAILING_COLLECTION_FORWARD
