// The base of the preference objects: its hold on the session, the server
// part and user entries of the options tree (found, or made outside the
// tree), storing a user entry, and finding set entries of a list. Cases
// that start the library run in child processes of their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBasePrefs.h"
#include "CObjectHeap.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IAssetStoreMgr.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "session/SessionTestSupport.h"
#include "support/PackObjects.h"

namespace {

// The error left behind when the server part is absent and the caller did not ask for one to be
// made.
constexpr unsigned kOptionPathError = 52013;
// The id of the session's own user, which a newly made user entry must carry under 'UUID'.
constexpr char kClerk[] = "U:{5A0C61B0-1E2D-4F3A-9B8C-7D6E5F4A3B2C}:clerk";

// A null name leaves the key out, while "" stores an empty string; the lookups below are tried on
// both. The mark identifies an entry whatever its name is.
CInterfacePtr<IPack> named(unsigned key, const char* name, int mark) {
  CInterfacePtr<IPack> pack = newRec();
  if (name) pack->putString(key, CXString(name));
  pack->putLong("Mark"_4cc, mark);
  return pack;
}

// An entry without a mark gives -1, which no test uses as a mark, so a freshly made entry cannot
// pass for a stored one.
int markOf(IPack* pack) {
  int mark = -1;
  pack->getLong("Mark"_4cc, &mark);
  return mark;
}

// The marks of a list's entries, in order.
std::vector<int> marksOf(IPack* list) {
  std::vector<int> marks;
  unsigned count = 0;
  list->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    list->getIndPack(i, &entry);
    // An item that is no pack still adds -1, which keeps the marks in step with the list's
    // positions.
    marks.push_back(entry ? markOf(entry) : -1);
  }
  return marks;
}

// A started library and a remote session whose store holds `tree`.
struct RemoteSession {
  explicit RemoteSession(CInterfacePtr<IPack> tree) {
    server.options.tree = tree;
    session = remoteSession(&userInfo, &server);
  }

  // The order of these members matters. They are destroyed from the bottom up, so the session goes
  // first, while the user info and server it was given by address still exist, and the library
  // goes last.
  StartedLibrary library;
  RecordingUserInfo userInfo;
  ServerDouble server;
  CInterfacePtr<CVelmoraSession> session;
};

TEST(BasePrefs, AFailingEnvironmentFailsInitialisationYetTheSessionIsHeldUntilReset) {
  for (const int childReference : {0, 1}) {
    for (const bool byReset : {true, false}) {
      // Each of the four combinations gets its own process, because the unregistered class and the
      // object count are process-wide.
      inChildProcess([childReference, byReset] {
        // No asset-store manager is registered, so the session's default
        // environment cannot be completed.
        ASSERT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
        RemoteSession remote(newRec());
        // The baseline counts the session and its user context, but not the preferences created
        // next.
        const int withSession = CObjectHeap::countObjects();
        auto* const prefs = new CBasePrefs("TestPrefs");
        EXPECT_EQ(0, prefs->initialize(remote.session, childReference));
        takeError();
        CInterfacePtr<CVelmoraSession> held;
        ASSERT_EQ(1, prefs->getVelmoraSession(&held));
        EXPECT_EQ(static_cast<CVelmoraSession*>(remote.session), static_cast<CVelmoraSession*>(held));
        // This reference has to go before the counts are taken, since it would keep the session
        // alive by itself.
        held = nullptr;

        // The last ordinary reference of the caller's: a child reference
        // lets the session clear its children (its user context), an
        // ordinary one keeps it whole.
        remote.session = nullptr;
        // The preferences add one object to the baseline. With a child reference the user context
        // goes, so the count is back at the baseline; with an ordinary one it stays one higher.
        // Dropping the session then leaves the baseline less one, and releasing the preferences
        // leaves it less two, on either path.
        EXPECT_EQ(withSession + (childReference ? 0 : 1), CObjectHeap::countObjects());
        if (byReset) {
          prefs->reset();
          EXPECT_EQ(withSession - 1, CObjectHeap::countObjects()) << "the session went with the reset";
          EXPECT_EQ(0, prefs->getVelmoraSession(&held));
          // A second reset finds no session to let go and must not release it twice.
          prefs->reset();
        }
        prefs->Release();
        EXPECT_EQ(withSession - 2, CObjectHeap::countObjects());
      });
    }
  }
}

