// Editing the category tree of the catalog database object
// (VleDatabaseObject.h) on real catalogs: each kind of add and kind change
// writes its record fields and the tree in step, the name and parent rules,
// deleting a subtree with its related categories, the stale stored tree
// until close, notifications that may call back, and the state errors.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "CPermissions.h"
#include "database/CategoryCatalogTestSupport.h"
#include "schema/CategoryRecordTestSupport.h"
#include "IDatabase.h"
#include "tables/RecordTableTestSupport.h"
#include "SessionScope.h"
#include "common/VlDBEngineErrors.h"
#include "tables/VleTable.h"
#include "dkwCategoryTree.h"

namespace {

// Edits the category tree of real catalogs and checks each edit where it must show: in the
// category's record, in the tree held by the database object, and in the events its listener
// receives. `recordEntry` and `treeEntry` turn the first two into the same "parent kind name"
// text, so one expected string serves both. Tests take the events left by their setup before the
// step they check, so the next take holds only that step's events. Where the stored tree matters
// they reopen the catalog, because the mark for a stale tree is set by the first edit and cleared
// when closing writes the tree back.
constexpr unsigned kUniqueNamesKey = "KCUn"_4cc;
// The mask is 4 + 8 + 16 + 32 + 64 = 124. It keeps the kinds used below, where 24 is 16 + 8 and 40
// is 32 + 8, so path and URL categories carry the directory bit 8 as well.
constexpr unsigned kKindBits = 0x7C;

// The kind fields of a category record, by field ID.
const unsigned kKindFields[] = {kTestCategoryOriginal, kTestCategoryFolderPath, kTestCategoryURL, kTestCategoryVolume,
                                kTestCategoryDirectory};

// The value of `field` as text ("-" when the record has none).
std::string fieldText(IRecord* record, unsigned field) {
  int has = 0;
  // Presence is asked for first, so an empty text or a 0 that is stored differs from a field the
  // record does not have.
  EXPECT_EQ(kcomSuccess, record->hasFieldEntry(field, &has));
  if (!has) return "-";
  CXString text;
  int number = 0;
  // These fields are read as text and the rest as integers. A further text field has to be added
  // here, or it would be read as a number.
  if (field == kTestCategoryName || field == kTestCategoryFolderPath || field == kTestCategoryURL) {
    EXPECT_EQ(kcomSuccess, record->getString(field, &text));
    return text.getCharBuf();
  }
  EXPECT_EQ(kcomSuccess, record->getInteger(field, &number));
  return std::to_string(number);
}

// The kind fields a record holds, by field ID.
std::map<unsigned, std::string> kindFieldsOf(IRecord* record) {
  std::map<unsigned, std::string> held;
  for (const unsigned field : kKindFields) {
    const std::string text = fieldText(record, field);
    // Absent fields are left out of the map, so comparing it with an expected map checks two
    // things at once: the named fields have their values, and the other kind fields are undefined.
    if (text != "-") held[field] = text;
  }
  return held;
}

// `work` on a thread of its own with a stack of `bytes`; its result.
int onThreadWithStack(size_t bytes, const std::function<int()>& work) {
  // The thread works on this struct in the caller's frame. That holds because the join below comes
  // before the return, and it also makes the result readable without a lock.
  struct tCall {
    const std::function<int()>* work;
    int result;
  } call{&work, 0};
  // POSIX threads are used because std::thread offers no way to choose the stack size.
  pthread_attr_t attributes;
  pthread_t thread;
  EXPECT_EQ(0, pthread_attr_init(&attributes));
  EXPECT_EQ(0, pthread_attr_setstacksize(&attributes, bytes));
  EXPECT_EQ(0, pthread_create(
                   &thread, &attributes,
                   [](void* argument) -> void* {
                     // A lambda without captures converts to the function pointer pthread_create
                     // takes, so the work and the place for its result travel through the
                     // argument.
                     auto* const running = static_cast<tCall*>(argument);
                     running->result = (*running->work)();
                     return nullptr;
                   },
                   &call));
  EXPECT_EQ(0, pthread_join(thread, nullptr));
  pthread_attr_destroy(&attributes);
  return call.result;
}

class VleDatabaseCategoryEditsTest : public CategoryCatalogTest {
 protected:
  // Reads the properties, adds one key and writes the pack back, so the properties already there
  // are kept.
  void useUniqueNames() {
    CInterfacePtr<IPack> properties;
    ASSERT_EQ(1, database->getCatalogProperties(&properties)) << takeError();
    ASSERT_EQ(kcomSuccess, properties->putLong(kUniqueNamesKey, 1));
    ASSERT_EQ(1, database->setCatalogProperties(properties)) << takeError();
  }
  // Parent, kind bits and name of the tree's entry, as text.
  std::string treeEntry(int id) {
    int parent = -1;
    unsigned flags = 0;
    CXString name;
    // A failed lookup becomes text such as "error 8009", so a test can expect a missing category
    // in the same way as a present one.
    if (!database->getCategoryInfo(id, &parent, &flags, nullptr, &name)) {
      return "error " + std::to_string(takeError());
    }
    // Flags outside the kind bits are masked off here, while `recordEntry` shows the record's Type
    // unmasked. A stray bit in the record would therefore fail a test.
    return std::to_string(parent) + " " + std::to_string(flags & kKindBits) + " " + name.getCharBuf();
  }
  // Parent, Type and name of the record, as text.
  std::string recordEntry(int id) {
    CInterfacePtr<IRecord> read = record(id);
    return fieldText(read, kTestCategoryParent) + " " + fieldText(read, kTestCategoryType) + " " +
           fieldText(read, kTestCategoryName);
  }
  void expectRefused(int result, unsigned error, const char* parameter = nullptr) {
    EXPECT_EQ(0, result);
    // The parameter belongs to the pending error, so it is compared before takeError takes that
    // error. Without a `parameter` only the error number is checked.
    if (parameter) {
      EXPECT_EQ(parameter, pendingErrorParam());
    }
    EXPECT_EQ(error, takeError());
  }
};

// ---- Adds and kind changes

TEST_F(VleDatabaseCategoryEditsTest, EachAddWritesItsKindFieldsAndTheTreeAndNotifiesOutsideTheLocks) {
  const int top = add(0, "Top");
  // Inside each event the listener reads the tree under its lock.
  std::vector<size_t> seen;
  // Calling back into the database is the point: an event sent while the tree was still locked
  // could block here. It is set after "Top" was added, so that add is not counted.
  events.onEvent = [&] {
    CStdSet<int> kids;
    EXPECT_EQ(1, database->addAllKids(top, 3, &kids)) << takeError();
    seen.push_back(kids.size());
  };
  events.take();
  struct tCase {
    const char* name;
    std::function<int(int*)> add;
    unsigned type;
    std::map<unsigned, std::string> fields;
    std::string event;
  };
  const std::string t = std::to_string(top);
  // The two path cases differ in their URL: share\photos also stores ///share/photos, while
  // C:\photos stores no URL field at all. The alias points at 999, which is no category of this
  // catalog.
  const tCase cases[] = {
      {"Normal", [&](int* id) { return database->addCategory(top, "Normal", id, nullptr); }, 0, {}, "added " + t},
      {"Alias",
       [&](int* id) { return database->addRelatedCategory(top, 999, "Alias", id, nullptr); },
       4,
       {{kTestCategoryOriginal, "999"}},
       "related " + t + " 999"},
      {"Dir",
       [&](int* id) { return database->addDirectoryCategory(top, 7, 42, "Dir", id, nullptr); },
       8,
       {{kTestCategoryVolume, "7"}, {kTestCategoryDirectory, "42"}},
       "added " + t},
      {"Path",
       [&](int* id) { return database->addPathDirectoryCategory(top, "share\\photos", "Path", id, nullptr); },
       24,
       {{kTestCategoryFolderPath, "share\\photos"}, {kTestCategoryURL, "///share/photos"}},
       "added " + t},
      {"Drive",
       [&](int* id) { return database->addPathDirectoryCategory(top, "C:\\photos", "Drive", id, nullptr); },
       24,
       {{kTestCategoryFolderPath, "C:\\photos"}},
       "added " + t},
      {"Web",
       [&](int* id) { return database->addURLDirectoryCategory(top, "http://host/a", "Web", id, nullptr); },
       40,
       {{kTestCategoryURL, "http://host/a"}},
       "added " + t},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    int id = 0;
    ASSERT_EQ(1, c.add(&id)) << takeError();
    const std::string kind = std::to_string(c.type);
    EXPECT_EQ(t + " " + kind + " " + c.name, recordEntry(id));
    EXPECT_EQ(c.fields, kindFieldsOf(record(id)));
    EXPECT_EQ(t + " " + kind + " " + c.name, treeEntry(id));
    // A related category has its own event, which names the original and no kind. With top 1 and
    // new ID 2, "Normal" gives "added 1 2 0 Normal"; with new ID 3, "Alias" gives "related 1 999 3
    // Alias".
    const std::string event = c.type == 4 ? c.event + " " + std::to_string(id) + " " + c.name
                                          : c.event + " " + std::to_string(id) + " " + kind + " " + c.name;
    EXPECT_EQ(std::vector<std::string>{event}, events.take());
  }
  int found = 0, alias = 0, original = 0;
  ASSERT_EQ(1, database->findCategoryByName(top, "Alias", &found, &alias)) << takeError();
  ASSERT_EQ(1, database->getOriginalCategory(alias, &original)) << takeError();
  EXPECT_EQ(999, original) << "the original need not exist";
  // One size per add, growing from 1 to 6, shows that each add sent one event and that the tree
  // already held the new category by then.
  EXPECT_EQ((std::vector<size_t>{1, 2, 3, 4, 5, 6}), seen);
  // The callback refers to locals of this test, so it must not outlive them in case a later event
  // comes.
  events.onEvent = nullptr;
}

TEST_F(VleDatabaseCategoryEditsTest, AKindChangeWritesTheNewKindsFieldsAndUndefinesTheOthers) {
  const int top = add(0, "Top");
  int id = 0;
  // The category starts with both a folder path and a URL, so the first change has two fields to
  // undefine.
  ASSERT_EQ(1, database->addPathDirectoryCategory(top, "share\\a", "Cat", &id, nullptr)) << takeError();
  events.take();
  const std::string i = std::to_string(id), t = std::to_string(top);
  struct tCase {
    const char* name;
    std::function<int()> change;
    unsigned type;
    std::map<unsigned, std::string> fields;
    std::string event;
  };
  // The cases build on each other, so their order matters: the URL directory has to come just
  // before C:\x for the dropped URL to mean anything, and "normal" has to clear the original set
  // by "related".
  const tCase cases[] = {
      {"directory",
       [&] { return database->setDirectoryCategory(id, 3, 4, nullptr); },
       8,
       {{kTestCategoryVolume, "3"}, {kTestCategoryDirectory, "4"}},
       "type " + i + " 8"},
      {"URL directory",
       [&] { return database->setURLDirectoryCategory(id, "http://h", nullptr); },
       40,
       {{kTestCategoryURL, "http://h"}},
       "type " + i + " 40"},
      {"path without a URI form drops the earlier URL",
       [&] { return database->setPathDirectoryCategory(id, "C:\\x", nullptr); },
       24,
       {{kTestCategoryFolderPath, "C:\\x"}},
       "type " + i + " 24"},
      {"related",
       [&] { return database->setRelatedCategory(id, top, nullptr); },
       4,
       {{kTestCategoryOriginal, t}},
       "to related " + i + " " + t},
      {"normal", [&] { return database->setCategoryToNormal(id, nullptr); }, 0, {}, "type " + i + " 0"},
      {"master", [&] { return database->setMasterCategory(id, nullptr); }, 64, {}, "type " + i + " 64"},
      {"master again", [&] { return database->setMasterCategory(id, nullptr); }, 64, {}, "type " + i + " 64"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, c.change()) << takeError();
    const std::string kind = std::to_string(c.type);
    EXPECT_EQ(t + " " + kind + " Cat", recordEntry(id));
    EXPECT_EQ(c.fields, kindFieldsOf(record(id)));
    EXPECT_EQ(t + " " + kind + " Cat", treeEntry(id));
    // Making a master category a master again still sends its event, unlike a rename to the same
    // name or a move to the same parent.
    EXPECT_EQ(std::vector<std::string>{c.event}, events.take());
  }
}

// ---- Names

TEST_F(VleDatabaseCategoryEditsTest, WithUniqueNamesATakenNameIsRefusedAndNothingIsWritten) {
  useUniqueNames();
  const int alpha = add(0, "Alpha");
  const int beta = add(alpha, "Beta");
  events.take();
  const unsigned before = categoryRecords();
  // Starts at -1 so that the check below can show that a refused add leaves the caller's ID alone.
  int id = -1;
  // "Alpha" is at the top level and the new one would go two levels below it, so names are unique
  // across the whole tree and not just among siblings.
  expectRefused(database->addCategory(beta, "Alpha", &id, nullptr), kdbeErrCategoryNameExists, "Alpha");
  expectRefused(database->addRelatedCategory(0, alpha, "Beta", &id, nullptr), kdbeErrCategoryNameExists, "Beta");
  EXPECT_EQ(-1, id);
  EXPECT_EQ(before, categoryRecords());
  expectRefused(database->setCategoryName(beta, "Alpha", nullptr), kdbeErrCategoryNameExists, "Alpha");
  // With unique names even the category's own name counts as taken. Without them the same call
  // succeeds and does nothing, as the next test shows.
  expectRefused(database->setCategoryName(beta, "Beta", nullptr), kdbeErrCategoryNameExists, "Beta");
  EXPECT_TRUE(events.take().empty());

  ASSERT_EQ(1, database->addCategory(beta, "ALPHA", &id, nullptr)) << "only the case differs: " << takeError();
  ASSERT_EQ(1, database->setCategoryName(beta, "Gamma", nullptr)) << takeError();
  EXPECT_EQ(std::to_string(alpha) + " 0 Gamma", recordEntry(beta));
  EXPECT_EQ(std::to_string(alpha) + " 0 Gamma", treeEntry(beta));
  EXPECT_EQ((std::vector<std::string>{"added " + std::to_string(beta) + " " + std::to_string(id) + " 0 ALPHA",
                                      "renamed " + std::to_string(beta) + " Gamma"}),
            events.take());
}

TEST_F(VleDatabaseCategoryEditsTest, WithoutUniqueNamesRenamingToTheSameNameWritesAndTellsNothing) {
  const int alpha = add(0, "Alpha");
  EXPECT_NE(0, add(0, "Alpha")) << "names need not be unique";
  // The adds have marked the stored tree stale. Reopening clears the mark, so a write by the
  // rename below would show.
  reopen();
  ASSERT_FALSE(storedTreeIsStale());
  events.take();
  EXPECT_EQ(1, database->setCategoryName(alpha, "Alpha", nullptr)) << takeError();
  EXPECT_FALSE(storedTreeIsStale());
  EXPECT_TRUE(events.take().empty());
}

TEST_F(VleDatabaseCategoryEditsTest, MasterCategoryNamesAreUniqueInAnyCaseAndNeverAll) {
  const int photos = add(0, "Photos");
  const int shouting = add(0, "PHOTOS");
  // The name is fine for an ordinary category; it stands in the way only once the category is to
  // become a master.
  const int all = add(0, "$aLL");
  const int other = add(0, "Other");
  ASSERT_EQ(1, database->setMasterCategory(photos, nullptr)) << takeError();
  ASSERT_EQ(1, database->setMasterCategory(other, nullptr)) << takeError();
  events.take();
  // "Photos" is a master already, and master names are compared without case, so "PHOTOS" cannot
  // become one.
  expectRefused(database->setMasterCategory(shouting, nullptr), kdbeErrMasterCategoryNameTaken);
  expectRefused(database->setMasterCategory(all, nullptr), kdbeErrMasterCategoryNameTaken);
  // "Other" is a master by now, so a rename is held to the same rules as becoming a master.
  expectRefused(database->setCategoryName(other, "photos", nullptr), kdbeErrMasterCategoryNameTaken);
  expectRefused(database->setCategoryName(other, "$ALL", nullptr), kdbeErrMasterCategoryNameTaken);
  EXPECT_TRUE(events.take().empty());
  // A refusal leaves the kind at 0 for the one and the old name for the other.
  EXPECT_EQ("0 0 PHOTOS", treeEntry(shouting));
  EXPECT_EQ("0 64 Other", recordEntry(other));
  // A category that is no master may carry any name.
  EXPECT_EQ(1, database->setCategoryName(shouting, "$All", nullptr)) << takeError();
}

// ---- Parents

TEST_F(VleDatabaseCategoryEditsTest, ParentsMustBeAllowedAndAMoveToTheCurrentParentChangesNothing) {
  const int a = add(0, "A");
  const int b = add(a, "B");
  const int c = add(b, "C");
  const int related = addRelated(0, a, "R");
  events.take();
  const unsigned before = categoryRecords();
  int id = -1;
  // A related category takes no children. The error's parameter is the name of the refused parent,
  // here and in the moves below, not that of the category being added or moved.
  expectRefused(database->addCategory(related, "X", &id, nullptr), kdbeErrParentNotAllowed, "R");
  expectRefused(database->addCategory(12345, "X", &id, nullptr), kdbeErrUnknownCategory);
  EXPECT_EQ(before, categoryRecords());
  // A is above B and B above C, so putting A below C would close a ring and cut all three off from
  // the top level. A below itself is the shortest such ring.
  expectRefused(database->setParentCategory(a, c, nullptr), kdbeErrParentNotAllowed, "C");
  expectRefused(database->setParentCategory(a, a, nullptr), kdbeErrParentNotAllowed, "A");
  expectRefused(database->setParentCategory(b, related, nullptr), kdbeErrParentNotAllowed, "R");
  EXPECT_EQ("0 0 A", treeEntry(a));
  EXPECT_EQ("0 0 A", recordEntry(a));
  EXPECT_TRUE(events.take().empty());

  // Reopening clears the mark left by the adds, so the check after the move to the same parent can
  // tell that nothing was written.
  reopen();
  EXPECT_EQ(1, database->setParentCategory(c, b, nullptr)) << takeError();
  EXPECT_FALSE(storedTreeIsStale());
  EXPECT_TRUE(events.take().empty());

  // Parent 0 is the top level.
  ASSERT_EQ(1, database->setParentCategory(c, 0, nullptr)) << takeError();
  EXPECT_EQ("0 0 C", treeEntry(c));
  EXPECT_EQ("0 0 C", recordEntry(c));
  EXPECT_EQ(std::vector<std::string>{"parent " + std::to_string(c) + " 0"}, events.take());
}

// ---- Delete

TEST_F(VleDatabaseCategoryEditsTest, ADeleteTakesRelatedCategoriesAndTheSubtreeAlongAndTellsEachIDRequestedLast) {
  const int top = add(0, "T");
  const int child = add(top, "C");
  const int grandchild = add(child, "G");
  const int other = add(0, "O");
  // A related category with a child of its own, and a second one.
  const int related = add(other, "R");
  // The child goes in while "R" is still an ordinary category. After the change below, the add
  // would be refused, because a related category may not be a parent.
  const int relatedChild = add(related, "RC");
  ASSERT_EQ(1, database->setRelatedCategory(related, top, nullptr)) << takeError();
  const int second = addRelated(0, top, "R2");
  CInterfacePtr<ITable> records;
  int asset = 0;
  ASSERT_EQ(1, database->getTable("AssetRecords", &records)) << takeError();
  // The asset is in a category that goes and in one that stays, so the delete has to take out one
  // ID and keep the other.
  ASSERT_EQ(kcomSuccess, records->addRecord(recordWithCategories({child, other}), &asset, nullptr)) << takeError();
  events.take();

  ASSERT_EQ(1, database->deleteCategory(top, nullptr)) << takeError();
  std::vector<std::string> expected;
  // The categories related to "T" go first, each after its own children, then the subtree from the
  // bottom up. No category is told as deleted while one below it is still to come.
  for (const int id : {second, relatedChild, related, grandchild, child, top}) {
    expected.push_back("deleted " + std::to_string(id));
  }
  EXPECT_EQ(expected, events.take());
  for (const int id : {top, child, grandchild, related, relatedChild, second}) {
    EXPECT_EQ("error 8009", treeEntry(id)) << id;
  }
  // Seven categories were added and six are gone, which leaves only "O".
  EXPECT_EQ(1u, categoryRecords());
  EXPECT_EQ("0 0 O", treeEntry(other));
  CInterfacePtr<IRecord> stored;
  ASSERT_EQ(kcomSuccess, records->getRecord(asset, nullptr, &stored)) << takeError();
  EXPECT_EQ(std::vector<int>{other}, categoriesOf(stored));

  // Deleting the same ID again is an error and not a quiet success.
  expectRefused(database->deleteCategory(top, nullptr), kdbeErrUnknownCategory);
  EXPECT_TRUE(events.take().empty());
}

TEST_F(VleDatabaseCategoryEditsTest, ADeleteEndsWhereARelatedCategoryStandsForOneOfItsOwnAncestors) {
  // R stands for P, which hangs under R: the walk comes back to P.
  const int related = add(0, "R");
  const int inner = add(related, "P");
  ASSERT_EQ(1, database->setRelatedCategory(related, inner, nullptr)) << takeError();
  events.take();
  // Deleting P brings in R, which stands for it, and R's subtree holds P again. Each is told just
  // once, and P comes first although it was requested, because it is below R.
  ASSERT_EQ(1, database->deleteCategory(inner, nullptr)) << takeError();
  EXPECT_EQ((std::vector<std::string>{"deleted " + std::to_string(inner), "deleted " + std::to_string(related)}),
            events.take());
  EXPECT_EQ(0u, categoryRecords());
}

TEST_F(VleDatabaseCategoryEditsTest, ADeleteRefusedPartWayMarksTheStoredTreeForWhatItDeleted) {
  constexpr const char* kUser = "U:{7}:ann";
  const int top = add(0, "T");
  const int allowed = add(top, "A");
  const int refused = add(top, "B");
  {
    // Tables go before their catalog.
    CInterfacePtr<ITable> categories;
    ASSERT_EQ(1, database->getTable("Categories", &categories)) << takeError();
    // "T" and "A" give the user the rights to view and delete; "B" gets no such grant, so the
    // delete gets through one child and stops at the other.
    for (const int id : {top, allowed}) {
      CInterfacePtr<IRecord> changes;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
      ASSERT_EQ(1, CVleTable::putPermissionsPackToRecord(
                       changes, permissionsPack({{kUser, "$DeleteItem"}, {kUser, "$ViewItem"}})));
      ASSERT_EQ(kcomSuccess, categories->updateRecord(id, changes, nullptr)) << takeError();
    }
  }
  // Clears the stale mark left by the adds, so that the mark checked later can come only from the
  // delete.
  reopen();
  events.take();
  FakeUserContext context{kUser};
  FakeUserInfo user;
  user.setIUserContext(&context);
  {
    // The user is current only inside this block, so the checks after it are not made with that
    // user's limited rights.
    SessionScope current(&user);
    expectRefused(database->deleteCategory(top, nullptr), kdbeErrPermissionDenied, "$DeleteItem");
  }
  // The refused call tells the listener nothing, although "A" is already gone. "T" is still there
  // because children are deleted before their parent.
  EXPECT_TRUE(events.take().empty());
  EXPECT_EQ("error 8009", treeEntry(allowed));
  EXPECT_EQ(std::to_string(top) + " 0 B", treeEntry(refused));
  // Without the mark, the next opening could take the stored tree at its word and bring "A" back
  // without a record.
  EXPECT_TRUE(storedTreeIsStale());
  reopen();
  EXPECT_EQ(0, damaged());
  EXPECT_EQ("error 8009", treeEntry(allowed));
  // "T" and "B" are the records left.
  EXPECT_EQ(2u, categoryRecords());
}

// A walk that recursed once per level overflowed a 256 KB stack at about
// 1,780 levels; the chain goes well past that, and stays small because
// each add costs in proportion to its depth.
TEST_F(VleDatabaseCategoryEditsTest, AFiveThousandDeepChainIsDeletedOnASmallThreadStack) {
  constexpr int kDepth = 5000;
  const int top = add(0, "0");
  int parent = top;
  // `parent` moves down with each add and ends as the deepest category, whose ID the checks on the
  // order need.
  for (int level = 1; level < kDepth; ++level) parent = add(parent, "c");
  events.take();
  ASSERT_EQ(unsigned(kDepth), categoryRecords());
  // Only the delete runs on the small stack; the chain is built on the test's own thread. At 5000
  // levels, about 2.8 times the depth named above, a recursive walk would crash here.
  EXPECT_EQ(1, onThreadWithStack(256 * 1024, [&] { return database->deleteCategory(top, nullptr); })) << takeError();
  const std::vector<std::string> told = events.take();
  ASSERT_EQ(size_t(kDepth), told.size());
  EXPECT_EQ("deleted " + std::to_string(parent), told.front()) << "the deepest first";
  EXPECT_EQ("deleted " + std::to_string(top), told.back());
  EXPECT_EQ(0u, categoryRecords());
  EXPECT_EQ("error 8009", treeEntry(parent));
}

// A move puts a category below its new parent: without the right to create
// there it is refused and changes nothing; with it, it moves as before.
TEST_F(VleDatabaseCategoryEditsTest, AMoveNeedsTheRightToCreateBelowTheNewParent) {
  constexpr const char* kUser = "U:{7}:ann";
  const int source = add(0, "S");
  const int target = add(0, "T");
  const int moved = add(source, "M");
  CInterfacePtr<ITable> categories;
  ASSERT_EQ(1, database->getTable("Categories", &categories)) << takeError();
  // An ASSERT inside this lambda returns from the lambda only, so the test goes on after such a
  // failure.
  auto setPermissions = [&](int id, const std::vector<std::pair<const char*, const char*>>& assignments) {
    CInterfacePtr<IRecord> changes;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    ASSERT_EQ(1, CVleTable::putPermissionsPackToRecord(changes, permissionsPack(assignments)));
    ASSERT_EQ(kcomSuccess, categories->updateRecord(id, changes, nullptr)) << takeError();
  };
  // The user may change the category being moved in both cases, so only the rights on the new
  // parent decide the result.
  setPermissions(moved, {{kUser, "$ModifyItem"}, {kUser, "$ViewItem"}});
  events.take();
  FakeUserContext context{kUser};
  FakeUserInfo user;
  user.setIUserContext(&context);
  struct tCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> onTarget;
    int result;
    std::string parent;
  };
  // Both cases try the same move. The first is refused and leaves "M" below "S", which is the
  // starting point the second one needs.
  for (const tCase& c : {tCase{"without the right", {{kUser, "$ViewItem"}}, 0, std::to_string(source)},
                         tCase{"with it", {{kUser, "$ViewItem"}, {kUser, "$CreateItem"}}, 1, std::to_string(target)}}) {
    // The rights are set before the user becomes current, because that user has no right to modify
    // the target.
    setPermissions(target, c.onTarget);
    {
      SessionScope current(&user);
      // Clears any earlier error, so the parameter read below comes from this move.
      uerResetError();
      EXPECT_EQ(c.result, database->setParentCategory(moved, target, nullptr)) << c.name;
      if (!c.result) {
        EXPECT_EQ("$CreateItem", pendingErrorParam()) << c.name;
        EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError()) << c.name;
      }
    }
    EXPECT_EQ(c.parent + " 0 M", treeEntry(moved)) << c.name;
    EXPECT_EQ(c.parent + " 0 M", recordEntry(moved)) << c.name;
    EXPECT_EQ(c.result ? 1u : 0u, events.take().size()) << c.name;
  }
}

