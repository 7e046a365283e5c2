// The server root's client proxy over loopback TCP against a scripted root
// (RootProxyTestSupport.h): the catalog list fetched once and looked up
// from the cache, its change notice, the activity listeners, the requests
// of catalog administration and of the session, and what the proxy does
// without a target.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "ActivityListener.h"
#include "CXString.h"
#include "IDatabaseClient.h"
#include "IUserContext.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/RootProxyTestSupport.h"
#include "uscTextProtection.h"

namespace {

constexpr unsigned kEnglish = "enUS"_4cc;
constexpr unsigned kGerman = "deDE"_4cc;

std::set<int> idsOf(const CStdSet<int>& ids) {
  CStdArray<int> items;
  EXPECT_EQ(1, ids.toArray(&items));
  return std::set<int>(items.elements, items.elements + items.count);
}

// An activity listener that notes its name and the value in a log that
// several listeners share.
class tActivityRecorder final : public IActivityListener {
 public:
  tActivityRecorder(const char* name, std::vector<std::string>* log) : m_name(name), m_log(log) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IActivityListener) return kcomFailure;
    *out = static_cast<IActivityListener*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode activityChanged(long long, double activity) override {
    m_log->push_back(m_name + "=" + std::to_string(int(activity)));
    return kcomSuccess;
  }

 private:
  const std::string m_name;
  std::vector<std::string>* m_log;
};

class DBManagerClientTest : public RootProxyTest {
 protected:
  // Outlive the proxy, which the transport may hold until it shuts down.
  std::vector<std::string> log;
  tActivityRecorder first{"first", &log}, second{"second", &log};

  void SetUp() override {
    root.catalogs = {{0, "Photos", "/srv/c/Photos.vkf", true, false, {{kEnglish, "Holiday pictures"}}},
                     {1, "photos", "/srv/d/photos.vkf", true, true, {}},
                     {2, "Misc", "/srv/e/Misc.vkf", false, false, {}}};
    RootProxyTest::SetUp();
  }

