// The stored sorted record-ID list on a real catalog: every operation
// against an ordered set over lists of several pages, the edge cases of
// its single-ID, buffer and whole-list operations, lists stored in the
// other byte order, damaged headers, copies from every kind of source and
// the physical file's pool of temporary lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <utility>

#include "indexes/FileIDList.h"
#include "storage/HeaderTestSupport.h"
#include "storage/IDListFileTestSupport.h"
#include "TestErrors.h"

namespace {

// A tList gives its IIDList through -> and .list, the file-level interface (open, resetFile)
// through .base, and the number of its logical file through .lf.
typedef tBoundList<IIDList> tList;
typedef std::set<int> tModel;

// Entries on the first page of a list, and on every other page.
constexpr int kFirstPageEntries = 8190;
// A page is 32768 bytes and an entry 4, so 8192 fit. The first page starts with two header words,
// the count and the magic, which leaves (32768 - 8) / 4 = 8190.
constexpr int kPageEntries = 8192;

tIDs idsIn(const tModel& model) { return tIDs(model.begin(), model.end()); }

// The number of smaller IDs: the index of an ID that is present, or the index at which an absent
// one would go. In {10, 20, 30} both 20 and 15 give 1. Adding or removing the ID itself does not
// change the result, so it can be asked before or after the change.
int positionIn(const tModel& model, int id) { return int(std::distance(model.begin(), model.lower_bound(id))); }

class FileIDListTest : public IDListFileTest {
 protected:
  // The only difference from openList is the number: 0 here stands for no existing logical file,
  // while openList names the one to open.
  tList newList() { return bind<CFileIDList, IIDList>(IID_IIDList, 0); }
  tList openList(int lf, bool* opened = nullptr) { return bind<CFileIDList, IIDList>(IID_IIDList, lf, opened); }
  CInterfacePtr<IIDListExtension> extensionOf(const tList& list) {
    CInterfacePtr<IIDListExtension> extension;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and so compiles only in
    // functions returning void.
    EXPECT_EQ(kcomSuccess, list->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension)));
    return extension;
  }
  // Takes its own copy of the IDs, since mergeBuffer may sort and shorten the memory it is given.
  // The IDs may come in any order and repeat. An empty vector skips the merge and gives the list
  // as newList made it.
  tList listOf(tIDs ids) {
    tList list = newList();
    if (!ids.empty()) {
      EXPECT_EQ(kcomSuccess, extensionOf(list)->mergeBuffer(ids.data(), int(ids.size()), 0));
    }
    return list;
  }
  // An ordinary list's file holds exactly the pages that its entries need.
  void expectSizedToContent(const tList& list) {
    int count = 0;
    list->countIDs(&count);
    // Header and entries in bytes, rounded up to whole pages. An empty list still needs 1 page,
    // 8190 entries fill it exactly (8 + 32760 = 32768), and 8191 need 2. The 4ull makes the sum 64
    // bits wide, so a large count cannot overflow it.
    EXPECT_EQ(unsigned((8 + 4ull * unsigned(count) + 32767) / 32768), pages(list.lf));
  }
};

// ---- Against an ordered set