// The catalog's name is copied while it is renamed: each copy is a whole
// name (run under ThreadSanitizer too).
TEST_F(VleDatabaseCategoryEditsTest, TheCatalogNameIsReadWhileItIsRenamed) {
  constexpr int kReaders = 8;
  // Two names of different text, both too long to be kept inside a string object. A copy made in
  // the middle of a rename could read freed memory, which short names might hide.
  const CXString names[] = {CXString("a catalog name long enough to live on the heap, first"),
                            CXString("a catalog name long enough to live on the heap, second")};
  ASSERT_EQ(1, database->setName(names[0])) << takeError();
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int reader = 0; reader < kReaders; ++reader) {
    readers.emplace_back([&] {
      // Each reader has its own user and context, so what the threads share is the database and
      // `done`.
      FakeUserContext context{"U:{7}:ann"};
      FakeUserInfo user;
      user.setIUserContext(&context);
      context.catalogPermissions = {"$ManageCatalogTriggers"};
      SessionScope current(&user);
      int checks = 0;
      // The lower bound makes each reader do at least 100 checks, even when the renames are over
      // before it gets going.
      while (!done.load() || checks < 100) {
        // This is the read under test: the loop asks nothing else of the database, so the name has
        // to be copied in here.
        EXPECT_EQ(1, database->hasCatalogPermission(CXString("$ManageCatalogTriggers")));
        ++checks;
      }
    });
  }
  for (int rename = 0; rename < 200; ++rename) {
    ASSERT_EQ(1, database->setName(names[rename % 2])) << takeError();
  }
  // The flag is set before the joins, or the readers would never leave their loops.
  done = true;
  for (std::thread& reader : readers) reader.join();
  CXString name;
  ASSERT_EQ(1, database->getName(&name));
  // The last rename has index 199, and 199 % 2 is 1, so the second name is the one that must
  // remain.
  EXPECT_TRUE(name == names[1]);
}

