// User administration through the user administration sink
// (AuthenticationManagerServer.h) over a real users catalog: the fields a
// client may edit and the users' values, which users user and department
// administrators list and read, and the save of a user pack with its
// wrapped password, its fields, roles and department.

#include <atomic>
#include <cstring>
#include <optional>
#include <set>
#include <thread>

#include "IAuthenticationManager.h"
#include "ommMemory.h"
#include "CFieldDefinition.h"
#include "CPixmapFieldValue.h"
#include "IPixmap.h"
#include "authentication/DefaultUserPicture.h"
#include "options/RoleTestSupport.h"
#include "authentication/SinkTestSupport.h"

namespace {

constexpr u32 kFieldKey = "GUID"_4cc;
constexpr u32 kValueKey = "Valu"_4cc;
constexpr u32 kFieldValuesKey = "FVal"_4cc;

std::vector<_GUID> guidsOf(IPack* list) {
  std::vector<_GUID> guids;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    _GUID field = {};
    unsigned type = 0, size = sizeof field;
    EXPECT_EQ(kcomSuccess, list->getIndPtr(index, &type, reinterpret_cast<unsigned char*>(&field), &size));
    guids.push_back(field);
  }
  return guids;
}

bool contains(const std::vector<_GUID>& guids, const _GUID& field) {
  return std::find(guids.begin(), guids.end(), field) != guids.end();
}

// The field-value entries of a user pack's 'FVal', by field.
std::vector<_GUID> fieldsOf(IPack* userPack) {
  CInterfacePtr<IPack> values = subPack(userPack, kFieldValuesKey);
  std::vector<_GUID> fields;
  unsigned count = 0;
  values->countItems(&count);
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    _GUID field = {};
    EXPECT_EQ(kcomSuccess, values->getIndPack(index, &entry));
    EXPECT_EQ(kcomSuccess, entry->getGUID(kFieldKey, &field));
    fields.push_back(field);
  }
  return fields;
}

// The text of `field` in a user pack's 'FVal'; "<none>" without it.
std::string textOf(IPack* userPack, const _GUID& field) {
  CInterfacePtr<IPack> values = subPack(userPack, kFieldValuesKey);
  unsigned count = 0;
  values->countItems(&count);
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    _GUID found = {};
    CXString text;
    values->getIndPack(index, &entry);
    entry->getGUID(kFieldKey, &found);
    if (found == field && entry->getString(kValueKey, &text) == kcomSuccess) return utf8Of(text);
  }
  return "<none>";
}

// A field-value entry; without `value` it has no 'Valu'.
CInterfacePtr<IPack> entryOf(const _GUID& field, const char* value) {
  CInterfacePtr<IPack> entry = recordPack();
  entry->putGUID(kFieldKey, field);
  if (value) entry->putString(kValueKey, CXString(value));
  return entry;
}

// The password entry as a client sends it: wrapped, as binary.
CInterfacePtr<IPack> wrappedPassword(const char* password) {
  CInterfacePtr<IPack> entry = recordPack();
  entry->putGUID(kFieldKey, g_fidPassword);
  unsigned char** wrapped = nullptr;
  EXPECT_EQ(1, ommNewHdl(0, 0, &wrapped));
  EXPECT_EQ(1, uscEncryptText(kUserPasswordScramblerVariant, password, int(std::strlen(password)), wrapped));
  entry->putByteArray(kValueKey, *wrapped, ommGetHdlSize(wrapped));
  ommDisposeHdl(wrapped);
  return entry;
}

