// The server root's registry of installed database selectors, over the
// component registry with the engine's selector and the test selectors
// (fixtures/TestSelectors.cpp) registered in the selector category as each
// test chooses; and the root's ring of open-catalog entries over real
// engine catalogs, with a recording owner in place of the server root.

#include <gtest/gtest.h>

#include <vector>

#include "CInterfacePtr.h"
#include "ComponentCategories.h"
#include "IVleDB.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestSelectors.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "serverroot/DBNotifyItem.h"
#include "serverroot/InstalledSelectors.h"
#include "serverroot/MigrationTestSupport.h"

namespace {

// Gives "?" for a null selector or a failed getDisplayName, so a comparison with the expected name
// fails the test instead of dereferencing null.
std::string nameOf(IDBSelector* selector) {
  CXString name;
  return selector && selector->getDisplayName(&name) == kcomSuccess ? utf8Of(name) : "?";
}

// Tests that install selectors or hide the engine's change the component registry, which outlives
// the fixture; the two private members record what has to be undone.
class InstalledSelectors : public MigrationTest {
 protected:
  // Also runs after a failed ASSERT has ended the test early, so the registry is restored for the
  // next test either way. The base class is torn down last.
  void TearDown() override {
    for (const _GUID& classID : m_registered) comregUnregister(&classID);
    if (m_engineHidden) {
      const osFileSpec engine(VLDBENGINE_MODULE_PATH);
      comregRegister(&engine, &CLSID_CDBSelector_vle, "Orvan.vle.DBSelector.1", "", 1, &CATID_DBSelector);
    }
    MigrationTest::TearDown();
  }

  // Puts the test selectors of `indices` into the selector category.
  void install(std::initializer_list<unsigned> indices) {
    const osFileSpec module(TEST_SELECTORS_MODULE_PATH);
    for (unsigned index : indices) {
      const _GUID classID = testSelectorClassID(index);
      ASSERT_EQ(1, comregRegister(&module, &classID, "Velmora.TestSelector.1", "", 1, &CATID_DBSelector));
      // Recorded only once the registration has succeeded, so TearDown unregisters just what this
      // test added. A failing ASSERT here leaves only this helper; the test body goes on.
      m_registered.push_back(classID);
    }
  }
  // Takes the engine's selector out of the registry for the test.
  void hideEngine() {
    ASSERT_EQ(1, comregUnregister(&CLSID_CDBSelector_vle));
    m_engineHidden = true;
  }

  // A new object for each test, so no list of selectors carries over from one test to the next.
  CInstalledSelectors selectors;

