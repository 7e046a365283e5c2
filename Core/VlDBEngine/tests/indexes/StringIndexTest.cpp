// The string index in a real catalog, with the committed locale files (the
// English sort map folds letter case): whole values, substrings, words and
// word substrings added and deleted again, the defined-values list, the
// iterator, removal, page copies from older catalogs of either byte order,
// and the class made through the module.

#include "indexes/StringIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CLocaleDescriptor.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "indexes/FileIDList.h"
#include "osFileSpec.h"
#include "runtime/locLocaleFiles.h"
#include "storage/HeaderTestSupport.h"
#include "storage/IDListFileTestSupport.h"

namespace {

constexpr u32 kEnglish = 1;

typedef CInterfacePtr<IStringIndex> tIndex;
// An entry: its key bytes and record ID.
typedef std::pair<std::string, int> tEntry;

CXString text(const std::u16string& units) {
  CXString result;
  result.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return result;
}

std::vector<tEntry> entriesOf(IStringIndex* index) {
  std::vector<tEntry> all;
  auto collect = [](void* context, const tBTreeEntry* entry, int*) {
    static_cast<std::vector<tEntry>*>(context)->push_back(
        {std::string(reinterpret_cast<const char*>(entry->key), entry->keyLength), entry->value});
    return 1;
  };
  EXPECT_EQ(kcomSuccess, index->enumerate(0, collect, &all));
  return all;
}

int countOf(IStringIndex* index) {
  int count = -1;
  EXPECT_EQ(kcomSuccess, index->getCount(&count));
  return count;
}

int countOf(IIDList* list) {
  int count = -1;
  EXPECT_EQ(kcomSuccess, list->countIDs(&count));
  return count;
}

// Makes a string index in a new logical file of `manager`.
tIndex newIndex(ILogicalFileMgr* manager, u32 language, int definedValuesFile = -1, int* lf = nullptr) {
  tIndex index;
  CStringIndex* object = new CStringIndex(language, definedValuesFile);
  EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IStringIndex, reinterpret_cast<void**>(&index)));
  object->ExternalRelease();
  int made = 0;
  EXPECT_EQ(kcomSuccess, index->create(manager, &made)) << takeError();
  if (lf) *lf = made;
  return index;
}

class StringIndexTest : public IDListFileTest {
 protected:
  void SetUp() override {
    locUseFolder((std::string(VELMORA_SOURCE_DIR) + "/conf/locales").c_str());
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
    IDListFileTest::SetUp();
  }
  void TearDown() override {
    IDListFileTest::TearDown();
    CLocaleDescriptor::exitModule();
    locUseFolder(nullptr);
  }
  tIndex newIndex(int definedValuesFile = -1) { return ::newIndex(manager, kEnglish, definedValuesFile); }
};

TEST_F(StringIndexTest, WholeValuesOrderByTheirFoldedKeysAndTheEmptyTextLast) {
  tIndex index = newIndex();
  const struct {
    const char* value;
    int id;
  } adds[] = {{"Beta", 1}, {"alpha", 2}, {"", 3}, {"ALPHA", 4}, {"gamma", 5}};
  for (const auto& add : adds) {
    int existed = -1, position = -1;
    ASSERT_EQ(kcomSuccess, index->addEntry(CXString(add.value), add.id, &existed, &position)) << takeError();
    EXPECT_EQ(0, existed);
  }
  std::vector<int> ids(5);
  int count = 5;
  ASSERT_EQ(kcomSuccess, index->getValues(0, &count, ids.data()));
  EXPECT_EQ((std::vector<int>{2, 4, 1, 5, 3}), ids);
  EXPECT_EQ(std::string(96, '\xFF'), entriesOf(index).back().first);

  int exact = -1, position = -1;
  tBTreeEntry entry = {};
  ASSERT_EQ(kcomSuccess, index->findGreaterEqual(CXString(""), &exact, &position, &entry));
  EXPECT_EQ(0, position);
  EXPECT_EQ(2, entry.value);
  ASSERT_EQ(kcomSuccess, index->findGreaterEqual(CXString("B"), &exact, &position, &entry));
  EXPECT_EQ(0, exact);
  EXPECT_EQ(2, position);
  ASSERT_EQ(kcomSuccess, index->findLessEqual(CXString("Alpha"), &exact, &position, &entry));
  EXPECT_EQ(1, exact);
  EXPECT_EQ(1, position);
  EXPECT_EQ(kcomSuccess, index->findEntry(CXString("ALPHA"), 2, &position));
  EXPECT_EQ(0, position);
  EXPECT_NE(kcomSuccess, index->findEntry(CXString("alpha"), 1, &position));

  // The key is the mapped text, not the one added.
  CXString key;
  ASSERT_EQ(kcomSuccess, index->getKey(0, &key));
  EXPECT_EQ(5u, key.length());
  EXPECT_FALSE(key == CXString("alpha"));

  for (const auto& add : adds) {
    int found = -1;
    ASSERT_EQ(kcomSuccess, index->deleteEntry(CXString(add.value), add.id, &found, &position));
    EXPECT_EQ(1, found);
  }
  int found = -1;
  ASSERT_EQ(kcomSuccess, index->deleteEntry(CXString("alpha"), 2, &found, &position));
  EXPECT_EQ(0, found);
  EXPECT_EQ(-1, position);
  EXPECT_EQ(0, countOf(index));
}

