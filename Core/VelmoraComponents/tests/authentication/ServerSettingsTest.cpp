// The server settings of user administration through its sink
// (AuthenticationManagerServer.h), in a process with a server root that
// publishes catalogs and holds an options store in the test's folder with
// shared sets of each kind: the settings pack, the catalog names, the
// simple mode and its end, and the copy of a user's application options.

#include <set>

#include "authentication/SinkTestSupport.h"

namespace {

// {3AB9CAD0-430A-11D2-8CB2-0000C000CDD3}: the engine's database selector.
constexpr _GUID kEngineSelector = {0x3AB9CAD0, 0x430A, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

// A record-query set: its name and query.
CInterfacePtr<IPack> querySet(const char* name, const char* query) {
  CInterfacePtr<IPack> set = namedSet(name, 1);
  // A null query leaves the key out altogether, which gives a set with a name but no query.
  if (query) set->putString(kauthSetQueryKey, CXString(query));
  return set;
}

// The shared sets of every kind of the settings but the scheduler jobs and
// the asset-handling sets, which the server root's store has: one set
// named after its kind, the queries with their texts.
std::vector<std::pair<u32, CInterfacePtr<IPack>>> sharedSetsOfEachKind(const char* recordQuery) {
  std::vector<std::pair<u32, CInterfacePtr<IPack>>> lists;
  for (const char* kind : {"RCVW", "CTVW", "AASt", "MDTL", "PrtS", "PeTL", "Cols", "RecF", "CaTp"}) {
    // Packs the four letters into a code with the first one highest: "RCVW" becomes 0x52435657.
    // keyText() turns such a code back into its letters.
    const u32 code = u32(kind[0]) << 24 | u32(kind[1]) << 16 | u32(kind[2]) << 8 | u32(kind[3]);
    lists.push_back({code, setListOf({namedSet((std::string(kind) + " set").c_str(), 1)})});
  }
  // A null `recordQuery` goes through to querySet(), so this one set then lacks its query while
  // the other lists stay complete.
  lists.push_back({"RQry"_4cc, setListOf({querySet("Recent", recordQuery)})});
  lists.push_back({"CQry"_4cc, setListOf({querySet("Top", "Name == a")})});
  return lists;
}

// Wraps single requests to the sink as calls made by a named login. publish() uses `root`, which
// is set only while withServerRoot() runs, so it belongs inside that body.
class ServerSettingsTest : public SinkTest {
 protected:
  // The request `code` as `login`.
  tOutcome request(CAuthenticationManagerServer* sink, const char* login, u32 code, IPack* pack = nullptr) {
    // Zeroed, so that a login as() cannot find, which ends it before the body runs, reads as a
    // failed request without a reply.
    tOutcome outcome{};
    as(login, [&] { outcome = ask(sink, code, pack); });
    return outcome;
  }
  // Publishes a new catalog of the test's folder on the server root.
  void publish(const char* fileName) {
    IDatabase* const db = newCatalog(fileName);
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(1, root->appendDatabase(db, 0, kEngineSelector, CXString(folder.path(fileName).c_str()), nullptr))
        << takeError();
  }
  std::vector<std::string> catalogNames(CAuthenticationManagerServer* sink) {
    const tOutcome settings = request(sink, "Admin", kauthGetServerSettings);
    EXPECT_EQ(1, settings.result) << settings.error;
    // EXPECT lets the test go on after a failure, so a missing reply must not be read; it gives an
    // empty list.
    return settings.reply ? stringsOf(subPack(settings.reply, kauthCatalogNamesKey)) : std::vector<std::string>{};
  }
  int isSimple(CAuthenticationManagerServer* sink, const char* login) {
    const tOutcome answer = request(sink, login, kauthIsSimpleMode);
    EXPECT_EQ(1, answer.result) << answer.error;
    // -1 marks an answer that never came and differs from both valid values, 0 and 1.
    int simple = -1;
    if (answer.reply) answer.reply->getLong(kauthIsSimpleKey, &simple);
    return simple;
  }
};

// Reads the settings first with open catalogs only, then with roles that name further catalogs,
// and compares the pack of a department administrator with that of the administrator.
TEST_F(ServerSettingsTest, TheSettingsListWhatRolesCanBeGivenInTheirOrder) {
  withServerRoot(
      [&] {
        category("$Roles");
        // Made before the catalogs are published and still expected to list them, so the names
        // have to be collected at each request.
        tSinkRef sink = newSink();
        publish("Open.vkf");
        publish("Photos.vkf");
        // Without roles, exactly the open catalogs.
        EXPECT_EQ((std::vector<std::string>{"Open", "Photos"}), catalogNames(sink.get()));
        scene();
        // The roles now name Archive, Docs and Photos, with Docs coming from scene(), and the open
        // catalogs are Open and Photos. Photos is in both groups and must appear once.
        role("Readers", nullptr,
             {"$Catalogs:Archive:$Permissions:$OpenCatalog", "$Catalogs:Photos:$Permissions:$ViewRecords",
              "$Permissions:$ViewRecords", "$Permissions:$ModifyRecords"});
        // scene() has bound the authenticator again, so the sink is made anew over the current
        // one.
        sink = newSink();
        EXPECT_EQ((std::vector<std::string>{"Archive", "Docs", "Open", "Photos"}), catalogNames(sink.get()))
            << "a catalog only a role names, and one open that no role names, each once";

        // The full key list in its order. Both callers get all of these keys, and what a caller
        // may not see shows as an empty list, not as a missing key.
        const std::vector<std::string> keys = {"SiMo", "UNms", "RNms", "CNms", "AHST", "RCVW", "CTVW", "AASt", "MDTL",
                                               "PrtS", "PeTL", "Cols", "Schd", "RecF", "CaTp", "RQry", "CQry", "PNms"};
        // The department administrator's roles are those it may see, and
        // the shared sets those the options store shows it.
        const tOutcome restricted = request(sink.get(), "paris", kauthGetServerSettings);
        ASSERT_EQ(1, restricted.result) << restricted.error;
        EXPECT_EQ(keys, keysOf(restricted.reply));
        // None of the roles here carries a department marker, so none belongs to Paris and the
        // list is empty.
        EXPECT_TRUE(stringsOf(subPack(restricted.reply, kauthRoleNamesKey)).empty());

        const tOutcome settings = request(sink.get(), "Admin", kauthGetServerSettings);
        ASSERT_EQ(1, settings.result) << settings.error;
        EXPECT_EQ(keys, keysOf(settings.reply));
        int simple = -1;
        EXPECT_EQ(kcomSuccess, settings.reply->getBool(kauthSimpleModeKey, &simple));
        EXPECT_EQ(0, simple);
        std::vector<std::string> roleNames = stringsOf(subPack(settings.reply, kauthRoleNamesKey));
        std::sort(roleNames.begin(), roleNames.end());
        EXPECT_EQ((std::vector<std::string>{"Admins", "ParisAdmins", "Readers", "RomeReaders"}), roleNames);
        // "Standard" is the default set that withServerRoot() writes itself.
        EXPECT_EQ(std::vector<std::string>{"Standard"}, stringsOf(subPack(settings.reply, "AHST"_4cc)));
        for (const char* kind : {"RCVW", "CTVW", "AASt", "MDTL", "PrtS", "PeTL", "Cols", "RecF", "CaTp"}) {
          const u32 code = u32(kind[0]) << 24 | u32(kind[1]) << 16 | u32(kind[2]) << 8 | u32(kind[3]);
          EXPECT_EQ(std::vector<std::string>{std::string(kind) + " set"}, stringsOf(subPack(settings.reply, code)))
              << kind;
        }
        // No scheduler jobs were written, but the key is still there with an empty list.
        EXPECT_TRUE(stringsOf(subPack(settings.reply, "Schd"_4cc)).empty());
        // Query sets are packs, not plain strings, so they are read entry by entry; each holds
        // exactly a name and its query.
        for (const auto& [code, name, query] :
             {std::tuple{"RQry"_4cc, "Recent", "Date > 1"}, std::tuple{"CQry"_4cc, "Top", "Name == a"}}) {
          CInterfacePtr<IPack> list = subPack(settings.reply, code), entry;
          unsigned count = 0;
          list->countItems(&count);
          ASSERT_EQ(1u, count) << keyText(code);
          ASSERT_EQ(kcomSuccess, list->getIndPack(0, &entry));
          EXPECT_EQ((std::vector<std::string>{"SNam", "QryS"}), keysOf(entry));
          CXString text;
          entry->getString(kauthSetNameKey, &text);
          EXPECT_EQ(name, utf8Of(text));
          entry->getString(kauthSetQueryKey, &text);
          EXPECT_EQ(query, utf8Of(text));
        }
        std::vector<std::string> permissions = stringsOf(subPack(settings.reply, kauthPermissionNamesKey));
        // $ViewRecords is held by several roles, both directly and below a catalog, yet is listed
        // once. Entries below $ServerPermissions, such as $BrowseUsers, do not appear.
        EXPECT_EQ(std::set<std::string>(permissions.begin(), permissions.end()).size(), permissions.size());
        EXPECT_EQ((std::vector<std::string>{"$ModifyRecords", "$OpenCatalog", "$ViewRecords"}), permissions);

        const tOutcome refused = request(sink.get(), "nobody", kauthGetServerSettings);
        EXPECT_EQ(0, refused.result);
        EXPECT_EQ(unsigned(kuaErrNoAdministrationRights), refused.error);
      },
      sharedSetsOfEachKind("Date > 1"));
}

// The 'RQry' set here has a name but no query. That one set makes the whole request fail, with no
// partial reply.
TEST_F(ServerSettingsTest, ASharedRecordQueryWithoutItsQueryFailsTheSettings) {
  withServerRoot(
      [&] {
        scene();
        tSinkRef sink = newSink();
        // The administrator, whom the options store shows every set.
        const tOutcome settings = request(sink.get(), "Admin", kauthGetServerSettings);
        EXPECT_EQ(0, settings.result);
        EXPECT_FALSE(settings.reply);
      },
      sharedSetsOfEachKind(nullptr));
}

// Asks for the mode before and after each attempt to end it: by a user without the right, by the
// administrator, and once more when it has already ended.
TEST_F(ServerSettingsTest, SimpleModeEndsOnceAndOnlyItsMarkerGoes) {
  withServerRoot([&] {
    scene();
    userWithRole("plain", "Plain", {"$BrowseUsers"});
    // This category is the marker: while it exists the mode is simple.
    category("$Configuration:$SimpleMode");
    tSinkRef sink = newSink();
    EXPECT_EQ(1, isSimple(sink.get(), "plain")) << "anyone connected may ask";
    int simple = -1;
    // In simple mode the administrator is the one user administrator.
    const tOutcome settings = request(sink.get(), "Admin", kauthGetServerSettings);
    ASSERT_EQ(1, settings.result) << settings.error;
    settings.reply->getBool(kauthSimpleModeKey, &simple);
    EXPECT_EQ(1, simple);
    // The department ids are kept as one text and compared after the mode has ended, so a
    // department deleted and made again under a new id would show.
    const std::string departments = std::to_string(paris) + " " + std::to_string(north) + " " + std::to_string(rome);
    EXPECT_EQ(0, request(sink.get(), "plain", kauthSetAdvancedMode).result);
    EXPECT_EQ(1, isSimple(sink.get(), "plain"));
    const tOutcome ended = request(sink.get(), "Admin", kauthSetAdvancedMode);
    EXPECT_EQ(1, ended.result) << ended.error;
    EXPECT_EQ(0, isSimple(sink.get(), "plain"));
    EXPECT_EQ(departments, std::to_string(idOf("$Configuration:$Departments:Paris")) + " " +
                               std::to_string(idOf("$Configuration:$Departments:Paris:North")) + " " +
                               std::to_string(idOf("$Configuration:$Departments:Rome")));
    // Ending the mode a second time must fail and leave an error, but which error is left open.
    const tOutcome again = request(sink.get(), "boss", kauthSetAdvancedMode);
    EXPECT_EQ(0, again.result);
    EXPECT_NE(0u, again.error);
    EXPECT_EQ(0, isSimple(sink.get(), "plain"));
  });
}

// Sends the copy request as callers with different rights and reads the stored values back after
// each one, so a refused request that still wrote something is noticed.
TEST_F(ServerSettingsTest, UserSettingsAreCopiedByTheOptionsStoreForUserAdministratorsOnly) {
  withServerRoot([&] {
    scene();
    member("ann", "$Configuration:$Departments:Paris", {});
    member("cid", "$Configuration:$Departments:Paris", {});
    // Lives to the end of the body, so the options store finds the users' contexts in the requests
    // and in the checks, and the source is reset before the store is released.
    const ContextsFromAuthenticator contexts(authenticator);
    // Two different values: cid reads 42 only after a copy from ann and 7 as long as nothing was
    // written.
    writeApplicationOptions("ann", 42);
    writeApplicationOptions("cid", 7);
    tSinkRef sink = newSink();
    // Source and targets go into the request as unique user IDs, not as logins; the targets form a
    // list pack.
    const auto settingsOf = [&](const char* source, const std::vector<std::string>& targets) {
      CInterfacePtr<IPack> pack = recordPack();
      pack->putString(kauthUniqueUserIDKey, CXString(uidOf(source).c_str()));
      std::vector<std::string> uids;
      for (const std::string& target : targets) uids.push_back(uidOf(target.c_str()));
      pack->putPack(kauthUserSettingsKey, stringList(uids));
      return pack;
    };
    CInterfacePtr<IPack> withoutTargets = recordPack();
    withoutTargets->putString(kauthUniqueUserIDKey, CXString(uidOf("ann").c_str()));
    struct tCase {
      const char* what;
      const char* login;
      CInterfacePtr<IPack> request;
      int result;
      unsigned error;  // checked when the request fails with one
      int cid;         // cid's value afterwards
    };
    // The one successful copy has to come last, since it changes cid's value to 42 while the rows
    // before it expect 7.
    const tCase cases[] = {
        {"a department administrator", "paris", settingsOf("ann", {"cid"}), 0, unsigned(kuaErrNoAdministrationRights),
         7},
        {"no 'Usrs'", "Admin", withoutTargets, 0, 0, 7},
        // The store lets no one but the administrator write into another
        // user's options.
        {"a user administrator", "boss", settingsOf("ann", {"cid"}), 0, unsigned(kgdbErrPermissionMissing), 7},
        {"the administrator", "Admin", settingsOf("ann", {"cid", "boss"}), 1, 0, 42},
    };
    for (const tCase& c : cases) {
      const tOutcome written = request(sink.get(), c.login, kauthSetUserSettings, c.request);
      EXPECT_EQ(c.result, written.result) << c.what;
      // An error of 0 in the table means that the error is not checked, as in the row without
      // targets, where only the failure matters.
      if (c.error) {
        EXPECT_EQ(c.error, written.error) << c.what;
      }
      EXPECT_EQ(c.cid, applicationValueOf("cid")) << c.what;
      EXPECT_EQ(42, applicationValueOf("ann")) << c.what;
    }
    // boss had no application options before, so this value can only come from the copy to the
    // second target.
    EXPECT_EQ(42, applicationValueOf("boss"));
  });
}

}  // namespace