class UserAdministrationTest : public SinkTest {
 protected:
  tOutcome getUser(CAuthenticationManagerServer* sink, const char* login) {
    CInterfacePtr<IPack> request = recordPack();
    request->putString(kauthUserNameKey, CXString(login));
    return ask(sink, kauthGetUser, request);
  }
  tOutcome createUser(CAuthenticationManagerServer* sink, const char* login) {
    CInterfacePtr<IPack> request = recordPack();
    request->putString(kauthUserNameKey, CXString(login));
    return ask(sink, kauthCreateUser, request);
  }
  tOutcome deleteUser(CAuthenticationManagerServer* sink, const char* login) {
    CInterfacePtr<IPack> request = recordPack();
    request->putString(kauthUserNameKey, CXString(login));
    return ask(sink, kauthDeleteUser, request);
  }
  bool hasUser(const char* login) {
    int found = 0;
    CInterfacePtr<CRecordItem> record;
    EXPECT_EQ(1, authenticator->getUserRecordItem(CXString(login), &found, &record)) << takeError();
    uerResetError();
    return found != 0;
  }
  tOutcome saveUser(CAuthenticationManagerServer* sink, const char* login, IPack* userPack) {
    CInterfacePtr<IPack> request = recordPack();
    request->putString(kauthUserNameKey, CXString(login));
    request->putPack(kauthUserPackKey, userPack);
    return ask(sink, kauthSaveUser, request);
  }
  // A user pack of the entries, the roles (none: no 'Rols') and the
  // department (-1: no 'Dept').
  CInterfacePtr<IPack> userPack(const std::vector<CInterfacePtr<IPack>>& entries,
                                const std::optional<std::vector<std::string>>& roles, int department) {
    CInterfacePtr<IPack> pack = recordPack(), values = listPack();
    for (const auto& entry : entries) values->appendPack(entry);
    pack->putPack(kFieldValuesKey, values);
    if (roles) pack->putPack(kauthUserRolesKey, stringList(*roles));
    if (department != -1) pack->putLong(kauthDepartmentKey, department);
    return pack;
  }
  // The user's field-value entries as the administrator reads them, but
  // those of `left`: what a client edits and sends back.
  std::vector<CInterfacePtr<IPack>> entriesOf(CAuthenticationManagerServer* sink, const char* login,
                                              const std::vector<const _GUID*>& left = {}) {
    std::vector<CInterfacePtr<IPack>> entries;
    as("Admin", [&] {
      const tOutcome read = getUser(sink, login);
      ASSERT_EQ(1, read.result) << login << ": error " << read.error;
      CInterfacePtr<IPack> values = subPack(read.reply, kFieldValuesKey);
      unsigned count = 0;
      values->countItems(&count);
      for (unsigned index = 0; index < count; ++index) {
        CInterfacePtr<IPack> entry;
        _GUID field = {};
        values->getIndPack(index, &entry);
        entry->getGUID(kFieldKey, &field);
        if (std::none_of(left.begin(), left.end(), [&](const _GUID* out) { return *out == field; })) {
          entries.push_back(entry);
        }
      }
    });
    return entries;
  }
  template <class... Entries>
  static std::vector<CInterfacePtr<IPack>> plus(std::vector<CInterfacePtr<IPack>> entries, Entries... more) {
    (entries.push_back(more), ...);
    return entries;
  }
  std::vector<std::string> rolesOf(CAuthenticationManagerServer* sink, const char* viewer, const char* login) {
    std::vector<std::string> roles;
    as(viewer, [&] {
      const tOutcome read = getUser(sink, login);
      ASSERT_EQ(1, read.result) << login << ": error " << read.error;
      roles = stringsOf(subPack(read.reply, kauthUserRolesKey));
    });
    return roles;
  }
  int departmentOf(const char* login) {
    int department = -1;
    as("Admin", [&] {
      tSinkRef sink = newSink();
      const tOutcome read = getUser(sink.get(), login);
      ASSERT_EQ(1, read.result) << read.error;
      read.reply->getLong(kauthDepartmentKey, &department);
    });
    return department;
  }
  int logsIn(const char* login, const char* password) {
    int administrator = 0;
    const int passed = authenticator->authenticateUser(CXString(login), CXString(password), &administrator);
    uerResetError();
    return passed;
  }
  // Roles of Paris, Rome and none; "ann" of Paris and North holds all three,
  // "bob" of Rome, "cid" of no department.
  void people() {
    scene();
    role("Paris Team", "$Configuration:$Departments:Paris");
    role("Rome Team", "$Configuration:$Departments:Rome");
    role("Open", nullptr);
    role("Paris Extra", "$Configuration:$Departments:Paris");
    const int ann = member("ann", "$Configuration:$Departments:Paris", {"Paris Team", "Rome Team", "Open"});
    assign(ann, {paris, north, idOf("$Roles:Paris Team"), idOf("$Roles:Rome Team"), idOf("$Roles:Open")});
    member("bob", "$Configuration:$Departments:Rome", {});
    addUser({.login = "cid", .password = hashOf("old").c_str()});
    CInterfacePtr<ITable> records = MigrationTest::tableOf(users, "AssetRecords");
    CInterfacePtr<IRecord> changes, stored;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    changes->putString(fieldID(records, g_fidFirstName), CXString("Ann"));
    changes->putString(fieldID(records, g_fidLastName), CXString("Lee"));
    changes->putString(fieldID(records, g_fidPassword), CXString(hashOf("old").c_str()));
    ASSERT_EQ(kcomSuccess, records->updateRecord(ann, changes, &stored)) << takeError();
  }
};