class FileIDListModel : public FileIDListTest {
 protected:
  // The range holds 120001 values, narrow enough that random IDs often hit ones already in the
  // list, and half of it is negative, so signed order matters throughout.
  int randomID() { return std::uniform_int_distribution<int>(-60000, 60000)(random); }
  tIDs randomIDs(int n) {
    tIDs ids;
    for (int i = 0; i < n; ++i) ids.push_back(randomID());
    return ids;
  }
  // Most of the model's IDs and some others: intersecting with it keeps
  // the list large.
  tIDs mostOf(const tModel& model) {
    // Drops about one ID in a hundred and adds 500 random ones, most of which the model lacks. The
    // result is ascending without duplicates, which the set_intersection in the model test relies
    // on.
    tIDs ids;
    for (int id : model) {
      if (random() % 100 != 0) ids.push_back(id);
    }
    tIDs extra = randomIDs(500);
    ids.insert(ids.end(), extra.begin(), extra.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }
  // A failed ASSERT here ends only this helper, not the test that called it. The step in the
  // message tells which operation went wrong: step modulo 12 is its case number.
  void expectModel(const tList& list, const tModel& model, int step) {
    ASSERT_EQ(idsIn(model), idsOf(list.list)) << "after step " << step;
    expectSizedToContent(list);
  }

  // The fixed seed gives the same sequence on each run of one build, so a failure at some step can
  // be repeated.
  std::mt19937 random{20261217};
};

// Makes each change to the list and to a std::set alike and compares the whole contents after each
// step. The 120 steps go through the twelve cases ten times, so each operation meets a list shaped
// by all the others.
TEST_F(FileIDListModel, EveryOperationAgreesWithAnOrderedSetOverFourPages) {
  tList list = newList();
  tModel model;
  // 45000 draws from 120001 values leave roughly 37500 distinct IDs, comfortably above the 32766
  // that fill four pages.
  tIDs initial = randomIDs(45000);
  model.insert(initial.begin(), initial.end());
  ASSERT_EQ(kcomSuccess, extensionOf(list)->mergeBuffer(initial.data(), int(initial.size()), 0));
  expectModel(list, model, -1);
  ASSERT_GE(model.size(), size_t(kFirstPageEntries + 3 * kPageEntries)) << "the list spans at least four pages";

  CInterfacePtr<IIDListExtension> extension = extensionOf(list);
  for (int step = 0; step < 120; ++step) {
    const int id = randomID();
    int found = -1, position = -1;
    switch (step % 12) {
      case 0:
        ASSERT_EQ(kcomSuccess, list->addID(id, &found, &position));
        // The model is asked before the insert: found must say whether the ID was there before the
        // call, while position is where it stands afterwards.
        EXPECT_EQ(model.count(id), size_t(found));
        model.insert(id);
        EXPECT_EQ(positionIn(model, id), position);
        break;
      case 1: {
        // One victim is certainly in the list and the other is random and mostly absent, so both
        // outcomes of a removal are covered. The model must not be empty here, or the modulo would
        // divide by zero.
        const int present = *std::next(model.begin(), long(random() % model.size()));
        for (int victim : {present, id}) {
          const int expected = positionIn(model, victim);
          ASSERT_EQ(kcomSuccess, list->removeID(victim, &found, &position));
          EXPECT_EQ(model.erase(victim), size_t(found));
          EXPECT_EQ(expected, position);
        }
        break;
      }
      case 2: {
        ASSERT_EQ(kcomSuccess, list->hasID(id, &found, &position));
        EXPECT_EQ(model.count(id), size_t(found));
        EXPECT_EQ(positionIn(model, id), position);
        // A start near the end asks for more IDs than remain. With 37000 IDs and a start of 36000,
        // got must be 1000, and only that much of the piece is compared.
        const int start = int(random() % model.size());
        tIDs piece(3000);
        int got = -1;
        ASSERT_EQ(kcomSuccess, list->getIDs(start, 3000, piece.data(), &got));
        const tIDs all = idsIn(model);
        EXPECT_EQ(tIDs(all.begin() + start, all.begin() + std::min<size_t>(all.size(), start + 3000u)),
                  tIDs(piece.begin(), piece.begin() + got));
        break;
      }
      case 3: {
        tIDs buffer = randomIDs(2500);
        model.insert(buffer.begin(), buffer.end());
        // The buffer is announced as sorted, so it is put in ascending order and freed of
        // duplicates before the call.
        std::sort(buffer.begin(), buffer.end());
        buffer.erase(std::unique(buffer.begin(), buffer.end()), buffer.end());
        ASSERT_EQ(kcomSuccess, extension->mergeBuffer(buffer.data(), int(buffer.size()), kIDBufferSorted));
        break;
      }
      case 4: {
        tIDs buffer = randomIDs(2500);
        // Repeats the first ID, so the unsorted buffer has at least one duplicate in every round.
        // The model takes the IDs before the merge, which may rearrange the buffer.
        buffer.push_back(buffer.front());
        model.insert(buffer.begin(), buffer.end());
        ASSERT_EQ(kcomSuccess, extension->mergeBuffer(buffer.data(), int(buffer.size()), kIDBufferUnsorted));
        break;
      }
      case 5: {
        const tIDs other = randomIDs(3000);
        model.insert(other.begin(), other.end());
        // Steps 5, 29, 53 and so on pass a list in memory, and steps 17, 41, 65 and so on a stored
        // one. Cases 6 and 7 alternate in the same way. The temporary list lives until the full
        // expression ends, so it outlasts the call.
        ASSERT_EQ(kcomSuccess, list->merge(step % 24 < 12 ? sortedList(other) : listOf(other).list));
        break;
      }
      case 6: {
        const tIDs other = mostOf(model);
        tModel kept;
        std::set_intersection(model.begin(), model.end(), other.begin(), other.end(), std::inserter(kept, kept.end()));
        model = kept;
        ASSERT_EQ(kcomSuccess, list->intersect(step % 24 < 12 ? sortedList(other) : listOf(other).list));
        break;
      }
      case 7: {
        const tIDs other = randomIDs(3000);
        for (int gone : other) model.erase(gone);
        ASSERT_EQ(kcomSuccess, list->subtract(step % 24 < 12 ? sortedList(other) : listOf(other).list));
        break;
      }
      case 8:
      case 9: {
        // In pieces: the begin, partial and end forms, sorted and unsorted.
        const bool counting = step % 12 == 9;
        // Shuffled so that each piece is unsorted and spreads over the whole list. An ID marked by
        // one piece must stay marked while later pieces are worked through, until endIntersect.
        tIDs other = mostOf(model);
        std::shuffle(other.begin(), other.end(), random);
        tModel kept;
        for (int candidate : other) {
          if (model.count(candidate)) kept.insert(candidate);
        }
        ASSERT_EQ(kcomSuccess, extension->beginIntersect());
        for (size_t i = 0; i < other.size(); i += 5000) {
          tIDs piece(other.begin() + long(i), other.begin() + long(std::min(other.size(), i + 5000)));
          ASSERT_EQ(kcomSuccess, extension->intersectBufferPartial(piece.data(), int(piece.size()), 0));
        }
        int marked = -1;
        // With a pointer, endIntersect only reports how many entries were marked and the list
        // stays as it was, so the model is left alone. With null, it keeps the marked entries and
        // drops the rest.
        ASSERT_EQ(kcomSuccess, extension->endIntersect(counting ? &marked : nullptr));
        if (counting) {
          EXPECT_EQ(int(kept.size()), marked);
        } else {
          model = kept;
        }
        break;
      }
      case 10: {
        tIDs other = randomIDs(4000);
        for (int gone : other) model.erase(gone);
        // Sorting the whole before cutting it at 2000 makes both pieces ascending and keeps any ID
        // from occurring in both. Of 4000 draws only some dozens repeat, so the second piece is
        // not empty.
        std::sort(other.begin(), other.end());
        other.erase(std::unique(other.begin(), other.end()), other.end());
        ASSERT_EQ(kcomSuccess, extension->beginSubtract());
        ASSERT_EQ(kcomSuccess, extension->subtractBufferPartial(other.data(), 2000, kIDBufferSorted));
        ASSERT_EQ(kcomSuccess,
                  extension->subtractBufferPartial(other.data() + 2000, int(other.size()) - 2000, kIDBufferSorted));
        ASSERT_EQ(kcomSuccess, extension->endSubtract());
        break;
      }
      default: {
        // Bring the list back to size.
        tIDs buffer = randomIDs(6000);
        model.insert(buffer.begin(), buffer.end());
        ASSERT_EQ(kcomSuccess, extension->mergeBuffer(buffer.data(), int(buffer.size()), 0));
      }
    }
    expectModel(list, model, step);
  }
  ASSERT_GE(model.size(), size_t(kFirstPageEntries + 3 * kPageEntries));

  // What was stored reads the same through a list opened anew.
  tList reopened = openList(list.lf);
  EXPECT_EQ(idsIn(model), idsOf(reopened.list));
}

// IDs at and around the end of the list, where an ID above the last one
// goes without a search: over one page, four pages and with negative IDs.
TEST_F(FileIDListTest, IDsAtTheEndOfTheListGoInPlace) {
  // 32766 entries fill four pages to the last byte (8 + 4 * 32766 = 131072), so the first ID added
  // above the last one, 65531, has to open a fifth page.
  tIDs even;
  for (int i = 0; i < kFirstPageEntries + 3 * kPageEntries; ++i) even.push_back(2 * i);
  const int last = even.back();
  struct tCase {
    tIDs initial;
    tIDs added;
  };
  // Each row mixes appends, repeats and inserts just before the end. In the second, 31 is appended
  // at position 3, found there when added again, and 29 then goes in at 2, which pushes 30 and 31
  // up by one. The negative row would fail if IDs were compared as unsigned, since 0 would then
  // sort below -5.
  const std::vector<tCase> cases = {
      {{}, {5, 5, 6, 4}},
      {{10, 20, 30}, {31, 31, 30, 29, 32, -1}},
      {{-20, -5}, {-4, -5, -6, 0, 7}},
      {even, {last + 1, last + 1, last, last - 1, last + 2, last + 3}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.initial.size());
    tList list = listOf(c.initial);
    tModel model(c.initial.begin(), c.initial.end());
    for (const int id : c.added) {
      int found = -1, position = -1;
      ASSERT_EQ(kcomSuccess, list->addID(id, &found, &position));
      EXPECT_EQ(model.count(id), size_t(found)) << id;
      model.insert(id);
      EXPECT_EQ(positionIn(model, id), position) << id;
      // In all these rows id + 100 lies above the last entry, so a lookup past the end comes
      // between the adds and must miss without disturbing them.
      ASSERT_EQ(kcomSuccess, list->hasID(id + 100, &found, &position));
      EXPECT_EQ(model.count(id + 100), size_t(found)) << id;
    }
    EXPECT_EQ(idsIn(model), idsOf(list.list));
    expectSizedToContent(list);
  }
}

// Adds above the last entry, then a change that may move or remove the
// last entry, then adds at and around the new last one: each change is
// seen by the adds that follow it, whatever the list knew of its end.
TEST_F(FileIDListTest, AddsAfterEveryKindOfChangeFindTheNewLastEntry) {
  struct tChange {
    const char* what;
    std::function<void(tList& list, tModel& model)> apply;
  };
  // The n largest IDs in ascending order, or all of them if the model has fewer.
  const auto top = [](const tModel& model, int n) {
    tIDs ids;
    for (auto it = model.rbegin(); it != model.rend() && int(ids.size()) < n; ++it) ids.push_back(*it);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  // Each entry makes one change to the list and the same change to the model. Some replace the
  // last ID, others keep it but move it: removing one in the middle puts it one position lower,
  // and the buffer below the last puts it three higher.
  const std::vector<tChange> changes = {
      {"the last removed",
       [&](tList& list, tModel& model) {
         ASSERT_EQ(kcomSuccess, list->removeID(*model.rbegin(), nullptr, nullptr));
         model.erase(std::prev(model.end()));
       }},
      {"one in the middle removed",
       [&](tList& list, tModel& model) {
         const int middle = *std::next(model.begin(), long(model.size() / 2));
         ASSERT_EQ(kcomSuccess, list->removeID(middle, nullptr, nullptr));
         model.erase(middle);
       }},
      {"the top ten subtracted",
       [&](tList& list, tModel& model) {
         const tIDs gone = top(model, 10);
         ASSERT_EQ(kcomSuccess, list->subtract(sortedList(gone)));
         for (int id : gone) model.erase(id);
       }},
      {"an intersection without the top five",
       [&](tList& list, tModel& model) {
         tIDs kept = idsIn(model);
         kept.resize(kept.size() - 5);
         ASSERT_EQ(kcomSuccess, list->intersect(sortedList(kept)));
         model = tModel(kept.begin(), kept.end());
       }},
      {"a buffer below the last merged",
       [&](tList& list, tModel& model) {
         // All three IDs are new. The model holds multiples of 3 and, from the adds before, ends
         // in 24688, 24690 and 24693, so -7, 1 and 24692 are not in it.
         tIDs buffer = {*model.begin() - 7, *model.begin() + 1, *model.rbegin() - 1};
         model.insert(buffer.begin(), buffer.end());
         ASSERT_EQ(kcomSuccess, extensionOf(list)->mergeBuffer(buffer.data(), 3, kIDBufferUnsorted));
       }},
      {"a buffer above the last merged",
       [&](tList& list, tModel& model) {
         const int last = *model.rbegin();
         tIDs buffer = {last + 3, last + 9, last + 40};
         model.insert(buffer.begin(), buffer.end());
         ASSERT_EQ(kcomSuccess, extensionOf(list)->mergeBuffer(buffer.data(), 3, kIDBufferSorted));
       }},
      {"a list above the last merged",
       [&](tList& list, tModel& model) {
         const tIDs other = {*model.rbegin() + 2, *model.rbegin() + 5};
         model.insert(other.begin(), other.end());
         ASSERT_EQ(kcomSuccess, list->merge(sortedList(other)));
       }},
      {"a shorter list copied in",
       [&](tList& list, tModel& model) {
         const tIDs other = {-3, 8, 12};
         model = tModel(other.begin(), other.end());
         ASSERT_EQ(kcomSuccess, list->copyFrom(sortedList(other)));
       }},
      {"emptied", [&](tList& list, tModel& model) {
         ASSERT_EQ(kcomSuccess, list->removeAllIDs());
         model.clear();
       }},
  };
  for (const tChange& change : changes) {
    SCOPED_TRACE(change.what);
    tIDs initial;
    // 8230 entries, so the end of the list lies on a second page with 40 entries. The IDs are 3
    // apart, which leaves room for inserts between them.
    for (int i = 0; i < kFirstPageEntries + 40; ++i) initial.push_back(3 * i);
    tList list = listOf(initial);
    tModel model(initial.begin(), initial.end());
    const auto addAndCheck = [&](int id) {
      int found = -1, position = -1;
      ASSERT_EQ(kcomSuccess, list->addID(id, &found, &position));
      EXPECT_EQ(model.count(id), size_t(found)) << id;
      model.insert(id);
      EXPECT_EQ(positionIn(model, id), position) << id;
    };
    // The last ID is read anew for each add, so the IDs go up by 1, 2 and 3: from 24687 to 24688,
    // 24690 and 24693. All three are appends, so the list has just dealt with its end when the
    // change comes.
    for (int step = 1; step <= 3; ++step) addAndCheck(*model.rbegin() + step);
    change.apply(list, model);
    const int last = model.empty() ? 0 : *model.rbegin();
    // These IDs repeat the last one, insert below it, append above it and repeat the append. After
    // the last was removed, last is 24690: 24690 is found, 24689 inserted, 24691 appended and then
    // found, 24688 found and 24694 appended. After the list was emptied, last is 0 and the first
    // add meets an empty list.
    for (int id : {last, last - 1, last + 1, last + 1, last - 2, last + 4}) addAndCheck(id);
    EXPECT_EQ(idsIn(model), idsOf(list.list));
    // A second object knows only what the file holds, so this shows that the adds were stored and
    // not merely remembered by the first.
    EXPECT_EQ(idsIn(model), idsOf(openList(list.lf).list));
  }
}

TEST_F(FileIDListTest, AnInsertWhoseMovedRunCrossesPagesKeepsEveryEntry) {
  tIDs even;
  for (int i = 0; i < kFirstPageEntries + 2 * kPageEntries + 10; ++i) even.push_back(2 * i);
  tList list = listOf(even);
  // The first ID goes in at position 1 and shifts entries on all four pages. The second, 16377,
  // lands at 8190, the first slot of the second page, because the earlier insert moved everything
  // up by one. The third, 32765, lands at 16385, the fourth slot of the third page.
  for (int id : {1, 2 * (kFirstPageEntries - 1) - 1, 2 * (kFirstPageEntries + kPageEntries) + 1}) {
    int found = -1, position = -1;
    ASSERT_EQ(kcomSuccess, list->addID(id, &found, &position));
    EXPECT_EQ(0, found);
    even.insert(std::lower_bound(even.begin(), even.end(), id), id);
    EXPECT_EQ(id, even[size_t(position)]);
    ASSERT_EQ(even, idsOf(list.list)) << "after inserting " << id;
  }
  expectSizedToContent(list);
  // The entries at the ends of the pages moved into the next page.
  const std::vector<unsigned> words = storedWords(list.lf, 2 + kFirstPageEntries + 1);
  // Entry i is stored in word 2 + i, after the two header words. Word 8191 is therefore the last
  // of the first page and word 8192 the first of the second. An entry lost or doubled where the
  // run crosses the boundary would show here.
  EXPECT_EQ(unsigned(even[kFirstPageEntries - 1]), words[2 + kFirstPageEntries - 1]);
  EXPECT_EQ(unsigned(even[kFirstPageEntries]), words[2 + kFirstPageEntries]);
}

// ---- Edge cases

TEST_F(FileIDListTest, AnEmptyListAnswersAndStaysEmpty) {
  tList list = newList();
  int found = -1, position = -1, got = -1;
  ASSERT_EQ(kcomSuccess, list->hasID(5, &found, &position));
  EXPECT_EQ(0, found);
  // With no entries, the place where any ID would go is 0.
  EXPECT_EQ(0, position);
  int ids[4] = {};
  ASSERT_EQ(kcomSuccess, list->getIDs(0, 4, ids, &got));
  EXPECT_EQ(0, got);
  ASSERT_EQ(kcomSuccess, list->intersect(sortedList({1, 2})));
  ASSERT_EQ(kcomSuccess, list->subtract(sortedList({1, 2})));
  EXPECT_EQ(tIDs(), idsOf(list.list));
  ASSERT_EQ(kcomSuccess, list->removeID(5, &found, &position));
  EXPECT_EQ(0, found);
  // The header alone keeps one page in use, so an empty list never drops to none.
  EXPECT_EQ(1u, pages(list.lf));
}

// Buffer operations on the list {10, 20, 30}.
struct tBufferCase {
  const char* name;
  tIDs buffer;
  tIDBufferSortState sortState;
  tIDs expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages in
// place of its raw bytes. It has to stay in the same namespace as the type.
void PrintTo(const tBufferCase& c, std::ostream* out) { *out << c.name; }

class FileIDListMergeBuffer : public FileIDListTest, public testing::WithParamInterface<tBufferCase> {};

TEST_P(FileIDListMergeBuffer, AddsTheBuffersIDs) {
  tList list = listOf({10, 20, 30});
  // The parameter is const and the merge needs memory it may write to, so it works on a copy.
  tIDs buffer = GetParam().buffer;
  ASSERT_EQ(kcomSuccess, extensionOf(list)->mergeBuffer(buffer.data(), int(buffer.size()), GetParam().sortState));
  EXPECT_EQ(GetParam().expected, idsOf(list.list));
  expectSizedToContent(list);
}

// The largest and smallest int are included because comparing by subtraction would overflow on
// them. The smallest is written as -2147483647 - 1, since 2147483648 does not fit an int. The
// function at the end makes the case names part of the test names, so they must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileIDListMergeBuffer,
    testing::Values(
        tBufferCase{"Nothing", {}, kIDBufferSorted, {10, 20, 30}},
        tBufferCase{"AllAboveAppend", {31, 40, 2147483647}, kIDBufferSorted, {10, 20, 30, 31, 40, 2147483647}},
        tBufferCase{"AllBelowPrepend", {-2147483647 - 1, 0}, kIDBufferSorted, {-2147483647 - 1, 0, 10, 20, 30}},
        tBufferCase{"AllPresentChangeNothing", {10, 20, 30}, kIDBufferSorted, {10, 20, 30}},
        tBufferCase{"Interleaved", {5, 15, 20, 25, 35}, kIDBufferSorted, {5, 10, 15, 20, 25, 30, 35}},
        tBufferCase{"UnsortedWithDuplicates", {25, 5, 25, 10, 5}, kIDBufferUnsorted, {5, 10, 20, 25, 30}}),
    [](const testing::TestParamInfo<tBufferCase>& info) { return std::string(info.param.name); });

// What callers must allow for: five IDs shrink to -3, 2, 7 at the front of their own buffer, and
// what the two places behind them hold is not specified here. Partial intersections treat their
// buffer the same way.
TEST_F(FileIDListTest, AnUnsortedBufferIsSortedAndShortenedInTheCallersMemory) {
  tList list = newList();
  tIDs buffer = {7, -3, 7, 2, -3};
  ASSERT_EQ(kcomSuccess, extensionOf(list)->mergeBuffer(buffer.data(), 5, kIDBufferUnsorted));
  EXPECT_EQ(tIDs({-3, 2, 7}), tIDs(buffer.begin(), buffer.begin() + 3));
  EXPECT_EQ(tIDs({-3, 2, 7}), idsOf(list.list));
  tIDs marks = {7, 2, 2};
  CInterfacePtr<IIDListExtension> extension = extensionOf(list);
  ASSERT_EQ(kcomSuccess, extension->beginIntersect());
  ASSERT_EQ(kcomSuccess, extension->intersectBufferPartial(marks.data(), 3, kIDBufferUnsorted));
  EXPECT_EQ(tIDs({2, 7}), tIDs(marks.begin(), marks.begin() + 2));
  ASSERT_EQ(kcomSuccess, extension->endIntersect(nullptr));
  EXPECT_EQ(tIDs({2, 7}), idsOf(list.list));
}

// Whole-list operations on {10, 20, 30} with another list.
struct tSetCase {
  const char* name;
  tIDs other;
  tIDs intersected;
  tIDs subtracted;
  tIDs merged;
};
void PrintTo(const tSetCase& c, std::ostream* out) { *out << c.name; }

class FileIDListSetOperations : public FileIDListTest, public testing::WithParamInterface<tSetCase> {};

TEST_P(FileIDListSetOperations, GiveTheSetsResult) {
  const tSetCase& c = GetParam();
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "other list stored" : "other list in memory");
    // Makes a fresh list for each operation. The returned reference has to keep the list alive by
    // itself, because the tBoundList from listOf is gone before the operation starts.
    const auto other = [&] { return stored ? tListRef(listOf(c.other).list) : sortedList(c.other); };
    tList list = listOf({10, 20, 30});
    ASSERT_EQ(kcomSuccess, list->intersect(other()));
    EXPECT_EQ(c.intersected, idsOf(list.list));
    // Each operation changes the list, so each begins again from {10, 20, 30}.
    list = listOf({10, 20, 30});
    ASSERT_EQ(kcomSuccess, list->subtract(other()));
    EXPECT_EQ(c.subtracted, idsOf(list.list));
    list = listOf({10, 20, 30});
    ASSERT_EQ(kcomSuccess, list->merge(other()));
    EXPECT_EQ(c.merged, idsOf(list.list));
    expectSizedToContent(list);
  }
}

