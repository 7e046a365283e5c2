// The stored unsorted record-ID list on a real catalog: its positional
// operations against a vector over several pages, their edge cases and
// range checks, copies from sorted and unsorted sources, its size rule and
// its header checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <utility>

#include "indexes/FileIDList.h"
#include "storage/IDListFileTestSupport.h"
#include "TestErrors.h"
#include "indexes/UnsortedFileIDList.h"

namespace {

// Drives a stored list through its interface and checks both the IDs it gives back and the pages
// its logical file occupies. The fixture binds a list object to a logical file; the handle carries
// the interface (`list`), the object's base (`base`) and the file number (`lf`), so one test can
// look at contents and storage together. Expected contents come from a plain vector that undergoes
// the same changes. Failing calls are checked twice: by their result code and by the error number
// that takeError() then returns.
typedef tBoundList<IUnsortedIDList> tList;

class UnsortedFileIDListTest : public IDListFileTest {
 protected:
  // Binding with 0 yields a fresh list; the header test passes the number of a logical file it has
  // filled itself.
  tList newList() { return bind<CUnsortedFileIDList, IUnsortedIDList>(IID_IUnsortedIDList, 0); }
  tList listOf(tIDs ids) {
    tList list = newList();
    // EXPECT rather than ASSERT: a googletest ASSERT returns without a value, which a function
    // returning a list cannot do.
    EXPECT_EQ(kcomSuccess, list->appendIDs(ids.data(), int(ids.size())));
    return list;
  }
  unsigned contentPages(const tList& list) {
    int count = 0;
    list->countIDs(&count);
    // An 8-byte header plus 4 bytes per ID, rounded up to pages of 32768 bytes. So 8190 IDs still
    // fit one page, 8191 take two, and an empty list takes one.
    return unsigned((8 + 4ull * unsigned(count) + 32767) / 32768);
  }
};

TEST_F(UnsortedFileIDListTest, PositionalOperationsAgreeWithAVectorOverSeveralPages) {
  // The fixed seed repeats the same sequence on each run, so a reported step number can be
  // reproduced.
  std::mt19937 random(4711);
  tIDs model;
  // 20000 entries share 500 values (-250 to 249), so nearly all IDs occur many times and a search
  // has to pick the right one. The list starts at 80008 bytes, which is three pages.
  for (int i = 0; i < 20000; ++i) model.push_back(int(random() % 500) - 250);
  tList list = listOf(model);
  for (int step = 0; step < 300; ++step) {
    const int count = int(model.size());
    // Both positions are below the count before the change, as removal and moving require. The
    // modulo needs a count above zero, which holds because the list grows by three entries in
    // every five steps.
    const int at = int(random() % unsigned(count)), to = int(random() % unsigned(count));
    // The range is wider than that of the initial IDs, so searches also meet values that may be
    // absent.
    const int id = int(random() % 600) - 300;
    switch (step % 5) {
      case 0:
        ASSERT_EQ(kcomSuccess, list->insertID(id, at));
        model.insert(model.begin() + at, id);
        break;
      case 1:
        ASSERT_EQ(kcomSuccess, list->removeID(at));
        model.erase(model.begin() + at);
        break;
      case 2: {
        // The target is the position after the ID has been taken out, hence erase before insert in
        // the model. With `to` = count - 1 the insert lands at the end of the shortened vector.
        ASSERT_EQ(kcomSuccess, list->moveID(at, to));
        const int moved = model[size_t(at)];
        model.erase(model.begin() + at);
        model.insert(model.begin() + to, moved);
        break;
      }
      case 3: {
        tIDs more = {id, id + 1, id};
        ASSERT_EQ(kcomSuccess, list->appendIDs(more.data(), 3));
        model.insert(model.end(), more.begin(), more.end());
        break;
      }
      default: {
        // The start values differ from what a search reports (-1 is the position for an absent
        // ID), so an output left unwritten is noticed.
        int present = -1, position = -2;
        ASSERT_EQ(kcomSuccess, list->hasID(id, &present, &position));
        const auto found = std::find(model.begin(), model.end(), id);
        EXPECT_EQ(found != model.end(), present == 1);
        EXPECT_EQ(found != model.end() ? int(found - model.begin()) : -1, position);
      }
    }
    // Reading back some 20000 IDs at each step would be slow, so the whole list is compared at
    // intervals. Since 25 is a multiple of 5, this always follows an insert; the comparison after
    // the loop covers the last steps.
    if (step % 25 == 0) {
      ASSERT_EQ(model, idsOf(list.list)) << "after step " << step;
    }
  }
  EXPECT_EQ(model, idsOf(list.list));
  EXPECT_EQ(contentPages(list), pages(list.lf)) << "an ordinary list is sized to its entries";
  EXPECT_GE(pages(list.lf), 3u);
}

// Changes of the list {1, 2, 3, 2}.
struct tChangeCase {
  const char* name;
  std::function<tResultCode(IUnsortedIDList*)> change;
  // A failing change has {1, 2, 3, 2} here, because a refused change must leave the list as it
  // was.
  tIDs expected;
  unsigned error;  // 0: the change succeeds
};
// googletest finds this by argument-dependent lookup and prints the name instead of the object's
// raw bytes.
void PrintTo(const tChangeCase& c, std::ostream* out) { *out << c.name; }

class UnsortedFileIDListChanges : public UnsortedFileIDListTest, public testing::WithParamInterface<tChangeCase> {};

TEST_P(UnsortedFileIDListChanges, GiveTheirSequenceOrTheirError) {
  tList list = listOf({1, 2, 3, 2});
  const tResultCode result = GetParam().change(list.list);
  EXPECT_EQ(GetParam().error ? kcomFailure : kcomSuccess, result);
  // Checked for successful changes too: they must leave no error behind.
  EXPECT_EQ(GetParam().error, takeError());
  EXPECT_EQ(GetParam().expected, idsOf(list.list));
}

// Positions 0 to 4 are valid for an insert into four entries, but only 0 to 3 for removing and for
// both ends of a move. An append with a count of zero or less succeeds without needing an array.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsortedFileIDListChanges,
    testing::Values(
        tChangeCase{
            "InsertAtTheCountAppends", [](IUnsortedIDList* l) { return l->insertID(9, 4); }, {1, 2, 3, 2, 9}, 0},
        tChangeCase{"InsertAtZeroMovesAll", [](IUnsortedIDList* l) { return l->insertID(9, 0); }, {9, 1, 2, 3, 2}, 0},
        tChangeCase{"InsertPastTheCount", [](IUnsortedIDList* l) { return l->insertID(9, 5); }, {1, 2, 3, 2}, 8010},
        tChangeCase{"InsertBeforeZero", [](IUnsortedIDList* l) { return l->insertID(9, -1); }, {1, 2, 3, 2}, 8010},
        tChangeCase{"RemoveTheLast", [](IUnsortedIDList* l) { return l->removeID(3); }, {1, 2, 3}, 0},
        tChangeCase{"RemoveTheFirst", [](IUnsortedIDList* l) { return l->removeID(0); }, {2, 3, 2}, 0},
        tChangeCase{"RemoveAtTheCount", [](IUnsortedIDList* l) { return l->removeID(4); }, {1, 2, 3, 2}, 8010},
        tChangeCase{"MoveInPlace", [](IUnsortedIDList* l) { return l->moveID(2, 2); }, {1, 2, 3, 2}, 0},
        tChangeCase{"MoveForward", [](IUnsortedIDList* l) { return l->moveID(0, 3); }, {2, 3, 2, 1}, 0},
        tChangeCase{"MoveBackward", [](IUnsortedIDList* l) { return l->moveID(3, 0); }, {2, 1, 2, 3}, 0},
        tChangeCase{"MoveFromPastTheEnd", [](IUnsortedIDList* l) { return l->moveID(4, 0); }, {1, 2, 3, 2}, 8010},
        tChangeCase{"MoveToPastTheEnd", [](IUnsortedIDList* l) { return l->moveID(0, 4); }, {1, 2, 3, 2}, 8010},
        tChangeCase{"AppendNothing", [](IUnsortedIDList* l) { return l->appendIDs(nullptr, 0); }, {1, 2, 3, 2}, 0},
        tChangeCase{
            "AppendANegativeCount", [](IUnsortedIDList* l) { return l->appendIDs(nullptr, -3); }, {1, 2, 3, 2}, 0},
        tChangeCase{"RemoveAll", [](IUnsortedIDList* l) { return l->removeAllIDs(); }, {}, 0}),
    [](const testing::TestParamInfo<tChangeCase>& info) { return std::string(info.param.name); });