 private:
  std::vector<_GUID> m_registered;
  bool m_engineHidden = false;
};

TEST_F(InstalledSelectors, TheEnginesSelectorAloneIsCountedAndIsTheDefault) {
  int count = 0;
  ASSERT_EQ(1, selectors.countSelectors(&count));
  EXPECT_EQ(1, count);
  CInterfacePtr<IDBSelector> made;
  _GUID classID = guid_null;
  ASSERT_EQ(1, selectors.getDefault(&made, &classID));
  EXPECT_EQ(CLSID_CDBSelector_vle, classID);
  // The class ID is asked of the made object too: the ID handed out and the object must belong to
  // the same selector.
  _GUID madeID = guid_null;
  ASSERT_EQ(kcomSuccess, made->getClassID(&madeID));
  EXPECT_EQ(CLSID_CDBSelector_vle, madeID);
}

TEST_F(InstalledSelectors, TheEnginesSelectorIsTheDefaultAmongOthers) {
  install({0, 1});
  _GUID classID = guid_null;
  // The selector itself is not wanted here: null is accepted for that output and the class ID is
  // still filled in.
  ASSERT_EQ(1, selectors.getDefault(nullptr, &classID));
  EXPECT_EQ(CLSID_CDBSelector_vle, classID);
}

TEST_F(InstalledSelectors, WithoutTheEnginesSelectorTheFirstNameIgnoringCaseIsTheDefault) {
  hideEngine();
  // Installed in reverse, so the order of registration cannot give the expected answer. Case
  // matters too: by character code "B" (66) sorts before "a" (97), so "a" comes first only when
  // case is ignored.
  install({1, 0});  // "B", "a"
  CInterfacePtr<IDBSelector> made;
  _GUID classID = guid_null;
  ASSERT_EQ(1, selectors.getDefault(&made, &classID));
  EXPECT_EQ(testSelectorClassID(0), classID);
  EXPECT_EQ("a", nameOf(made));
  CXString name;
  ASSERT_EQ(1, selectors.getIndSelectorInfo(1, &name, &classID));
  EXPECT_EQ("B", utf8Of(name));
  EXPECT_EQ(testSelectorClassID(1), classID);
}

TEST_F(InstalledSelectors, NamesAreFoundInAnyCaseAndAnUnknownOneIsNamedInTheError) {
  install({1});
  const CXString lower("b"), unknown("Nope");
  CInterfacePtr<IDBSelector> made;
  _GUID classID = guid_null;
  ASSERT_EQ(1, selectors.get(&lower, &made, &classID));
  EXPECT_EQ(testSelectorClassID(1), classID);
  EXPECT_EQ("B", nameOf(made));

  // Preset to the ID of a selector that is not installed; finding it unchanged after the call
  // shows that a failed lookup by name does not write to the output.
  classID = testSelectorClassID(5);
  EXPECT_EQ(0, selectors.get(&unknown, nullptr, &classID));
  // The parameter is read while the error is still pending, thus before takeError.
  EXPECT_EQ("Nope", pendingErrorParam());
  EXPECT_EQ(70u, takeError());
  EXPECT_EQ(testSelectorClassID(5), classID);

  CXString name;
  ASSERT_EQ(1, selectors.get(testSelectorClassID(1), nullptr, &name));
  EXPECT_EQ("B", utf8Of(name));
  EXPECT_EQ(0, selectors.get(testSelectorClassID(7), nullptr, &name));
  EXPECT_EQ(67u, takeError());
}

TEST_F(InstalledSelectors, TwelveSelectorsAreAllListedInNameOrder) {
  // With the engine's selector hidden, the count is exactly 12 and each list index equals the
  // index of the test selector.
  hideEngine();
  install({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  int count = 0;
  ASSERT_EQ(1, selectors.countSelectors(&count));
  ASSERT_EQ(12, count);
  for (int index = 0; index < count; ++index) {
    CXString name;
    _GUID classID = guid_null;
    ASSERT_EQ(1, selectors.getIndSelectorInfo(index, &name, &classID));
    EXPECT_EQ(kTestSelectorNames[index], utf8Of(name));
    EXPECT_EQ(testSelectorClassID(unsigned(index)), classID);
  }
}

// Only the engine's selector is listed, so index 0 is the last valid one and 1 is the first
// beyond. The failing call leaves the name as it was but overwrites the class ID.
TEST_F(InstalledSelectors, AnIndexBeyondTheListGivesTheNullClassID) {
  CXString name("kept");
  _GUID classID = CLSID_CDBSelector_vle;
  EXPECT_EQ(0, selectors.getIndSelectorInfo(1, &name, &classID));
  EXPECT_EQ(71u, takeError());
  EXPECT_EQ("kept", utf8Of(name));
  // The bundle's null class ID, not the zero GUID.
  EXPECT_TRUE(CXString(classID).equals(CXString("{00000000-0000-0000-0000-0000C0000000}"), kStringCompareIgnoreCase))
      << utf8Of(CXString(classID));
  EXPECT_NE(_GUID{}, classID);
}

TEST_F(InstalledSelectors, WithoutAnySelectorEveryAnswerFailsAndTheNextCallListsAgain) {
  hideEngine();
  int count = 0;
  EXPECT_EQ(0, selectors.countSelectors(&count));
  EXPECT_EQ(71u, takeError());
  EXPECT_EQ(0, selectors.getDefault(nullptr, nullptr));
  EXPECT_EQ(71u, takeError());
  // The same object has already failed twice; it now finds the new selector, so an empty result is
  // not kept as the final list.
  install({2});
  ASSERT_EQ(1, selectors.countSelectors(&count));
  EXPECT_EQ(1, count);
}

// The owner's side of the open-catalog entries: what it was asked to
// unregister.
class tRecordingOwner final : public CDBNotifyOwner {
 public:
  int unregisterDatabase(int catalogID) override {
    unregistered.push_back(catalogID);
    return 1;
  }
  std::vector<int> unregistered;
};

// Entries are given the address of the fixture's owner, so each test releases its entries before
// its body ends, while the owner still exists.
class OpenCatalogEntries : public MigrationTest {
 protected:
  // A new entry of the owner, with one reference.
  CDBNotifyItem* entry(int catalogID, IDatabase* database = nullptr) {
    CDBNotifyItem* made = new CDBNotifyItem(&owner);
    // The result is 1 when a catalog was passed to listen to and 0 without one; the ring tests
    // need no catalog.
    const int listening = made->initialize(catalogID, nullptr, database, 0, guid_null, CXString(""));
    EXPECT_EQ(database ? 1 : 0, listening);
    return made;
  }

  tRecordingOwner owner;
};

TEST_F(OpenCatalogEntries, TheRingIsWalkedFromTheEntryAfterTheHead) {
  CDBNotifyItem* const head = entry(1);
  CDBNotifyItem* const second = entry(2);
  CDBNotifyItem* const third = entry(3);
  // Linking before the head appends at the end of the ring: after both calls the order is head,
  // second, third and back to head.
  head->linkBefore(second);
  head->linkBefore(third);

  int count = 0;
  ASSERT_EQ(1, head->getCount_locked(&count));
  EXPECT_EQ(3, count);
  // Index 0 is the entry after the head, the head itself comes at index 2, and index 3 wraps round
  // to second again.
  const CDBNotifyItem* const expected[] = {second, third, head, second};
  for (int index = 0; index < 4; ++index) {
    CDBNotifyItem* reached = nullptr;
    ASSERT_EQ(1, head->get_locked(index, &reached));
    EXPECT_EQ(expected[index], reached) << index;
  }
  CDBNotifyItem* found = nullptr;
  ASSERT_EQ(1, head->getByID_locked(3, &found));
  EXPECT_EQ(third, found);
  EXPECT_EQ(0, head->getByID_locked(4, &found));
  EXPECT_EQ(62u, takeError());
  EXPECT_EQ(0, head->get_locked(0, nullptr));
  EXPECT_EQ(6u, takeError());

  // Leaving the ring (on destruction) closes it up.
  second->ExternalRelease();
  // Second was released while linked between head and third; the count of 2 shows that these two
  // are now joined.
  ASSERT_EQ(1, head->getCount_locked(&count));
  EXPECT_EQ(2, count);
  third->ExternalRelease();
  head->ExternalRelease();
}

TEST_F(OpenCatalogEntries, AnEntryWithoutOwnerAnswersNothing) {
  CDBNotifyItem* const orphan = new CDBNotifyItem(nullptr);
  int count = 0;
  EXPECT_EQ(0, orphan->getCount_locked(&count));
  EXPECT_EQ(14u, takeError());
  orphan->ExternalRelease();
}

TEST_F(OpenCatalogEntries, ACatalogThatClosesByItselfIsUnregisteredUnderItsEntrysID) {
  IDatabase* const catalog = newCatalog();
  ASSERT_TRUE(catalog);
  CDBNotifyItem* const open = entry(42, catalog);
  // Closing the catalog directly, not through its entry, makes the entry call unregisterDatabase
  // with 42, the ID given to initialize.
  ASSERT_EQ(kcomSuccess, catalog->close());
  EXPECT_EQ(std::vector<int>{42}, owner.unregistered);
  open->close();
  open->ExternalRelease();
}

TEST_F(OpenCatalogEntries, AClosedEntryNoLongerHearsItsCatalog) {
  IDatabase* const catalog = newCatalog();
  ASSERT_TRUE(catalog);
  CDBNotifyItem* const open = entry(7, catalog);
  // The reverse order of the test above: the entry is closed first and stops listening, so the
  // catalog's own close no longer reaches the owner.
  ASSERT_EQ(1, open->close());
  ASSERT_EQ(kcomSuccess, catalog->close());
  EXPECT_TRUE(owner.unregistered.empty());
  open->ExternalRelease();
}

}  // namespace
