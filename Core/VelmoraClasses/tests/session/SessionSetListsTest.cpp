// The set lists a session keeps between option questions: every change of
// its options tree, of the temporary tree or of the session itself made
// after a question found the lists is seen by the next question, also with
// questions on several threads. A remote session over the server double
// and the environments' manager double (AppEnvDoubles.h); each case starts
// the library, so each runs in a child process of its own.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CApplicationPreferences.h"
#include "CPreferences.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "session/AppEnvDoubles.h"
#include "session/SessionTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

constexpr unsigned kMissingMember = 54;
constexpr unsigned kCollections = "Cols"_4cc;

CXString userPath() {
  CXString path;
  CUtils::getUserOptionsPath(CXString(kServerClerkUID), &path);
  return path;
}

// A list of sets of those names.
CInterfacePtr<IPack> setList(std::initializer_list<const char*> names) {
  CInterfacePtr<IPack> list = newList();
  for (const char* name : names) {
    CInterfacePtr<IPack> set = newRec();
    set->putString("SNam"_4cc, CXString(name));
    list->appendPack(set);
  }
  return list;
}

// The server's collection sets `server`, the clerk's own `mine` in an
// entry named "clerk", and "/Othr" marked `other`.
CInterfacePtr<IPack> setsTree(std::initializer_list<const char*> server, std::initializer_list<const char*> mine,
                              int other = 5) {
  CInterfacePtr<IPack> root = newRec();
  CInterfacePtr<IPack> user = newRec();
  user->putString("UUID"_4cc, CXString(kServerClerkUID));
  user->putString("UNam"_4cc, CXString("clerk"));
  user->putPack(kCollections, setList(mine));
  CInterfacePtr<IPack> users = newList();
  users->appendPack(user);
  root->putPack("USRS"_4cc, users);
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/SSET/Cols"), setList(server)));
  CInterfacePtr<IPack> marked = newRec();
  marked->putLong("Mark"_4cc, other);
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/Othr"), marked));
  return root;
}

// The collection sets the session's preferences name, user's and server's;
// "(failed <error>)" when they cannot be had.
std::set<std::string> collectionSets(CVelmoraSession* session) {
  CInterfacePtr<CPreferences> preferences;
  CStdSet<CXString> names;
  if (!session->getPreferences(&preferences) || !preferences->getSetNames(kCollections, 1, 1, &names))
    return {"(failed " + std::to_string(takeError()) + ")"};
  std::set<std::string> out;
  CStdSet<CXString>::CIterator it;
  names.iterator(&it);
  for (CXString name; it.next(&name);) out.insert(utf8Of(name));
  return out;
}

struct Sets : SessionWithEnvironments {
  Sets() : SessionWithEnvironments(setsTree({"Shared"}, {"Mine"})) {}

  // The mark of the cache's pack at `path`; -1 when it cannot be read.
  int markAt(const char* path) {
    CInterfacePtr<IPack> pack;
    int mark = -1;
    if (session->getOptionsPack(CXString(path), &pack)) pack->getLong("Mark"_4cc, &mark);
    return mark;
  }
};

const std::set<std::string> kFirst{"Shared", "Mine"};

TEST(SessionSetLists, TheNextQuestionSeesEveryChangeMadeAfterTheListsWereFound) {
  struct Case {
    const char* label;
    void (*change)(Sets&);
    std::set<std::string> after;
  };
  const Case cases[] = {
      {"a reported change of the server's sets",
       [](Sets& sets) {
         sets.server.options.tree = setsTree({"Spring"}, {"Mine"});
         sets.session->preferencesChanged(CXString("/SSET/Cols"), CXString());
       },
       {"Spring", "Mine"}},
      {"a reported change of the user's entry",
       [](Sets& sets) {
         sets.server.options.tree = setsTree({"Shared"}, {"Drafts", "Proofs"});
         sets.session->preferencesChanged(userPath(), CXString());
       },
       {"Shared", "Drafts", "Proofs"}},
      {"a set added to a kept list",
       [](Sets& sets) {
         CInterfacePtr<IPack> list;
         ASSERT_EQ(1, sets.session->getOptionsPack(CXString("/SSET/Cols"), &list));
         CInterfacePtr<IPack> added = newRec();
         added->putString("SNam"_4cc, CXString("Added"));
         list->appendPack(added);
       },
       {"Shared", "Mine", "Added"}},
      {"a set of a kept list renamed",
       [](Sets& sets) {
         CInterfacePtr<IPack> set;
         ASSERT_EQ(1, sets.session->getOptionsPack(CXString("/SSET/Cols/[SNam]:[Shared]"), &set));
         set->putString("SNam"_4cc, CXString("Renamed"));
       },
       {"Renamed", "Mine"}},
      {"a temporary tree without the lists",
       [](Sets& sets) { ASSERT_EQ(1, sets.session->setTempOptionsPack(newRec())); },
       {}},
      {"the user's entry stored anew by a preferences object",
       [](Sets& sets) {
         CInterfacePtr<CPreferences> preferences;
         CInterfacePtr<CApplicationPreferences> application;
         ASSERT_EQ(1, sets.session->getPreferences(&preferences));
         ASSERT_EQ(1, preferences->getApplicationPreferences(&application));
         CInterfacePtr<IPack> entry = newRec();
         entry->putString("UNam"_4cc, CXString("clerk"));
         entry->putString("UUID"_4cc, CXString(kServerClerkUID));
         entry->putPack(kCollections, setList({"Fresh"}));
         ASSERT_EQ(1, application->setUserPack(entry));
       },
       {"Shared", "Fresh"}},
      {"the session reset", [](Sets& sets) { sets.session->reset(); }, {"(failed 54)"}},
  };
  for (const Case& c : cases) {
    inChildProcess([&c] {
      Sets sets;
      ASSERT_TRUE(sets.session);
      EXPECT_EQ(kFirst, collectionSets(sets.session)) << c.label;
      EXPECT_EQ(kFirst, collectionSets(sets.session)) << c.label << ": asked again";
      c.change(sets);
      EXPECT_EQ(c.after, collectionSets(sets.session)) << c.label;
    });
  }
}