TEST_F(UnsortedFileIDListTest, SearchesAndReadsAtTheEdges) {
  tList list = listOf({1, 2, 3, 2});
  int present = -1, position = -2, got = -1;
  ASSERT_EQ(kcomSuccess, list->hasID(2, &present, &position));
  EXPECT_EQ(1, present);
  EXPECT_EQ(1, position) << "the lower of two positions";
  ASSERT_EQ(kcomSuccess, list->hasID(7, &present, &position));
  EXPECT_EQ(0, present);
  EXPECT_EQ(-1, position);
  int ids[4] = {};
  // Four IDs are asked for from position 3, but just one is left: a read is cut at the end. A
  // start beyond the end succeeds with none, while a negative start is an error.
  ASSERT_EQ(kcomSuccess, list->getIDs(3, 4, ids, &got));
  EXPECT_EQ(1, got);
  EXPECT_EQ(2, ids[0]);
  ASSERT_EQ(kcomSuccess, list->getIDs(9, 4, ids, &got));
  EXPECT_EQ(0, got);
  EXPECT_EQ(kcomFailure, list->getIDs(-1, 4, ids, &got));
  EXPECT_EQ(8010u, takeError());
}

TEST_F(UnsortedFileIDListTest, CopiesSortedSourcesAscendingAndUnsortedOnesInTheirOrder) {
  tIDs many;
  // 7919 and 9001 have no common factor, so this gives 9000 distinct IDs in scattered order: 0,
  // 7919, 6837 and so on. They need 36008 bytes, so each copy crosses a page boundary.
  for (int i = 0; i < 9000; ++i) many.push_back((i * 7919) % 9001);
  const tIDs ascending = [&] {
    tIDs sorted = many;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }();
  tList list = listOf({5});
  const tBoundList<IIDList> stored = bind<CFileIDList, IIDList>(IID_IIDList, 0);
  ASSERT_EQ(kcomSuccess, stored->copyFrom(sortedList(many)));

  struct tSource {
    const char* name;
    IUnknown* source;
    tIDs expected;
  };
  const tListRef inMemory = sortedList(many);
  const tUnsortedRef unsortedInMemory = unsortedList(many);
  const tList unsortedStored = listOf(many);
  // The order of the rows matters: "itself" expects `many` because the row before it has just
  // filled the list with that. The first row also shows that a copy replaces the old content {5}.
  for (const tSource& source :
       {tSource{"stored sorted list", stored.list, ascending}, tSource{"sorted list in memory", inMemory, ascending},
        tSource{"unsorted list in memory", unsortedInMemory, many},
        tSource{"stored unsorted list", unsortedStored.list, many}, tSource{"itself", list.list, many}}) {
    SCOPED_TRACE(source.name);
    ASSERT_EQ(kcomSuccess, list->copyFrom(source.source));
    EXPECT_EQ(source.expected, idsOf(list.list));
  }
}

