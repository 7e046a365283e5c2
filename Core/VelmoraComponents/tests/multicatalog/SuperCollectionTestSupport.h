// What the tests of the multi-catalog collection share: the user's session
// and the recording options store as the search preferences, catalogs made
// by the local catalog manager with named records of a sort-indexed text
// field (the record name), a sort-indexed integer field (the horizontal
// pixels) and a field without sort index (the caption), multi-catalog
// collections made by the manager (closed when the test ends) with a
// recorder of their events, and an engine collection that fails on request.

#ifndef VELMORACOMPONENTS_TESTS_SUPER_COLLECTION_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_SUPER_COLLECTION_TEST_SUPPORT_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ISuperCollection.h"
#include "RecordingOptionsStore.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "intf_IUpdateSource.h"
#include "multicatalog/SuperCollectionLocal.h"
#include "tables/LocalCatalogTestSupport.h"

// One record: its name and pixel count, none when empty or negative.
struct tAsset {
  const char* name;
  int pixels;
};

// An item as (catalog ID, record ID).
using tItem = std::pair<int, int>;

class FailingCollection;

class SuperCollectionTest : public LocalCatalogTest {
 protected:
  struct tCatalog {
    CInterfacePtr<IDatabaseClient> client;
    int id = 0;
    std::vector<int> records;
    // The item of the record at `index`.
    tItem item(size_t index) const { return {id, records.at(index)}; }
  };

  void SetUp() override;
  void TearDown() override;

  // A new catalog of the test's folder holding `assets` in that order.
  tCatalog newCatalog(const std::string& fileName, const std::vector<tAsset>& assets);
  // The thread's session of the test's user, from the first collection on.
  void startSession();
  // Runs `work` without the session: its user may not make catalogs or
  // records.
  void outsideSession(const std::function<void()>& work);
  // A collection of every record of the catalog's `table`, closed when
  // the test ends.
  CInterfacePtr<ICollectionClient> everythingOf(const tCatalog& catalog, const char* table = "AssetRecords");
  // A new collection of `table` from the manager, whose events `events`
  // records with the source named "list".
  CInterfacePtr<ISuperCollectionClient> newSuper(const char* table = "AssetRecords");
  // The same made by this program's own copy of the class, whose code and
  // per-thread flag of ignored catalog events the test reaches directly
  // (objectOf): the manager's object runs the module's copy. A test's
  // subclass may give its own object, which the collection then owns.
  CInterfacePtr<ISuperCollectionClient> newSuperHere(const char* table = "AssetRecords",
                                                     CSuperCollectionLocal* made = nullptr);
  // The engine collection behind a local collection.
  static CInterfacePtr<ICollection> engineCollectionOf(ICollectionClient* collection);
  // The in-process interface of the same object.
  static CInterfacePtr<ISuperCollection> engineSideOf(ISuperCollectionClient* super);
  // Adds every record of `catalog` as a member; the test fails otherwise.
  void addAll(ISuperCollectionClient* super, const tCatalog& catalog);
  // The same, keeping the member collection in `members`, where the test
  // can search it directly.
  void join(ISuperCollectionClient* super, const tCatalog& catalog);
  // The same through a collection whose searches the test holds or fails;
  // it outlives the lists.
  FailingCollection& joinWatched(ISuperCollectionClient* super, const tCatalog& catalog);
  // The items of the `members` collections, by catalog ID, then in each
  // collection's order.
  std::vector<tItem> memberItems();
  static std::vector<tItem> itemsOf(ISuperCollectionClient* super);
  static std::vector<tItem> itemsIn(const CStdVector<tItemIdentifier>& identifiers);
  // The items of `catalog` at the given record indexes.
  static std::vector<tItem> itemsAt(const tCatalog& catalog, const std::vector<size_t>& indexes);
  // Sets the resort limit of the registry.
  static void setSortLimit(unsigned limit);
  // The object behind a collection of newSuperHere, for its operations
  // that no interface offers.
  static CSuperCollectionLocal* objectOf(ISuperCollectionClient* super);

  // The test's user, whose rights a test may widen, and its information,
  // for a session of another thread.
  FakeUserContext& userContext() { return m_context; }
  FakeUserInfo& user() { return m_user; }

  RecordingOptionsStore options;
  EventRecorder events;
  std::map<int, CInterfacePtr<ICollection>> members;

 private:
  // Keeps the collection to be closed when the test ends and records its
  // events.
  void follow(ISuperCollectionClient* super);
  tCatalog newCatalogOutsideSession(const std::string& fileName, const std::vector<tAsset>& assets);

