// The catalogs of a server connection: what passes to the server root, who
// may administer catalogs, sharing, removal, and what waits for the catalog
// and collection objects. Each case starts the library in a child process.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CItemCollection.h"
#include "CUtils.h"
#include "FourCharCode.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "comRegistry.h"
#include "preferences/SetStoreTestSupport.h"
#include "session/AppEnvDoubles.h"
#include "session/ServerTestSupport.h"
#include "support/PackObjects.h"

namespace {

// Kept unsigned, like the 0u they stand beside in the checks on takeError(), so that the
// comparisons do not mix signed and unsigned values.
constexpr unsigned kNotGranted = 22;
constexpr unsigned kNeedsAdministrator = 45223;
constexpr unsigned kNoInterface = unsigned(kcomNoInterface);

TEST(ServerCatalogs, ListingDescribingAndFindingPassToTheServer) {
  withConnection([](ServedLogins& logins, CServer* server) {
    // Marks where the call log stands once the connection is up. callsFrom() later compares the
    // entries after this mark, so whatever connecting itself logged does not count.
    const size_t from = logins.script.calls.size();
    CStdSet<int> ids;
    ASSERT_EQ(1, server->getCatalogIDs(1, 0, &ids));
    EXPECT_EQ(2u, ids.size());
    // Together with the size check this pins the set to exactly 3 and 5.
    EXPECT_TRUE(ids.contains(3) && ids.contains(5));
    CXString name;
    CXString location;
    int damaged = -1;
    ASSERT_EQ(1, server->getCatalogInfo(3, &name, &location, nullptr, nullptr, &damaged, nullptr));
    EXPECT_EQ("Pictures", utf8Of(name));
    CXString display;
    CXString description;
    ASSERT_EQ(1, server->getCatalogDescription(5, 2, &display, &description));
    EXPECT_EQ("shared pictures", utf8Of(description));
    int id = 0;
    ASSERT_EQ(1, server->findCatalogID(CXString("Pictures"), &id));
    EXPECT_EQ(3, id);
    // The cast selects the overload that takes a pack. The same id variable serves three lookups
    // without being cleared, which is sound because the expected answers differ (3, then 5, then
    // 7): a lookup that left it untouched would fail.
    ASSERT_EQ(1, server->findCatalogID(static_cast<IPack*>(nullptr), &id));
    EXPECT_EQ(5, id);
    ASSERT_EQ(1, server->findCatalogIDByLocation(CXString("/srv/Pictures.vkf"), &id));
    EXPECT_EQ(7, id);
    EXPECT_EQ((std::vector<std::string>{"getCatalogIDs 1 0", "getCatalogInfo 3 2", "getCatalogDescription 5 2",
                                        "findCatalogID Pictures", "findCatalogID (reference)",
                                        "findCatalogIDByLocation /srv/Pictures.vkf"}),
              callsFrom(logins.script, from));

    // Set after the log has been compared, so the failing call does not disturb the list above.
    // The error's parameter names the call that failed, and it is read before takeError() takes
    // the error.
    logins.script.failing = {"getCatalogIDs"};
    EXPECT_EQ(0, server->getCatalogIDs(0, 0, &ids));
    EXPECT_EQ("getCatalogIDs", pendingErrorParam());
    takeError();
  });
}

// Adding, cloning, copying and removing catalogs: administrators only, and
// a refusal asks the server nothing.
struct tAdministration {
  const char* name;
  // Gives 1 when the operation succeeded and its results were right, otherwise 0. The test
  // compares this directly with the admin flag, so a wrong id counts as a failure too.
  std::function<int(CServer*)> call;
  // The whole log of the operation, in order.
  std::vector<std::string> calls;  // of an administrator
};

// Adds nothing to the fixture; it ties the test body to the table of operations below.
class CatalogAdministration : public ::testing::TestWithParam<tAdministration> {};

TEST_P(CatalogAdministration, IsForAdministratorsOnly) {
  // The flag doubles as the expected return value: 0 must be refused and 1 must succeed.
  for (const int admin : {0, 1}) {
    SCOPED_TRACE(admin);
    // The first callback gets no server: it prepares the scripted root before the connection is
    // used, while the second works on the connected server. The flag is captured by value in both.
    withConnection([admin](ServedLogins& logins) { logins.root.admin = admin; },
                   [admin](ServedLogins& logins, CServer* server) {
                     const size_t from = logins.script.calls.size();
                     EXPECT_EQ(admin, GetParam().call(server));
                     EXPECT_EQ(admin ? 0u : kNeedsAdministrator, takeError());
                     // For a non-administrator the expected log is empty, so the right must be
                     // checked before the first request goes out. Refusing after openCatalog, for
                     // instance, would still fail here.
                     EXPECT_EQ(admin ? GetParam().calls : std::vector<std::string>{}, callsFrom(logins.script, from));
                   });
  }
}

// Removal is the one entry with several calls: the catalog is opened by its ID, 5, then 60 and the
// text go to the client that came back, and that client is closed. The last lambda turns each
// entry's name into the test's name suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Operations, CatalogAdministration,
    ::testing::Values(
        tAdministration{"addNew",
                        [](CServer* s) {
                          // The scripted IDs differ by operation (11, 12 and 13), so an answer
                          // taken from the wrong call shows up as a failure.
                          int id = 0;
                          return s->addNewCatalog(CXString("Orvan.vle.Selector.1"), CXString("/srv/new"), &id) &&
                                 id == 11;
                        },
                        {"addNewCatalog Orvan.vle.Selector.1 /srv/new"}},
        tAdministration{"addExisting",
                        [](CServer* s) {
                          int id = 0;
                          return s->addExistingCatalog(CXString("vle"), CXString("/srv/old"), &id) && id == 12;
                        },
                        {"addExistingCatalog vle /srv/old"}},
        tAdministration{"addCloned",
                        [](CServer* s) {
                          int id = 0;
                          return s->addClonedCatalog(3, CXString("vle"), CXString("/srv/copy"), &id) && id == 13;
                        },
                        {"addClonedCatalog 3 vle /srv/copy"}},
        tAdministration{"copy",
                        [](CServer* s) { return s->copyCatalog(3, CXString("vle"), CXString("/srv/b"), nullptr); },
                        {"copyCatalog 3 vle /srv/b"}},
        tAdministration{"remove",
                        [](CServer* s) { return s->removeCatalog(5, 60, CXString("going")); },
                        {"openCatalog 5", "client.closeDatabaseAtServer 60 going", "client.close"}}),
    [](const ::testing::TestParamInfo<tAdministration>& info) { return std::string(info.param.name); });