// Overlapping has an ID below, two inside and one above: intersecting with {5, 20, 30, 40} keeps
// 20 and 30, subtracting it leaves 10, and merging adds 5 and 40.
INSTANTIATE_TEST_SUITE_P(Cases, FileIDListSetOperations,
                         testing::Values(tSetCase{"EmptyOther", {}, {}, {10, 20, 30}, {10, 20, 30}},
                                         tSetCase{"Overlapping", {5, 20, 30, 40}, {20, 30}, {10}, {5, 10, 20, 30, 40}},
                                         tSetCase{"Disjoint", {11, 21}, {}, {10, 20, 30}, {10, 11, 20, 21, 30}},
                                         tSetCase{"Same", {10, 20, 30}, {10, 20, 30}, {}, {10, 20, 30}}),
                         [](const testing::TestParamInfo<tSetCase>& info) { return std::string(info.param.name); });

// The other list is the very one being changed, so an operation that reads it after starting to
// write would see its own changes. The subtraction comes last because it empties the list.
TEST_F(FileIDListTest, SetOperationsWithItselfKeepASet) {
  tList list = listOf({1, 2, 3});
  ASSERT_EQ(kcomSuccess, list->merge(list.list));
  ASSERT_EQ(kcomSuccess, list->intersect(list.list));
  EXPECT_EQ(tIDs({1, 2, 3}), idsOf(list.list));
  ASSERT_EQ(kcomSuccess, list->copyFrom(list.list));
  EXPECT_EQ(tIDs({1, 2, 3}), idsOf(list.list));
  ASSERT_EQ(kcomSuccess, list->subtract(list.list));
  EXPECT_EQ(tIDs(), idsOf(list.list));
}