TEST_F(UserAdministrationTest, TheFieldsAndTheUsersValuesFollowTheCallersRights) {
  run([&] {
    CInterfacePtr<ITable> records = MigrationTest::tableOf(users, "AssetRecords");
    ASSERT_EQ(1, createField(users, records, g_fidThumbnail, kMigrationFieldBinary, nullptr, nullptr, nullptr));
    people();
    userWithRole("plain", "Plain", {"$BrowseUsers"});
    tSinkRef sink = newSink();
    as("boss", [&] {
      const tOutcome guids = ask(sink.get(), kauthGetFieldDefinitionGUIDs, recordPack());
      const tOutcome definitions = ask(sink.get(), kauthGetFieldDefinitions, recordPack());
      ASSERT_EQ(1, guids.result) << guids.error;
      ASSERT_EQ(1, definitions.result) << definitions.error;
      const std::vector<_GUID> listed = guidsOf(guids.reply);
      EXPECT_FALSE(contains(listed, g_fidThumbnail)) << "a binary field is not listed";
      EXPECT_TRUE(contains(listed, g_fidLoginName) && contains(listed, g_fidFirstName));
      unsigned count = 0;
      definitions.reply->countItems(&count);
      EXPECT_EQ(listed.size(), count);

      CInterfacePtr<IPack> wanted = listPack();
      for (const _GUID* field : {&g_fidLoginName, &g_fidFirstName, &g_fidPassword, &g_fidCategories}) {
        wanted->appendPtr(kauthGUIDType, reinterpret_cast<const unsigned char*>(field), sizeof *field);
      }
      const tOutcome values = ask(sink.get(), kauthGetUsersFieldValues, wanted);
      ASSERT_EQ(1, values.result) << values.error;
      unsigned users = 0;
      values.reply->countItems(&users);
      std::set<std::string> logins;
      for (unsigned index = 0; index < users; ++index) {
        CInterfacePtr<IPack> user;
        CXString login;
        values.reply->getIndPack(index, &user);
        user->getString("LNam"_4cc, &login);
        logins.insert(utf8Of(login));
        const std::vector<_GUID> fields = fieldsOf(user);
        EXPECT_FALSE(contains(fields, g_fidPassword) || contains(fields, g_fidCategories)) << utf8Of(login);
        if (utf8Of(login) != "ann") continue;
        EXPECT_TRUE(contains(fields, g_fidFirstName));
        int department = 0;
        ASSERT_EQ(kcomSuccess, user->getLong(kauthDepartmentKey, &department));
        EXPECT_EQ(north, department) << "the higher of two department IDs";
      }
      EXPECT_EQ((std::set<std::string>{"ann", "bob", "boss", "cid", "paris", "plain", "rome"}), logins);
    });
    for (const auto& [login, seen] : {std::pair{"paris", "ann"}, std::pair{"rome", "bob"}}) {
      as(login, [&, seen = seen] {
        const tOutcome values = ask(sink.get(), kauthGetUsersFieldValues, listPack());
        ASSERT_EQ(1, values.result) << values.error;
        unsigned count = 0;
        values.reply->countItems(&count);
        ASSERT_EQ(1u, count) << login;
        CInterfacePtr<IPack> user;
        CXString name;
        values.reply->getIndPack(0, &user);
        user->getString("LNam"_4cc, &name);
        EXPECT_EQ(seen, utf8Of(name));
      });
    }
    as("plain", [&] {
      for (const u32 code : {kauthGetFieldDefinitions, kauthGetFieldDefinitionGUIDs, kauthGetUsersFieldValues,
                             kauthGetUserNames}) {
        EXPECT_EQ(unsigned(kuaErrNoAdministrationRights), ask(sink.get(), code, listPack()).error) << keyText(code);
      }
    });
  });
}

