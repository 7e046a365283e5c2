// The in-process multi-catalog collection: its parts and preferences, its
// member catalogs and its closing.

#include <gtest/gtest.h>

#include "CVelmora.h"
#include "FieldIdentifiers.h"
#include "IGetBaseObject.h"
#include "INotifyOptionsMgr.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "intf_IItemListener.h"
#include "intf_INotifyIdle.h"
#include "multicatalog/SuperCollectionTestSupport.h"

namespace {

// A collection proxy of a remote catalog: its single object is its target,
// which is no engine collection.
class CollectionProxyDouble : public ICollectionClient, public IGetBaseObject {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_ICollectionClient) *out = static_cast<ICollectionClient*>(this);
    if (iid == IID_IGetBaseObject) *out = static_cast<IGetBaseObject*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode getSingleObject(IUnknown** object) override {
    *object = static_cast<ICollectionClient*>(this);
    return kcomSuccess;
  }
#define COLLECTION_PROXY_LEAVES_OUT(name, parameters, arguments) \
  tResultCode name parameters override { return kcomNotImplemented; }
  ICOLLECTIONCLIENT_OPERATIONS(COLLECTION_PROXY_LEAVES_OUT)
#undef COLLECTION_PROXY_LEAVES_OUT
};

class SuperCollectionLocalTest : public SuperCollectionTest {
 protected:
  void SetUp() override {
    SuperCollectionTest::SetUp();
    two = newCatalog("Two.vkf", {{"Bravo", 10}, {"Alpha", 20}});
    three = newCatalog("Three.vkf", {{"Echo", 5}, {"Charlie", -1}, {"Delta", 5}});
  }

  tCatalog two, three;
};

TEST_F(SuperCollectionLocalTest, AnswersItsNineInterfacesAndHandsOutItsInProcessPart) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  ASSERT_TRUE(super);
  for (const _GUID* iid :
       {&IID_ISuperCollection, &IID_ISuperCollectionClient, &IID_IClosingListener, &IID_ICollectionListener,
        &IID_IItemListener, &IID_INotifyIdle, &IID_IUpdateSource, &IID_INotifyPrefsChanged, &IID_IGetBaseObject}) {
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(kcomSuccess, super->QueryInterface(*iid, reinterpret_cast<void**>(&part)));
  }
  CInterfacePtr<ISuperCollection> engine = engineSideOf(super);
  CInterfacePtr<ISuperCollection> asked;
  ASSERT_EQ(kcomSuccess, super->QueryInterface(IID_ISuperCollection, reinterpret_cast<void**>(&asked)));
  EXPECT_EQ(static_cast<ISuperCollection*>(asked), static_cast<ISuperCollection*>(engine));

  CInterfacePtr<IUpdateSource> updates;
  ASSERT_EQ(kcomSuccess, super->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&updates)));
  EXPECT_EQ(kcomFailure, updates->registerUpdateInterface(IID_IItemListener, static_cast<IClosingListener*>(&events)));
}

TEST_F(SuperCollectionLocalTest, ReadsTheDefaultSortFromTheSearchPreferences) {
  options.sortAfterOpen = 1;
  options.sortField = CXString(g_fidPixelX).getCharBuf();
  options.sortDescending = 1;
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  int mode = 0, direction = -1;
  CStdVector<tSortFieldDescriptor> fields;
  ASSERT_EQ(kcomSuccess, super->getSorting(&mode, &direction, &fields));
  EXPECT_EQ(1, mode);
  EXPECT_EQ(0, direction);
  ASSERT_EQ(1u, fields.size());
  tSortFieldDescriptor first{};
  fields.get(0, &first);
  EXPECT_EQ(g_fidPixelX, first.field);
  EXPECT_EQ(1, first.direction);
  // Registered for preference changes under the search options' path.
  EXPECT_EQ(std::vector<std::string>{"listen SSea"}, options.events);
}

// Whether a sorted list stays sorted when a catalog of two items is added:
// the keep-sorted flag and the sort limit come from the preferences, but
// not for categories.
struct tKeepCase {
  const char* name;
  const char* table;
  int keepSorted;
  int limit;  // -1: not set
  int mode;
};

std::ostream& operator<<(std::ostream& os, const tKeepCase& c) { return os << c.name; }

const tKeepCase kKeepCases[] = {
    {"Kept", "AssetRecords", 1, -1, 1},
    {"NotKept", "AssetRecords", 0, -1, 2},
    {"OverTheLimit", "AssetRecords", 1, 1, 2},
    {"LimitZeroIsNone", "AssetRecords", 1, 0, 1},
    {"CategoriesAlwaysKept", "Categories", 0, 1, 1},
};

