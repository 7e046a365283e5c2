// The options of a user duplicated through the user administration sink
// (AuthenticationManagerServer.h, UserCreation.cpp), in a process with a
// server root whose options store keeps the users' option files in the
// test's folder: the copy starts with the source's own sets and
// application options (a source without options of its own: those it
// would be seeded with) under its own name and unique ID, without the
// source's collections, written to its own folder; the source's options
// stay as they were.

#include <filesystem>

#include "authentication/SinkTestSupport.h"

namespace {

constexpr u32 kUserNameKey = "UNam"_4cc;
constexpr u32 kUserUIDKey = "UUID"_4cc;

class DuplicatedUserOptionsTest : public SinkTest {
 protected:
  // The options of `login` held by `store`, loaded from its files when
  // they are not loaded.
  CInterfacePtr<IPack> optionsOf(COptionsMgr* store, const char* login) {
    CInterfacePtr<IPack> user;
    withOptionsLoaded(store, login);
    EXPECT_EQ(1, store->getUserPackByUserUID(nullptr, CXString(uidOf(login).c_str()), false, &user, nullptr))
        << login << ": " << takeError();
    return user;
  }
  static std::string textOf(IPack* pack, u32 key) {
    CXString text("<none>");
    if (pack) pack->getString(key, &text);
    return utf8Of(text);
  }
  // The sets of the list `code` in the options of a user, as text;
  // "<none>" without the list.
  static std::string setsOf(IPack* user, u32 code) {
    CInterfacePtr<IPack> list;
    if (!user || comFailed(user->getPack(code, &list))) {
      uerResetError();
      return "<none>";
    }
    return describeSets(list);
  }
  bool hasOptionFile(const char* login, const char* fileName) {
    CInterfacePtr<IFileRef> user;
    CXString path;
    bool created = false;
    if (!getOptionsUserRef(CXString(uidOf(login).c_str()), CXString(), false, &user, &created) ||
        comFailed(user->getNativePath(&path))) {
      uerResetError();
      return false;
    }
    return std::filesystem::exists(std::filesystem::path(utf8Of(path)) / fileName);
  }
  // "ann" of Paris with application options 42, a record query of her
  // own and a collection, all in her option files.
  void annWithOptions() {
    scene();
    member("ann", "$Configuration:$Departments:Paris", {});
    writeApplicationOptions("ann", 42);
    writeUserList("ann", "RecordQueries.xml", setListOf({namedSet("Mine", 5)}));
    writeUserList("ann", "Collections.xml", setListOf({namedSet("Trip", 3)}));
  }
};

TEST_F(DuplicatedUserOptionsTest, TheCopyStartsWithTheSourcesOptionsUnderItsOwnNameAndNoCollections) {
  struct tCase {
    const char* what;
    const char* caller;
    // In simple mode, where "ann" has her personal role.
    bool simple;
    // The source's options are loaded and changed in the store, not yet
    // written, before the copy is made.
    bool loadedAndChanged;
    int application;  // the copy's application options
  };
  const tCase cases[] = {
      {"from the source's files", "boss", false, false, 42},
      {"as the store holds them", "boss", false, true, 43},
      {"by her department's administrator", "paris", false, false, 42},
      {"in simple mode", "Admin", true, false, 42},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    withServerRoot([&] {
      annWithOptions();
      if (c.simple) {
        category("$Configuration:$SimpleMode");
        role("ann", nullptr);
      }
      const ContextsFromAuthenticator contexts(authenticator);
      if (c.loadedAndChanged) {
        const CInterfacePtr<IUserContext> ann = withOptionsLoaded(optionsStore, "ann");
        CInterfacePtr<IPack> application;
        ASSERT_EQ(1, optionsStore->loadOptionsPackLocal(ann, applicationPathOf("ann"), &application));
        application->putLong("Valu"_4cc, 43);
        ASSERT_EQ(1, optionsStore->saveOptionsPackLocal(ann, applicationPathOf("ann"), application)) << takeError();
      }
      tSinkRef sink = newSink();
      as(c.caller, [&] {
        const tOutcome copy = duplicateUser(sink.get(), "ann", "annie");
        ASSERT_EQ(1, copy.result) << copy.error;
      });

      CInterfacePtr<IPack> annie = optionsOf(optionsStore, "annie");
      EXPECT_EQ("annie", textOf(annie, kUserNameKey));
      EXPECT_EQ(uidOf("annie"), textOf(annie, kUserUIDKey));
      EXPECT_EQ("Mine=5", setsOf(annie, "RQry"_4cc));
      EXPECT_EQ("", setsOf(annie, "Cols"_4cc)) << "collections are never copied";
      EXPECT_EQ(c.application, applicationValueOf("annie"));
      CInterfacePtr<IPack> ann = optionsOf(optionsStore, "ann");
      EXPECT_EQ("ann", textOf(ann, kUserNameKey));
      EXPECT_EQ(uidOf("ann"), textOf(ann, kUserUIDKey));
      EXPECT_EQ("Trip=3", setsOf(ann, "Cols"_4cc));
      EXPECT_EQ(c.application, applicationValueOf("ann"));

      // Written, the copy's options are read back from its own folder.
      ASSERT_EQ(1, optionsStore->writeUnsavedPaths()) << takeError();
      EXPECT_TRUE(hasOptionFile("annie", "RecordQueries.xml"));
      EXPECT_TRUE(hasOptionFile("annie", "ModulePreferences.xml"));
      COptionsMgr* const reread = new COptionsMgr;
      CInterfacePtr<IPack> stored = optionsOf(reread, "annie");
      EXPECT_EQ("annie", textOf(stored, kUserNameKey));
      EXPECT_EQ("Mine=5", setsOf(stored, "RQry"_4cc));
      EXPECT_EQ("", setsOf(stored, "Cols"_4cc));
      EXPECT_EQ(c.application, applicationValueOf("annie", reread));
      EXPECT_EQ("Trip=3", setsOf(optionsOf(reread, "ann"), "Cols"_4cc));
      reread->ExternalRelease();
    });
  }
}

TEST_F(DuplicatedUserOptionsTest, ARefusedCopyGivesNoOneTheSourcesOptions) {
  withServerRoot([&] {
    annWithOptions();
    member("bob", "$Configuration:$Departments:Rome", {});
    const ContextsFromAuthenticator contexts(authenticator);
    tSinkRef sink = newSink();
    as("boss", [&] { EXPECT_EQ(unsigned(kuaErrNameInUse), duplicateUser(sink.get(), "ann", "bob").error); });
    as("paris", [&] { EXPECT_EQ(unsigned(kuaErrNoSuchUser), duplicateUser(sink.get(), "bob", "bobby").error); });
    EXPECT_EQ(-1, applicationValueOf("bob"));
    EXPECT_EQ("<none>", setsOf(optionsOf(optionsStore, "bob"), "RQry"_4cc));
    EXPECT_EQ(42, applicationValueOf("ann"));
  });
}

// A user who never logged in has no options of its own; the copy starts
// with those the source would get, seeded from the default user's.
TEST_F(DuplicatedUserOptionsTest, ACopyOfAUserWithoutOptionsStartsAsTheSourceWould) {
  withServerRoot([&] {
    scene();
    member("bob", "$Configuration:$Departments:Paris", {});
    writeUserList("DefaultUser", "RecordQueries.xml", setListOf({namedSet("Default", 9)}));
    const ContextsFromAuthenticator contexts(authenticator);
    tSinkRef sink = newSink();
    as("boss", [&] { EXPECT_EQ(1, duplicateUser(sink.get(), "bob", "bobby").result); });
    EXPECT_EQ("Default=9", setsOf(optionsOf(optionsStore, "bobby"), "RQry"_4cc));
    EXPECT_EQ("Default=9", setsOf(optionsOf(optionsStore, "bob"), "RQry"_4cc));
    ASSERT_EQ(1, optionsStore->writeUnsavedPaths()) << takeError();
    COptionsMgr* const reread = new COptionsMgr;
    EXPECT_EQ("Default=9", setsOf(optionsOf(reread, "bobby"), "RQry"_4cc));
    reread->ExternalRelease();
  });
}

}  // namespace