TEST_F(FileIDListTest, CountingAnIntersectionLeavesTheListAsItWas) {
  tList list = listOf({1, 2, 3, 4});
  CInterfacePtr<IIDListExtension> extension = extensionOf(list);
  tIDs buffer = {2, 4, 6};
  int count = -1;
  ASSERT_EQ(kcomSuccess, extension->beginIntersect());
  ASSERT_EQ(kcomSuccess, extension->intersectBufferPartial(buffer.data(), 3, kIDBufferSorted));
  // 2 and 4 are in the list and 6 is not, so the count is 2. This call also ends the marking,
  // which is why the next endIntersect finds none begun.
  ASSERT_EQ(kcomSuccess, extension->endIntersect(&count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(tIDs({1, 2, 3, 4}), idsOf(list.list));
  // Without a begin: a count of 0, and keeping nothing marked is refused.
  ASSERT_EQ(kcomSuccess, extension->endIntersect(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(kcomFailure, extension->endIntersect(nullptr));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(kcomFailure, extension->endSubtract());
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(tIDs({1, 2, 3, 4}), idsOf(list.list));
}

// Absent IDs still give a position: 15 would stand at 1 in {10, 20}. Reading from beyond the end
// succeeds with nothing read, whereas a negative start is an error.
TEST_F(FileIDListTest, SingleIDsAndReadsAtTheEdges) {
  tList list = listOf({10, 20});
  int found = -1, position = -1, got = -1;
  ASSERT_EQ(kcomSuccess, list->addID(20, &found, &position));
  EXPECT_EQ(1, found);
  EXPECT_EQ(1, position);
  ASSERT_EQ(kcomSuccess, list->removeID(15, &found, &position));
  EXPECT_EQ(0, found);
  EXPECT_EQ(1, position);
  int ids[2] = {};
  ASSERT_EQ(kcomSuccess, list->getIDs(5, 2, ids, &got));
  EXPECT_EQ(0, got);
  EXPECT_EQ(kcomFailure, list->getIDs(-1, 2, ids, &got));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(tIDs({10, 20}), idsOf(list.list));
}

// ---- Byte order and damage

TEST_F(FileIDListTest, AListInTheOtherByteOrderReadsAndChangesInItsOrderUntilReset) {
  int lf = 0;
  newLogicalFile(*file, &lf);
  // Writes the list's words straight into the file in reversed byte order, without a list object.
  // 0x01020304 differs when its bytes are reversed, and -5 shows that the sign survives the swap.
  storeWords(lf, {3, CFileIDList::kMagic, unsigned(-5), 7, 0x01020304}, true);
  tList list = openList(lf);
  EXPECT_EQ(tIDs({-5, 7, 0x01020304}), idsOf(list.list));
  int found = -1, position = -1;
  ASSERT_EQ(kcomSuccess, list->hasID(7, &found, &position));
  EXPECT_EQ(1, found);
  EXPECT_EQ(1, position);
  ASSERT_EQ(kcomSuccess, list->addID(0, &found, &position));
  tIDs buffer = {8, 9};
  ASSERT_EQ(kcomSuccess, extensionOf(list)->mergeBuffer(buffer.data(), 2, kIDBufferSorted));
  EXPECT_EQ(tIDs({-5, 0, 7, 8, 9, 0x01020304}), idsOf(list.list));
  std::vector<unsigned> words = storedWords(lf, 8);
  // Swaps the raw words back before comparing, so the comparison holds only if the header and all
  // entries, including those just added, were stored in the other order.
  swap32Array(words.data(), 8);
  EXPECT_EQ(std::vector<unsigned>({6, CFileIDList::kMagic, unsigned(-5), 0, 7, 8, 9, 0x01020304}), words)
      << "still in the other order";

  // The reset forgets the old byte order along with the contents. The next add writes a count of 1
  // and the ID in host order, so these words are compared without a swap.
  ASSERT_EQ(kcomSuccess, list.base->resetFile());
  ASSERT_EQ(kcomSuccess, list->addID(0x01020304, &found, &position));
  EXPECT_EQ(std::vector<unsigned>({1, CFileIDList::kMagic, 0x01020304}), storedWords(lf, 3)) << "host order";
}

TEST_F(FileIDListTest, AListInACatalogOfTheOtherByteOrderKeepsItsOwnOrder) {
  // A catalog made on a machine of the other byte order: its header area,
  // then logical file 1 of one page holding a list of that order.
  tHeaderImage image;
  image.pageCount = 2;
  image.logicalFileCount = 2;
  image.directory = {0, 1};
  image.entries = {1};
  std::vector<unsigned> words = {3, CFileIDList::kMagic, unsigned(-2), 9, 70000};
  swap32Array(words.data(), int(words.size()));
  std::string bytes = headerBytes(image, true);
  // The list's 20 bytes go at the start of a page otherwise filled with zeros, because the
  // catalog's pages have to be whole.
  std::string page(32768, '\0');
  memcpy(page.data(), words.data(), 4 * words.size());
  bytes += page;
  const std::string path = folder.path("OtherOrder.vkf");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the catalog is opened. Binary mode keeps bytes that look like line ends unchanged.
  std::ofstream(path, std::ios::binary) << bytes;

  tPhysicalFile other = newFile();
  ASSERT_EQ(1, other->open(faultyFileRef(path, faults), nullptr));
  tByteOrderState order = kByteOrderHost;
  ASSERT_EQ(1, other->getByteOrderState(&order));
  ASSERT_EQ(kByteOrderSwapped, order);
  ASSERT_EQ(1, other->writeLock());
  {
    // This block releases the manager, the list and the logical file before the catalog is
    // unlocked and closed below.
    CInterfacePtr<ILogicalFileMgr> otherManager;
    ASSERT_EQ(kcomSuccess, other->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&otherManager)));
    tList list;
    // Bound by hand, as the list belongs to otherManager. The object starts with one reference,
    // each query adds one, and ExternalRelease gives up the first, so that list.list and list.base
    // alone keep it alive.
    CFileIDList* object = new CFileIDList;
    ASSERT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IIDList, reinterpret_cast<void**>(&list.list)));
    ASSERT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_ILFileBase, reinterpret_cast<void**>(&list.base)));
    object->ExternalRelease();
    ASSERT_EQ(kcomSuccess, list.base->open(otherManager, 1));
    EXPECT_EQ(tIDs({-2, 9, 70000}), idsOf(list.list));
    int found = -1, position = -1;
    ASSERT_EQ(kcomSuccess, list->addID(10, &found, &position));
    EXPECT_EQ(tIDs({-2, 9, 10, 70000}), idsOf(list.list));
    ASSERT_EQ(kcomSuccess, list.base->resetFile());
    ASSERT_EQ(kcomSuccess, list->addID(10, &found, &position));
    tLogicalFile logical = logicalFile(*other, 1);
    const unsigned one = 1;
    // Compares with the bytes of a 1 as this machine stores it, so the check holds on machines of
    // either byte order.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&one), 4), readBack(logical, 0, 4))
        << "host order after the reset";
  }
  other->writeUnlock(1, __FILE__, __LINE__);
  EXPECT_EQ(1, other->close(0));
}

