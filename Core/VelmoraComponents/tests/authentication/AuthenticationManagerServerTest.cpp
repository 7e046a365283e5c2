// The user administration sink (AuthenticationManagerServer.h) over a real
// users catalog and authenticator: who gets a sink, the permission gate of
// user and department administrators, the dispatch, the notifications to
// each sink's own listener targets and the authenticator's to all, and the
// set-name lists.

#include <atomic>
#include <map>
#include <thread>

#include "authentication/SinkTestSupport.h"

namespace {

// Drives sinks made by CAuthenticationManagerServer::newObject or newSink() and checks return
// codes, the pending error and what reaches the recording targets. Most tests do their work inside
// run(), call bind() first, and wrap calls that need a particular login or client version in as().
// A sink gets its listener through a register message, then serves requests or notifications, and
// is told kauthPeerGone before it is released. Output variables start at values the code under
// test should replace, so an output left unwritten fails the comparison. The set-name test stands
// apart: it needs neither a sink nor run(), only option packs built in memory.
typedef std::map<int, std::string> tNames;

// Flattens a department map into a std::map of id to UTF-8 name, so that whole results compare
// with == and print readably on failure. An empty map must still yield an iterator, because
// namesOf() is also called on results that hold no departments.
tNames namesOf(const tDepartmentMap& departments) {
  tNames names;
  tDepartmentMap::CIterator it;
  EXPECT_EQ(1, departments.iterator(&it));
  int id = 0;
  for (CXString name; it.next(&id, &name);) names[id] = utf8Of(name);
  return names;
}

class AuthenticationManagerServerTest : public SinkTest {};

TEST_F(AuthenticationManagerServerTest, OnlyClientsOfRelease0x00080500OnGetASinkThatListensToTheAuthenticator) {
  run([&] {
    bind();
    // The two versions sit on either side of the limit: 0x000804FF is refused with error 509 and
    // no sink, 0x00080500 gets a sink and no error.
    for (const auto& [version, made] : {std::pair{0x000804FFu, 0}, std::pair{0x00080500u, 1}}) {
      // The init-captures copy the structured bindings, because C++17 does not let a lambda
      // capture those names directly.
      as(nullptr, [&, version = version, made = made] {
        CInterfacePtr<IMessageSink> sink;
        EXPECT_EQ(made, CAuthenticationManagerServer::newObject(authenticator, &sink)) << std::hex << version;
        EXPECT_EQ(made ? 0u : 509u, takeError());
        EXPECT_EQ(made != 0, bool(sink));
        // Leaves only the lambda, so the loop still goes on to the next version.
        if (!sink) return;
        // The sink hears the authenticator until its peer goes; after its
        // release an event reaches nothing freed.
        RecordingTarget target;
        FakeUserInfo user;
        CInterfacePtr<IPack> request, reply;
        ASSERT_EQ(kcomSuccess, createRecPackInstance(&request));
        // The list command says what to do, while the target and the user travel as separate
        // arguments of handleMessage. Without this registration the sink would have no target to
        // pass the role update to.
        request->putLong(kgdbListCommandKey, int(kgdbListRegister));
        ASSERT_EQ(kcomSuccess, sink->handleMessage(&user, kauthListenerListCode, request, &target, &reply, nullptr));
        EXPECT_EQ(1, authenticator->roleUpdated(CXString("Staff")));
        EXPECT_EQ((std::vector<unsigned>{kauthRoleUpdated}), target.received());
        EXPECT_EQ(kcomSuccess, sink->handleMessage(&user, kauthPeerGone, nullptr, nullptr, nullptr, nullptr));
        // Released by hand while the target still lives: the sink was declared first, so at the
        // end of the scope it would otherwise be destroyed after the target and the user.
        sink = nullptr;
        // The broadcast still succeeds. The count staying at 1 shows that only the update sent
        // before kauthPeerGone was delivered.
        EXPECT_EQ(1, authenticator->roleUpdated(CXString("Staff")));
        EXPECT_EQ(1u, target.received().size());
      }, version);
    }
    CInterfacePtr<IMessageSink> none;
    EXPECT_EQ(0, CAuthenticationManagerServer::newObject(nullptr, &none));
    EXPECT_EQ(unsigned(kuaErrUsersCatalogUnavailable), takeError());
  });
}

TEST_F(AuthenticationManagerServerTest, TheGateGivesEachAdministratorItsDepartments) {
  run([&] {
    bind();
    // Paris has two children and, through North, a grandchild, so the expected tree proves that
    // rights reach every level below and not just direct children. Rome is a sibling that must
    // stay out of it.
    const int paris = idOf("$Configuration:$Departments:Paris");
    const int north = idOf("$Configuration:$Departments:Paris:North");
    const int deep = idOf("$Configuration:$Departments:Paris:North:Deep");
    const int south = idOf("$Configuration:$Departments:Paris:South");
    const int rome = idOf("$Configuration:$Departments:Rome");
    const int gone = idOf("$Configuration:$Departments:Gone");
    const std::string rw = "$UserAdminDepartmentRW", ro = "$UserAdminDepartmentRO";
    userWithRole("boss", "Admins", {"$UserAdmin"});
    userWithRole("paris", "ParisRW", {rw + std::to_string(paris)});
    userWithRole("rome", "RomeRO", {ro + std::to_string(rome)});
    userWithRole("both", "RomeBoth", {rw + std::to_string(rome), ro + std::to_string(rome)});
    // Each permission has the right prefix but no usable department: no id, a letter before the
    // id, a letter after it, the id of a deleted department, and a negative id. If Rome's id were
    // 12, the text ending in 12x must not be read as 12. With nothing usable left, the gate
    // refuses the login altogether.
    userWithRole("junk", "Junk", {rw, rw + "x" + std::to_string(rome), rw + std::to_string(rome) + "x",
                                  rw + std::to_string(gone), ro + "-1"});
    userWithRole("plain", "Plain", {"$BrowseUsers"});
    // Deleted only after its id went into the role above, so the permission names a department
    // that once existed.
    category("$Configuration:$Departments:Gone")->deleteItem();
    const tNames all = {{paris, "Paris"}, {north, "North"}, {deep, "Deep"}, {south, "South"}, {rome, "Rome"}};
    const tNames parisTree = {{paris, "Paris"}, {north, "North"}, {deep, "Deep"}, {south, "South"}};
    struct tCase {
      const char* login;
      int passes;
      int isAdministrator;
      tNames readWrite;
      tNames readOnly;
      unsigned error;
    };
    // A user administrator gets every department as read-write and none as read-only. Holding both
    // permissions for Rome lists it in both maps; the read-write right does not remove the
    // read-only entry.
    const tCase cases[] = {
        {"boss", 1, 1, all, {}, 0},
        {"paris", 1, 0, parisTree, {}, 0},
        {"rome", 1, 0, {}, {{rome, "Rome"}}, 0},
        {"both", 1, 0, {{rome, "Rome"}}, {{rome, "Rome"}}, 0},
        {"junk", 0, 0, {}, {}, unsigned(kuaErrNoAdministrationRights)},
        {"plain", 0, 0, {}, {}, unsigned(kuaErrNoAdministrationRights)},
    };
    // One sink, made outside any login, serves all the cases, so the rights must come from the
    // login in force at each call and not from the sink's creation.
    tSinkRef sink = newSink();
    for (const tCase& c : cases) {
      as(c.login, [&] {
        // Starts at -1 because 0 is a real answer: even a refused call must write it.
        int isAdministrator = -1;
        tDepartmentMap readWrite, readOnly;
        CInterfacePtr<CAuthenticator> held;
        EXPECT_EQ(c.passes, sink->checkConsistency(&isAdministrator, &readWrite, &readOnly, &held, nullptr))
            << c.login;
        EXPECT_EQ(c.error, takeError()) << c.login;
        EXPECT_EQ(c.isAdministrator, isAdministrator) << c.login;
        EXPECT_EQ(c.readWrite, namesOf(readWrite)) << c.login;
        EXPECT_EQ(c.readOnly, namesOf(readOnly)) << c.login;
        EXPECT_EQ(c.passes != 0, bool(held)) << c.login;
      });
    }
    // A department made below Paris later is Paris's at the next request.
    const int later = idOf("$Configuration:$Departments:Paris:South:Later");
    as("paris", [&] {
      tDepartmentMap readWrite;
      ASSERT_EQ(1, sink->checkConsistency(nullptr, &readWrite, nullptr, nullptr, nullptr)) << takeError();
      // If the new department were missing, operator[] would insert an empty name and the
      // comparison would fail without a crash.
      EXPECT_EQ("Later", namesOf(readWrite)[later]);
    });
    // Without the departments' root a user administrator has none.
    category("$Configuration:$Departments")->deleteItem();
    // Passing the gate does not depend on having departments: the call still returns 1 with the
    // administrator flag set, and both maps are empty.
    as("boss", [&] {
      int isAdministrator = -1;
      tDepartmentMap readWrite, readOnly;
      ASSERT_EQ(1, sink->checkConsistency(&isAdministrator, &readWrite, &readOnly, nullptr, nullptr)) << takeError();
      EXPECT_EQ(1, isAdministrator);
      EXPECT_TRUE(namesOf(readWrite).empty() && namesOf(readOnly).empty());
    });
  });
}

TEST_F(AuthenticationManagerServerTest, WithoutASessionTheGateHandsOutOnlyWhatNeedsNoRights) {
  run([&] {
    bind();
    tSinkRef sink = newSink();
    CInterfacePtr<CAuthenticator> held;
    CInterfacePtr<CCatalog> catalog;
    // Asking only for the authenticator and the catalog succeeds with no login. Asking for the
    // administrator flag below turns the same call into one that needs rights.
    EXPECT_EQ(1, sink->checkConsistency(nullptr, nullptr, nullptr, &held, &catalog)) << takeError();
    EXPECT_TRUE(held && catalog);
    int isAdministrator = -1;
    // Cleared so that the final check proves the refused call handed out nothing, rather than
    // seeing the pointer from the call before.
    held = nullptr;
    EXPECT_EQ(0, sink->checkConsistency(&isAdministrator, nullptr, nullptr, &held, nullptr));
    // A refusal for want of a login leaves no error, unlike a logged-in user without rights, who
    // gets kuaErrNoAdministrationRights.
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(0, isAdministrator);
    EXPECT_FALSE(held);
  });
}

TEST_F(AuthenticationManagerServerTest, TheDispatchAnswersUnservedCodesAs42AndTheModeToAnyone) {
  run([&] {
    bind();
    userWithRole("plain", "Plain", {"$BrowseUsers"});
    tSinkRef sink = newSink();
    // This login fails the gate, so getting the unknown-command error instead of the rights error
    // shows that unserved codes are answered without regard to rights.
    as("plain", [&] {
      for (const u32 code : {kauthGetFieldDefinition, kauthCreateFieldDefinition, kauthSaveFieldDefinition,
                             kauthDeleteFieldDefinition, kauthUserHasPermission, "Zzzz"_4cc}) {
        CInterfacePtr<IPack> reply;
        EXPECT_EQ(kcomFailure, sink->handleMessage(nullptr, code, nullptr, nullptr, &reply, nullptr)) << code;
        EXPECT_EQ(unsigned(kgdbErrUnknownListenerCommand), takeError()) << code;
      }
      EXPECT_EQ(kcomSuccess, sink->handleMessage(nullptr, kauthPeerGone, nullptr, nullptr, nullptr, nullptr));
      CInterfacePtr<IPack> reply;
      ASSERT_EQ(kcomSuccess, sink->handleMessage(nullptr, kauthIsSimpleMode, nullptr, nullptr, &reply, nullptr))
          << takeError();
      int simple = -1;
      ASSERT_EQ(kcomSuccess, reply->getLong(kauthIsSimpleKey, &simple));
      EXPECT_EQ(0, simple);
    });
  });
}

TEST_F(AuthenticationManagerServerTest, ANotificationReachesItsSinksClientAndTheAuthenticatorsReachesAll) {
  run([&] {
    bind();
    // The targets outlive the sinks that hold them.
    RecordingTarget firstTarget, secondTarget;
    FakeUserInfo user;
    tSinkRef first = newSink(), second = newSink(), unheard = newSink();
    listen(first.get(), &firstTarget, &user);
    listen(second.get(), &secondTarget, &user);
    const _GUID field = g_fidFirstName;
    struct tCase {
      const char* name;
      // Takes the sink as a parameter so that the same notification can be sent through both the
      // listening and the unheard sink.
      std::function<int(CAuthenticationManagerServer*)> notify;
      u32 code;
      std::vector<std::pair<u32, std::string>> texts;
    };
    // The rename row passes an empty new name and still expects its key in the pack, giving two
    // items. The departments row expects a pack with no items. The field row must stay last, since
    // its GUID is read from the first target's pack after the loop.
    const tCase cases[] = {
        {"user added", [](auto* s) { return s->notifyUserAdded(CXString("ann")); }, kauthUserAdded,
         {{kauthUserNameKey, "ann"}}},
        {"user updated", [](auto* s) { return s->notifyUserUpdated(CXString("ann")); }, kauthUserUpdated,
         {{kauthUserNameKey, "ann"}}},
        {"user deleted", [](auto* s) { return s->notifyUserDeleted(CXString("ann"), 0); }, kauthUserDeleted,
         {{kauthUserNameKey, "ann"}}},
        {"role added", [](auto* s) { return s->notifyRoleAdded(CXString("Staff"), 0); }, kauthRoleAdded,
         {{kauthRoleNameKey, "Staff"}}},
        {"role updated", [](auto* s) { return s->notifyRoleUpdated(CXString("Staff")); }, kauthRoleUpdated,
         {{kauthRoleNameKey, "Staff"}}},
        {"role deleted", [](auto* s) { return s->notifyRoleDeleted(CXString("Staff"), 0); }, kauthRoleDeleted,
         {{kauthRoleNameKey, "Staff"}}},
        {"role renamed", [](auto* s) { return s->notifyRoleRenamed(CXString("Staff"), CXString(), 1); },
         kauthRoleRenamed, {{kauthRoleNameKey, "Staff"}, {kauthNewRoleNameKey, ""}}},
        {"departments", [](auto* s) { return s->notifyDepartmentStructureChanged(); },
         kauthDepartmentStructureChanged, {}},
        {"field", [&](auto* s) { return s->notifyField(kauthFieldUpdated, field); }, kauthFieldUpdated, {}},
    };
    for (const tCase& c : cases) {
      firstTarget.codes.clear();
      firstTarget.packs.clear();
      EXPECT_EQ(1, c.notify(first.get())) << c.name;
      EXPECT_EQ(1, c.notify(unheard.get())) << c.name << ": no listener target";
      // Exactly one code, although two sinks were notified, shows that the unheard sink's call did
      // not leak into this target. Being an ASSERT, it also guards the access to packs[0] below.
      ASSERT_EQ((std::vector<unsigned>{c.code}), firstTarget.received()) << c.name;
      unsigned count = 0;
      firstTarget.packs[0]->countItems(&count);
      if (c.code != kauthFieldUpdated) {
        EXPECT_EQ(c.texts.size(), count) << c.name;
      }
      for (const auto& [key, text] : c.texts) {
        // The placeholder tells a value that was never read from one that is truly empty, as in
        // the rename row.
        CXString value("<none>");
        EXPECT_EQ(kcomSuccess, firstTarget.packs[0]->getString(key, &value)) << c.name;
        EXPECT_EQ(text, utf8Of(value)) << c.name;
      }
    }
    _GUID sent = {};
    ASSERT_EQ(kcomSuccess, firstTarget.packs[0]->getGUID(kauthFieldGUIDKey, &sent));
    EXPECT_TRUE(sent == field);
    // The second target is never cleared, so this covers all the rounds of the loop at once.
    EXPECT_TRUE(secondTarget.received().empty()) << "another client's sink heard a change it did not make";
    // A catalog rename's role update, announced by the authenticator.
    category("$Roles:Staff:$Catalogs:Photos");
    firstTarget.codes.clear();
    ASSERT_EQ(1, authenticator->catalogNameChanged(CXString("Photos"), CXString("Pictures"))) << takeError();
    EXPECT_EQ((std::vector<unsigned>{kauthRoleUpdated}), firstTarget.received());
    EXPECT_EQ((std::vector<unsigned>{kauthRoleUpdated}), secondTarget.received());
    for (auto* sink : {first.get(), second.get(), unheard.get()}) {
      sink->handleMessage(&user, kauthPeerGone, nullptr, nullptr, nullptr, nullptr);
    }
  });
}

TEST_F(AuthenticationManagerServerTest, SinksComeAndGoWhileTheAuthenticatorBroadcasts) {
  run([&] {
    bind();
    constexpr int kClients = 4, kRounds = 25;
    // The broadcast may hold a sink past its release: the targets and
    // users that its list holds outlive every sink.
    std::vector<RecordingTarget> targets(kClients * kRounds);
    std::vector<FakeUserInfo> users(kClients * kRounds);
    std::atomic<bool> done{false};
    std::thread broadcaster([&] {
      while (!done) authenticator->roleUpdated(CXString("Staff"));
    });
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
      clients.emplace_back([&, client] {
        for (int round = 0; round < kRounds; ++round) {
          // No two threads share a slot: client 2 in round 3 uses 2 * 25 + 3 = 53.
          const int slot = client * kRounds + round;
          tSinkRef sink = newSink();
          listen(sink.get(), &targets[slot], &users[slot]);
          sink->handleMessage(&users[slot], kauthPeerGone, nullptr, nullptr, nullptr, nullptr);
          sink.reset();
        }
      });
    }
    // The clients are joined before the flag is set, so the broadcaster keeps running through
    // every registration and release. It is then joined before the targets and users go out of
    // scope. What arrives depends on timing, so nothing is asserted about it.
    for (std::thread& client : clients) client.join();
    done = true;
    broadcaster.join();
  });
}