TEST(SessionSetLists, AResetTemporaryTreeGivesTheCachesListsBack) {
  inChildProcess([] {
    Sets sets;
    CInterfacePtr<IPack> temporary = newRec();
    ASSERT_EQ(1, CUtils::setOptionsPackByPath(temporary, CXString("/SSET/Cols"), setList({"Dialog"})));
    EXPECT_EQ(kFirst, collectionSets(sets.session));
    ASSERT_EQ(1, sets.session->setTempOptionsPack(temporary));
    EXPECT_EQ((std::set<std::string>{"Dialog"}), collectionSets(sets.session)) << "the temporary tree has no user entry";
    ASSERT_EQ(1, sets.session->resetTempOptionsPack());
    EXPECT_EQ(kFirst, collectionSets(sets.session));
  });
}

// Preferences made after a reported change read the reloaded path; while
// nothing changes, making them reloads nothing; a reset session makes none.
TEST(SessionSetLists, PreferencesMadeAfterAReportedChangeReadItAndOthersReloadNothing) {
  inChildProcess([] {
    Sets sets;
    EXPECT_EQ(5, sets.markAt("/Othr"));
    sets.server.options.tree = setsTree({"Shared"}, {"Mine"}, 6);
    sets.server.options.events.clear();
    for (int round = 0; round < 3; ++round) {
      CInterfacePtr<CPreferences> preferences;
      ASSERT_EQ(1, sets.session->getPreferences(&preferences));
      if (round == 0) sets.session->preferencesChanged(CXString("/Othr"), CXString());
    }
    EXPECT_EQ(std::vector<std::string>{"load /Othr"}, sets.server.options.events);
    EXPECT_EQ(6, sets.markAt("/Othr"));
    sets.session->reset();
    CInterfacePtr<CPreferences> preferences;
    EXPECT_EQ(0, sets.session->getPreferences(&preferences));
    EXPECT_EQ(kMissingMember, takeError());
  });
}

// Questions on several threads while the trees change under them: each
// answer is a whole state, before or after a change, and the answer after
// the last change is its own.
TEST(SessionSetLists, ConcurrentQuestionsSeeWholeStatesOfTheChangingTrees) {
  inChildProcess([] {
    Sets sets;
    CInterfacePtr<IPack> temporary = newRec();
    ASSERT_EQ(1, CUtils::setOptionsPackByPath(temporary, CXString("/SSET/Cols"), setList({"Dialog"})));
    const std::set<std::string> dialog{"Dialog"};
    EXPECT_EQ(kFirst, collectionSets(sets.session));

    constexpr int kReaders = 4;
    constexpr int kQuestions = 150;
    std::vector<std::vector<std::set<std::string>>> answers(kReaders);
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
      readers.emplace_back([&sets, &answers, r] {
        for (int i = 0; i < kQuestions; ++i) answers[r].push_back(collectionSets(sets.session));
      });
    }
    for (int i = 0; i < 60; ++i) {
      sets.session->setTempOptionsPack(temporary);
      sets.session->preferencesChanged(CXString("/SSET/Cols"), CXString());
      sets.session->resetTempOptionsPack();
      sets.session->preferencesChanged(userPath(), CXString());
    }
    for (std::thread& reader : readers) reader.join();
    for (const auto& seen : answers) {
      for (const auto& answer : seen) EXPECT_TRUE(answer == kFirst || answer == dialog) << *answer.begin();
    }
    EXPECT_EQ(kFirst, collectionSets(sets.session));
    ASSERT_EQ(1, sets.session->setTempOptionsPack(temporary));
    EXPECT_EQ(dialog, collectionSets(sets.session));
  });
}

}  // namespace