class SuperCollectionKeepSorted : public SuperCollectionLocalTest, public testing::WithParamInterface<tKeepCase> {};

TEST_P(SuperCollectionKeepSorted, FollowsThePreferences) {
  const tKeepCase& c = GetParam();
  setProduct("VelmoraComponentsTests");
  const PrefsRegistry registry;
  if (c.limit >= 0) setSortLimit(unsigned(c.limit));
  options.keepSorted = c.keepSorted;
  options.sortAfterOpen = 1;
  const bool categories = std::string(c.table) == "Categories";
  options.sortField = CXString(categories ? g_fidCategoryName : g_fidRecordName).getCharBuf();
  CInterfacePtr<ISuperCollectionClient> super = newSuper(c.table);
  CInterfacePtr<ICollectionClient> collection = everythingOf(two, c.table);
  ASSERT_EQ(kcomSuccess, super->addCatalog(two.client, collection)) << takeError();
  int mode = 0;
  ASSERT_EQ(kcomSuccess, super->getSorting(&mode, static_cast<int*>(nullptr), nullptr));
  EXPECT_EQ(c.mode, mode);
}

INSTANTIATE_TEST_SUITE_P(Preferences, SuperCollectionKeepSorted, testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SuperCollectionLocalTest, APreferenceChangeIsReadAgain) {
  options.sortAfterOpen = 1;
  options.sortField = CXString(g_fidRecordName).getCharBuf();
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  options.keepSorted = 0;
  CInterfacePtr<INotifyPrefsChanged> changes;
  ASSERT_EQ(kcomSuccess, super->QueryInterface(IID_INotifyPrefsChanged, reinterpret_cast<void**>(&changes)));
  ASSERT_EQ(kcomSuccess, changes->preferencesChanged(CXString("SSea"), CXString("SSea")));
  addAll(super, two);
  int mode = 0;
  ASSERT_EQ(kcomSuccess, super->getSorting(&mode, static_cast<int*>(nullptr), nullptr));
  EXPECT_EQ(2, mode);
}

// ---- Members

TEST_F(SuperCollectionLocalTest, ACatalogsItemsFollowThoseOfTheOthersAndAreAnnouncedOnce) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  addAll(super, two);
  events.take();
  addAll(super, three);
  std::vector<tItem> expected = itemsAt(two, {0, 1});
  for (const tItem& item : itemsAt(three, {0, 1, 2})) expected.push_back(item);
  EXPECT_EQ(expected, itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 5"}, events.take());
  // An empty catalog adds nothing and announces nothing.
  addAll(super, newCatalog("Empty.vkf", {}));
  EXPECT_EQ(expected, itemsOf(super));
  EXPECT_TRUE(events.take().empty());
}

TEST_F(SuperCollectionLocalTest, RefusedMembersLeaveTheListAsItWas) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  addAll(super, two);
  events.take();
  const std::vector<tItem> before = itemsOf(super);
  CollectionProxyDouble proxy;
  struct tRefusal {
    const char* name;
    ICollectionClient* collection;
    unsigned error;
  };
  const tRefusal refusals[] = {
      {"other table", everythingOf(three, "Categories"), 6},
      {"member already", everythingOf(two), 0},
      {"proxy", &proxy, 6},
  };
  for (const tRefusal& r : refusals) {
    const IDatabaseClient* catalog = r.error == 0 ? two.client : three.client;
    EXPECT_EQ(kcomFailure, super->addCatalog(const_cast<IDatabaseClient*>(catalog), r.collection)) << r.name;
    EXPECT_EQ(r.error, takeError()) << r.name;
    EXPECT_EQ(before, itemsOf(super)) << r.name;
  }
  EXPECT_EQ(kcomFailure, super->removeCatalog(three.id));
  EXPECT_EQ(0u, takeError());
  EXPECT_TRUE(events.take().empty());
}

TEST_F(SuperCollectionLocalTest, RemovingACatalogTakesOutExactlyItsItems) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  addAll(super, three);
  addAll(super, two);
  events.take();
  ASSERT_EQ(kcomSuccess, super->removeCatalog(three.id)) << takeError();
  EXPECT_EQ(itemsAt(two, {0, 1}), itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 2"}, events.take());
}

TEST_F(SuperCollectionLocalTest, AMemberThatClosesLeavesTheList) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  CInterfacePtr<ICollectionClient> member = everythingOf(two);
  ASSERT_EQ(kcomSuccess, super->addCatalog(two.client, member));
  addAll(super, three);
  events.take();
  // The catalog's closing closes its collections.
  ASSERT_EQ(kcomSuccess, two.client->close());
  EXPECT_EQ(itemsAt(three, {0, 1, 2}), itemsOf(super));
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 3"}, events.take());
}