// Headers that no list is opened on.
struct tDamageCase {
  const char* name;
  std::vector<unsigned> words;
  // Whether the words are stored in the other byte order.
  bool reversed;
};
void PrintTo(const tDamageCase& c, std::ostream* out) { *out << c.name; }

class FileIDListDamage : public FileIDListTest, public testing::WithParamInterface<tDamageCase> {};

TEST_P(FileIDListDamage, IsRefusedWith8031) {
  int lf = 0;
  newLogicalFile(*file, &lf);
  storeWords(lf, GetParam().words, GetParam().reversed);
  // Starts as true, so the check below passes only if the failed open really set it to false.
  bool opened = true;
  tList list = openList(lf, &opened);
  EXPECT_FALSE(opened);
  EXPECT_EQ(8031u, takeError());
  int count = -1;
  EXPECT_EQ(kcomFailure, list->countIDs(&count));
  EXPECT_EQ(8020u, takeError()) << "an unopened list has no logical file";
}

// A count of 8191 is one more than a single page can hold, and it is tried in both byte orders
// because the limit must be checked after the swap. 0x80000000 is one above the largest int and
// would turn negative as a position.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileIDListDamage,
    testing::Values(tDamageCase{"OtherMagic", {0, 0x5546496C}, false}, tDamageCase{"NoMagic", {0, 0}, false},
                    tDamageCase{"CountPastTheEnd", {8191, CFileIDList::kMagic}, false},
                    tDamageCase{"CountPastTheEndReversed", {8191, CFileIDList::kMagic}, true},
                    tDamageCase{"CountBeyondAnyPosition", {0x80000000u, CFileIDList::kMagic}, false}),
    [](const testing::TestParamInfo<tDamageCase>& info) { return std::string(info.param.name); });