TEST_F(StringIndexTest, CompareKeysFollowsTheMappedBytes) {
  tIndex index = newIndex();
  const struct {
    std::u16string a, b;
    signed char result;
  } cases[] = {
      {u"abc", u"ABC", 0}, {u"abc", u"abd", -1},         {u"b", u"a", 1}, {u"ab", u"abc", -1}, {u"", u"a", -1},
      {u"", u"", 0},       {u"a\u0000", u"a\u00FF", -1},
  };
  CStringIndex* unmapped = new CStringIndex;  // no language: the plain units
  for (const auto& c : cases) {
    signed char result = 9;
    ASSERT_EQ(kcomSuccess, index->compareKeys(text(c.a), text(c.b), &result));
    EXPECT_EQ(c.result, result) << std::string(c.a.begin(), c.a.end()) << " / " << std::string(c.b.begin(), c.b.end());
  }
  signed char result = 9;
  ASSERT_EQ(1, unmapped->compareKeys(text(u"\u0000"), text(u"\u00FF"), &result));
  EXPECT_EQ(-1, result);
  ASSERT_EQ(1, unmapped->compareKeys(text(u"abc"), text(u"ABC"), &result));
  EXPECT_EQ(1, result);
  unmapped->ExternalRelease();
}

TEST_F(StringIndexTest, SubstringsAreEverySuffixAndGoAgain) {
  const struct {
    size_t length;
    int version;
    int entries;
  } cases[] = {{3, 16, 3}, {256, 15, 256}, {300, 15, 256}, {300, 16, 300}, {0, 16, 0}};
  for (const auto& c : cases) {
    tIndex index = newIndex();
    std::u16string value;
    // Characters that never repeat, so that no two suffixes share the 48
    // characters that the tree keeps.
    for (size_t i = 0; i < c.length; ++i) value += char16_t(0x4E00 + i);
    ASSERT_EQ(kcomSuccess, index->addEntryAsSubstrings(text(value), 7, c.version)) << takeError();
    ASSERT_EQ(kcomSuccess, index->addEntryAsSubstrings(CXString("other"), 8, c.version));
    EXPECT_EQ(c.entries + 5, countOf(index)) << c.length << " v" << c.version;
    ASSERT_EQ(kcomSuccess, index->deleteEntryAsSubstrings(text(value), 7, c.version));
    ASSERT_EQ(kcomSuccess, index->deleteEntryAsSubstrings(CXString("other"), 8, c.version));
    EXPECT_EQ(0, countOf(index));
  }
}

TEST_F(StringIndexTest, WordsAndWordSubstringsAreAddedOnceAndGoAgain) {
  const struct {
    const char* value;
    int words;
    int wordSubstrings;
  } cases[] = {
      {"red car", 3, 7},   // red, space, car; ed, d, ar, r
      {"red red", 2, 4},   // red, space; ed, d
      {"Red, red", 3, 5},  // Red and red (one key), comma, space; ed, d
      {"ab abc", 3, 6},    // ab, space, abc; b, bc, c
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    tIndex index = newIndex();
    ASSERT_EQ(kcomSuccess, index->addEntryAsWords(CXString(c.value), 3)) << takeError();
    EXPECT_EQ(c.words, countOf(index)) << c.value;
    ASSERT_EQ(kcomSuccess, index->deleteEntryAsWords(CXString(c.value), 3));
    EXPECT_EQ(0, countOf(index));
    ASSERT_EQ(kcomSuccess, index->addEntryAsWordSubstrings(CXString(c.value), 3)) << takeError();
    EXPECT_EQ(c.wordSubstrings, countOf(index)) << c.value;
    ASSERT_EQ(kcomSuccess, index->deleteEntryAsWordSubstrings(CXString(c.value), 3));
    EXPECT_EQ(0, countOf(index));
  }
}

TEST_F(StringIndexTest, DeletingWordsOfAChangedValueRemovesEveryEntryOfTheRecord) {
  tIndex index = newIndex();
  ASSERT_EQ(kcomSuccess, index->addEntryAsWords(CXString("one two"), 4));
  ASSERT_EQ(kcomSuccess, index->addEntryAsWords(CXString("one"), 5));
  ASSERT_EQ(kcomSuccess, index->addEntry(CXString("whole"), 4, nullptr, nullptr));
  ASSERT_EQ(kcomSuccess, index->deleteEntryAsWords(CXString("one three"), 4));
  EXPECT_EQ((std::vector<tEntry>{entriesOf(index)[0]}), entriesOf(index));
  EXPECT_EQ(5, entriesOf(index)[0].second);
}