TEST_F(UserAdministrationTest, ReadingFindsOnlyTheUsersOfTheCallersScope) {
  run([&] {
    people();
    CInterfacePtr<ITable> records = MigrationTest::tableOf(users, "AssetRecords");
    for (const char* first : {"One", "Two"}) {
      CInterfacePtr<IRecord> changes, stored;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
      changes->putString(fieldID(records, g_fidFirstName), CXString(first));
      ASSERT_EQ(kcomSuccess, records->updateRecord(addUser({.login = "twin"}), changes, &stored));
    }
    userWithRole("mixed", "Mixed",
                 {"$UserAdminDepartmentRW" + std::to_string(paris), "$UserAdminDepartmentRO" + std::to_string(rome)});
    tSinkRef sink = newSink();
    as("mixed", [&] {
      const tOutcome names = ask(sink.get(), kauthGetUserNames, recordPack());
      ASSERT_EQ(1, names.result) << names.error;
      std::vector<std::string> listed = stringsOf(names.reply);
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ((std::vector<std::string>{"ann", "bob"}), listed);
      EXPECT_EQ(unsigned(kuaErrNoSuchUser), getUser(sink.get(), "bob").error) << "Rome is read-only for mixed";
      EXPECT_EQ(unsigned(kuaErrNoSuchUser), saveUser(sink.get(), "bob", userPack({}, std::nullopt, paris)).error);
      EXPECT_EQ(1, getUser(sink.get(), "ann").result);
    });
    as("boss", [&] {
      EXPECT_EQ(unsigned(kuaErrNoSuchUser), getUser(sink.get(), "nobody").error);
      const tOutcome read = getUser(sink.get(), "ann");
      ASSERT_EQ(1, read.result) << read.error;
      CXString login;
      read.reply->getString("LNam"_4cc, &login);
      EXPECT_EQ("ann", utf8Of(login));
      EXPECT_FALSE(contains(fieldsOf(read.reply), g_fidPassword));
      // Of two records of one login name the first answers.
      const tOutcome twin = getUser(sink.get(), "twin");
      ASSERT_EQ(1, twin.result);
      EXPECT_EQ("One", textOf(twin.reply, g_fidFirstName));
    });
    EXPECT_EQ((std::vector<std::string>{"Paris Team", "Rome Team", "Open"}), rolesOf(sink.get(), "boss", "ann"));
    EXPECT_EQ(std::vector<std::string>{"Paris Team"}, rolesOf(sink.get(), "paris", "ann"))
        << "a department administrator sees the roles of its departments only";
  });
}