TEST_F(AuthenticationManagerServerTest, SetNamesAreReadFromTheOptionPath) {
  CInterfacePtr<IPack> tree, sets, nameless;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&tree));
  ASSERT_EQ(kcomSuccess, createListPackInstance(&sets));
  for (const auto& [name, query] : {std::pair{"Recent", "Date > 1"}, std::pair{"Raw", "Type = RAW"}}) {
    CInterfacePtr<IPack> set;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&set));
    set->putString(kauthSetNameKey, CXString(name));
    set->putString(kauthSetQueryKey, CXString(query));
    sets->appendPack(set);
  }
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(tree, CXString("/SSET/CTVW"), sets));
  // This list's only entry has a query but no name, which makes the whole lookup fail further
  // down.
  ASSERT_EQ(kcomSuccess, createListPackInstance(&nameless));
  CInterfacePtr<IPack> entry;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&entry));
  entry->putString(kauthSetQueryKey, CXString("Date > 1"));
  nameless->appendPack(entry);
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(tree, CXString("/SSET/RCVW"), nameless));
  TreeOptionsStore options(tree);

  CInterfacePtr<IPack> names;
  // A path with no sets is not an error: the call returns an empty list, not a null one. The count
  // starts at 9 so that the zero must have been written.
  ASSERT_EQ(1, getSetsNames(CXString("/SSET/NONE"), &options, 0, &names)) << takeError();
  unsigned count = 9;
  names->countItems(&count);
  EXPECT_EQ(0u, count);
  names = nullptr;
  ASSERT_EQ(1, getSetsNames(CXString("/SSET/CTVW"), &options, 0, &names)) << takeError();
  EXPECT_EQ((std::vector<std::string>{"Recent", "Raw"}), stringsOf(names));
  names = nullptr;
  // With 0 as the third argument the result is a list of plain names; with 1 each item is a pack
  // holding both name and query, hence two items. Index 1 is the second set, Raw.
  ASSERT_EQ(1, getSetsNames(CXString("/SSET/CTVW"), &options, 1, &names)) << takeError();
  CInterfacePtr<IPack> second;
  ASSERT_EQ(kcomSuccess, names->getIndPack(1, &second));
  CXString text;
  ASSERT_EQ(kcomSuccess, second->getString(kauthSetQueryKey, &text));
  EXPECT_EQ("Type = RAW", utf8Of(text));
  ASSERT_EQ(kcomSuccess, second->countItems(&count));
  EXPECT_EQ(2u, count);
  names = nullptr;
  // One nameless entry fails the call as a whole and leaves the output null, instead of returning
  // a shortened list.
  EXPECT_EQ(0, getSetsNames(CXString("/SSET/RCVW"), &options, 0, &names));
  EXPECT_FALSE(names);
  uerResetError();

  CStdSet<CXString> set;
  // Added as b, then a, but expected as a, b: the list follows the set's sorted order, not the
  // order of insertion.
  set.add(CXString("b"));
  set.add(CXString("a"));
  CInterfacePtr<IPack> list;
  ASSERT_EQ(1, copySetToListPack(set, &list));
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), stringsOf(list));
}

}  // namespace