TEST_F(FileIDListTest, EntriesOutOfOrderGiveWrongAnswersButNoCrash) {
  int lf = 0;
  newLogicalFile(*file, &lf);
  // The header is sound and only the entries are unsorted and repeated, so the list opens. The
  // order of entries is thus not checked on opening, and the operations have to end properly
  // without relying on it.
  std::vector<unsigned> words = {40, CFileIDList::kMagic};
  std::mt19937 random(7);
  for (int i = 0; i < 40; ++i) words.push_back(unsigned(random() % 100));
  storeWords(lf, words, false);
  tList list = openList(lf);
  int found = 0, position = 0;
  tIDs buffer = {50, 3, 99, 3};
  EXPECT_EQ(kcomSuccess, list->hasID(50, &found, &position));
  EXPECT_EQ(kcomSuccess, extensionOf(list)->mergeBuffer(buffer.data(), 4, kIDBufferUnsorted));
  EXPECT_EQ(kcomSuccess, list->intersect(sortedList({1, 3, 50, 60, 99})));
  EXPECT_EQ(kcomSuccess, list->subtract(sortedList({3})));
  int count = -1;
  ASSERT_EQ(kcomSuccess, list->countIDs(&count));
  // The 40 stored entries plus the 4 in the buffer. The intersection and the subtraction can only
  // remove entries, so a larger count would mean that some were made up.
  EXPECT_LE(count, 44);
}