  CInterfacePtr<IUpdateSource> updateSource() {
    CInterfacePtr<IUpdateSource> source;
    EXPECT_EQ(0, proxy->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    return source;
  }
};

TEST_F(DBManagerClientTest, TheCatalogListIsFetchedOnceAndEveryLookupAnswersFromIt) {
  int id = -1;
  // The exact pass comes first; then the first match in any case.
  EXPECT_EQ(0, proxy->findCatalogID(CXString("photos"), &id));
  EXPECT_EQ(1, id);
  EXPECT_EQ(0, proxy->findCatalogID(CXString("PHOTOS"), &id));
  EXPECT_EQ(0, id);
  // A Windows path meets the POSIX location by its file name.
  EXPECT_EQ(0, proxy->findCatalogIDByLocation(CXString("C:\\Cats\\Photos.vkf"), &id));
  EXPECT_EQ(0, id);
  EXPECT_EQ(0, proxy->findCatalogIDByLocation(CXString("/srv/e/Misc.vkf"), &id));
  EXPECT_EQ(2, id);
  EXPECT_NE(0, proxy->findCatalogIDByLocation(CXString("C:\\Cats\\Nothing.vkf"), &id));
  EXPECT_NE(0, proxy->findCatalogID(CXString("Nothing"), &id));
  EXPECT_EQ(0u, takeErrorDetails().number);
  // A reference pack by its location, or by its origin's.
  tPackRef reference = packOfTexts({{"LocS"_4cc, "/srv/d/photos.vkf"}});
  EXPECT_EQ(0, proxy->findCatalogID(static_cast<IPack*>(reference), &id));
  EXPECT_EQ(1, id);
  tPackRef copied;
  ASSERT_EQ(0, createRecPackInstance(&copied));
  copied->putPack("Orig"_4cc, packOfTexts({{"LocS"_4cc, "/srv/e/Misc.vkf"}}));
  EXPECT_EQ(0, proxy->findCatalogID(static_cast<IPack*>(copied), &id));
  EXPECT_EQ(2, id);

  const struct {
    int onlyShared, onlyWebShared;
    std::set<int> ids;
  } filters[] = {{0, 0, {0, 1, 2}}, {1, 0, {0, 1}}, {0, 1, {1}}};
  for (const auto& filter : filters) {
    CStdSet<int> ids;
    EXPECT_EQ(0, proxy->getCatalogIDs(filter.onlyShared, filter.onlyWebShared, &ids));
    EXPECT_EQ(filter.ids, idsOf(ids)) << filter.onlyShared << filter.onlyWebShared;
  }

  CXString name, location, displayName, description;
  int shared = 0, webShared = 0;
  EXPECT_EQ(0, proxy->getCatalogInfo(1, &name, &location, &shared, &webShared, nullptr, nullptr));
  EXPECT_EQ("photos", utf8Of(name));
  EXPECT_EQ("/srv/d/photos.vkf", utf8Of(location));
  EXPECT_EQ(1, shared);
  EXPECT_EQ(1, webShared);
  EXPECT_EQ(0, proxy->getCatalogDescription(0, kEnglish, &displayName, &description));
  EXPECT_EQ("Holiday pictures", utf8Of(description));
  EXPECT_EQ("", utf8Of(displayName));
  // A language without a text is no failure.
  EXPECT_EQ(0, proxy->getCatalogDescription(0, kGerman, &displayName, &description));
  EXPECT_EQ("", utf8Of(description));
  EXPECT_NE(0, proxy->getCatalogInfo(99, &name, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(106u, takeErrorDetails().number);
  EXPECT_NE(0, proxy->getCatalogDescription(99, kEnglish, &displayName, nullptr));
  EXPECT_EQ(106u, takeErrorDetails().number);

  EXPECT_EQ(1u, root.count("GDBs"_4cc));
}

TEST_F(DBManagerClientTest, AListChangeOfTheServerMakesTheNextReaderFetchAgain) {
  CStdSet<int> ids;
  ASSERT_EQ(0, proxy->getCatalogIDs(0, 0, &ids));
  root.catalogs.push_back({3, "Added", "/srv/f/Added.vkf", true, false, {}});
  ASSERT_EQ(1, root.listeners.sendToAllTargets("DBCh"_4cc, nullptr));
  EXPECT_TRUE(eventually([&] {
    return proxy->getCatalogIDs(0, 0, &ids) == 0 && idsOf(ids) == std::set<int>{0, 1, 2, 3};
  }));
  EXPECT_EQ(2u, root.count("GDBs"_4cc));
}

TEST_F(DBManagerClientTest, ActivityReachesItsListenersInOrderThroughOneSubscription) {
  CInterfacePtr<IUpdateSource> source = updateSource();
  EXPECT_EQ(0, source->registerUpdateInterface(IID_IActivityListener, &first));
  EXPECT_EQ(0, source->registerUpdateInterface(IID_IActivityListener, &second));
  EXPECT_EQ(1u, root.count(kgdbListAddKind));
  EXPECT_NE(0, source->registerUpdateInterface(IID_IMessageSink, &first));

  tPackRef activity;
  ASSERT_EQ(0, createRecPackInstance(&activity));
  activity->putDouble("Acti"_4cc, 7.0);
  ASSERT_EQ(1, root.listeners.sendToAllRegisteredTargets("UpAc"_4cc, "Acti"_4cc, activity));
  ASSERT_TRUE(eventually([&] { return log.size() == 2; })) << testing::PrintToString(root.codes());
  EXPECT_EQ((std::vector<std::string>{"first=7", "second=7"}), log);

  // Closing ends the registration on the server.
  EXPECT_EQ(0, proxy->close());
  EXPECT_TRUE(eventually([&] { return root.count(kgdbListUnregister) == 1; }));
}

TEST_F(DBManagerClientTest, CatalogAdministrationSendsTheSelectorAsTheRootExpectsIt) {
  tPackRef added;
  ASSERT_EQ(0, createRecPackInstance(&added));
  added->putLong("DBID"_4cc, 5);
  root.replies["NWDS"_4cc] = added;
  CStdSet<int> ids;
  ASSERT_EQ(0, proxy->getCatalogIDs(0, 0, &ids));

  int newID = -1;
  EXPECT_EQ(0, proxy->addNewCatalog(CXString(""), CXString("/srv/g/New.vkf"), &newID));
  EXPECT_EQ(5, newID);
  tPackRef request = root.request("NWDS"_4cc);
  ASSERT_TRUE(request);
  int has = 1;
  CXString text;
  EXPECT_EQ(0, request->getString(kgdbCatalogLocationKey, &text));
  EXPECT_EQ("/srv/g/New.vkf", utf8Of(text));
  for (const u32 key : {"SCls"_4cc, "SNam"_4cc}) {
    EXPECT_EQ(0, request->hasKey(key, &has));
    EXPECT_EQ(0, has);
  }
  const char selector[] = "{D6A1E2B0-1F3C-4E5D-8A9B-0C1D2E3F4A5B}";
  EXPECT_EQ(0, proxy->addExistingCatalog(CXString(selector), CXString("/srv/g/Old.vkf"), nullptr));
  request = root.request("ADDS"_4cc);
  ASSERT_TRUE(request);
  _GUID classID = {};
  EXPECT_EQ(0, request->getGUID("SCls"_4cc, &classID));
  EXPECT_EQ(0xD6A1E2B0u, classID.Data1);
  EXPECT_EQ(0, request->getString("SNam"_4cc, &text));
  EXPECT_EQ(selector, utf8Of(text));

  // Each addition made the next reader fetch the list again.
  ASSERT_EQ(0, proxy->getCatalogIDs(0, 0, &ids));
  EXPECT_EQ(2u, root.count("GDBs"_4cc));
}

TEST_F(DBManagerClientTest, TheSessionsRequestsCarryTheirItemsAndReadTheirReplies) {
  tPackRef context = packOfTexts({{"LNam"_4cc, "ann"}, {"UsID"_4cc, "U:{0}:ann"}});
  root.replies["GUCx"_4cc] = context;
  tPackRef admin;
  ASSERT_EQ(0, createRecPackInstance(&admin));
  admin->putBool("IsAd"_4cc, 1);
  root.replies["AsAd"_4cc] = admin;
  unsigned char bytes[] = {1, 2, 3};
  tPackRef moduleReply;
  ASSERT_EQ(0, createRecPackInstance(&moduleReply));
  moduleReply->putByteArray("MDat"_4cc, bytes, 3);
  root.replies["PlMs"_4cc] = moduleReply;
  root.replies["GCVT"_4cc] = packOfTexts({{"vtxt"_4cc, "8.5.2"}});

  CInterfacePtr<IUserContext> user;
  ASSERT_EQ(0, proxy->getUserContext(&user));
  CXString login;
  EXPECT_EQ(0, user->getLoginName(&login));
  EXPECT_EQ("ann", utf8Of(login));
  int isAdmin = 0;
  EXPECT_EQ(0, proxy->connectedAsAdmin(&isAdmin));
  EXPECT_EQ(1, isAdmin);

  const CXString oldPassword("old secret"), newPassword("new secret");
  EXPECT_EQ(0, proxy->changePassword(&oldPassword, &newPassword));
  tPackRef request = root.request("ChPW"_4cc);
  ASSERT_TRUE(request);
  CXString readBack;
  unsigned type = 0, size = 0;
  EXPECT_EQ(0, request->getItemInfo("OdPW"_4cc, &type, &size));
  EXPECT_EQ("Byte"_4cc, type) << "the password travels enciphered";
  EXPECT_EQ(1, uscGetDecryptedPassword(request, "OdPW"_4cc, &readBack));
  EXPECT_EQ("old secret", utf8Of(readBack));
  EXPECT_EQ(1, uscGetDecryptedPassword(request, "NwPW"_4cc, &readBack));
  EXPECT_EQ("new secret", utf8Of(readBack));

  CStdArray<unsigned char> data, reply;
  ASSERT_EQ(1, data.initialize(2));
  data.elements[0] = 9;
  EXPECT_EQ(0, proxy->sendServerModuleMessage(CXString("Orvan.Module"), data, &reply));
  ASSERT_EQ(3u, reply.count);
  EXPECT_EQ(3, reply.elements[2]);

  CInterfacePtr<IServerInfo> info;
  ASSERT_EQ(0, proxy->QueryInterface(IID_IServerInfo, reinterpret_cast<void**>(&info)));
  CXString versions;
  EXPECT_EQ(0, info->getContentOfVersionsTxt(&versions));
  EXPECT_EQ("8.5.2", utf8Of(versions));
  // A root that cannot answer leaves no error behind.
  root.refused.insert("GCVT"_4cc);
  EXPECT_NE(0, info->getContentOfVersionsTxt(&versions));
  EXPECT_EQ(0u, takeErrorDetails().number);

  EXPECT_EQ(0, proxy->isAlive());
}

// A target whose sends without waiting fail for chosen codes; the list
// requests and the catalog list are answered as the root would.
class tFailingTarget final : public CStackCounted<ITarget> {
 public:
  tFailingTarget() : CStackCounted(IID_ITarget) {}
  tResultCode sendAndWait(unsigned code, IPack*, IMessageSink*, IPack** reply, ITarget**, unsigned) override {
    tPackRef made;
    createRecPackInstance(&made);
    if (code == "GDBs"_4cc) {
      ++listFetches;
      tPackRef list;
      createListPackInstance(&list);
      made->putPack("DBLs"_4cc, list);
    } else {
      made->putLong(kgdbListRegistrationKey, 1);
    }
    if (reply) *reply = made.detach();
    return kcomSuccess;
  }
  tResultCode sendAndWait_longTask(unsigned, IPack*, IMessageSink*, IPack**, ITarget**, unsigned) override {
    return kcomFailure;
  }
  tResultCode sendAndForget(unsigned code, IPack*, IMessageSink*) override {
    sent.push_back(code);
    return failing.count(code) ? kcomFailure : kcomSuccess;
  }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* connected) override {
    *connected = 1;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  tResultCode getPeerTargetID(int*) override { return kcomFailure; }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }

  std::set<unsigned> failing;
  std::vector<unsigned> sent;
  int listFetches = 0;
};

TEST(DBManagerClient, ASharingChangeWhoseFirstSendFailsSendsNothingMoreAndKeepsTheList) {
  tFailingTarget target;
  target.failing = {"SShr"_4cc};
  COrvanTarget* const object = CDBManagerClient::CreateObject();
  CInterfacePtr<IServerDatabases> proxy;
  ASSERT_EQ(0, object->ExternalQueryInterface(IID_IServerDatabases, reinterpret_cast<void**>(&proxy)));
  object->ExternalRelease();
  CInterfacePtr<IMessageClient> binding;
  ASSERT_EQ(0, proxy->QueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&binding)));
  ASSERT_EQ(0, binding->init(&target));
  CStdSet<int> ids;
  ASSERT_EQ(0, proxy->getCatalogIDs(0, 0, &ids));