  FakeUserContext m_context{"U:{7}:ann"};
  FakeUserInfo m_user;
  std::unique_ptr<SessionScope> m_session;
  std::vector<CInterfacePtr<ISuperCollectionClient>> m_supers;
  std::vector<CInterfacePtr<ICollectionClient>> m_collections;
  std::vector<std::unique_ptr<FailingCollection>> m_watched;
};

// An engine collection over a real one that fails its item count, its
// identifiers, its searches or the registration of a listener of one
// interface when told to, and lets a test act before each search;
// everything else goes to the real collection, which also answers the
// engine's other interfaces of it.
class FailingCollection : public ICollection, public IUpdateSource {
 public:
  explicit FailingCollection(ICollection* real) : m_real(real) {}
  ~FailingCollection();
  FailingCollection(const FailingCollection&) = delete;
  FailingCollection& operator=(const FailingCollection&) = delete;

  bool failCount = false;
  bool failIDs = false;
  bool failSearches = false;
  // Runs on the searching thread before each search.
  std::function<void()> beforeSearch;
  // The listener interface whose registration fails (null: none).
  const _GUID* failListener = nullptr;

  // Listeners registered with the real collection through this one.
  size_t listeners() const { return m_registered.size(); }

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  tResultCode getCount(int32* count) override;
  tResultCode getIDs(int32 start, int32 count, IUnsortedIDList** ids) override;
  tResultCode findAll() override;
  tResultCode queryNew(IQuery* query) override;
  tResultCode queryIn(IQuery* query) override;
  tResultCode queryExtend(IQuery* query) override;

#define FAILING_COLLECTION_DECLARE(name, parameters, arguments) tResultCode name parameters override;
#define FAILING_COLLECTION_FORWARDS(X)                                                                            \
  X(addFilter, (const CXString& name, IQuery* query), (name, query))                                              \
  X(removeFilter, (const CXString& name), (name))                                                                 \
  X(setFreesorted, (), ())                                                                                        \
  X(setFreeSortDirection, (int32 direction), (direction))                                                         \
  X(setSorting, (const CStdVector<tSortFieldDescriptor>& descriptors), (descriptors))                             \
  X(getSorting, (int32 * mode, int32 * direction, CStdVector<tSortFieldDescriptor> * descriptors),                \
    (mode, direction, descriptors))                                                                               \
  X(countItemsWithValues, (const _GUID& field, int32* available, unsigned* count), (field, available, count))     \
  X(logUsage, (int32 recordID, tAssetUsage usage, const CXString* comment), (recordID, usage, comment))           \
  X(setUnsorted, (), ())                                                                                          \
  X(getPrincipalTableName, (CXString * name), (name))                                                             \
  X(getRecordByID, (int32 recordID, IIDList * fields, IRecord * *record), (recordID, fields, record))             \
  X(hasRecord, (int32 recordID, int32 * has), (recordID, has))                                                    \
  X(getRecords, (IIDList * recordIDs, IIDList * fields, IRecordBrowser * *browser), (recordIDs, fields, browser)) \
  X(addRecordByID, (int32 recordID, int32 * position, int32 * added), (recordID, position, added))                \
  X(addRecordsByID, (int32 * recordIDs, int32 count, int32 * added, IProgress * progress),                        \
    (recordIDs, count, added, progress))                                                                          \
  X(removeRecordsByID, (int32 * recordIDs, int32 count, int32 * removed), (recordIDs, count, removed))            \
  X(removeRecords, (int32 start, int32 count, int32 * removed), (start, count, removed))                          \
  X(moveRecord, (int32 from, int32 to), (from, to))                                                               \
  X(moveRecordByID, (int32 recordID, int32 to, int32 * from), (recordID, to, from))                               \
  X(getRecordPosition, (int32 recordID, int32 * position, int32 * found), (recordID, position, found))            \
  X(close, (), ())                                                                                                \
  X(clone, (ICollection * *copy), (copy))
  FAILING_COLLECTION_FORWARDS(FAILING_COLLECTION_DECLARE)
#undef FAILING_COLLECTION_DECLARE

 private:
  // Runs the test's step; whether the search goes ahead.
  bool searched();

  CInterfacePtr<ICollection> m_real;
  u32 m_count = 0;
  std::vector<std::pair<_GUID, IUnknown*>> m_registered;
};

#endif  // VELMORACOMPONENTS_TESTS_SUPER_COLLECTION_TEST_SUPPORT_H