TEST_F(UnsortedFileIDListTest, ACopyFromWhatIsNoIDListFailsWith8010AndKeepsTheList) {
  tList list = listOf({4, 3});
  ASSERT_EQ(kcomFailure, list->copyFrom(static_cast<ILogicalFileMgr*>(manager)));
  EXPECT_EQ(8010u, takeError());
  ASSERT_EQ(kcomFailure, list->copyFrom(nullptr));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(tIDs({4, 3}), idsOf(list.list));
}

TEST_F(UnsortedFileIDListTest, ARemoveOnReleaseListKeepsItsPagesUntilReset) {
  tIDs many(17000, 1);
  tList temporary = listOf(many), ordinary = listOf(many);
  ASSERT_EQ(kcomSuccess, temporary.base->removeOnRelease());
  for (const tList* list : {&temporary, &ordinary}) {
    // Removing from the end leaves 1000 entries. 17000 IDs need 68008 bytes, three pages; the
    // remaining 4008 bytes need one, which only the ordinary list shrinks to.
    for (int last = 16999; last >= 1000; --last) ASSERT_EQ(kcomSuccess, (*list)->removeID(last));
  }
  EXPECT_EQ(3u, pages(temporary.lf));
  EXPECT_EQ(1u, pages(ordinary.lf));
  ASSERT_EQ(kcomSuccess, temporary->removeAllIDs());
  EXPECT_EQ(1u, pages(temporary.lf));

  const int before = logicalFiles();
  // The file number is copied first, because the handle is emptied by the next statement. That
  // release must delete the logical file and free its number.
  const int lf = temporary.lf;
  temporary = tList();
  EXPECT_EQ(before - 1, logicalFiles());
  int isFree = 0;
  ASSERT_EQ(1, file->isLFileFree(lf, &isFree));
  EXPECT_EQ(1, isFree);
}

TEST_F(UnsortedFileIDListTest, AHeaderThatIsNotTheListsIsRefusedWith8031) {
  // The first word is the count, the second the magic number. The cases are another list's magic,
  // the right words stored with `reversed` set, and a count of 9000, whose 36008 bytes exceed one
  // page though no IDs were stored.
  for (const auto& [words, reversed] : {std::pair{std::vector<unsigned>{0, CFileIDList::kMagic}, false},
                                        std::pair{std::vector<unsigned>{0, CUnsortedFileIDList::kMagic}, true},
                                        std::pair{std::vector<unsigned>{9000, CUnsortedFileIDList::kMagic}, false}}) {
    int lf = 0;
    newLogicalFile(*file, &lf);
    storeWords(lf, words, reversed);
    bool opened = true;
    bind<CUnsortedFileIDList, IUnsortedIDList>(IID_IUnsortedIDList, lf, &opened);
    EXPECT_FALSE(opened);
    EXPECT_EQ(8031u, takeError());
  }
  // The counterpart: a matching header with two IDs, written by the same helper, opens and reads
  // back, so the refusals above come from the header values.
  int lf = 0;
  newLogicalFile(*file, &lf);
  storeWords(lf, {2, CUnsortedFileIDList::kMagic, 8, 6}, false);
  EXPECT_EQ(tIDs({8, 6}), idsOf(bind<CUnsortedFileIDList, IUnsortedIDList>(IID_IUnsortedIDList, lf).list));
}

}  // namespace