TEST_F(UserAdministrationTest, ASavedUserPackBecomesTheUser) {
  run([&] {
    people();
    RecordingTarget target;
    FakeUserInfo client;
    tSinkRef sink = newSink();
    tSinkRef heard = newSink();
    listen(heard.get(), &target, &client);

    // The wrapped password is stored as its hash, and the entry moves to
    // the end of the caller's pack; a string the pack leaves out is cleared.
    ASSERT_EQ(1, logsIn("ann", "old"));
    std::vector<CInterfacePtr<IPack>> kept = entriesOf(sink.get(), "ann", {&g_fidFirstName, &g_fidLastName});
    as("boss", [&] {
      CInterfacePtr<IPack> pack =
          userPack(plus(kept, wrappedPassword("pässwörd"),
                        entryOf(g_fidFirstName, "Anna")),
                   std::vector<std::string>{}, -1);
      const tOutcome saved = saveUser(sink.get(), "ann", pack);
      ASSERT_EQ(1, saved.result) << saved.error;
    });
    // The unwrapped entry ends last in the pack the save was given.
    kept = entriesOf(sink.get(), "cid");
    as("boss", [&] {
      CInterfacePtr<IPack> pack = userPack(plus(kept, wrappedPassword("new"), entryOf(g_fidFirstName, "Cid")),
                                           std::nullopt, -1);
      ASSERT_EQ(1, sink->saveUser(1, 0, nullptr, nullptr, CXString("cid"), pack, 1)) << takeError();
      EXPECT_TRUE(fieldsOf(pack).back() == g_fidPassword);
      EXPECT_EQ("new", textOf(pack, g_fidPassword));
    });
    EXPECT_TRUE(isSaltedHashOf("pässwörd", stringOf("ann", g_fidPassword)));
    EXPECT_NE(0u, dateOf("ann", g_fidPasswordModificationDate));
    EXPECT_EQ("Anna", stringOf("ann", g_fidFirstName));
    EXPECT_EQ("<none>", stringOf("ann", g_fidLastName));
    EXPECT_EQ("ann", stringOf("ann", g_fidLoginName));
    EXPECT_EQ(0, logsIn("ann", "old")) << "the login cache held the old password";
    EXPECT_EQ(1, logsIn("ann", "pässwörd"));
    EXPECT_TRUE(rolesOf(sink.get(), "boss", "ann").empty()) << "'Rols' empty takes every role away";
    EXPECT_EQ(-1, departmentOf("ann"));

    // A password entry without a value clears it: no password logs in.
    kept = entriesOf(sink.get(), "ann");
    as("boss", [&] {
      EXPECT_EQ(1, saveUser(sink.get(), "ann",
                            userPack(plus(kept, entryOf(g_fidPassword, nullptr)), std::nullopt,
                                     paris))
                       .result);
    });
    EXPECT_EQ(0, logsIn("ann", ""));
    EXPECT_EQ(0, logsIn("ann", "pässwörd"));
    EXPECT_EQ(paris, departmentOf("ann"));

    // Beside an entry with a value, one without a value is passed by,
    // before it or after it, as the client leaves it out.
    for (const bool valueFirst : {false, true}) {
      SCOPED_TRACE(valueFirst);
      const std::string password = valueFirst ? "first" : "second";
      kept = entriesOf(sink.get(), "ann");
      as("boss", [&] {
        CInterfacePtr<IPack> without = entryOf(g_fidPassword, nullptr), with = wrappedPassword(password.c_str());
        const tOutcome saved =
            saveUser(sink.get(), "ann",
                     userPack(valueFirst ? plus(kept, with, without) : plus(kept, without, with), std::nullopt, paris));
        EXPECT_EQ(1, saved.result) << saved.error;
      });
      EXPECT_EQ(1, logsIn("ann", password.c_str()));
    }

    // A login-name entry renames; 'LNam' does nothing; another user's login
    // name is refused and nothing is stored.
    kept = entriesOf(sink.get(), "ann", {&g_fidLoginName});
    as("boss", [&] {
      CInterfacePtr<IPack> pack =
          userPack(plus(kept, entryOf(g_fidLoginName, "anna")),
                   std::nullopt, paris);
      pack->putString("LNam"_4cc, CXString("zed"));
      EXPECT_EQ(1, saveUser(sink.get(), "ann", pack).result);
      EXPECT_EQ(unsigned(kuaErrNoSuchUser), getUser(sink.get(), "ann").error);
      EXPECT_EQ(unsigned(kuaErrNoSuchUser), getUser(sink.get(), "zed").error);
      const tOutcome taken =
          saveUser(sink.get(), "anna",
                   userPack(plus(kept, entryOf(g_fidLoginName, "bob"),
                                 entryOf(g_fidFirstName, "X")),
                            std::nullopt, paris));
      EXPECT_EQ(0, taken.result);
      EXPECT_EQ(unsigned(kuaErrNameInUse), taken.error);
    });
    EXPECT_EQ("anna", stringOf("anna", g_fidLoginName));
    EXPECT_EQ("Anna", stringOf("anna", g_fidFirstName));
    EXPECT_EQ(0, logsIn("anna", "")) << "renamed, still without a password";

    // A department administrator assigns only the roles of its
    // departments, keeps those it cannot see, and names one of its
    // read-write departments.
    kept = entriesOf(sink.get(), "anna");
    as("boss", [&] {
      EXPECT_EQ(1, saveUser(sink.get(), "anna",
                            userPack(kept, std::vector<std::string>{"Rome Team", "Open"},
                                     paris))
                       .result);
    });
    target.codes.clear();
    target.packs.clear();
    as("paris", [&] {
      struct tCase {
        int department;  // -2: no 'Dept'
        unsigned error;
      };
      for (const tCase& c : {tCase{-2, unsigned(kuaErrNoSuchRole)}, tCase{-1, unsigned(kuaErrNoSuchRole)},
                             tCase{rome, unsigned(kuaErrNoSuchRole)}}) {
        CInterfacePtr<IPack> pack = userPack({}, std::vector<std::string>{"Paris Team"}, -1);
        if (c.department != -2) pack->putLong(kauthDepartmentKey, c.department);
        EXPECT_EQ(c.error, saveUser(sink.get(), "anna", pack).error) << c.department;
      }
      const tOutcome saved = saveUser(heard.get(), "anna",
                                      userPack(kept, std::vector<std::string>{"Paris Team", "Rome Team", "Nothing"}, north));
      EXPECT_EQ(1, saved.result) << saved.error;
    });
    EXPECT_EQ((std::vector<std::string>{"Paris Team", "Rome Team", "Open"}), rolesOf(sink.get(), "boss", "anna"))
        << "Rome Team and Open, which paris cannot see, stay; Paris Team is new";
    EXPECT_EQ(north, departmentOf("anna"));
    ASSERT_EQ((std::vector<unsigned>{kauthUserUpdated, kauthRoleUpdated}), target.received());
    CXString role;
    target.packs[1]->getString(kauthRoleNameKey, &role);
    EXPECT_EQ("Paris Team", utf8Of(role));
    heard->handleMessage(&client, kauthPeerGone, nullptr, nullptr, nullptr, nullptr);
  });
}