TEST_F(FileIDListTest, EveryOperationFailsAtOnceWhenItsLogicalFileFails) {
  tList list = listOf({1, 2, 3});
  CInterfacePtr<IIDListExtension> extension = extensionOf(list);
  // The logical file goes behind the list's back: every access raises 8018.
  // (Its cached pages are dropped first: the manager's remove leaves them.)
  ASSERT_EQ(kcomSuccess, logicalFile(*file, list.lf)->setSize(0));
  ASSERT_EQ(1, file->remove(list.lf));
  int found = 0, position = 0, got = 0;
  int ids[3] = {4, 5, 6};
  // Held as functions so that one loop can run them all on the same list. ids serves both as the
  // target of getIDs and as the source of mergeBuffer.
  const std::vector<std::pair<const char*, std::function<tResultCode()>>> operations = {
      {"hasID", [&] { return list->hasID(2, &found, &position); }},
      {"addID", [&] { return list->addID(4, &found, &position); }},
      {"removeID", [&] { return list->removeID(2, &found, &position); }},
      {"getIDs", [&] { return list->getIDs(0, 3, ids, &got); }},
      {"mergeBuffer", [&] { return extension->mergeBuffer(ids, 3, kIDBufferSorted); }},
      {"merge", [&] { return list->merge(sortedList({7})); }},
      {"intersect", [&] { return list->intersect(sortedList({2})); }},
      {"subtract", [&] { return list->subtract(sortedList({2})); }},
      {"copyFrom", [&] { return list->copyFrom(sortedList({2})); }},
      {"removeAllIDs", [&] { return list->removeAllIDs(); }},
  };
  // The operations follow one another on one object, so a failure must not leave it in a state in
  // which a later call seems to succeed or reports a different error.
  for (const auto& [name, operation] : operations) {
    EXPECT_EQ(kcomFailure, operation()) << name;
    EXPECT_EQ(8018u, takeError()) << name;
  }
}

// ---- Copies

TEST_F(FileIDListTest, CopiesFromStoredAndInMemoryListsAndKeepsASet) {
  tList list = listOf({1, 2});
  const tList stored = listOf({5, 6, 7});
  ASSERT_EQ(kcomSuccess, list->copyFrom(stored.list));
  EXPECT_EQ(tIDs({5, 6, 7}), idsOf(list.list));
  // A list loaded in bulk keeps duplicates; the stored copy does not.
  ASSERT_EQ(kcomSuccess, list->copyFrom(sortedList({9, 3, 3, 8})));
  EXPECT_EQ(tIDs({3, 8, 9}), idsOf(list.list));
  ASSERT_EQ(kcomSuccess, list->copyFrom(sortedList({})));
  EXPECT_EQ(tIDs(), idsOf(list.list));
  expectSizedToContent(list);

  tIDs many;
  // 20000 IDs from -7000 to 52997, which take three pages.
  for (int i = 0; i < 20000; ++i) many.push_back(3 * i - 7000);
  ASSERT_EQ(kcomSuccess, list->copyFrom(listOf(many).list));
  EXPECT_EQ(many, idsOf(list.list)) << "more than one piece of a page";
}

