// Creating, duplicating, renaming and deleting roles through the user
// administration sink (AuthenticationManagerServer.h) over a real users
// catalog, in a process with a server root whose options store keeps the
// roles' folders: what each administrator may do, what the new, copied or
// renamed role holds, the notifications that the requesting client
// receives, and refusals that change nothing.

#include <filesystem>
#include <fstream>
#include <set>

#include "authentication/RolePropertyKinds.h"
#include "authentication/SinkTestSupport.h"

namespace {

// Drives a sink with create, copy, rename and delete requests and checks each outcome in up to
// four places: the reply, the category tree below "$Roles", the roles' option folders on disk and
// the packs a listening target recorded. send() builds a request and hands it to ask(), which
// passes on the caller set by as(), so it has to run inside an as() body. The tests call scene()
// first, because the department ids paris, north and rome are 0 until then, and hear() before the
// first request, so that the target is registered in time.
class RoleLifecycleTest : public SinkTest {
 protected:
  // The request `code` with 'RolN' `role` and, when given, 'NRoN'
  // `newName`.
  tOutcome send(CAuthenticationManagerServer* sink, u32 code, const std::string& role, const char* newName = nullptr) {
    CInterfacePtr<IPack> request = recordPack();
    request->putString(kauthRoleNameKey, CXString(role.c_str()));
    // A null `newName` leaves 'NRoN' out of the request, while "" sends it as an empty string; the
    // refusal tables use both.
    if (newName) request->putString(kauthNewRoleNameKey, CXString(newName));
    return ask(sink, code, request);
  }
  // The roles below "$Roles" with everything below them, as text.
  std::string rolesTree() { return below(category("$Roles")); }
  // A request of `login` that is refused with `error`.
  struct tRefusal {
    const char* login;
    u32 code;
    const char* role;
    const char* newName;  // none: a request without 'NRoN'
    unsigned error;
  };
  // The request is refused and leaves the roles as they were.
  void expectRefused(CAuthenticationManagerServer* sink, const tRefusal& r) {
    const std::string what =
        std::string(r.login) + " " + keyText(r.code) + " " + r.role + " " + (r.newName ? r.newName : "");
    // below() sorts siblings, so the two texts differ only when the tree's contents do, not when
    // its order does.
    const std::string before = rolesTree();
    as(r.login, [&] {
      const tOutcome refused = send(sink, r.code, r.role, r.newName);
      EXPECT_EQ(0, refused.result) << what;
      EXPECT_EQ(r.error, refused.error) << what;
    });
    EXPECT_EQ(before, rolesTree()) << what;
  }
  // The role names of a user pack, as the administrator reads them.
  std::vector<std::string> rolesOfUser(CAuthenticationManagerServer* sink, const char* login) {
    // A failed ASSERT in the lambda leaves only the lambda, so the list then comes back empty and
    // the caller's comparison fails as well.
    std::vector<std::string> roles;
    as("Admin", [&] {
      CInterfacePtr<IPack> request = recordPack();
      request->putString(kauthUserNameKey, CXString(login));
      const tOutcome read = ask(sink, kauthGetUser, request);
      ASSERT_EQ(1, read.result) << login << ": error " << read.error;
      roles = stringsOf(subPack(read.reply, kauthUserRolesKey));
    });
    std::sort(roles.begin(), roles.end());
    return roles;
  }
  // The folder is named after the role's unique ID, escaped for use as a file name. Since the ID
  // is made from the name alone, the path can also be worked out for a role that does not exist
  // yet or is already gone.
  std::string roleFolder(const char* name) {
    CXString uid, escaped;
    EXPECT_EQ(1, CAuthenticator::createUniqueRoleID(CXString(name), &uid));
    EXPECT_EQ(1, escapeForFileName(uid, false, &escaped));
    return folder.path("Options/Roles/" + utf8Of(escaped));
  }
  // The strings of the notifications' key `key`, in order.
  static std::vector<std::string> textsOf(const RecordingTarget& target, u32 key) {
    std::vector<std::string> texts;
    for (const auto& pack : target.packs) {
      // "-" stands for a pack without the key. Each pack gives one entry, so the result lines up
      // index by index with the codes in received().
      CXString text("-");
      pack->getString(key, &text);
      texts.push_back(utf8Of(text));
    }
    return texts;
  }
  // Another department administrator: read-write for Rome and North,
  // named in that order.
  void twoDepartments() {
    // Needs scene() first, since the permission names are built from the department ids. With rome
    // = 14 the first one reads "$UserAdminDepartmentRW14".
    userWithRole("two", "TwoAdmins",
                 {"$UserAdminDepartmentRW" + std::to_string(rome), "$UserAdminDepartmentRW" + std::to_string(north)});
  }
};

// Sends one create request for each row of a table, all to the same sink and catalog, so the roles
// made by earlier rows are still there in later ones.
TEST_F(RoleLifecycleTest, ANewRoleIsEmptyAndInTheCreatorsLowestReadWriteDepartment) {
  withServerRoot([&] {
    scene();
    twoDepartments();
    tHeardSink heard;
    hear(&heard);
    RecordingTarget& target = heard.target;
    CAuthenticationManagerServer* const sink = heard.sink.get();
    // One character over the limit: 256 are refused here, and the last case shows that 255 are
    // accepted.
    const std::string tooLong(256, 'x');
    struct tCase {
      const char* login;
      std::string name;
      unsigned error;
      int department;  // of the new role; -1 none
    };
    // "boss" administers all users, so its roles get no department. "rome" may only read its
    // department and is refused. "two" names Rome before North, yet the smaller id is expected, so
    // the order of its permissions does not decide.
    const tCase cases[] = {
        {"boss", "Admins", unsigned(kuaErrRoleNameInUse), -1},
        {"paris", "ParisAdmins", unsigned(kuaErrRoleNameInUse), -1},
        {"rome", "Readers", unsigned(kuaErrNoSuchRole), -1},
        {"boss", "", unsigned(kuaErrNoSuchRole), -1},
        {"boss", tooLong, unsigned(kuaErrNoSuchRole), -1},
        {"nobody", "Someone", unsigned(kuaErrNoAdministrationRights), -1},
        {"boss", "Fresh", 0, -1},
        {"paris", "Paris New", 0, paris},
        {"two", "Mixed", 0, std::min(north, rome)},
        {"boss", std::string(255, 'y'), 0, -1},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(std::string(c.login) + " creates " + c.name.substr(0, 20));
      // Taken anew for each case, because a successful case adds a role to the tree.
      const std::string before = rolesTree();
      heard.clear();
      tOutcome made;
      as(c.login, [&] { made = send(sink, kauthCreateRole, c.name); });
      EXPECT_EQ(c.error ? 0 : 1, made.result);
      EXPECT_EQ(c.error, made.error);
      // A refusal must leave the tree as it was and send the client nothing. There is no reply to
      // look into, so the remaining checks are skipped.
      if (c.error) {
        EXPECT_EQ(before, rolesTree());
        EXPECT_TRUE(target.received().empty());
        continue;
      }
      ASSERT_TRUE(made.reply);
      // The order of the keys is checked too: name and catalogs, one key for each entry of
      // kRolePropertyKinds in table order, then queries and user names. 'Dept' comes last and only
      // for a role with a department, so "Paris New" has it and "Fresh" does not.
      std::vector<std::string> keys = {"RNam", "Cata"};
      for (const tRolePropertyKind& kind : kRolePropertyKinds) keys.push_back(keyText(kind.key));
      keys.push_back("LQer");
      keys.push_back("UNms");
      if (c.department != -1) keys.push_back("Dept");
      EXPECT_EQ(keys, keysOf(made.reply));
      EXPECT_TRUE(stringsOf(subPack(made.reply, kauthRoleCatalogsKey)).empty());
      EXPECT_TRUE(stringsOf(subPack(made.reply, kauthRoleUserNamesKey)).empty());
      // Starts at 9 so that a count that is never written cannot pass for an empty list.
      unsigned queries = 9;
      subPack(made.reply, kauthPreselectionQueriesKey)->countItems(&queries);
      EXPECT_EQ(0u, queries);
      CRoleProperties sent(authenticator, catalog());
      ASSERT_EQ(1, sent.initialize(made.reply, 0)) << takeError();
      // Each list is reached through the table's member pointer and must read like a newly made
      // one, so a kind added to the table is checked here without further code.
      for (const tRolePropertyKind& kind : kRolePropertyKinds) {
        EXPECT_EQ(describe(CNamedStringIDList()), describe(sent.*kind.list)) << keyText(kind.key);
      }
      // Stays -1 when the reply has no department, which is also how the table writes "none".
      int department = -1;
      made.reply->getLong(kauthDepartmentKey, &department);
      EXPECT_EQ(c.department, department);
      // below() puts a role's children in braces. With paris = 12 the text looked for is "Paris
      // New{$AssignedDepartment12}", and the brace closing right after the marker shows that the
      // role holds nothing else.
      const std::string marker =
          c.department == -1 ? std::string() : "{$AssignedDepartment" + std::to_string(c.department) + "}";
      EXPECT_NE(std::string::npos, rolesTree().find(c.name + marker));
      EXPECT_EQ((std::vector<unsigned>{kauthRoleAdded}), target.received());
      EXPECT_EQ(std::vector<std::string>{c.name}, textsOf(target, kauthRoleNameKey));
      // A file name holds fewer characters than a role name.
      if (c.name.size() < 100) {
        EXPECT_TRUE(std::filesystem::is_directory(roleFolder(c.name.c_str())));
      }
    }
  });
}

// Refused copies come first, while no role "Copy" exists. Then "paris" makes one copy, and the
// reply, the notifications, the stored role, the users and the folder are compared with the
// source.
TEST_F(RoleLifecycleTest, ACopyHasTheSourcesDepartmentWhatTheCallerMayGrantAndTheUsersItSees) {
  withServerRoot([&] {
    scene();
    // "paris" holds $BrowseUsers, $ViewRecords and the right to open Photos through its own role,
    // but not $DeleteUsers. That one entry must be missing from the stored copy.
    role("Source", "$Configuration:$Departments:Paris",
         {"$ServerPermissions:$BrowseUsers", "$ServerPermissions:$DeleteUsers", "$Permissions:$ViewRecords",
          "$Catalogs:Photos:$Permissions:$OpenCatalog"});
    role("Rome Team", "$Configuration:$Departments:Rome");
    // A catalog name that no role pack may carry fails the copy's save.
    role("Overlong", nullptr, {"$Catalogs:" + std::string(300, 'c')});
    // North lies below Paris, so "paris" sees ann and cid but not dan in Rome. All three hold the
    // source role, and only the first two may receive the copy.
    member("ann", "$Configuration:$Departments:Paris", {"Source"});
    member("cid", "$Configuration:$Departments:Paris:North", {"Source"});
    member("dan", "$Configuration:$Departments:Rome", {"Source"});
    // The source's options stay its own.
    std::filesystem::create_directories(roleFolder("Source"));
    // The temporary stream closes at the end of the statement, so the file is on disk before any
    // copy is made. It lets the last check tell a new, empty folder from a copied one.
    std::ofstream(roleFolder("Source") + "/Collections.xml") << "<x/>";
    tHeardSink heard;
    hear(&heard);
    RecordingTarget& target = heard.target;
    CAuthenticationManagerServer* const sink = heard.sink.get();

    const u32 copy = kauthDuplicateRole;
    // A role outside the caller's department and one the caller may only read are both answered as
    // if there were no such role. Copying a role onto its own name counts as a name in use.
    const tRefusal refusals[] = {
        {"boss", copy, "Source", "Rome Team", unsigned(kuaErrRoleNameInUse)},
        {"boss", copy, "Source", "Source", unsigned(kuaErrRoleNameInUse)},
        {"boss", copy, "Nobody", "Copy", unsigned(kuaErrNoSuchRole)},
        {"boss", copy, "Source", "", unsigned(kuaErrNoSuchRole)},
        {"paris", copy, "Rome Team", "Copy", unsigned(kuaErrNoSuchRole)},
        {"rome", copy, "Rome Team", "Copy", unsigned(kuaErrNoSuchRole)},
        // A copy made before its save failed is gone again.
        {"boss", copy, "Overlong", "Copy", unsigned(kgdbErrInvalidArgument)},
    };
    for (const tRefusal& r : refusals) expectRefused(sink, r);
    EXPECT_TRUE(target.received().empty());
    // "Copy" is the new name in several of the refusals, among them the one whose save fails, so a
    // folder left behind by any of them would show here.
    EXPECT_FALSE(std::filesystem::exists(roleFolder("Copy")));

    // Kept outside the lambda because the checks below run after the session has ended. The ASSERT
    // on it is needed, as a failed ASSERT inside the lambda does not stop the test.
    CInterfacePtr<IPack> reply;
    as("paris", [&] {
      const tOutcome copied = send(sink, kauthDuplicateRole, "Source", "Copy");
      ASSERT_EQ(1, copied.result) << copied.error;
      reply = copied.reply;
    });
    ASSERT_TRUE(reply);
    CXString name;
    reply->getString(kauthRolePackNameKey, &name);
    EXPECT_EQ("Copy", utf8Of(name));
    CRoleProperties listed(authenticator, catalog());
    ASSERT_EQ(1, listed.initialize(reply, 0)) << takeError();
    int has = 0;
    // The reply still shows $DeleteUsers from the source, although the stored copy, read back
    // further down, does not have it.
    listed.m_serverPermissions.hasGlobalName(CXString("$DeleteUsers"), &has);
    EXPECT_EQ(1, has) << "the reply lists what the caller may not grant";
    EXPECT_EQ((std::vector<std::string>{"ann", "cid"}), stringsOf(subPack(reply, kauthRoleUserNamesKey)));
    // Two role notifications come first and one user update follows for each user who received the
    // copy, here ann and cid.
    EXPECT_EQ((std::vector<unsigned>{kauthRoleUpdated, kauthRoleAdded, kauthUserUpdated, kauthUserUpdated}),
              target.received());
    EXPECT_EQ((std::vector<std::string>{"Copy", "Copy", "-", "-"}), textsOf(target, kauthRoleNameKey));
    std::vector<std::string> told = textsOf(target, kauthUserNameKey);
    // The first two entries belong to the role notifications and keep their places. Only the users
    // after them are sorted, since their order is not fixed.
    std::sort(told.begin() + 2, told.end());
    EXPECT_EQ((std::vector<std::string>{"-", "-", "ann", "cid"}), told);

    // What was stored: the caller's own rights only, the department and
    // the users the caller sees.
    as("paris", [&] {
      const tOutcome read = send(sink, kauthGetRole, "Copy");
      ASSERT_EQ(1, read.result) << read.error;
      CRoleProperties stored(authenticator, catalog());
      ASSERT_EQ(1, stored.initialize(read.reply, 0)) << takeError();
      // Each variable starts at the opposite of the expected answer, so a lookup that writes
      // nothing fails its check.
      int deletes = 1, browses = 0, views = 0;
      stored.m_serverPermissions.hasGlobalName(CXString("$DeleteUsers"), &deletes);
      stored.m_serverPermissions.hasGlobalName(CXString("$BrowseUsers"), &browses);
      stored.m_permissions.hasGlobalName(CXString("$ViewRecords"), &views);
      EXPECT_EQ(0, deletes);
      EXPECT_EQ(1, browses);
      EXPECT_EQ(1, views);
      EXPECT_EQ(std::vector<std::string>{"Photos"}, stringsOf(subPack(read.reply, kauthRoleCatalogsKey)));
      int department = -1;
      read.reply->getLong(kauthDepartmentKey, &department);
      EXPECT_EQ(paris, department);
    });
    for (const char* login : {"ann", "cid"}) {
      EXPECT_EQ((std::vector<std::string>{"Copy", "Source"}), rolesOfUser(sink, login)) << login;
    }
    // dan keeps the source role but did not get the copy, because the caller cannot see him.
    EXPECT_EQ(std::vector<std::string>{"Source"}, rolesOfUser(sink, "dan"));
    ASSERT_TRUE(std::filesystem::is_directory(roleFolder("Copy")));
    EXPECT_TRUE(std::filesystem::is_empty(roleFolder("Copy")));
  });
}

// Follows one role through refused requests, a rename and its deletion, watching its id, its
// folder and the user ann, who also holds a second role that must survive.
TEST_F(RoleLifecycleTest, ARenamedRoleKeepsItsUsersAndADeletedOneLeavesThem) {
  withServerRoot([&] {
    scene();
    role("Team", "$Configuration:$Departments:Paris", {"$Permissions:$ViewRecords"});
    role("Rome Team", "$Configuration:$Departments:Rome");
    member("ann", "$Configuration:$Departments:Paris", {"Team", "Rome Team"});
    // Remembered so that the check after the rename can show that the same category item was
    // renamed, not replaced by a new one.
    const int team = idOf("$Roles:Team");
    // A new authenticator makes the folders of the roles there are.
    bind();
    ASSERT_TRUE(std::filesystem::is_directory(roleFolder("Team")));
    tHeardSink heard;
    // Comes after bind(), because a sink is initialized with the authenticator in place at that
    // moment.
    hear(&heard);
    RecordingTarget& target = heard.target;
    CAuthenticationManagerServer* const sink = heard.sink.get();

    // Renaming a role to the name it already has is refused as a name in use. The delete rows pass
    // no new name, so their requests carry no 'NRoN'.
    const tRefusal refusals[] = {
        {"boss", kauthRenameRole, "Team", "Team", unsigned(kuaErrRoleNameInUse)},
        {"boss", kauthRenameRole, "Team", "Rome Team", unsigned(kuaErrRoleNameInUse)},
        {"boss", kauthRenameRole, "Team", "", unsigned(kuaErrNoSuchRole)},
        {"boss", kauthRenameRole, "Nobody", "Crew", unsigned(kuaErrNoSuchRole)},
        {"paris", kauthRenameRole, "Rome Team", "Crew", unsigned(kuaErrNoSuchRole)},
        {"rome", kauthRenameRole, "Rome Team", "Crew", unsigned(kuaErrNoSuchRole)},
        {"boss", kauthDeleteRole, "Nobody", nullptr, unsigned(kuaErrNoSuchRole)},
        {"paris", kauthDeleteRole, "Rome Team", nullptr, unsigned(kuaErrNoSuchRole)},
        {"rome", kauthDeleteRole, "Rome Team", nullptr, unsigned(kuaErrNoSuchRole)},
        {"nobody", kauthDeleteRole, "Team", nullptr, unsigned(kuaErrNoAdministrationRights)},
    };
    for (const tRefusal& r : refusals) expectRefused(sink, r);
    EXPECT_TRUE(target.received().empty());

    as("paris", [&] {
      const tOutcome renamed = send(sink, kauthRenameRole, "Team", "Crew");
      EXPECT_EQ(1, renamed.result) << renamed.error;
    });
    ASSERT_EQ((std::vector<unsigned>{kauthRoleRenamed}), target.received());
    // The notification carries both names, the old one under 'RolN' and the new one under 'NRoN'.
    EXPECT_EQ(std::vector<std::string>{"Team"}, textsOf(target, kauthRoleNameKey));
    EXPECT_EQ(std::vector<std::string>{"Crew"}, textsOf(target, kauthNewRoleNameKey));
    EXPECT_EQ((std::vector<std::string>{"Crew", "Rome Team"}), rolesOfUser(sink, "ann"));
    EXPECT_EQ(team, idOf("$Roles:Crew")) << "the tree finds the role by its new name";
    // The whole content is compared, so an entry lost or added by the rename would show. With
    // paris = 12 the text is "$AssignedDepartment12 $Permissions{$ViewRecords}".
    EXPECT_EQ("$AssignedDepartment" + std::to_string(paris) + " $Permissions{$ViewRecords}",
              below(category("$Roles:Crew")));
    // The folder's name derives from the role's name, so a rename has to move the folder as well.
    EXPECT_FALSE(std::filesystem::exists(roleFolder("Team")));
    EXPECT_TRUE(std::filesystem::is_directory(roleFolder("Crew")));

    // Drops the rename's notification, so that the list below holds only what the deletion sends.
    heard.clear();
    as("paris", [&] {
      const tOutcome deleted = send(sink, kauthDeleteRole, "Crew");
      EXPECT_EQ(1, deleted.result) << deleted.error;
    });
    EXPECT_EQ((std::vector<unsigned>{kauthRoleDeleted}), target.received()) << "no user update follows";
    EXPECT_EQ(std::vector<std::string>{"Crew"}, textsOf(target, kauthRoleNameKey));
    EXPECT_EQ(std::string::npos, rolesTree().find("Crew"));
    EXPECT_FALSE(std::filesystem::exists(roleFolder("Crew")));
    // Deleting the role takes it from ann as well, while her other role stays.
    EXPECT_EQ(std::vector<std::string>{"Rome Team"}, rolesOfUser(sink, "ann"));
  });
}

}  // namespace