TEST(BasePrefs, WithoutASessionTheProcessWideStoreIsRead) {
  inChildProcess([] {
    StartedLibrary library;
    library.localOptions.tree = named("SNam"_4cc, "x", 0);
    // The root is marked 0 and this entry 5, so the mark read below tells whether the path was
    // followed or the root itself came back.
    library.localOptions.tree->putPack("Othr"_4cc, named("SNam"_4cc, "y", 5));
    CBasePrefs* const prefs = new CBasePrefs("TestPrefs");
    EXPECT_EQ(1, prefs->initialize(nullptr, 0));
    CVelmoraSession* session = nullptr;
    EXPECT_EQ(0, prefs->getVelmoraSession(&session));
    CInterfacePtr<IPack> other;
    ASSERT_EQ(1, CBasePrefs::getOptionsPack(nullptr, CXString("/Othr"), &other));
    EXPECT_EQ(5, markOf(other));
    EXPECT_EQ((std::vector<std::string>{"load user", "load /Othr"}), library.localOptions.events);
    prefs->Release();
  });
}

TEST(BasePrefs, AMissingServerPartOrUserEntryIsMadeOutsideTheTreeWhenAskedFor) {
  inChildProcess([] {
    CInterfacePtr<IPack> tree = newRec();
    CXString otherUser;
    // The tree gets an entry for another user only, so the session's own user is missing although
    // 'USRS' exists.
    CUtils::getUserOptionsPath(CXString("U:{0}:other"), &otherUser);
    ASSERT_EQ(1, CUtils::setOptionsPackByPath(tree, otherUser, named("UNam"_4cc, "other", 4)));
    RemoteSession remote(tree);

    CInterfacePtr<IPack> server;
    EXPECT_EQ(0, CBasePrefs::getServerPack(remote.session, 0, &server));
    EXPECT_EQ(kOptionPathError, takeError());
    // With the flag at 1 the same lookup succeeds with an empty record and leaves no error, where
    // 0 gave failure and an error.
    ASSERT_EQ(1, CBasePrefs::getServerPack(remote.session, 1, &server));
    EXPECT_EQ(0u, takeError());
    unsigned count = 1;
    server->countItems(&count);
    EXPECT_EQ(0u, count);

    CInterfacePtr<IPack> user;
    ASSERT_EQ(1, CBasePrefs::getUserPack(remote.session, 1, &user));
    CXString uid;
    ASSERT_EQ(kcomSuccess, user->getString("UUID"_4cc, &uid));
    EXPECT_EQ(kClerk, utf8Of(uid));
    user->countItems(&count);
    EXPECT_EQ(1u, count) << "'UUID' only";
    EXPECT_EQ(0u, takeError());

    // The tree is read again from its root to show that the made entries stayed outside it: a
    // caller who wants to keep one must store it separately.
    CInterfacePtr<IPack> root;
    ASSERT_EQ(1, remote.session->getOptionsPack(CXString("/"), &root));
    int has = 1;
    root->hasKey("SSET"_4cc, &has);
    EXPECT_EQ(0, has) << "nothing was put into the tree";
    CInterfacePtr<IPack> users;
    ASSERT_EQ(kcomSuccess, root->getPack("USRS"_4cc, &users));
    EXPECT_EQ(std::vector<int>{4}, marksOf(users));

    CInterfacePtr<IPack> other;
    // The flag only matters when the entry is missing. Mark 4 shows that the stored entry was
    // returned, as a made one would have no mark.
    ASSERT_EQ(1, CBasePrefs::getUserPackLocal(remote.session, 1, CXString("U:{0}:other"), &other));
    EXPECT_EQ(4, markOf(other));
  });
}