TEST_F(UserAdministrationTest, UsersAreCreatedInTheCallersDepartmentAndDeletedWithinIt) {
  run([&] {
    people();
    RecordingTarget target;
    FakeUserInfo client;
    tSinkRef sink = newSink();
    listen(sink.get(), &target, &client);
    as("boss", [&] {
      EXPECT_EQ(unsigned(kuaErrNameInUse), createUser(sink.get(), "ann").error);
      const tOutcome made = createUser(sink.get(), "newbie");
      ASSERT_EQ(1, made.result) << made.error;
      int has = 1;
      made.reply->hasKey(kauthDepartmentKey, &has);
      EXPECT_EQ(0, has) << "a user administrator's new user has no department";
      EXPECT_TRUE(stringsOf(subPack(made.reply, kauthUserRolesKey)).empty());
    });
    EXPECT_EQ((std::vector<unsigned>{kauthUserAdded}), target.received());
    EXPECT_EQ("<none>", stringOf("newbie", g_fidPassword)) << "no password until one is set";
    EXPECT_EQ("newbie", stringOf("newbie", g_fidUserUniqueID));
    EXPECT_EQ(0, logsIn("newbie", ""));
    as("paris", [&] {
      EXPECT_EQ(unsigned(kuaErrNameInUse), createUser(sink.get(), "bob").error) << "also a user paris cannot see";
      const tOutcome made = createUser(sink.get(), "pnew");
      ASSERT_EQ(1, made.result) << made.error;
      int department = -1;
      made.reply->getLong(kauthDepartmentKey, &department);
      EXPECT_EQ(paris, department) << "the read-write department of the lowest ID";
    });
    as("rome", [&] {
      EXPECT_EQ(unsigned(kuaErrNoSuchRole), createUser(sink.get(), "rnew").error);
      EXPECT_EQ(unsigned(kuaErrNoSuchUser), deleteUser(sink.get(), "bob").error) << "Rome is read-only for rome";
    });
    EXPECT_FALSE(hasUser("rnew"));
    EXPECT_TRUE(hasUser("bob"));
    as("paris", [&] { EXPECT_EQ(unsigned(kuaErrNoSuchUser), deleteUser(sink.get(), "bob").error); });

    // A deleted user's login does not outlive it in the login cache.
    ASSERT_EQ(1, logsIn("cid", "old"));
    target.codes.clear();
    as("boss", [&] { EXPECT_EQ(1, deleteUser(sink.get(), "cid").result); });
    EXPECT_FALSE(hasUser("cid"));
    EXPECT_EQ(0, logsIn("cid", "old"));
    EXPECT_EQ((std::vector<unsigned>{kauthUserDeleted}), target.received());

    // In simple mode a user has a personal role of its name; the
    // administrator works here, as boss's role grants nothing in that mode.
    category("$Configuration:$SimpleMode");
    role("Taken", nullptr);
    as("Admin", [&] {
      EXPECT_EQ(unsigned(kuaErrNameInUse), createUser(sink.get(), "Taken").error);
      ASSERT_EQ(1, createUser(sink.get(), "solo").result);
    });
    EXPECT_FALSE(hasUser("Taken"));
    EXPECT_EQ(std::vector<std::string>{"solo"}, rolesOf(sink.get(), "Admin", "solo"));
    category("$Roles:Taken")->deleteItem();
    as("Admin", [&] {
      ASSERT_EQ(1, createUser(sink.get(), "lost").result);
      category("$Roles:lost")->deleteItem();
      EXPECT_EQ(unsigned(kuaErrNoSuchUser), deleteUser(sink.get(), "lost").error) << "its personal role is missing";
      EXPECT_EQ(1, deleteUser(sink.get(), "solo").result);
    });
    EXPECT_TRUE(hasUser("lost"));
    EXPECT_FALSE(hasUser("solo"));
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    ASSERT_EQ(1, catalog()->getAllCategoriesItemCollection(&categories));
    int found = 1;
    EXPECT_EQ(1, CAuthenticationManagerServer::getRoleCategoryItem(authenticator, categories, CXString("solo"), &found,
                                                                   nullptr));
    EXPECT_EQ(0, found) << "the personal role goes with its user";
    sink->handleMessage(&client, kauthPeerGone, nullptr, nullptr, nullptr, nullptr);

    // The default picture is a JPEG image.
    CInterfacePtr<IPixmap> picture;
    ASSERT_EQ(kcomSuccess, createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(g_defaultIcon),
                                                              g_defaultIconSize, 256, 256, &picture));
    unsigned depth = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, picture->getInfo(&depth, &width, &height));
    EXPECT_EQ(48u, width);
    EXPECT_EQ(48u, height);
  });
}