TEST_F(StringIndexTest, TheDefinedValuesListFollowsTheIndex) {
  tBoundList<IIDList> list = bind<CFileIDList, IIDList>(IID_IIDList, 0);
  ASSERT_EQ(kcomSuccess, list->addID(99, nullptr, nullptr));
  tIndex index = newIndex(list.lf);
  list = {};
  CInterfacePtr<IIDList> defined;
  int has = -1;
  ASSERT_EQ(kcomSuccess, index->getDefinedValues(&defined, &has));
  ASSERT_EQ(1, has);
  EXPECT_EQ(1, countOf(defined));  // the list as the owner made it
  // A reset empties the list and opens it again.
  ASSERT_EQ(kcomSuccess, index->resetFile()) << takeError();
  ASSERT_EQ(kcomSuccess, index->getDefinedValues(&defined, &has));
  ASSERT_EQ(1, has);
  EXPECT_EQ(0, countOf(defined));

  const std::string value(300, 'q');
  ASSERT_EQ(kcomSuccess, index->addEntryAsSubstrings(CXString(value.c_str()), 12, 16));
  ASSERT_EQ(kcomSuccess, index->valueDefined(12));
  EXPECT_EQ(1, countOf(defined));
  ASSERT_EQ(kcomSuccess, index->deleteEntryAsSubstrings(CXString(value.c_str()), 12, 16));
  ASSERT_EQ(kcomSuccess, index->valueUndefined(12));
  EXPECT_EQ(0, countOf(defined));
  EXPECT_EQ(0, countOf(index));

  const int before = logicalFiles();
  ASSERT_EQ(kcomSuccess, index->remove());
  EXPECT_EQ(before - 2, logicalFiles());  // the list's file went with it
  int count = 0;
  EXPECT_NE(kcomSuccess, index->getCount(&count));
  EXPECT_EQ(8018u, takeError());
  EXPECT_NE(kcomSuccess, index->addEntryAsWords(CXString("x"), 1));
  EXPECT_EQ(8018u, takeError());
  EXPECT_NE(kcomSuccess, index->checkConsistency());
  EXPECT_EQ(8018u, takeError());

  tIndex plain = newIndex();
  ASSERT_EQ(kcomSuccess, plain->getDefinedValues(&defined, &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(kcomSuccess, plain->valueDefined(3));
}

TEST_F(StringIndexTest, IteratorAndBulkRemovalWorkOnKeysAndRecordIDs) {
  tIndex index = newIndex();
  for (int id = 1; id <= 6; ++id) {
    ASSERT_EQ(kcomSuccess, index->addEntryAsWords(CXString(id % 2 ? "odd one" : "even"), id));
  }
  CInterfacePtr<IIndexIterator> walk;
  ASSERT_EQ(kcomSuccess, index->iterator(&walk));
  std::vector<tEntry> walked;
  int more = 0;
  while (walk->hasNext(&more) == kcomSuccess && more) {
    tAnyIndexKey key = {};
    int id = 0;
    ASSERT_EQ(kcomSuccess, walk->next(&key, &id));
    EXPECT_EQ(kAnyIndexKeyString, key.keyType);
    walked.push_back({std::string(reinterpret_cast<const char*>(key.stringKey.bytes), key.stringKey.length), id});
  }
  walk = nullptr;
  EXPECT_EQ(entriesOf(index), walked);
  EXPECT_EQ(12, int(walked.size()));

  CInterfacePtr<IAdvancedIndex> advanced;
  ASSERT_EQ(kcomSuccess, index->QueryInterface(IID_IAdvancedIndex, reinterpret_cast<void**>(&advanced)));
  tBoundList<IIDList> kept = bind<CFileIDList, IIDList>(IID_IIDList, 0);
  for (int id : {1, 2, 3}) ASSERT_EQ(kcomSuccess, kept->addID(id, nullptr, nullptr));
  ASSERT_EQ(kcomSuccess, advanced->retainAll(kept.list));
  for (const tEntry& entry : entriesOf(index)) EXPECT_LE(entry.second, 3);
  EXPECT_EQ(7, countOf(index));  // 1 and 3: odd, space, one; 2: even
}

// ---- Words held back until the writer's unlock

// The fixture's thread is the catalog's writer: the words it adds wait for
// its unlock (the logical file does not grow before it); an index it opens
// anew on the logical file has them written first.
class StringIndexHeldWordsTest : public StringIndexTest {
 protected:
  tIndex openIndex(int lf) {
    tIndex index;
    CStringIndex* object = new CStringIndex(kEnglish);
    EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IStringIndex, reinterpret_cast<void**>(&index)));
    object->ExternalRelease();
    EXPECT_EQ(kcomSuccess, index->open(manager, lf)) << takeError();
    return index;
  }
  // The write session ends and a new one begins.
  void unlockAndLockAgain() {
    ASSERT_EQ(1, file->writeUnlock(1, __FILE__, __LINE__)) << takeError();
    ASSERT_EQ(1, file->writeLock());
  }
  // The text of record `id`: a few words, each shared by many records.
  static const char* wordsOf(int id) {
    static const char* const kTexts[] = {"amber birch", "cedar dune ember", "birch fjord", "amber"};
    return kTexts[id % 4];
  }
  // Adds the words of the records `first` to `last`, a record at a time.
  void addWords(IStringIndex* index, int first, int last) {
    for (int id = first; id <= last; ++id) ASSERT_EQ(kcomSuccess, index->addEntryAsWords(CXString(wordsOf(id)), id));
  }
  // A new index of the same records' entries (but those of `except`), each
  // added on its own: a whole-value add that asks whether the entry existed
  // is never held back.
  tIndex addedOneByOne(int first, int last, int except = 0) {
    tIndex reference = newIndex();
    for (int id = first; id <= last; ++id) {
      const std::string words = wordsOf(id);
      for (size_t at = 0; at <= words.size() && id != except;) {
        const size_t space = std::min(words.find(' ', at), words.size());
        for (const std::string& word : {words.substr(at, space - at), std::string(space < words.size() ? " " : "")}) {
          int existed = 0;
          if (!word.empty()) {
            EXPECT_EQ(kcomSuccess, reference->addEntry(CXString(word.c_str()), id, &existed, nullptr));
          }
        }
        at = space + 1;
      }
    }
    return reference;
  }
  std::vector<tEntry> entriesAddedOneByOne(int first, int last) { return entriesOf(addedOneByOne(first, last)); }
};