// Removing a catalog closes the client it opened, also when the server did
// not close the catalog.
TEST(ServerCatalogs, RemovingClosesTheCatalogsClientWhateverTheServerAnswered) {
  struct tCase {
    const char* name;
    // Null when no call is scripted to fail.
    const char* failing;
    // Whether the client double offers its remote part, without which the catalog cannot be closed
    // at the server.
    bool remote;
    // Zero stands for success; otherwise removeCatalog must return 0 and leave this error.
    unsigned error;
  };
  const tCase cases[] = {{"closed", nullptr, true, 0},
                         {"refused", "client.closeDatabaseAtServer", true, unsigned(kScriptedFailure)},
                         {"noRemotePart", nullptr, false, kNoInterface}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    withConnection(
        [c](ServedLogins& logins) {
          // Without the administrator's right the removal would be refused before a client was
          // opened, and there would be no close to observe.
          logins.root.admin = 1;
          logins.root.client.remote = c.remote;
          if (c.failing) logins.script.failing = {c.failing};
        },
        [c](ServedLogins& logins, CServer* server) {
          EXPECT_EQ(c.error ? 0 : 1, server->removeCatalog(5, 0, CXString("bye")));
          EXPECT_EQ(c.error, takeError());
          // Closing must be the last call logged in each case. With "refused",
          // closeDatabaseAtServer fails first and its error must still be the one reported after
          // the close.
          EXPECT_EQ("client.close", logins.script.calls.back());
          // Closing is not enough: the server must also have let go of its hold on the client.
          EXPECT_EQ(0u, logins.root.client.held());
        });
  }
}