// Where the users catalog has a picture field, a new user's record holds
// the default picture: a JPEG image of 48 by 48. The picture does not
// travel: the pack that the creation gives, or a read, saved back as it
// is, keeps it and every other field.
TEST_F(UserAdministrationTest, ANewUsersRecordHoldsTheDefaultPictureWhereTheCatalogHasAPictureField) {
  CInterfacePtr<ITable> records = MigrationTest::tableOf(users, "AssetRecords");
  ASSERT_EQ(1, createField(users, records, g_fidThumbnail, kFieldTypePicture, nullptr, nullptr, nullptr))
      << takeError();
  run([&] {
    people();
    tSinkRef sink = newSink();
    CInterfacePtr<IPack> created, read;
    as("boss", [&] {
      const tOutcome made = createUser(sink.get(), "pictured");
      ASSERT_EQ(1, made.result);
      created = made.reply;
      EXPECT_EQ(1, saveUser(sink.get(), "pictured", created).result) << "the pack of the creation, unchanged";
      read = getUser(sink.get(), "pictured").reply;
      ASSERT_TRUE(read);
      EXPECT_EQ(1, saveUser(sink.get(), "pictured", read).result) << "the pack of a read, unchanged";
      EXPECT_EQ(xmlOf(read), xmlOf(getUser(sink.get(), "pictured").reply)) << "every field kept";
    });
    CInterfacePtr<CRecordItem> record = recordOf("pictured");
    ASSERT_TRUE(record);
    CInterfacePtr<CPixmapFieldValue> value;
    ASSERT_EQ(1, record->getPixmapValue(g_fidThumbnail, &value)) << takeError();
    int has = 0;
    ASSERT_EQ(1, value->hasValue(&has));
    ASSERT_EQ(1, has);
    CInterfacePtr<IPixmap> picture;
    ASSERT_EQ(1, value->getIPixmap(0, 0, 0, &picture)) << takeError();
    unsigned depth = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, picture->getInfo(&depth, &width, &height));
    EXPECT_EQ(48u, width);
    EXPECT_EQ(48u, height);
  });
}