TEST_F(StringIndexHeldWordsTest, TheUnlockWritesTheWordsOfTheSessionIntoThePages) {
  int lf = 0;
  tIndex index = ::newIndex(manager, kEnglish, -1, &lf);
  const unsigned empty = pages(lf);
  addWords(index, 1, 3000);
  EXPECT_EQ(empty, pages(lf)) << "held back until the unlock";
  EXPECT_EQ(entriesAddedOneByOne(1, 3000), entriesOf(openIndex(lf))) << "written for another object";
  unlockAndLockAgain();
  const std::vector<tEntry> expected = entriesAddedOneByOne(1, 3000);
  EXPECT_EQ(expected, entriesOf(openIndex(lf)));
  // A second session adds after the first one's entries, and the entries
  // already there are not added twice.
  addWords(index, 2990, 6000);
  unlockAndLockAgain();
  EXPECT_EQ(entriesAddedOneByOne(1, 6000), entriesOf(openIndex(lf)));
  EXPECT_EQ(entriesOf(openIndex(lf)), entriesOf(index));
}

// Sessions of several sizes whose last records are added twice, so that
// the last entries held repeat ones before them: each entry arrives once.
TEST_F(StringIndexHeldWordsTest, EveryHeldWordArrivesOnceWhenTheLastOnesRepeat) {
  for (const int last : {170, 171, 172, 230, 700}) {
    SCOPED_TRACE(last);
    int lf = 0;
    tIndex index = ::newIndex(manager, kEnglish, -1, &lf);
    addWords(index, 1, last);
    addWords(index, last - 1, last);
    unlockAndLockAgain();
    EXPECT_EQ(entriesAddedOneByOne(1, last), entriesOf(openIndex(lf)));
  }
}

// Each operation but an add of words finds the words held back in the
// tree, as if they had been added one by one.
TEST_F(StringIndexHeldWordsTest, EveryOtherOperationFindsTheHeldWords) {
  tIndex index = newIndex();
  addWords(index, 1, 8);
  EXPECT_EQ(countOf(addedOneByOne(1, 8)), countOf(index));
  addWords(index, 9, 12);
  for (const char* word : {"dune", "birch", "zzz"}) {
    int exact = 0, position = -1, referenceExact = 0, referencePosition = -1;
    tBTreeEntry entry = {}, referenceEntry = {};
    ASSERT_EQ(kcomSuccess, index->findLessEqual(CXString(word), &exact, &position, &entry));
    ASSERT_EQ(kcomSuccess, addedOneByOne(1, 12)->findLessEqual(CXString(word), &referenceExact, &referencePosition,
                                                                 &referenceEntry));
    EXPECT_EQ(referenceExact, exact) << word;
    EXPECT_EQ(referencePosition, position) << word;
    EXPECT_EQ(referenceEntry.value, entry.value) << word;
  }
  addWords(index, 13, 16);
  ASSERT_EQ(kcomSuccess, index->deleteEntryAsWords(CXString(wordsOf(14)), 14));
  EXPECT_EQ(entriesOf(addedOneByOne(1, 16, 14)), entriesOf(index));
  addWords(index, 17, 17);
  CXString key, referenceKey;
  ASSERT_EQ(kcomSuccess, index->getKey(countOf(index) - 1, &key));
  tIndex reference = addedOneByOne(1, 17, 14);
  ASSERT_EQ(kcomSuccess, reference->getKey(countOf(reference) - 1, &referenceKey));
  EXPECT_EQ(referenceKey, key);
}