TEST_F(FileIDListTest, ACopyFromWhatIsNoSortedListFailsAndKeepsTheList) {
  tList list = listOf({1, 2});
  const tUnsortedRef unsorted = unsortedList({4, 3});
  // The casts hand over an interface of another kind under the type IIDList, which the compiler
  // would otherwise reject. The list must still hold {1, 2} afterwards, so the source has to be
  // checked before the old contents are dropped.
  ASSERT_EQ(kcomFailure, list->copyFrom(reinterpret_cast<IIDList*>(static_cast<IUnsortedIDList*>(unsorted))));
  EXPECT_EQ(8016u, takeError());
  EXPECT_EQ(tIDs({1, 2}), idsOf(list.list));
}

// ---- Temporary lists

class FileIDListPool : public FileIDListTest {
 protected:
  tListRef temporary() {
    tListRef list;
    EXPECT_EQ(1, file->getTempFileIDList(&list));
    return list;
  }
  int lfOf(IIDList* list) {
    // The interface is a member inside the list object, so stepping back by the member's offset
    // gives the object itself. For an object of any other class the result would be a meaningless
    // pointer.
    CInterfacePtr<IIDListPrivate> object;
    EXPECT_EQ(kcomSuccess, list->QueryInterface(IID_IIDListPrivate, reinterpret_cast<void**>(&object)));
    // The pool's lists are CFileIDList objects.
    ORVAN_OFFSETOF_BEGIN
    auto* const owner = reinterpret_cast<CFileIDList*>(reinterpret_cast<char*>(static_cast<IIDListPrivate*>(object)) -
                                                       offsetof(CFileIDList, m_xIIDListPrivate));
    ORVAN_OFFSETOF_END
    return owner->getLogicalFileNumber();
  }
};

TEST_F(FileIDListPool, ReleasedListsComeBackLastInFirstOutEmptyWithTheirPages) {
  const int before = logicalFiles();
  tListRef first = temporary(), second = temporary();
  // Plain addresses, kept only to recognise the objects later. They hold no reference and so do
  // not stop the lists from going back to the pool.
  IIDList* const firstList = first;
  IIDList* const secondList = second;
  const int firstLF = lfOf(first), secondLF = lfOf(second);
  tIDs many;
  // 24566 entries, more than the 16382 that two pages hold and fewer than the 24574 of three.
  for (int i = 0; i < 3 * kPageEntries - 10; ++i) many.push_back(i);
  ASSERT_EQ(kcomSuccess, first->copyFrom(sortedList(many)));
  // Empties the list through an ordinary operation. Any other list would shrink to one page here.
  ASSERT_EQ(kcomSuccess, first->subtract(sortedList(many)));
  EXPECT_EQ(3u, pages(firstLF)) << "a temporary list keeps its pages";
  // The order of release matters: second goes back last and so must be handed out first. Both
  // logical files stay in the catalog while the lists are pooled.
  first = nullptr;
  second = nullptr;
  EXPECT_EQ(before + 2, logicalFiles());

  tListRef again = temporary();
  EXPECT_EQ(secondList, static_cast<IIDList*>(again));
  tListRef andAgain = temporary();
  EXPECT_EQ(firstList, static_cast<IIDList*>(andAgain));
  EXPECT_EQ(tIDs(), idsOf(andAgain));
  // The list comes back empty but with the three pages it had grown to.
  EXPECT_EQ(3u, pages(firstLF));
  EXPECT_EQ(secondLF, lfOf(again));
  // Both result pointers may be null when the caller does not need them.
  ASSERT_EQ(kcomSuccess, andAgain->addID(4, nullptr, nullptr));
  EXPECT_EQ(tIDs({4}), idsOf(andAgain));
}

TEST_F(FileIDListPool, AListBarredFromRecyclingLosesItsLogicalFileAtItsLastRelease) {
  const int before = logicalFiles();
  // Made directly and not taken from the pool. The file passed here is what lets setTemporary
  // succeed; the list made without one further down is refused with 8010.
  CFileIDList* object = new CFileIDList(file.get());
  ASSERT_EQ(1, object->setTemporary());
  int lf = 0;
  ASSERT_EQ(1, object->create(manager, &lf));
  ASSERT_EQ(1, object->removeOnRelease());
  object->preventRecycling();
  EXPECT_EQ(before + 1, logicalFiles());
  // The object's only reference. The logical file still existed just before this call, and
  // afterwards its number must be free again.
  object->ExternalRelease();
  EXPECT_EQ(before, logicalFiles());
  int isFree = 0;
  ASSERT_EQ(1, file->isLFileFree(lf, &isFree));
  EXPECT_EQ(1, isFree);

  CFileIDList* ownerless = new CFileIDList;
  EXPECT_EQ(0, ownerless->setTemporary());
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(0, ownerless->isTemporary());
  ownerless->ExternalRelease();
}

TEST_F(FileIDListPool, PooledListsGoWithTheirLogicalFilesWhenTheFileCloses) {
  const int before = logicalFiles();
  { tListRef list = temporary(); }
  // The list is released but pooled, so its logical file still counts.
  EXPECT_EQ(before + 1, logicalFiles());
  file->writeUnlock(1, __FILE__, __LINE__);
  ASSERT_EQ(1, file->close(0));
  // Opened anew so that the count comes from what was stored: closing must have removed the pooled
  // list's logical file from the catalog itself.
  file = openCatalog();
  EXPECT_EQ(before, logicalFiles());
  // The test began with the write lock held and gave it up in order to close, so it takes the lock
  // again to leave the fixture as it found it.
  ASSERT_EQ(1, file->writeLock());
}

}  // namespace