TEST(ServerCatalogs, SharingNeedsTheRightToModifyTheCatalogsSettings) {
  for (const bool granted : {false, true}) {
    SCOPED_TRACE(granted);
    withConnection(
        [granted](ServedLogins& logins) {
          // Granted by name before the connection is used; otherwise the context is left as it
          // was.
          if (granted) logins.root.context.granted = {"$ModifyCatalogSettings"};
        },
        [granted](ServedLogins& logins, CServer* server) {
          const size_t from = logins.script.calls.size();
          EXPECT_EQ(granted ? 1 : 0, server->setSharing(3, 1, 0));
          if (!granted) {
            EXPECT_EQ("$ModifyCatalogSettings", pendingErrorParam());
            EXPECT_EQ(kNotGranted, takeError());
          }
          // The right is asked for once, against the catalog's name rather than its ID: catalog 3
          // is asked about as "Pictures". That is why getCatalogInfo is logged even when the
          // answer is a refusal.
          EXPECT_EQ(std::vector<std::string>{"$ModifyCatalogSettings@Pictures"}, logins.root.context.asked);
          // Refused, the log holds the name lookup alone; granted, "setSharing 3 1 0" follows it.
          std::vector<std::string> expected = {"getCatalogInfo 3 0"};
          if (granted) expected.push_back("setSharing 3 1 0");
          EXPECT_EQ(expected, callsFrom(logins.script, from));
        });
  }
}

// No catalog object can be made over a client that does not tell its ID
// (this double's): the client the server opened is closed again, once, and
// the failure is the client's, which records no error.
TEST(ServerCatalogs, OpeningACatalogClosesItsClientWhenNoObjectCanBeMade) {
  withConnection([](ServedLogins& logins, CServer* server) {
    const size_t from = logins.script.calls.size();
    // Starts null and must still be null after the failure, so the caller is not handed a
    // half-made catalog.
    CCatalog* catalog = nullptr;
    EXPECT_EQ(0, server->openCatalog(3, &catalog));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(nullptr, catalog);
    EXPECT_EQ((std::vector<std::string>{"openCatalog 3", "client.close"}), callsFrom(logins.script, from));
    EXPECT_EQ(0u, logins.root.client.held());

    // Here the open call itself fails, so unlike above an error is recorded: the scripted one.
    logins.script.failing = {"openCatalog"};
    EXPECT_EQ(0, server->openCatalog(3, &catalog));
    EXPECT_EQ(unsigned(kScriptedFailure), takeError());
  });
}

// The multi-catalog collections ask the server for its collection
// component by the table's exact name: the records and categories tables
// give their typed collections, any other name, the records table's among
// them in another case, a plain collection of the server over the
// component.
TEST(ServerCatalogs, MultiCatalogCollectionsAskTheServerByTheExactTableName) {
  withConnection([](ServedLogins& logins, CServer* server) {
    CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
    logins.root.superCollection = component;
    const size_t from = logins.script.calls.size();
    CInterfacePtr<CMultiRecordItemCollection> records;
    CInterfacePtr<CMultiCategoryItemCollection> categories;
    ASSERT_EQ(1, server->newMultiRecordItemCollection(&records)) << takeError();
    ASSERT_EQ(1, server->newMultiCategoryItemCollection(&categories)) << takeError();
    // Pairs each collection with the table name it must report, so the typed and the by-name
    // results go through one set of checks. The smart pointers keep the collections alive until
    // then.
    std::vector<std::pair<std::string, CInterfacePtr<CMultiItemCollection>>> made;
    made.emplace_back("AssetRecords", static_cast<CMultiItemCollection*>(records));
    made.emplace_back("Categories", static_cast<CMultiItemCollection*>(categories));
    // "assetrecords" differs from the records table in case alone and must come out as a plain
    // collection.
    for (const char* table : {"AssetRecords", "Categories", "assetrecords", "Keywords"}) {
      CInterfacePtr<CMultiItemCollection> collection;
      ASSERT_EQ(1, server->newMultiItemCollection(CXString(table), &collection)) << takeError();
      made.emplace_back(table, collection);
    }
    for (const auto& [table, collection] : made) {
      CXString name;
      CInterfacePtr<CServer> parent;
      EXPECT_EQ(1, collection->getTableName(&name));
      EXPECT_EQ(table, utf8Of(name));
      // dynamic_cast needs a raw pointer, not the smart one.
      CMultiItemCollection* const multi = collection;
      // Checked both ways: "AssetRecords" must give the records type, while "Categories",
      // "assetrecords" and "Keywords" must give null here.
      EXPECT_EQ(table == "AssetRecords", dynamic_cast<CMultiRecordItemCollection*>(multi) != nullptr) << table;
      EXPECT_EQ(table == "Categories", dynamic_cast<CMultiCategoryItemCollection*>(multi) != nullptr) << table;
      EXPECT_EQ(1, collection->getParent(&parent));
      EXPECT_EQ(server, parent);
      // This is the collection's own reset(), called through the pointer; the vector goes on
      // holding the collection.
      collection->reset();
    }
    // Two requests from the typed makers and four from the loop. The repeated names show that a
    // second request for the same table asks the server again instead of reusing the first
    // component.
    EXPECT_EQ((std::vector<std::string>{"createSuperCollection AssetRecords", "createSuperCollection Categories",
                                        "createSuperCollection AssetRecords", "createSuperCollection Categories",
                                        "createSuperCollection assetrecords", "createSuperCollection Keywords"}),
              callsFrom(logins.script, from));
    // Taken out of the root before the local pointer goes out of scope, so the component does not
    // stay behind in logins.
    logins.root.superCollection = nullptr;
  });
}