// An index let go of, or removed, inside the session: its words go into
// the pages at once, or go with its file; the unlock finds nothing left.
TEST_F(StringIndexHeldWordsTest, AnIndexLetGoOfOrRemovedInsideTheSession) {
  int lf = 0;
  tIndex index = ::newIndex(manager, kEnglish, -1, &lf);
  addWords(index, 1, 40);
  index = nullptr;
  EXPECT_EQ(entriesAddedOneByOne(1, 40), entriesOf(openIndex(lf)));

  tIndex removed = newIndex();
  addWords(removed, 1, 40);
  ASSERT_EQ(kcomSuccess, removed->remove());
  unlockAndLockAgain();
  tIndex gone = newIndex();
  addWords(gone, 1, 40);
  ASSERT_EQ(kcomSuccess, gone->remove());
  gone = nullptr;
  unlockAndLockAgain();
  int count = 0;
  EXPECT_NE(kcomSuccess, removed->getCount(&count));
  EXPECT_EQ(8018u, takeError());
}

// Whole texts added without asking whether they existed or where they
// stand wait for the unlock as words do: between them each kind of read
// and change of the same index finds what single adds give (an ordered
// model of the texts' keys), and so does another object opened on the
// logical file; the pages hold nothing of them until the unlock.
TEST_F(StringIndexHeldWordsTest, HeldWholeTextsMatchSingleAddsBesideEveryOtherOperation) {
  static const char* const kNames[] = {"Zebra", "apple", "APPLE", "cafe", "", "mango tree", "kiwi", "Banana"};
  int lf = 0;
  tIndex index = ::newIndex(manager, kEnglish, -1, &lf);
  tIndex reference = newIndex();
  const unsigned empty = pages(lf);
  std::mt19937 random(11);
  const auto addHeld = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const CXString name(kNames[random() % std::size(kNames)]);
      const int id = int(random() % 50) + 1;
      int existed = 0;
      ASSERT_EQ(kcomSuccess, index->addEntry(name, id, nullptr, nullptr)) << takeError();
      ASSERT_EQ(kcomSuccess, reference->addEntry(name, id, &existed, nullptr));
    }
  };
  addHeld(200);
  EXPECT_EQ(empty, pages(lf)) << "held back until the unlock";
  const std::function<void()> operations[] = {
      [&] { EXPECT_EQ(countOf(reference), countOf(index)); },
      [&] {
        for (const char* name : {"apple", "b", "zzz", "mango tree"}) {
          int exact = -1, position = -2, referenceExact = -1, referencePosition = -2;
          tBTreeEntry entry = {}, referenceEntry = {};
          ASSERT_EQ(kcomSuccess, index->findGreaterEqual(CXString(name), &exact, &position, &entry));
          ASSERT_EQ(kcomSuccess,
                    reference->findGreaterEqual(CXString(name), &referenceExact, &referencePosition, &referenceEntry));
          EXPECT_EQ(referenceExact, exact) << name;
          EXPECT_EQ(referencePosition, position) << name;
          EXPECT_EQ(referenceEntry.value, entry.value) << name;
        }
      },
      [&] {
        int found = 0, position = -2, referenceFound = 0, referencePosition = -2;
        const CXString name(kNames[random() % std::size(kNames)]);
        const int id = int(random() % 50) + 1;
        ASSERT_EQ(kcomSuccess, index->deleteEntry(name, id, &found, &position));
        ASSERT_EQ(kcomSuccess, reference->deleteEntry(name, id, &referenceFound, &referencePosition));
        EXPECT_EQ(referenceFound, found);
        EXPECT_EQ(referencePosition, position);
      },
      [&] {
        int existed = -1, position = -2, referenceExisted = -1, referencePosition = -2;
        ASSERT_EQ(kcomSuccess, index->addEntry(CXString("kiwi"), 7, &existed, &position));
        ASSERT_EQ(kcomSuccess, reference->addEntry(CXString("kiwi"), 7, &referenceExisted, &referencePosition));
        EXPECT_EQ(referenceExisted, existed);
        EXPECT_EQ(referencePosition, position);
      },
      [&] { EXPECT_EQ(entriesOf(reference), entriesOf(index)); },
      [&] { EXPECT_EQ(entriesOf(reference), entriesOf(openIndex(lf))) << "another object on the file"; },
  };
  for (int round = 0; round < 3 * int(std::size(operations)); ++round) {
    SCOPED_TRACE(round);
    addHeld(30);
    operations[size_t(round) % std::size(operations)]();
  }
  addHeld(300);
  unlockAndLockAgain();
  EXPECT_EQ(entriesOf(reference), entriesOf(openIndex(lf)));
  EXPECT_EQ(entriesOf(reference), entriesOf(index));
}