// ---- Closing

TEST_F(SuperCollectionLocalTest, CloseDetachesEveryMemberAndAnnouncesEachTime) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  CInterfacePtr<ICollectionClient> client = everythingOf(two);
  FailingCollection watched(engineCollectionOf(client));
  ASSERT_EQ(kcomSuccess, engineSideOf(super)->addCatalog(engineOf(two.client), &watched)) << takeError();
  addAll(super, three);
  EXPECT_EQ(3u, watched.listeners());
  events.take();
  // The members' own closing is no news while the list closes.
  ASSERT_EQ(kcomSuccess, super->close());
  EXPECT_EQ(std::vector<std::string>{"hasClosed list -1"}, events.take());
  EXPECT_EQ(0u, watched.listeners());
  EXPECT_TRUE(itemsOf(super).empty());
  // A record added to a former member reaches nobody here.
  outsideSession([&] { addAsset(engineTableOf(three.client), "Foxtrot"); });
  EXPECT_TRUE(events.take().empty());
  ASSERT_EQ(kcomSuccess, super->close());
  EXPECT_EQ(std::vector<std::string>{"hasClosed list -1"}, events.take());
}

TEST_F(SuperCollectionLocalTest, TheLastReleaseAfterCloseLeavesNoRegistration) {
  const unsigned before = idleHandlers();
  {
    startSession();
    CInterfacePtr<ISuperCollectionClient> super;
    ASSERT_EQ(kcomSuccess, manager->createSuperCollection(CXString("AssetRecords"), &super)) << takeError();
    EXPECT_EQ(before + 1, idleHandlers());
    int busy = 1;
    CInterfacePtr<INotifyIdle> idle;
    ASSERT_EQ(kcomSuccess, super->QueryInterface(IID_INotifyIdle, reinterpret_cast<void**>(&idle)));
    EXPECT_EQ(kcomSuccess, idle->doIdle(&busy));
    EXPECT_EQ(0, busy);
    idle = nullptr;
    ASSERT_EQ(kcomSuccess, super->close());
  }
  EXPECT_EQ(before, idleHandlers());
  ASSERT_FALSE(options.events.empty());
  EXPECT_EQ("stop", options.events.back());
}

// ---- A failed add undoes itself

struct tFailedAddCase {
  const char* name;
  bool failCount;
  bool failIDs;
  const _GUID* failListener;
};

std::ostream& operator<<(std::ostream& os, const tFailedAddCase& c) { return os << c.name; }

const tFailedAddCase kFailedAddCases[] = {
    {"Count", true, false, nullptr},
    {"Identifiers", false, true, nullptr},
    {"ItemListener", false, false, &IID_IItemListener},
    {"ClosingListener", false, false, &IID_IClosingListener},
};

class SuperCollectionFailedAdd : public SuperCollectionLocalTest, public testing::WithParamInterface<tFailedAddCase> {};

TEST_P(SuperCollectionFailedAdd, LeavesTheObjectAsItWas) {
  const tFailedAddCase& c = GetParam();
  options.sortAfterOpen = 1;
  options.sortField = CXString(g_fidRecordName).getCharBuf();
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  addAll(super, two);
  const std::vector<tItem> before = itemsOf(super);
  events.take();
  CInterfacePtr<ICollectionClient> client = everythingOf(three);
  FailingCollection failing(engineCollectionOf(client));
  failing.failCount = c.failCount;
  failing.failIDs = c.failIDs;
  failing.failListener = c.failListener;
  EXPECT_EQ(kcomFailure, engineSideOf(super)->addCatalog(engineOf(three.client), &failing));
  takeError();
  EXPECT_EQ(0u, failing.listeners());
  EXPECT_EQ(before, itemsOf(super));
  EXPECT_TRUE(events.take().empty());
  // The catalog is no member: it can be added again, and sorts with the rest.
  failing.failCount = failing.failIDs = false;
  failing.failListener = nullptr;
  ASSERT_EQ(kcomSuccess, engineSideOf(super)->addCatalog(engineOf(three.client), &failing)) << takeError();
  EXPECT_EQ(5u, itemsOf(super).size());
  ASSERT_EQ(kcomSuccess, super->removeCatalog(three.id));
  EXPECT_EQ(0u, failing.listeners());
}

INSTANTIATE_TEST_SUITE_P(Steps, SuperCollectionFailedAdd, testing::ValuesIn(kFailedAddCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