// Collection sets are read through the session's preferences, which bind
// no list until the session has a default application environment: without
// an asset-store manager both operations fail, asking the server nothing.
TEST(ServerCatalogs, CollectionSetsNeedTheSessionsDefaultEnvironment) {
  withConnection(
      [](ServedLogins& logins) {
        logins.root.options.tree = newRec();
        // Done before the connection is used, so that no manager can be created for the session.
        // The registration is not restored; the child process confines the change to this case.
        EXPECT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
      },
                 [](ServedLogins& logins, CServer* server) {
                   const size_t from = logins.script.calls.size();
                   CMultiRecordItemCollection* records = nullptr;
                   // A value the call must leave alone when it fails.
                   int allAvailable = -1;
                   EXPECT_EQ(0, server->openMultiRecordItemCollection(CXString("Spring"), &records, &allAvailable));
                   EXPECT_EQ(-1, allAvailable);
                   CStdSet<CXString> names;
                   EXPECT_EQ(0, server->getCollectionNames(&names));
                   // Takes the pending error without checking it: which error these failures leave
                   // is not pinned here.
                   takeError();
                   EXPECT_EQ(from, logins.script.calls.size());
                 });
}

// With its default environment, the session reads the user's collection
// sets of both lists, and the names of user collections are those whose
// flags are 0.
TEST(ServerCatalogs, CollectionNamesAreThoseOfUserCollections) {
  withConnection(
      [](ServedLogins& logins) {
        CXString userPath;
        // The user's own list is stored under this path, while the server's list goes under "SSET"
        // in the same tree.
        CUtils::getUserOptionsPath(CXString(kServerClerkUID), &userPath);
        CInterfacePtr<IPack> tree = newRec();
        // Negative flags leave the "Flgs" entry out altogether. "Spring" (-1) therefore has no
        // flags and must count as 0, as "Shared" does with an explicit 0, whereas "Recent" (1) and
        // "Pinned" (4) must be filtered out.
        const auto collection = [](const char* name, int flags) {
          CInterfacePtr<IPack> set = newRec();
          set->putString("SNam"_4cc, CXString(name));
          if (flags >= 0) set->putLong("Flgs"_4cc, flags);
          return set;
        };
        CInterfacePtr<IPack> user = newRec();
        user->putString("UNam"_4cc, CXString(kLogin));
        user->putPack("Cols"_4cc, listOf({collection("Spring", -1), collection("Recent", 1)}));
        CUtils::setOptionsPackByPath(tree, userPath, user);
        CInterfacePtr<IPack> server = newRec();
        server->putPack("Cols"_4cc, listOf({collection("Shared", 0), collection("Pinned", 4)}));
        tree->putPack("SSET"_4cc, server);
        logins.root.options.tree = tree;
      },
      [](ServedLogins&, CServer* server) {
        // Provides the asset-store manager that the default environment needs. Declared first so
        // that it is destroyed last, after the session pointer below.
        ServedAssetStoreMgr managers;
        CStdSet<CXString> names;
        ASSERT_EQ(1, server->getCollectionNames(&names));
        EXPECT_EQ((std::set<std::string>{"Spring", "Shared"}), utf8Set(names));
        CInterfacePtr<CVelmoraSession> session;
        ASSERT_EQ(1, server->getVelmoraSession(&session));
        // Drops the session's environments while the manager double still exists.
        session->clearAllAppEnvs();
      });
}

}  // namespace