// A reset in the session empties the index, the words held back with it.
TEST_F(StringIndexHeldWordsTest, AResetDropsTheHeldWords) {
  int lf = 0;
  tIndex index = ::newIndex(manager, kEnglish, -1, &lf);
  addWords(index, 1, 40);
  ASSERT_EQ(kcomSuccess, index->resetFile()) << takeError();
  addWords(index, 41, 44);
  unlockAndLockAgain();
  EXPECT_EQ(entriesAddedOneByOne(41, 44), entriesOf(openIndex(lf)));
}

// Texts of every kind, each the words of many records in one session:
// after the unlock the pages hold exactly the entries that adding each
// distinct word whole, one by one, gives (the stored keys unchanged).
TEST_F(StringIndexHeldWordsTest, WordsOfEveryKindOfTextGoInAsIfAddedOneByOne) {
  const std::u16string longWord(60, u'\u00E9');  // 120 key bytes: the tree keeps 96
  std::u16string manyWords;
  for (int i = 0; i < 40; ++i) manyWords += u"w" + std::u16string(1, char16_t(u'a' + i % 26)) + (i < 26 ? u" " : u"x ");
  const std::u16string texts[] = {
      u"Caf\u00E9 cr\u00E8me",
      u"CAF\u00C9 Cr\u00E8me caf\u00E9",
      u"na\u00EFve fa\u00E7ade\u2014d\u00E9j\u00E0 vu",
      u"a,b;c d.e\tf\ng",
      u"the the the cat the",
      u"R2-D2 3.14 \u00BDkg",
      u"\u6771\u4EAC\u3001\u5927\u962A",
      longWord + u" " + longWord + u"x",
      manyWords + manyWords,
      u"",
      u"   ",
  };
  const int kRecords = 900;
  int lf = 0;
  tIndex index = ::newIndex(manager, kEnglish, -1, &lf);
  tIndex reference = newIndex();
  for (int id = 1; id <= kRecords; ++id) {
    const std::u16string& value = texts[id % std::size(texts)];
    ASSERT_EQ(kcomSuccess, index->addEntryAsWords(text(value), id)) << takeError();
    std::set<std::u16string> words;
    u32 position = 0, start = 0, length = 0;
    const u16* units = reinterpret_cast<const u16*>(value.data());
    while (CStringIndexKeys::getNextWord(units, u32(value.size()), &position, &start, &length)) {
      words.insert(value.substr(start, length));
    }
    for (const std::u16string& word : words) {
      int existed = 0;
      ASSERT_EQ(kcomSuccess, reference->addEntry(text(word), id, &existed, nullptr)) << takeError();
    }
  }
  unlockAndLockAgain();
  const std::vector<tEntry> expected = entriesOf(reference);
  EXPECT_EQ(expected, entriesOf(openIndex(lf)));
  // The long word's entries keep the tree's 96 bytes; the folded cases
  // share their keys.
  EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const tEntry& e) { return e.first.size() == 96; }));
  int first = -1, last = -1, lastID = 0;
  CInterfacePtr<IStringEqualRun> runs;
  ASSERT_EQ(kcomSuccess, openIndex(lf)->QueryInterface(IID_IStringEqualRun, reinterpret_cast<void**>(&runs)));
  ASSERT_EQ(kcomSuccess, runs->findEqualRun(text(u"CAF\u00C9"), &first, &last, &lastID));
  int withCafe = 0;
  for (int id = 1; id <= kRecords; ++id) withCafe += id % int(std::size(texts)) < 2;
  EXPECT_EQ(withCafe, last - first + 1);
}