// ---- The stored tree

TEST_F(VleDatabaseCategoryEditsTest, TheFirstEditMarksTheStoredTreeStaleAndCloseWritesItBack) {
  EXPECT_FALSE(storedTreeIsStale());
  const int a = add(0, "A");
  // The mark is there right after the first edit and not only at closing, so a catalog that is
  // never closed properly is known to have an old tree.
  EXPECT_TRUE(storedTreeIsStale());
  const int b = add(a, "B");
  ASSERT_EQ(1, database->setCategoryName(b, "Bee", nullptr)) << takeError();
  reopen();
  EXPECT_EQ(0, damaged());
  EXPECT_FALSE(storedTreeIsStale());
  // The parent and the new name come from the reopened catalog, so both edits made after the mark
  // was set were kept too.
  EXPECT_EQ(std::to_string(a) + " 0 Bee", treeEntry(b));
}

// ---- States and the private interface

TEST_F(VleDatabaseCategoryEditsTest, EditsNeedAnOpenCatalogWithItsTree) {
  int id = 0;
  {
    // A new catalog has no categories table, hence no tree.
    tCategoryCatalog bare(new CVleDatabaseObject);
    ASSERT_EQ(1, bare->newDatabaseFile(fileRefFor(folder.path("bare.vkf")))) << takeError();
    // The missing tree is reported before the parent or the ID is looked at: parent 0 would be
    // valid, and category 1 does not exist.
    expectRefused(bare->addCategory(0, "A", &id, nullptr), kdbeErrCategoryTreeMissing);
    expectRefused(bare->deleteCategory(1, nullptr), kdbeErrCategoryTreeMissing);
    EXPECT_EQ(1, bare->close()) << takeError();
  }
  const int a = add(0, "A");
  events.take();
  CInterfacePtr<IDBCategoriesPrivate> categories;
  ASSERT_EQ(kcomSuccess,
            database->ExternalQueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories)));
  // The private interface returns kcomSuccess or kcomFailure where the object returns 1 or 0. The
  // edits, events and pending errors are the same.
  EXPECT_EQ(kcomSuccess, categories->setCategoryName(a, "Renamed")) << takeError();
  EXPECT_EQ(kcomFailure, categories->addCategory(54321, "X", &id));
  EXPECT_EQ(unsigned(kdbeErrUnknownCategory), takeError());
  EXPECT_EQ(kcomSuccess, categories->resetCategoryTree());
  EXPECT_EQ((std::vector<std::string>{"renamed " + std::to_string(a) + " Renamed", "reset"}), events.take());
  // Lets go of the interface before the database it belongs to is closed and dropped.
  categories = nullptr;

  // This test closes the database itself, so it detaches the listener while the catalog is still
  // open.
  database->unregisterUpdateInterface(IID_ICategoriesListener, &events);
  ASSERT_EQ(1, database->close()) << takeError();
  // A closed catalog has its own error, different from that of an open one without a tree, and the
  // reset is refused as well.
  expectRefused(database->addCategory(0, "B", &id, nullptr), kdbeErrCatalogClosed);
  expectRefused(database->setCategoryName(a, "C", nullptr), kdbeErrCatalogClosed);
  expectRefused(database->resetCategoryTree(), kdbeErrCatalogClosed);
  database.reset();
}

}  // namespace