TEST(BasePrefs, AStoredUserEntryReplacesTheOneOfItsNameAndEndsUpLast) {
  struct Case {
    const char* label;
    const char* name;
    int result;
    std::vector<int> marks;
  };
  // Names are compared without regard to case, so "BOB" removes "bob" (mark 3) and is appended as
  // 9, giving 1, 2, 9. An entry with an empty or missing name is refused and the list stays as it
  // was. The stored entry without a name (mark 2) survives in each case.
  const Case cases[] = {
      {"a name differing in case", "BOB", 1, {1, 2, 9}},
      {"a new name", "carl", 1, {1, 2, 3, 9}},
      {"an empty name", "", 0, {1, 2, 3}},
      {"no name", nullptr, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    inChildProcess([&c] {
      CInterfacePtr<IPack> users = newList();
      users->appendPack(named("UNam"_4cc, "Anna", 1));
      users->appendPack(named("UNam"_4cc, nullptr, 2));
      users->appendPack(named("UNam"_4cc, "bob", 3));
      CInterfacePtr<IPack> tree = newRec();
      tree->putPack("USRS"_4cc, users);
      RemoteSession remote(tree);
      auto* const prefs = new CBasePrefs("TestPrefs");
      prefs->initialize(remote.session, 0);
      // Any error left by initialize is taken here, so that it does not linger into the store call
      // being tested.
      takeError();

      EXPECT_EQ(c.result, prefs->setUserPack(named("UNam"_4cc, c.name, 9))) << c.label;
      CInterfacePtr<IPack> stored;
      ASSERT_EQ(1, remote.session->getOptionsPack(CXString("/USRS"), &stored));
      EXPECT_EQ(c.marks, marksOf(stored)) << c.label;
      prefs->Release();
    });
  }
}

TEST(BasePrefs, SetEntriesAreFoundByNameOrPosition) {
  CInterfacePtr<IPack> list = newList();
  list->appendPack(named("SNam"_4cc, "Alpha", 0));
  list->appendPack(named("SNam"_4cc, nullptr, 1));
  list->appendPack(named("SNam"_4cc, "", 2));
  list->appendPack(named("SNam"_4cc, "beta", 3));
  // With exact at 1 case counts, so "alpha" misses "Alpha"; with 0 it is found at 0. An empty name
  // finds nothing either way, although the entry at position 2 has an empty name.
  const struct {
    const char* name;
    int exact;
    int index;  // -1: not found
  } cases[] = {
      {"Alpha", 1, 0}, {"alpha", 1, -1}, {"alpha", 0, 0}, {"BETA", 0, 3}, {"", 0, -1}, {"", 1, -1}, {"gamma", 0, -1},
  };
  // Clearing the error first ties the check after the loop to these lookups: a name that is not
  // found, or a null list, must leave no error.
  uerResetError();
  for (const auto& c : cases) {
    CInterfacePtr<IPack> entry;
    unsigned index = 99;
    const int found = CBasePrefs::getSetPackLocal(list, "SNam"_4cc, CXString(c.name), c.exact, &entry, &index);
    EXPECT_EQ(c.index >= 0 ? 1 : 0, found) << c.name << " " << c.exact;
    if (c.index < 0) continue;
    EXPECT_EQ(unsigned(c.index), index) << c.name;
    EXPECT_EQ(c.index, markOf(entry)) << c.name;
  }
  // Both outputs may be null when the caller only wants to know whether the name exists.
  EXPECT_EQ(1, CBasePrefs::getSetPackLocal(list, "SNam"_4cc, CXString("beta"), 1, nullptr, nullptr));
  EXPECT_EQ(0, CBasePrefs::getSetPackLocal(nullptr, "SNam"_4cc, CXString("beta"), 1, nullptr, nullptr));
  EXPECT_EQ(0u, takeError());

  CInterfacePtr<IPack> entry;
  // Positions start at 0 and entries without a name count too, so 3 is the last of the four and 4
  // is the first one past the end.
  ASSERT_EQ(1, CBasePrefs::getIndSetPackLocal(list, 3, &entry));
  EXPECT_EQ(3, markOf(entry));
  CInterfacePtr<IPack> none;
  EXPECT_EQ(0, CBasePrefs::getIndSetPackLocal(list, 4, &none));
  EXPECT_EQ(0, CBasePrefs::getIndSetPackLocal(nullptr, 0, &none));
}

}  // namespace