// Substrings and word substrings of many records in one session, with
// deletes among the adds: after the unlock the pages hold every suffix of
// each text left and of each of its words, as adding each whole, one by
// one, gives; adds alone wait for the unlock, and a reader inside the
// session finds them.
TEST_F(StringIndexHeldWordsTest, HeldSubstringsGoInAsIfAddedOneByOne) {
  const std::u16string texts[] = {
      u"Caf\u00E9 cr\u00E8me caf\u00E9",
      u"banana bandana",
      u"aaaa aaa",
      std::u16string(300, u'x') + u" tail",  // past the 48 characters the tree keeps
      u"",
      u"R2-D2 3.14 \u6771\u4EAC",
  };
  const int kRecords = 150;
  std::set<int> left;
  int lf = 0;
  tIndex index = ::newIndex(manager, kEnglish, -1, &lf);
  const auto change = [&](int id, bool add) {
    const CXString value = text(texts[id % std::size(texts)]);
    if (add) {
      left.insert(id);
      ASSERT_EQ(kcomSuccess, index->addEntryAsSubstrings(value, id, 16)) << takeError();
      ASSERT_EQ(kcomSuccess, index->addEntryAsWordSubstrings(value, id + kRecords)) << takeError();
    } else {
      left.erase(id);
      ASSERT_EQ(kcomSuccess, index->deleteEntryAsSubstrings(value, id, 16)) << takeError();
      ASSERT_EQ(kcomSuccess, index->deleteEntryAsWordSubstrings(value, id + kRecords)) << takeError();
    }
  };
  // Every record added, every seventh deletes one before it, and the last
  // ones are added twice.
  for (int id = 1; id <= kRecords; ++id) {
    change(id, true);
    if (id % 7 == 0) change(id - 3, false);
  }
  for (int id = kRecords - 4; id <= kRecords; ++id) change(id, true);
  unlockAndLockAgain();

  tIndex reference = newIndex();
  const auto addWhole = [&](const std::u16string& piece, int id) {
    int existed = 0;
    ASSERT_EQ(kcomSuccess, reference->addEntry(text(piece), id, &existed, nullptr)) << takeError();
  };
  for (const int id : left) {
    const std::u16string& value = texts[id % std::size(texts)];
    for (size_t start = 0; start < value.size(); ++start) addWhole(value.substr(start), id);
    u32 position = 0, start = 0, length = 0;
    while (CStringIndexKeys::getNextWord(reinterpret_cast<const u16*>(value.data()), u32(value.size()), &position,
                                         &start, &length)) {
      for (u32 skip = 0; skip < length; ++skip) addWhole(value.substr(start + skip, length - skip), id + kRecords);
    }
  }
  const std::vector<tEntry> expected = entriesOf(reference);
  EXPECT_EQ(expected, entriesOf(openIndex(lf)));
  EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const tEntry& e) { return e.first.size() == 96; }));

  int searchedFile = 0;
  tIndex searched = ::newIndex(manager, kEnglish, -1, &searchedFile);
  const unsigned empty = pages(searchedFile);
  ASSERT_EQ(kcomSuccess, searched->addEntryAsSubstrings(text(texts[3]), 8, 16));
  ASSERT_EQ(kcomSuccess, searched->addEntryAsWordSubstrings(CXString("bandana"), 9));
  EXPECT_EQ(empty, pages(searchedFile)) << "held back until the unlock";
  int exact = 0, position = -1;
  tBTreeEntry entry = {};
  ASSERT_EQ(kcomSuccess, searched->findGreaterEqual(CXString("dana"), &exact, &position, &entry));
  EXPECT_EQ(1, exact);
  EXPECT_EQ(9, entry.value);
}

// A text with more suffixes than the index holds back at once goes in part
// way through its suffixes and holds the rest anew; the same text of a
// second record and again of the first give each suffix once per record.
TEST_F(StringIndexHeldWordsTest, ATextPastTheHeldLimitGoesInAsIfAddedOneByOne) {
  std::u16string value;
  std::mt19937 rng(77);
  for (int i = 0; i < 17000; ++i) value.push_back(u"abc d\u00E9"[rng() % 6]);
  int lf = 0;
  tIndex index = ::newIndex(manager, kEnglish, -1, &lf);
  for (const int id : {1, 2, 1}) {
    ASSERT_EQ(kcomSuccess, index->addEntryAsSubstrings(text(value), id, 16)) << takeError();
  }
  unlockAndLockAgain();

  tIndex reference = newIndex();
  for (const int id : {1, 2}) {
    for (size_t start = 0; start < value.size(); ++start) {
      int existed = 0;
      ASSERT_EQ(kcomSuccess, reference->addEntry(text(value.substr(start)), id, &existed, nullptr)) << takeError();
    }
  }
  EXPECT_EQ(entriesOf(reference), entriesOf(openIndex(lf)));
}

// The writer's records with a value wait for the unlock while the index
// alone holds its list, and every reader of the list finds them.
TEST_F(StringIndexHeldWordsTest, TheRecordsWithAValueWaitForTheUnlockAndEveryReaderFindsThem) {
  int listFile = 0;
  {
    tBoundList<IIDList> list = bind<CFileIDList, IIDList>(IID_IIDList, 0);
    listFile = list.lf;
  }
  const auto stored = [&] { return idsOf(bind<CFileIDList, IIDList>(IID_IIDList, listFile).list); };
  tIndex index = ::newIndex(manager, kEnglish, listFile);
  std::set<int> model;
  for (int id = 1; id <= 2500; ++id) {
    ASSERT_EQ(kcomSuccess, index->valueDefined(id)) << takeError();
    model.insert(id);
  }
  for (int id : {5000, 4000, 10}) {
    ASSERT_EQ(kcomSuccess, index->valueDefined(id));
    model.insert(id);
  }
  EXPECT_TRUE(stored().empty()) << "held back until the unlock";
  ASSERT_EQ(kcomSuccess, index->valueUndefined(7)) << takeError();
  model.erase(7);
  unlockAndLockAgain();
  EXPECT_EQ(tIDs(model.begin(), model.end()), stored());

  // Asked for, the list holds what was held; while the caller holds it,
  // a record goes into it at once.
  ASSERT_EQ(kcomSuccess, index->valueDefined(6000));
  CInterfacePtr<IIDList> defined;
  int has = 0;
  ASSERT_EQ(kcomSuccess, index->getDefinedValues(&defined, &has));
  ASSERT_EQ(1, has);
  ASSERT_EQ(kcomSuccess, index->valueDefined(6001));
  int present = 0;
  for (int id : {6000, 6001}) {
    ASSERT_EQ(kcomSuccess, defined->hasID(id, &present, nullptr));
    EXPECT_EQ(1, present) << id;
    model.insert(id);
  }
  defined = nullptr;

  // Let go of inside the session, the index writes what it held; a reset
  // drops it with the list's IDs.
  ASSERT_EQ(kcomSuccess, index->valueDefined(6002));
  model.insert(6002);
  index = nullptr;
  EXPECT_EQ(tIDs(model.begin(), model.end()), stored());
  tIndex again = ::newIndex(manager, kEnglish, listFile);
  ASSERT_EQ(kcomSuccess, again->valueDefined(7000));
  ASSERT_EQ(kcomSuccess, again->resetFile()) << takeError();
  unlockAndLockAgain();
  EXPECT_TRUE(stored().empty());
}

