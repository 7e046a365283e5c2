// Role administration through the user administration sink
// (AuthenticationManagerServer.h) over a real users catalog: which roles
// user and department administrators see and read, the role pack and its
// reading back through the role reader, the refusals of a save, the
// grants that follow the saving user's own rights, the role's users with
// their notifications, and the names in use across the roles.

#include <set>
#include <thread>

#include "authentication/AuthenticatorSupport.h"
#include "authentication/RolePropertyKinds.h"
#include "authentication/SinkTestSupport.h"
#include "options/CatalogLiveQueries.h"

namespace {

class RoleAdministrationTest : public SinkTest {
 protected:
  // The request `code` with the role name 'RolN' and, when given, the role
  // pack 'Role', as the current session.
  tOutcome send(CAuthenticationManagerServer* sink, u32 code, const char* role = nullptr,
                IPack* rolePack = nullptr) {
    CInterfacePtr<IPack> request = recordPack();
    if (role) request->putString(kauthRoleNameKey, CXString(role));
    if (rolePack) request->putPack(kauthRolePackKey, rolePack);
    return ask(sink, code, request);
  }
  CInterfacePtr<IPack> rolePackOf(CAuthenticationManagerServer* sink, const char* role) {
    tOutcome read = send(sink, kauthGetRole, role);
    EXPECT_EQ(1, read.result) << role << ": error " << read.error;
    return read.reply;
  }
  // The names below the category at `path`, each with what is below it in
  // braces, siblings sorted: the role's tree as text.
  std::string treeOf(const char* path) {
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    EXPECT_EQ(1, catalog()->getAllCategoriesItemCollection(&categories));
    int id = 0;
    CInterfacePtr<CCategoryItem> top;
    const int found = silently([&] {
      return categories->getCategoryTreeItemIDByPath(CXString(path), &id) && categories->getCategoryItemByID(id, &top);
    });
    uerResetError();
    return found ? below(top) : "<none>";
  }
  // The role's department markers.
  std::vector<std::string> markersOf(const char* name) {
    CInterfacePtr<CCategoryItem> item = category(rolePath(name).c_str());
    CStdVector<CXString> names;
    EXPECT_EQ(1, CAuthenticationManagerServer::getSubCategoryNames(item, &names));
    std::vector<std::string> markers;
    for (u32 at = 0; at < names.size(); ++at) {
      CXString text;
      names.get(at, &text);
      if (utf8Of(text).rfind("$AssignedDepartment", 0) == 0) markers.push_back(utf8Of(text));
    }
    return markers;
  }
  // Every list of the role as stored, its catalogs and its preselections.
  std::string storedText(const char* name) {
    CRoleProperties stored(authenticator, catalog());
    EXPECT_EQ(1, readStoredRole(&stored, catalog(), idOf(rolePath(name).c_str()), CXString(name))) << takeError();
    std::string text;
    for (const tRolePropertyKind& kind : kRolePropertyKinds) text += keyText(kind.key) + ": " + describe(stored.*kind.list) + "\n";
    CStdSet<CXString> catalogs;
    stored.m_catalogs.getKeys(&catalogs);
    CInterfacePtr<IPack> queries;
    EXPECT_EQ(1, stored.m_preselectionQueries.toPack(&queries));
    return text + namesText(catalogs) + "\n" + xmlOf(queries);
  }
  // The users holding the role, as the administrator sees them.
  std::vector<std::string> usersOf(CAuthenticationManagerServer* sink, const char* name) {
    std::vector<std::string> users;
    as("Admin", [&] { users = stringsOf(subPack(rolePackOf(sink, name), kauthRoleUserNamesKey)); });
    std::sort(users.begin(), users.end());
    return users;
  }
  // An empty role pack of department `department` (-1: no 'Dept'), which
  // takes away from the role whatever may be taken away.
  CInterfacePtr<IPack> emptyPack(int department) {
    CInterfacePtr<IPack> pack = recordPack();
    pack->putPack(kauthPreselectionQueriesKey, listPack());
    if (department != -1) pack->putLong(kauthDepartmentKey, department);
    return pack;
  }
};

TEST_F(RoleAdministrationTest, EachAdministratorListsAndReadsTheRolesOfItsDepartments) {
  run([&] {
    bind();
    category("$Roles");
    tSinkRef sink = newSink();
    as("Admin", [&] {
      const tOutcome listed = send(sink.get(), kauthGetRoleNames);
      ASSERT_EQ(1, listed.result) << listed.error;
      EXPECT_TRUE(stringsOf(listed.reply).empty());
    });
    scene();
    sink = newSink();
    role("Paris Team", "$Configuration:$Departments:Paris");
    role("North Team", "$Configuration:$Departments:Paris:North");
    role("Rome Team", "$Configuration:$Departments:Rome");
    role("Open", nullptr);
    // Of several markers the first in tree order that names a department
    // counts.
    role("Twice", nullptr,
         {"$AssignedDepartment-5", "$AssignedDepartment99999", "$AssignedDepartment" + std::to_string(rome),
          "$AssignedDepartment" + std::to_string(north), "$AssignedDepartmentx"});
    std::string counted;
    for (const std::string& marker : markersOf("Twice")) {
      const std::string number = marker.substr(19);
      if (counted.empty() && (number == std::to_string(rome) || number == std::to_string(north))) counted = number;
    }
    const bool twiceInRome = counted == std::to_string(rome);
    const std::vector<std::string> all = {"Admins", "ParisAdmins", "RomeReaders", "Paris Team",
                                          "North Team", "Rome Team", "Open", "Twice"};
    struct tCase {
      const char* login;
      std::vector<std::string> listed;
    };
    const tCase cases[] = {
        {"boss", all},
        {"Admin", all},
        {"paris", twiceInRome ? std::vector<std::string>{"Paris Team", "North Team"}
                              : std::vector<std::string>{"Paris Team", "North Team", "Twice"}},
        {"rome", twiceInRome ? std::vector<std::string>{"Rome Team", "Twice"} : std::vector<std::string>{"Rome Team"}},
    };
    for (const tCase& c : cases) {
      as(c.login, [&] {
        const tOutcome listed = send(sink.get(), kauthGetRoleNames);
        ASSERT_EQ(1, listed.result) << c.login << ": error " << listed.error;
        std::vector<std::string> names = stringsOf(listed.reply), wanted = c.listed;
        std::sort(names.begin(), names.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(wanted, names) << c.login;
        for (const std::string& name : all) {
          const tOutcome read = send(sink.get(), kauthGetRole, name.c_str());
          const bool listedHere = std::count(wanted.begin(), wanted.end(), name) != 0;
          EXPECT_EQ(listedHere ? 1 : 0, read.result) << c.login << " reads " << name;
          EXPECT_EQ(listedHere ? 0u : unsigned(kuaErrNoSuchRole), read.error) << c.login << " reads " << name;
        }
        EXPECT_EQ(unsigned(kuaErrNoSuchRole), send(sink.get(), kauthGetRole, "Nobody").error);
        EXPECT_EQ(unsigned(kuaErrNoSuchRole), send(sink.get(), kauthGetRole, "").error);
      });
    }
    as("boss", [&] {
      int department = 0;
      CInterfacePtr<IPack> pack = rolePackOf(sink.get(), "Twice");
      ASSERT_TRUE(pack);
      ASSERT_EQ(kcomSuccess, pack->getLong(kauthDepartmentKey, &department));
      EXPECT_EQ(counted, std::to_string(department));
    });
    // The next save leaves one marker.
    as("boss", [&] {
      const tOutcome saved = send(sink.get(), kauthSaveRole, "Twice", rolePackOf(sink.get(), "Twice"));
      EXPECT_EQ(1, saved.result) << saved.error;
    });
    EXPECT_EQ(std::vector<std::string>{"$AssignedDepartment" + counted}, markersOf("Twice"));
    // A role read by one who does not administer users is refused by the gate.
    as("nobody", [&] { EXPECT_EQ(unsigned(kuaErrNoAdministrationRights), send(sink.get(), kauthGetRole, "Open").error); });
  });
}

TEST_F(RoleAdministrationTest, TheRolePackCarriesTheRoleAsStored) {
  run([&] {
    scene();
    role("Full", "$Configuration:$Departments:Paris",
         {"$ServerPermissions:$BrowseUsers", "$Permissions:$ViewRecords", "$RecordViewSets:Recent",
          "$SchedulerJobs:Nightly", "$Catalogs:Photos:$Permissions:$OpenCatalog",
          "$Catalogs:Photos:$CatalogTemplates:Basic", "$Catalogs:Docs", "$Catalogs:Art:$RecordViewSets:Recent"});
    CInterfacePtr<CCategoryItem> photos = category("$Roles:Full:$Catalogs:Photos");
    ASSERT_EQ(1, photos->setInt32Value(g_fidLiveFilteringFlags, 3));
    ASSERT_EQ(1, photos->setStringValue(g_fidLiveFilteringCategoryQuery, CXString("Name == x")));
    ASSERT_EQ(1, photos->setInt32Value(g_fidLiveFilteringCategorySearchFlags, 1));
    ASSERT_EQ(1, photos->setStringValue(g_fidLiveFilteringRecordQuery, CXString("Rating > 2")));
    ASSERT_EQ(1, photos->setInt32Value(g_fidLiveFilteringRecordSearchFlags, 2));
    ASSERT_EQ(1, photos->save()) << takeError();
    member("ann", "$Configuration:$Departments:Paris", {"Full"});
    member("bob", "$Configuration:$Departments:Rome", {"Full"});
    member("cid", "$Configuration:$Departments:Paris", {});
    tSinkRef sink = newSink();
    CInterfacePtr<IPack> read;
    as("paris", [&] {
      CInterfacePtr<IPack> pack = rolePackOf(sink.get(), "Full");
      ASSERT_TRUE(pack);
      std::vector<std::string> wanted = {"RNam", "Cata"};
      for (const tRolePropertyKind& kind : kRolePropertyKinds) wanted.push_back(keyText(kind.key));
      for (const char* key : {"LQer", "UNms", "Dept"}) wanted.push_back(key);
      EXPECT_EQ(wanted, keysOf(pack));
      CXString name;
      ASSERT_EQ(kcomSuccess, pack->getString(kauthRolePackNameKey, &name));
      EXPECT_EQ("Full", utf8Of(name));
      EXPECT_EQ((std::vector<std::string>{"Art", "Docs", "Photos"}), stringsOf(subPack(pack, kauthRoleCatalogsKey)));
      EXPECT_EQ(std::vector<std::string>{"ann"}, stringsOf(subPack(pack, kauthRoleUserNamesKey)))
          << "bob is outside the caller's departments";
      int department = 0;
      ASSERT_EQ(kcomSuccess, pack->getLong(kauthDepartmentKey, &department));
      EXPECT_EQ(paris, department);
      // 'Glob' only with role-wide names, 'Cata' always for the
      // per-catalog kinds.
      for (const tRolePropertyKind& kind : kRolePropertyKinds) {
        CInterfacePtr<IPack> properties = subPack(pack, kind.key);
        int global = 0, catalogs = 0;
        properties->hasKey("Glob"_4cc, &global);
        properties->hasKey("Cata"_4cc, &catalogs);
        const std::string key = keyText(kind.key);
        EXPECT_EQ(key == "SPrm" || key == "Perm" || key == "RCVW" || key == "Schd", global != 0) << key;
        EXPECT_EQ(kind.perCatalog, catalogs != 0) << key;
      }
      read = pack;
    });
    // Read back by the role reader, the pack is the stored role.
    {
      CRoleProperties sent(authenticator, catalog()), stored(authenticator, catalog());
      ASSERT_EQ(1, sent.initialize(read, 0)) << takeError();
      ASSERT_EQ(1, readStoredRole(&stored, catalog(), idOf("$Roles:Full"), CXString("Full"))) << takeError();
      for (const tRolePropertyKind& kind : kRolePropertyKinds) {
        EXPECT_EQ(describe(stored.*kind.list), describe(sent.*kind.list)) << keyText(kind.key);
      }
      EXPECT_NE(std::string::npos, describe(sent.m_schedulerJobs).find("Nightly"));
      CStdSet<CXString> storedCatalogs, sentCatalogs;
      stored.m_catalogs.getKeys(&storedCatalogs);
      sent.m_catalogs.getKeys(&sentCatalogs);
      EXPECT_EQ(namesText(storedCatalogs), namesText(sentCatalogs));
      ASSERT_EQ(3u, sent.m_preselectionQueries.countEntries());
      for (unsigned index = 0; index < 3; ++index) {
        CXString catalogName;
        CCatalogLiveQueries* entries = nullptr;
        CCatalogLiveQuery query;
        ASSERT_EQ(1, sent.m_preselectionQueries.getIndEntry(index, &catalogName, &entries));
        ASSERT_EQ(1u, entries->countEntries());
        ASSERT_EQ(1, entries->getIndEntry(0, &query));
        const bool isPhotos = utf8Of(catalogName) == "Photos";
        EXPECT_EQ(isPhotos ? 3u : 0u, query.flags);
        EXPECT_EQ(isPhotos ? "Name == x" : "", utf8Of(query.categoryQuery));
        EXPECT_EQ(isPhotos ? 1u : 0u, query.categorySearchOptions);
        EXPECT_EQ(isPhotos ? "Rating > 2" : "", utf8Of(query.recordQuery));
        EXPECT_EQ(isPhotos ? 2u : 0u, query.recordSearchOptions);
      }
    }
    EXPECT_EQ((std::vector<std::string>{"ann", "bob"}), usersOf(sink.get(), "Full"));
    // Saved back unchanged, the role stays as it is.
    const std::string before = storedText("Full");
    as("boss", [&] { EXPECT_EQ(1, send(sink.get(), kauthSaveRole, "Full", rolePackOf(sink.get(), "Full")).result); });
    EXPECT_EQ(before, storedText("Full"));
    EXPECT_EQ((std::vector<std::string>{"ann", "bob"}), usersOf(sink.get(), "Full"));
  });
}

TEST_F(RoleAdministrationTest, ARefusedSaveChangesNothing) {
  run([&] {
    scene();
    role("Paris Team", "$Configuration:$Departments:Paris", {"$ServerPermissions:$BrowseUsers"});
    role("Rome Team", "$Configuration:$Departments:Rome");
    // The targets outlive the sink that holds them.
    RecordingTarget target;
    FakeUserInfo client;
    tSinkRef sink = newSink();
    listen(sink.get(), &target, &client);
    struct tCase {
      const char* what;
      const char* login;
      const char* role;
      int department;  // -2: 'Dept' -1
      bool withQueries;
      unsigned error;
    };
    const tCase cases[] = {
        {"no preselection queries", "boss", "Paris Team", paris, false, 0},
        {"an empty role name", "boss", "", paris, true, unsigned(kuaErrNoSuchRole)},
        {"no such role", "boss", "Nobody", paris, true, unsigned(kuaErrNoSuchRole)},
        {"a role of another department", "paris", "Rome Team", paris, true, unsigned(kuaErrNoSuchRole)},
        {"no department", "paris", "Paris Team", -1, true, unsigned(kuaErrNoSuchRole)},
        {"department -1", "paris", "Paris Team", -2, true, unsigned(kuaErrNoSuchRole)},
        {"a department not its own", "paris", "Paris Team", rome, true, unsigned(kuaErrNoSuchRole)},
        {"a read-only department", "rome", "Rome Team", rome, true, unsigned(kuaErrNoSuchRole)},
    };
    for (const tCase& c : cases) {
      const std::string before = treeOf("$Roles");
      as(c.login, [&] {
        CInterfacePtr<IPack> pack = recordPack();
        pack->putPack("SPrm"_4cc, propertiesPack({{1, "$Added"}}, std::vector<int>{1}));
        if (c.withQueries) pack->putPack(kauthPreselectionQueriesKey, listPack());
        if (c.department != -1) pack->putLong(kauthDepartmentKey, c.department == -2 ? -1 : c.department);
        CInterfacePtr<ISessionContext> session, after;
        scGetCurrentSessionContext(&session);
        const tOutcome saved = send(sink.get(), kauthSaveRole, c.role, pack);
        EXPECT_EQ(0, saved.result) << c.what;
        if (c.error) {
          EXPECT_EQ(c.error, saved.error) << c.what;
        }
        scGetCurrentSessionContext(&after);
        EXPECT_EQ(static_cast<ISessionContext*>(session), static_cast<ISessionContext*>(after)) << c.what;
      });
      EXPECT_EQ(before, treeOf("$Roles")) << c.what;
    }
    EXPECT_TRUE(target.received().empty());
    // A user administrator's 'Dept' -1 takes the department away.
    as("boss", [&] {
      CInterfacePtr<IPack> pack = rolePackOf(sink.get(), "Paris Team");
      pack->putLong(kauthDepartmentKey, -1);
      EXPECT_EQ(1, send(sink.get(), kauthSaveRole, "Paris Team", pack).result);
    });
    EXPECT_EQ("$BrowseUsers", treeOf("$Roles:Paris Team:$ServerPermissions"));
    EXPECT_TRUE(markersOf("Paris Team").empty());
    EXPECT_EQ((std::vector<unsigned>{kauthRoleUpdated}), target.received());
    sink->handleMessage(&client, kauthPeerGone, nullptr, nullptr, nullptr, nullptr);
  });
}

TEST_F(RoleAdministrationTest, ASaveGrantsAndWithdrawsOnlyWhatTheEditorHolds) {
  run([&] {
    scene();
    const std::string gone = id("$Configuration:$Departments:Gone");
    category("$Configuration:$Departments:Gone")->deleteItem();
    const std::string staleRight = "$UserAdminDepartmentRW" + gone;
    const std::string parisRight = "$UserAdminDepartmentRO" + std::to_string(north);
    role("Target", "$Configuration:$Departments:Paris",
         {"$ServerPermissions:$DeleteUsers", "$Permissions:$DeleteRecords", "$ServerPermissions:" + staleRight,
          "$ServerPermissions:" + parisRight, "$Catalogs:Old:$Permissions:$OpenCatalog", "$Catalogs:Kept"});
    CInterfacePtr<CCategoryItem> kept = category("$Roles:Target:$Catalogs:Kept");
    ASSERT_EQ(1, kept->setInt32Value(g_fidLiveFilteringFlags, 2));
    ASSERT_EQ(1, kept->setStringValue(g_fidLiveFilteringRecordQuery, CXString("Rating > 2")));
    ASSERT_EQ(1, kept->save());
    userWithRole("forcer", "Forcers",
                 {"$UserAdminDepartmentRW" + std::to_string(paris), "$ForceReadOnlyAccessPhotos"});
    tSinkRef sink = newSink();

    // The stale department right goes although it is sent back unchanged;
    // the one of a department that exists stays.
    as("Admin", [&] { EXPECT_EQ(1, send(sink.get(), kauthSaveRole, "Target", rolePackOf(sink.get(), "Target")).result); });
    EXPECT_EQ("$DeleteUsers " + parisRight, treeOf("$Roles:Target:$ServerPermissions"));

    // The department administrator grants what it holds, keeps what it
    // does not hold, and adds catalogs only that it may open.
    as("paris", [&] {
      CInterfacePtr<IPack> pack = emptyPack(paris);
      pack->putPack(kauthRoleCatalogsKey, stringList({"Kept", "Photos", "Docs", "Secret"}));
      pack->putPack("SPrm"_4cc, propertiesPack({{1, "$BrowseUsers"}, {2, "$Secret"}, {3, parisRight}},
                                               std::vector<int>{1, 2, 3}));
      pack->putPack("Perm"_4cc, propertiesPack({{1, "$ViewRecords"}, {2, "$Nuke"}, {3, "$OpenCatalog"}},
                                               std::vector<int>{1, 2},
                                               tCatalogIDs{{"Photos", {3}}, {"Secret", {3}}, {"Empty", {}}}));
      pack->putPack("RCVW"_4cc, propertiesPack({{1, "Mine"}, {2, "Theirs"}}, std::nullopt,
                                               tCatalogIDs{{"Photos", {1, 2}}, {"Docs", {2}}}));
      pack->putPack("Cols"_4cc, propertiesPack({{1, "Shared"}, {2, "Other"}}, std::vector<int>{1, 2}));
      const tOutcome saved = send(sink.get(), kauthSaveRole, "Target", pack);
      EXPECT_EQ(1, saved.result) << saved.error;
    });
    EXPECT_EQ("$BrowseUsers $DeleteUsers " + parisRight, treeOf("$Roles:Target:$ServerPermissions"))
        << "a right the editor does not hold is neither added nor taken away";
    EXPECT_EQ("$DeleteRecords $ViewRecords", treeOf("$Roles:Target:$Permissions"));
    EXPECT_EQ("Shared", treeOf("$Roles:Target:$Collections"));
    EXPECT_EQ("Docs Kept Photos{$Permissions{$OpenCatalog} $RecordViewSets{Mine}}", treeOf("$Roles:Target:$Catalogs"))
        << "Old is gone with its entries; Secret may not be opened; Empty has no names";
    int has = 1;
    kept = category("$Roles:Target:$Catalogs:Kept");
    ASSERT_EQ(1, kept->hasValue(g_fidLiveFilteringRecordQuery, &has));
    EXPECT_EQ(0, has) << "a catalog left out of the queries keeps its category, cleared";
    ASSERT_EQ(1, kept->hasValue(g_fidLiveFilteringFlags, &has));
    EXPECT_EQ(0, has);

    // "$ForceReadOnlyAccess" rights: the administrator adds and removes
    // them, another editor only the one it holds.
    const auto forceRights = [&](const char* login, const std::vector<std::string>& names) {
      as(login, [&] {
        CInterfacePtr<IPack> pack = rolePackOf(sink.get(), "Target");
        tNames table;
        std::vector<int> ids;
        for (const std::string& name : names) {
          table[int(table.size()) + 1] = name;
          ids.push_back(int(table.size()));
        }
        pack->putPack("SPrm"_4cc, propertiesPack(table, ids));
        EXPECT_EQ(1, send(sink.get(), kauthSaveRole, "Target", pack).result) << login;
      });
      return treeOf("$Roles:Target:$ServerPermissions");
    };
    EXPECT_EQ("$ForceReadOnlyAccessDocs $ForceReadOnlyAccessPhotos",
              forceRights("Admin", {"$ForceReadOnlyAccessPhotos", "$ForceReadOnlyAccessDocs"}));
    EXPECT_EQ("$ForceReadOnlyAccessDocs $ForceReadOnlyAccessPhotos", forceRights("paris", {}));
    EXPECT_EQ("$ForceReadOnlyAccessDocs", forceRights("forcer", {}));
    EXPECT_EQ("$ForceReadOnlyAccessDocs $ForceReadOnlyAccessPhotos",
              forceRights("forcer", {"$ForceReadOnlyAccessPhotos", "$ForceReadOnlyAccessDocs"}));
    EXPECT_EQ("", forceRights("Admin", {}));

    // A kind saved for the first time only adds.
    role("Fresh", "$Configuration:$Departments:Paris");
    as("Admin", [&] {
      CInterfacePtr<IUserContext> editor;
      ASSERT_EQ(1, authenticator->getIUserContext(CXString("Admin"), &editor));
      CNamedStringIDList sent, stored;
      ASSERT_EQ(1, CNamedStringIDList::readProperties(propertiesPack({{1, "New"}}, std::vector<int>{1}), &sent));
      ASSERT_EQ(1, CNamedStringIDList::readProperties(propertiesPack({{2, "Old"}}, std::vector<int>{2}), &stored));
      EXPECT_EQ(1, sink->saveRoleProperties_noPermissionCheck(editor, CXString("Fresh"), CXString("$ReportSets"),
                                                               sent, stored))
          << takeError();
      EXPECT_EQ(0, sink->saveRoleProperties_noPermissionCheck(editor, CXString("Nobody"), CXString("$ReportSets"),
                                                               sent, stored));
      EXPECT_EQ(unsigned(kuaErrNoSuchRole), takeError());
    });
    EXPECT_EQ("New", treeOf("$Roles:Fresh:$ReportSets"));
  });
}

TEST_F(RoleAdministrationTest, TheUsersOfARoleFollowThePackWithinTheCallersDepartments) {
  run([&] {
    scene();
    role("Team:Paris", "$Configuration:$Departments:Paris");
    member("ann", "$Configuration:$Departments:Paris", {"Team:Paris"});
    member("dan", "$Configuration:$Departments:Rome", {"Team:Paris"});
    member("bob", "$Configuration:$Departments:Paris:North", {});
    member("cid", "$Configuration:$Departments:Paris", {});
    member("eve", "$Configuration:$Departments:Paris", {});
    member("ray", "$Configuration:$Departments:Rome", {});
    RecordingTarget target, other;
    FakeUserInfo client, otherClient;
    tSinkRef sink = newSink();
    listen(sink.get(), &target, &client);
    tSinkRef otherSink = newSink();
    listen(otherSink.get(), &other, &otherClient);
    as("paris", [&] {
      CInterfacePtr<IPack> pack = rolePackOf(sink.get(), "Team:Paris");
      pack->putPack(kauthRoleUserNamesKey, stringList({"bob", "bob", "cid", "nobody", "ray", "eve"}));
      const tOutcome saved = send(sink.get(), kauthSaveRole, "Team:Paris", pack);
      EXPECT_EQ(1, saved.result) << saved.error;
    });
    EXPECT_EQ((std::vector<std::string>{"bob", "cid", "dan", "eve"}), usersOf(sink.get(), "Team:Paris"))
        << "ann was taken away, dan and ray are outside the caller's departments";
    ASSERT_EQ((std::vector<unsigned>{kauthRoleUpdated, kauthUserUpdated, kauthUserUpdated, kauthUserUpdated,
                                     kauthUserUpdated}),
              target.received());
    std::set<std::string> told;
    for (size_t at = 1; at < target.packs.size(); ++at) {
      CXString user;
      ASSERT_EQ(kcomSuccess, target.packs[at]->getString(kauthUserNameKey, &user));
      told.insert(utf8Of(user));
    }
    EXPECT_EQ((std::set<std::string>{"ann", "bob", "cid", "eve"}), told);
    EXPECT_TRUE(other.received().empty()) << "only the requesting client hears of its save";
    // Without 'UNms' the role leaves every user the caller sees.
    as("paris", [&] {
      CInterfacePtr<IPack> pack = rolePackOf(sink.get(), "Team:Paris");
      pack->deleteItem(kauthRoleUserNamesKey);
      EXPECT_EQ(1, send(sink.get(), kauthSaveRole, "Team:Paris", pack).result);
    });
    EXPECT_EQ(std::vector<std::string>{"dan"}, usersOf(sink.get(), "Team:Paris"));
    for (auto* held : {sink.get(), otherSink.get()}) {
      held->handleMessage(&client, kauthPeerGone, nullptr, nullptr, nullptr, nullptr);
    }
  });
}

TEST_F(RoleAdministrationTest, UsedPermissionsAreListedOnceAndOnlyRolesGiveProperties) {
  run([&] {
    bind();
    tSinkRef sink = newSink();
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    ASSERT_EQ(1, catalog()->getAllCategoriesItemCollection(&categories));
    CInterfacePtr<IPack> used;
    if (!silently([&] {
          int id = 0;
          return categories->getCategoryTreeItemIDByPath(CXString("$Roles"), &id);
        })) {
      EXPECT_EQ(0, CAuthenticationManagerServer::getAllUsedPermissionsPack(categories, &used));
      EXPECT_FALSE(used);
      uerResetError();
    }
    category("$Roles");
    ASSERT_EQ(1, CAuthenticationManagerServer::getAllUsedPermissionsPack(categories, &used)) << takeError();
    EXPECT_TRUE(stringsOf(used).empty());
    role("A", nullptr, {"$Permissions:$ViewRecords", "$Catalogs:Photos:$Permissions:$ViewRecords",
                        "$Catalogs:Photos:$Permissions:$ModifyRecords", "$ServerPermissions:$UserAdmin"});
    role("B", nullptr, {"$Permissions:$DeleteRecords", "$Catalogs:Docs:$Permissions:$ViewRecords"});
    used = nullptr;
    ASSERT_EQ(1, CAuthenticationManagerServer::getAllUsedPermissionsPack(categories, &used)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"$DeleteRecords", "$ModifyRecords", "$ViewRecords"}), stringsOf(used));
    CInterfacePtr<IPack> pack = recordPack();
    EXPECT_EQ(0, CAuthenticationManagerServer::addRolePermissionsAndConversionsToPack(
                     authenticator, catalog(), category("$Roles:A:$Catalogs"), pack));
    uerResetError();
    unsigned count = 9;
    pack->countItems(&count);
    EXPECT_EQ(0u, count);
    EXPECT_EQ(1, CAuthenticationManagerServer::addRolePermissionsAndConversionsToPack(authenticator, catalog(),
                                                                                      category("$Roles:A"), pack))
        << takeError();
    pack->countItems(&count);
    EXPECT_EQ(18u, count);
  });
}