  EXPECT_NE(0, proxy->setSharing(0, 1, 1));
  EXPECT_EQ((std::vector<unsigned>{"SShr"_4cc}), target.sent);
  ASSERT_EQ(0, proxy->getCatalogIDs(0, 0, &ids));
  EXPECT_EQ(1, target.listFetches);

  target.failing.clear();
  EXPECT_EQ(0, proxy->setSharing(0, 1, 1));
  ASSERT_EQ(0, proxy->getCatalogIDs(0, 0, &ids));
  EXPECT_EQ(2, target.listFetches);
  proxy = nullptr;
}

TEST(DBManagerClient, WithoutATargetEveryRequestFailsWithError9) {
  COrvanTarget* const object = CDBManagerClient::CreateObject();
  CInterfacePtr<IServerDatabases> proxy;
  ASSERT_EQ(0, object->ExternalQueryInterface(IID_IServerDatabases, reinterpret_cast<void**>(&proxy)));
  object->ExternalRelease();
  CStdSet<int> ids;
  CXString name;
  int id = 0;
  CInterfacePtr<IDatabaseClient> catalog;
  const std::vector<std::pair<const char*, std::function<tResultCode()>>> calls = {
      {"close", [&] { return proxy->close(); }},
      {"getCatalogIDs", [&] { return proxy->getCatalogIDs(0, 0, &ids); }},
      {"getCatalogInfo", [&] { return proxy->getCatalogInfo(0, &name, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"getCatalogDescription", [&] { return proxy->getCatalogDescription(0, kEnglish, &name, nullptr); }},
      {"findCatalogID", [&] { return proxy->findCatalogID(CXString("Photos"), &id); }},
      {"findCatalogIDByLocation", [&] { return proxy->findCatalogIDByLocation(CXString("/a"), &id); }},
      {"openCatalog", [&] { return proxy->openCatalog(0, &catalog); }},
      {"addNewCatalog", [&] { return proxy->addNewCatalog(CXString(""), CXString("/a"), nullptr); }},
      {"addClonedCatalog", [&] { return proxy->addClonedCatalog(0, CXString(""), CXString("/a"), nullptr); }},
      {"connectedAsAdmin", [&] { return proxy->connectedAsAdmin(&id); }},
      {"setSharing", [&] { return proxy->setSharing(0, 1, 0); }},
  };
  for (const auto& [what, call] : calls) {
    EXPECT_NE(0, call()) << what;
    EXPECT_EQ(9u, takeErrorDetails().number) << what;
  }
  CInterfacePtr<IMessageClient> binding;
  ASSERT_EQ(0, proxy->QueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&binding)));
  EXPECT_NE(0, binding->init(nullptr));
  EXPECT_EQ(9u, takeErrorDetails().number);
}

}  // namespace