// A catalog of format version 11 (byte-offset references), in this
// machine's byte order or the other, whose index is copied page by page.
class StringIndexCopyTest : public StringIndexTest, public testing::WithParamInterface<bool> {};

TEST_P(StringIndexCopyTest, AVersion11IndexCopiesIntoAVersion16One) {
  tHeaderImage image;
  image.version = 11;
  image.headerSize = 0x48000;  // the older format's header area of nine pages
  image.pageCount = 9;
  const bool bigEndian = GetParam() == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  const std::string path = folder.path("Older.vkf");
  std::ofstream(path, std::ios::binary) << headerBytes(image, bigEndian);
  tPhysicalFile older = newFile();
  ASSERT_EQ(1, older->open(faultyFileRef(path, faults), nullptr)) << takeError();
  tByteOrderState order = kByteOrderHost;
  ASSERT_EQ(1, older->getByteOrderState(&order));
  ASSERT_EQ(GetParam() ? kByteOrderSwapped : kByteOrderHost, order);
  ASSERT_EQ(1, older->writeLock());
  {
    CInterfacePtr<ILogicalFileMgr> olderManager;
    ASSERT_EQ(kcomSuccess, older->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&olderManager)));
    tIndex source = ::newIndex(olderManager, kEnglish);
    // Enough entries for a tree of several levels and pages.
    for (int id = 0; id < 3000; ++id) {
      const std::string value = "value " + std::to_string(id * 7919 % 3001) + " of the older catalog";
      ASSERT_EQ(kcomSuccess, source->addEntry(CXString(value.c_str()), id, nullptr, nullptr)) << takeError();
    }
    tIndex target = ::newIndex(manager, 0);
    ASSERT_EQ(kcomSuccess, target->copyFrom(source)) << takeError();
    u32 language = 0;
    ASSERT_EQ(kcomSuccess, target->getLanguage(&language));
    EXPECT_EQ(kEnglish, language);
    const std::vector<tEntry> copied = entriesOf(target);
    EXPECT_EQ(entriesOf(source), copied);
    ASSERT_EQ(3000u, copied.size());
    for (int n : {0, 1234, 2999}) {
      const std::string value = "value " + std::to_string(n) + " of the older catalog";
      int exact = 0, position = -1, sourcePosition = -2;
      ASSERT_EQ(kcomSuccess, target->findGreaterEqual(CXString(value.c_str()), &exact, &position, nullptr));
      ASSERT_EQ(kcomSuccess, source->findGreaterEqual(CXString(value.c_str()), &exact, &sourcePosition, nullptr));
      EXPECT_EQ(1, exact);
      EXPECT_EQ(sourcePosition, position);
    }
    // The copy stays a working tree.
    ASSERT_EQ(kcomSuccess, target->addEntry(CXString("new"), 5000, nullptr, nullptr));
    EXPECT_EQ(3001, countOf(target));
  }
  older->writeUnlock(1, __FILE__, __LINE__);
  EXPECT_EQ(1, older->close(0));
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, StringIndexCopyTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "OtherOrder" : "HostOrder";
                         });

TEST_F(StringIndexTest, TheModuleMakesTheClass) {
  const osFileSpec module(VLDBENGINE_MODULE_PATH);
  ASSERT_EQ(1, comregRegisterModule(&module));
  tIndex made;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(CLSID_CStringIndex, IID_IStringIndex, reinterpret_cast<void**>(&made)));
  u32 language = 9;
  ASSERT_EQ(kcomSuccess, made->getLanguage(&language));
  EXPECT_EQ(0u, language);
  int count = 0;
  EXPECT_NE(kcomSuccess, made->getCount(&count));
  EXPECT_EQ(8020u, takeError());
}

}  // namespace