TEST_F(RoleAdministrationTest, TwoAdministratorsSavingOneRoleLeaveAWholeRole) {
  run([&] {
    scene();
    role("Shared", "$Configuration:$Departments:Paris", {"$Permissions:$ViewRecords"});
    tSinkRef first = newSink(), second = newSink();
    constexpr int kRounds = 6;
    const auto saver = [&](CAuthenticationManagerServer* sink, const char* login, const char* name) {
      as(login, [&] {
        for (int round = 0; round < kRounds; ++round) {
          CInterfacePtr<IPack> pack = emptyPack(paris);
          pack->putPack("Perm"_4cc, propertiesPack({{1, "$ViewRecords"}, {2, name}}, std::vector<int>{1, 2}));
          pack->putPack(kauthRoleCatalogsKey, stringList({"Photos"}));
          const tOutcome saved = send(sink, kauthSaveRole, "Shared", pack);
          EXPECT_EQ(1, saved.result) << login << ": error " << saved.error;
        }
      });
    };
    std::thread one([&] { saver(first.get(), "Admin", "$ModifyRecords"); });
    std::thread two([&] { saver(second.get(), "boss", "$DeleteRecords"); });
    one.join();
    two.join();
    as("Admin", [&] {
      CInterfacePtr<IPack> pack = rolePackOf(first.get(), "Shared");
      ASSERT_TRUE(pack);
      CRoleProperties sent(authenticator, catalog());
      EXPECT_EQ(1, sent.initialize(pack, 0)) << takeError();
      int has = 0;
      EXPECT_EQ(1, sent.m_permissions.hasGlobalName(CXString("$ViewRecords"), &has));
      EXPECT_EQ(1, has);
    });
  });
}

}  // namespace