TEST_F(UserAdministrationTest, TwoClientsCreatingOneLoginNameMakeOneUser) {
  run([&] {
    people();
    tSinkRef first = newSink(), second = newSink();
    constexpr int kNames = 5;
    std::atomic<int> made{0}, refused{0};
    const auto creator = [&](CAuthenticationManagerServer* sink, const char* login) {
      as(login, [&] {
        for (int at = 0; at < kNames; ++at) {
          const tOutcome outcome = createUser(sink, ("twin" + std::to_string(at)).c_str());
          (outcome.result ? made : refused) += 1;
          if (!outcome.result) {
            EXPECT_EQ(unsigned(kuaErrNameInUse), outcome.error);
          }
        }
      });
    };
    std::thread one([&] { creator(first.get(), "Admin"); });
    std::thread two([&] { creator(second.get(), "boss"); });
    one.join();
    two.join();
    EXPECT_EQ(kNames, made.load());
    EXPECT_EQ(kNames, refused.load());
  });
}

TEST_F(UserAdministrationTest, ACopyGetsTheSourcesValuesRolesAndDepartmentButNotItsPassword) {
  run([&] {
    people();
    tSinkRef sink = newSink();
    as("boss", [&] {
      EXPECT_EQ(unsigned(kuaErrNameInUse), duplicateUser(sink.get(), "ann", "bob").error);
      EXPECT_EQ(unsigned(kuaErrNoSuchUser), duplicateUser(sink.get(), "nobody", "x").error);
      const tOutcome copy = duplicateUser(sink.get(), "ann", "annie");
      ASSERT_EQ(1, copy.result) << copy.error;
      CXString login;
      copy.reply->getString("LNam"_4cc, &login);
      EXPECT_EQ("annie", utf8Of(login));
      EXPECT_EQ("annie", textOf(copy.reply, g_fidLoginName));
      EXPECT_FALSE(contains(fieldsOf(copy.reply), g_fidPassword));
    });
    EXPECT_EQ("Ann", stringOf("annie", g_fidFirstName));
    EXPECT_EQ("annie", stringOf("annie", g_fidUserUniqueID));
    EXPECT_EQ("<none>", stringOf("annie", g_fidPassword)) << "never the source's password";
    EXPECT_EQ(departmentOf("ann"), departmentOf("annie"));
    EXPECT_EQ(rolesOf(sink.get(), "boss", "ann"), rolesOf(sink.get(), "boss", "annie"));
    as("paris", [&] {
      EXPECT_EQ(unsigned(kuaErrNoSuchUser), duplicateUser(sink.get(), "bob", "bob2").error);
      EXPECT_EQ(1, duplicateUser(sink.get(), "ann", "ann2").result);
    });
    EXPECT_EQ(std::vector<std::string>{"Paris Team"}, rolesOf(sink.get(), "boss", "ann2"))
        << "the roles the caller may see";

    // In simple mode the copy gets a personal role of its own.
    category("$Configuration:$SimpleMode");
    as("Admin", [&] {
      ASSERT_EQ(1, createUser(sink.get(), "solo").result);
      const tOutcome copy = duplicateUser(sink.get(), "solo", "solo2");
      EXPECT_EQ(1, copy.result) << copy.error;
    });
    EXPECT_EQ(std::vector<std::string>{"solo2"}, rolesOf(sink.get(), "Admin", "solo2"));
  });
}

}  // namespace
