// The B-tree store on real catalog files: long random runs against an
// ordered model with the tree walker's checks, the node format, ordering
// and lookup edges, growth and shrinking with the free list, files that
// cannot grow, page byte-order and reference-form conversions, a second
// process reading the tree, and damaged trees, by case and at random.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <set>

#include "indexes/BTreeTestSupport.h"
#include "TestErrors.h"
#include "common/VlDBEngineErrors.h"
#include "ValueHelpers.h"

namespace {

constexpr unsigned kMaxKey = 96;

const unsigned char* bytesOf(const std::string& key) { return reinterpret_cast<const unsigned char*>(key.data()); }

std::string u32Bytes(unsigned value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string u16Bytes(unsigned short value) { return std::string(reinterpret_cast<const char*>(&value), 2); }

unsigned u32At(const std::string& bytes, size_t at) {
  unsigned value;
  memcpy(&value, bytes.data() + at, 4);
  return value;
}

// The entries that the tree should hold, keys cut to 96 bytes.
class TreeModel {
 public:
  static tTreeRow rowOf(const std::string& key, unsigned id) { return {key.substr(0, kMaxKey), id}; }
  int positionOf(const tTreeRow& row) const { return int(std::distance(m_rows.begin(), m_rows.lower_bound(row))); }
  // The last entry with the key `cut` or a smaller one; -1 when none.
  int lessEqualPosition(const std::string& cut) const {
    return int(std::distance(m_rows.begin(), m_rows.upper_bound({cut, 0xFFFFFFFF}))) - 1;
  }
  bool has(const tTreeRow& row) const { return m_rows.count(row) != 0; }
  void insert(const tTreeRow& row) { m_rows.insert(row); }
  void erase(const tTreeRow& row) { m_rows.erase(row); }
  const tTreeRow& at(int position) const { return *std::next(m_rows.begin(), position); }
  int size() const { return int(m_rows.size()); }
  std::vector<tTreeRow> rows() const { return {m_rows.begin(), m_rows.end()}; }

 private:
  std::set<tTreeRow> m_rows;
};

// Keys of 0 to 120 bytes from a small alphabet after long shared stems.
std::string randomKey(std::mt19937& rng) {
  static const std::string stems[] = {"", std::string(40, 'k'), std::string(90, 'k'), std::string(60, '\xff')};
  static const char alphabet[] = {'\0', '\x01', 'k', 'm', '\xff'};
  const size_t length = rng() % 121;
  std::string key = stems[rng() % 4];
  while (key.size() < length) key.push_back(alphabet[rng() % 5]);
  key.resize(length);
  return key;
}

unsigned randomID(std::mt19937& rng) {
  static const unsigned ids[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  return rng() % 3 ? ids[rng() % 6] : unsigned(rng());
}

std::string entryKey(const tBTreeEntry& entry) {
  return std::string(reinterpret_cast<const char*>(entry.key), entry.keyLength);
}

// What the probe's btree-list prints for a tree of these rows, in order.
std::string probeListing(const std::vector<tTreeRow>& rows) {
  std::string listing = "count " + std::to_string(rows.size()) + "\n";
  for (const tTreeRow& row : rows) {
    for (unsigned char c : row.first) {
      char hex[3];
      snprintf(hex, sizeof hex, "%02x", c);
      listing += hex;
    }
    listing += " " + std::to_string(row.second) + "\n";
  }
  return listing;
}

// ---- Against the model

class BTreeModelTest : public BTreeTest, public testing::WithParamInterface<int> {
 protected:
  void addChecked(const std::string& key, unsigned id) {
    const tTreeRow row = TreeModel::rowOf(key, id);
    int existed = -1;
    const int position = add(key, id, &existed);
    EXPECT_EQ(model.has(row) ? 1 : 0, existed);
    model.insert(row);
    EXPECT_EQ(model.positionOf(row), position);
  }

  void deleteChecked(const std::string& key, unsigned id) {
    const tTreeRow row = TreeModel::rowOf(key, id);
    int found = -1, position = -2;
    ASSERT_EQ(1, dbtDeleteBTreeEntry(tree(), bytesOf(key), unsigned(key.size()), int(id), &found, &position));
    EXPECT_EQ(model.has(row) ? 1 : 0, found);
    EXPECT_EQ(model.has(row) ? model.positionOf(row) : -1, position);
    model.erase(row);
  }

  void deleteAtChecked(int position) {
    ASSERT_EQ(1, dbtDeleteIndEntry(tree(), position));
    const tTreeRow row = model.at(position);
    model.erase(row);
  }

  void checkFinds(const std::string& key) {
    const std::string cut = key.substr(0, kMaxKey);
    const int count = model.size();
    const int ge = model.positionOf({cut, 0});
    // An empty tree answers position 0 to both finds.
    const int le = count ? model.lessEqualPosition(cut) : 0;
    int exact = -1, position = -2;
    tBTreeEntry entry = {};
    ASSERT_EQ(1, dbtFindGreaterEqual(tree(), bytesOf(key), unsigned(key.size()), &exact, &position, &entry));
    EXPECT_EQ(ge, position);
    if (count) {
      const tTreeRow& expected = model.at(std::min(ge, count - 1));
      EXPECT_EQ(expected, tTreeRow(entryKey(entry), unsigned(entry.value)));
      EXPECT_EQ(ge < count && expected.first == cut ? 1 : 0, exact);
    }
    ASSERT_EQ(1, dbtFindLessEqual(tree(), bytesOf(key), unsigned(key.size()), &exact, &position, &entry));
    EXPECT_EQ(le, position);
    if (count && le >= 0) {
      EXPECT_EQ(model.at(le), tTreeRow(entryKey(entry), unsigned(entry.value)));
      EXPECT_EQ(model.at(le).first == cut ? 1 : 0, exact);
    }
    checkEqualRun(key, ge, count ? le : -1);
  }

  // The run of the key's entries agrees with the two finds of its ends.
  void checkEqualRun(const std::string& key, int first, int last) {
    int runFirst = -2, runLast = -2;
    tBTreeEntry entry = {};
    ASSERT_EQ(1, dbtFindEqualRun(tree(), bytesOf(key), unsigned(key.size()), &runFirst, &runLast, &entry));
    EXPECT_EQ(first, runFirst) << "key of " << key.size() << " bytes";
    EXPECT_EQ(last, runLast) << "key of " << key.size() << " bytes";
    if (runLast >= runFirst) {
      EXPECT_EQ(model.at(runLast), tTreeRow(entryKey(entry), unsigned(entry.value)));
    }
  }

  void checkAll(std::mt19937& rng) {
    ASSERT_EQ(unsigned(model.size()), dbtGetEntryCount(tree()));
    const std::vector<tTreeRow> expected = model.rows();
    EXPECT_EQ(expected, rows());
    checkValuesInPageOrder(expected);
    const tTreeShape shape = walkTree(*tree());
    ASSERT_EQ("", shape.fault);
    EXPECT_EQ(expected, shape.rows);
    levels = std::max(levels, shape.levels);
    for (int i = 0; i < 20; ++i) checkFinds(randomKey(rng));
    for (int i = 0; i < 20 && model.size(); ++i) {
      const tTreeRow& row = model.at(int(rng() % unsigned(model.size())));
      int position = -2;
      EXPECT_EQ(1,
                dbtFindBTreeEntry(tree(), bytesOf(row.first), unsigned(row.first.size()), int(row.second), &position));
      EXPECT_EQ(model.positionOf(row), position);
      const std::string longer = row.first.size() == kMaxKey ? row.first + "tail" : row.first;
      EXPECT_EQ(1, dbtFindBTreeEntry(tree(), bytesOf(longer), unsigned(longer.size()), int(row.second), &position))
          << "keys beyond 96 bytes are their first 96 bytes";
    }
    const tTreeRow absent(randomKey(rng).substr(0, kMaxKey), unsigned(rng()));
    int position = -2;
    if (!model.has(absent)) {
      EXPECT_EQ(0, dbtFindBTreeEntry(tree(), bytesOf(absent.first), unsigned(absent.first.size()), int(absent.second),
                                     &position));
      EXPECT_EQ(0u, takeError());
    }
  }

  // The record IDs read page by page are those of the entries, in some
  // order.
  void checkValuesInPageOrder(const std::vector<tTreeRow>& expected) {
    std::vector<int> ids;
    int complete = 0;
    ASSERT_EQ(1, dbtGetValuesInPageOrder(tree(), &ids, &complete)) << takeError();
    EXPECT_EQ(1, complete);
    std::vector<int> wanted;
    for (const tTreeRow& row : expected) wanted.push_back(int(row.second));
    std::sort(wanted.begin(), wanted.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(wanted, ids);
  }

  // `steps` random changes, adding with `addShare` percent.
  void run(std::mt19937& rng, int steps, unsigned addShare) {
    for (int step = 1; step <= steps; ++step) {
      const unsigned choice = rng() % 100;
      if (choice < addShare) {
        addChecked(randomKey(rng), randomID(rng));
      } else if (model.size() && choice % 3 == 0) {
        deleteAtChecked(int(rng() % unsigned(model.size())));
      } else if (model.size() && choice % 3 == 1) {
        const tTreeRow row = model.at(int(rng() % unsigned(model.size())));
        deleteChecked(row.second % 2 ? row.first : row.first + std::string(30, 'z'), row.second);
      } else {
        deleteChecked(randomKey(rng), randomID(rng));
      }
      if (HasFatalFailure() || HasNonfatalFailure()) return;
      if (step % 400 == 0) checkAll(rng);
    }
  }

  // Every entry of the model found at its position (the searches begin at
  // the points of the leaves' directories where they have them).
  void checkEveryEntryFound() {
    int expected = 0;
    for (const tTreeRow& row : model.rows()) {
      int position = -2;
      ASSERT_EQ(1,
                dbtFindBTreeEntry(tree(), bytesOf(row.first), unsigned(row.first.size()), int(row.second), &position));
      ASSERT_EQ(expected++, position);
    }
  }

  // FNV-1a over every page of the tree's file (or of `of`), stale bytes
  // past each node's end included.
  unsigned long long pagesDigest(ILogicalFile* of = nullptr) {
    ILogicalFile* const file = of ? of : logical();
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, file->getSize(&count));
    unsigned long long digest = 14695981039346656037ull;
    for (unsigned page = 0; page < count; ++page) {
      for (const char c : readBack(file, (unsigned long long)page * 32768, 32768)) {
        digest = (digest ^ (unsigned char)c) * 1099511628211ull;
      }
    }
    return digest;
  }

  TreeModel model;
  unsigned levels = 0;
};

TEST_P(BTreeModelTest, LongRandomRunsAgreeWithAnOrderedModel) {
  makeTree(GetParam());
  std::mt19937 rng(4049u + unsigned(GetParam()));
  run(rng, 6000, 75);
  run(rng, 6000, 30);
  checkAll(rng);
  EXPECT_GE(levels, 3u) << "the run reaches three levels";
  while (model.size()) {
    deleteAtChecked(int(rng() % unsigned(model.size())));
    if (HasFailure()) return;
  }
  EXPECT_EQ(0u, tree()->rootNode);
  checkAll(rng);
}

// A leaf search steps over entries by their compression alone. A key that
// goes on with the bytes of the record ID before it shares those bytes, but
// sorts by its key: it must be compared, not stepped over.
TEST_P(BTreeModelTest, KeysThatGoOnWithTheIDBytesBeforeThemKeepTheirPlace) {
  makeTree(GetParam());
  std::mt19937 rng(77u + unsigned(GetParam()));
  const std::string ab = "ab";
  std::vector<std::pair<std::string, unsigned>> rows;
  for (unsigned id = 0; id < 400; ++id) rows.push_back({ab, 0x01050000u + id * 3});
  for (const char* tail : {"\x01\x05", "\x01\x05\x01", "\x01\x05\x01\x2D", "\x01", "\x01\x06"}) {
    rows.push_back({ab + tail, 9});
  }
  rows.push_back({"a", 0x62010500u});  // "a" then the bytes of "b", 1, 5
  rows.push_back({"a", 0x70000000u});
  rows.push_back({"ap", 5});
  std::shuffle(rows.begin(), rows.end(), rng);
  for (const auto& [key, id] : rows) addChecked(key, id);
  // Records added after the others, as a bulk add makes them.
  for (unsigned id = 0; id < 60; ++id) addChecked(ab, 0x01050000u + 3 * 400 + id);
  for (const char* key : {"ab", "a", "ap", "aa", "ac", "b", "ab\x01", "ab\x01\x05", "ab\x01\x05\x01", "ab\x01\x04"}) {
    checkFinds(key);
  }
  for (unsigned id : {0x01050001u, 0x01050100u, 0x01050400u, 0x01060000u, 0x0104FFFFu}) {
    addChecked(ab, id);
    addChecked(ab + "\x01\x05", id);
  }
  checkAll(rng);
}

// The bytes that a fixed run of appends, adds and removals leaves in the
// tree's pages, stale bytes past each node's end included, as the way of
// editing nodes and of choosing where they split made them when these
// digests were taken: a change in how nodes are edited (or how searches
// find their place) must not change what is stored.
TEST_P(BTreeModelTest, AFixedRunOfChangesStoresTheSameBytes) {
  const unsigned long long kDigests[] = {/* byte offsets */ 16939699709122929977ull,
                                         /* node numbers */ 14859764602228417200ull};
  makeTree(GetParam());
  std::vector<tBTreeEntry> appended(300);
  for (size_t i = 0; i < appended.size(); ++i) {
    const std::string key = "append-" + std::to_string(1000 + i);
    memcpy(appended[i].key, key.data(), key.size());
    appended[i].keyLength = unsigned(key.size());
    appended[i].value = int(i);
  }
  ASSERT_EQ(1, dbtAppendEntries(tree(), appended.data(), int(sizeof(tBTreeEntry)), int(appended.size())));
  for (const tBTreeEntry& entry : appended) model.insert(TreeModel::rowOf(entryKey(entry), unsigned(entry.value)));
  std::mt19937 rng(2718);
  for (int step = 0; step < 12000 && !HasFailure(); ++step) {
    const unsigned choice = rng() % 100;
    if (choice < 70 || !model.size()) {
      const std::string key = randomKey(rng);
      addChecked(key, randomID(rng));
    } else if (choice < 80) {
      deleteAtChecked(int(rng() % unsigned(model.size())));
    } else {
      const tTreeRow row = model.at(int(rng() % unsigned(model.size())));
      deleteChecked(row.first, row.second);
    }
  }
  const tTreeShape shape = walkTree(*tree());
  ASSERT_EQ("", shape.fault);
  EXPECT_EQ(model.rows(), shape.rows);
  EXPECT_GE(shape.levels, 3u);
  EXPECT_EQ(kDigests[GetParam()], pagesDigest());
}

// ---- Ascending runs added together

// The rows of a batch as dbtAddAscendingEntries takes them: sorted, each
// once.
std::vector<tTreeRow> ascendingRows(std::vector<tTreeRow> rows) {
  for (tTreeRow& row : rows) row = TreeModel::rowOf(row.first, row.second);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

std::vector<tKVStr> ascendingBatch(const std::vector<tTreeRow>& rows) {
  std::vector<tKVStr> batch;
  for (const tTreeRow& row : ascendingRows(rows)) {
    batch.push_back(buildKVStr(bytesOf(row.first), unsigned(row.first.size()), row.second));
  }
  return batch;
}

struct tAscendingCase {
  const char* name;
  // The rows in the tree before, and those of each batch after them.
  std::function<std::vector<tTreeRow>(std::mt19937&)> before;
  std::function<std::vector<tTreeRow>(std::mt19937&, int batch)> batch;
  // Rows of the tree deleted before each batch (from the present ones).
  std::function<std::vector<tTreeRow>(const std::vector<tTreeRow>& present, std::mt19937&)> deletes = nullptr;
  // The levels the tree reaches, so that a batch's descents begin at
  // every level of the path of the one before.
  unsigned leastLevels = 0;
};

std::vector<tTreeRow> wordRows(unsigned firstID, unsigned count, unsigned words) {
  static const char* const kWords[] = {"amber", "birch", "cedar", "dune", "ember", "fjord", "grove", "heath"};
  std::vector<tTreeRow> rows;
  for (unsigned id = firstID; id < firstID + count; ++id) {
    for (unsigned w = 0; w < words; ++w) rows.push_back({kWords[(id + w * 3) % 8], id});
  }
  return rows;
}

std::vector<tTreeRow> randomRows(std::mt19937& rng, int count) {
  std::vector<tTreeRow> rows;
  for (int i = 0; i < count; ++i) rows.push_back({randomKey(rng), randomID(rng)});
  return rows;
}

// An integer index's rows: big-endian keys at random below `range`, the
// records from `firstID` on; the same for the same seed.
std::vector<tTreeRow> integerRows(unsigned seed, unsigned firstID, unsigned count, unsigned range) {
  std::mt19937 rng(seed);
  std::vector<tTreeRow> rows;
  for (unsigned id = firstID; id < firstID + count; ++id) rows.push_back({u32Bytes(swap32(rng() % range)), id});
  return rows;
}

// The integer rows with keys `by` above those of `rows`.
std::vector<tTreeRow> shiftedRows(std::vector<tTreeRow> rows, unsigned by) {
  for (tTreeRow& row : rows) row.first = u32Bytes(swap32(swap32(u32At(row.first, 0)) + by));
  return rows;
}

// Keys of 90 bytes after a shared stem: some twenty to a leaf.
std::vector<tTreeRow> longRows(std::mt19937& rng, unsigned count) {
  std::vector<tTreeRow> rows;
  for (unsigned i = 0; i < count; ++i) {
    std::string key = "stem-" + std::to_string(rng() % 100000);
    while (key.size() < 90) key.push_back(char('a' + rng() % 26));
    rows.push_back({key, unsigned(rng())});
  }
  return rows;
}

// Every suffix of a text of `length` characters of a few letters, as a
// substring index keeps a text: keys sharing long stems, spread over the
// tree, one record's each.
std::vector<tTreeRow> suffixRows(std::mt19937& rng, unsigned length, unsigned id) {
  std::string text;
  for (unsigned i = 0; i < length; ++i) text.push_back("abcd "[rng() % 5]);
  std::vector<tTreeRow> rows;
  for (unsigned start = 0; start < length; ++start) rows.push_back({text.substr(start), id});
  return rows;
}

// Every `step`-th of the rows, from a random one on.
std::vector<tTreeRow> everyOther(const std::vector<tTreeRow>& rows, std::mt19937& rng, unsigned step) {
  std::vector<tTreeRow> taken;
  for (size_t i = rng() % step; i < rows.size(); i += step) taken.push_back(rows[i]);
  return taken;
}

const tAscendingCase kAscendingCases[] = {
    // A word index's commits: each word's new records after its earlier
    // ones, in the middle of the tree and at its end, filling and splitting
    // leaves.
    {"WordRunsOfEachCommit", [](std::mt19937&) { return wordRows(1, 300, 4); },
     [](std::mt19937&, int batch) { return wordRows(301 + 1000 * unsigned(batch), 1000, 4); }},
    {"IntoAnEmptyTree", [](std::mt19937&) { return std::vector<tTreeRow>(); },
     [](std::mt19937&, int batch) { return wordRows(1 + 700 * unsigned(batch), 700, 3); }},
    // Random keys: runs of one, runs before a leaf's first entry and after
    // the tree's last, long shared stems.
    {"RandomKeys", [](std::mt19937& rng) { return randomRows(rng, 2000); },
     [](std::mt19937& rng, int) { return randomRows(rng, 1500); }},
    // Entries present are passed over, also inside a run.
    {"EntriesPresentAmongNewOnes", [](std::mt19937&) { return wordRows(1, 2000, 2); },
     [](std::mt19937&, int batch) { return wordRows(1500 + 400 * unsigned(batch), 1000, 2); }},
    // A commit of an integer index into a small tree: several entries to a
    // leaf, between its entries, filling and splitting it.
    {"IntegerKeysIntoASmallTree", [](std::mt19937&) { return integerRows(11, 1, 400, 1u << 20); },
     [](std::mt19937&, int batch) { return integerRows(12 + unsigned(batch), 401 + 1000 * unsigned(batch), 1000, 1u << 20); }},
    // The same into a larger tree: some batches bring one entry to most
    // leaves, others a few.
    {"IntegerKeysIntoALargerTree", [](std::mt19937&) { return integerRows(21, 1, 12000, 1u << 24); },
     [](std::mt19937&, int batch) {
       return integerRows(22 + unsigned(batch), 12001 + 2000 * unsigned(batch), batch % 2 ? 150 : 2000, 1u << 24);
     }},
    // Every key of the batch in the tree already but some, also where they
    // follow one another in one leaf.
    {"IntegerKeysMostlyPresent", [](std::mt19937&) { return integerRows(31, 1, 3000, 5000); },
     [](std::mt19937&, int batch) {
       std::vector<tTreeRow> rows = integerRows(31, 1, 3000, 5000);
       rows.resize(size_t(1000 + 500 * batch));
       for (const tTreeRow& row : integerRows(32 + unsigned(batch), 3001 + 100 * unsigned(batch), 100, 5000)) {
         rows.push_back(row);
       }
       return rows;
     }},
    // A batch of one entry in the middle, a batch below the tree's first
    // entry, one above its last, and one at both ends.
    {"BatchesOfOneAndAtBothEnds", [](std::mt19937&) { return shiftedRows(integerRows(41, 1, 2000, 1u << 16), 1u << 12); },
     [](std::mt19937&, int batch) {
       const unsigned id = 5000 + 1000 * unsigned(batch);
       if (batch == 0) return std::vector<tTreeRow>{{u32Bytes(swap32(30000)), id}};
       if (batch == 1) return integerRows(42, id, 300, 1u << 12);
       if (batch == 2) return shiftedRows(integerRows(43, id, 300, 1u << 12), 1u << 17);
       std::vector<tTreeRow> rows = integerRows(44, id, 600, 1u << 12);
       for (size_t i = 1; i < rows.size(); i += 2) rows[i] = shiftedRows({rows[i]}, 1u << 17)[0];
       return rows;
     }},
    // Long keys, a few to a leaf: a batch's entries fill their leaves, and
    // those that do not fit split them.
    {"LongKeysThatFillTheirLeaves", [](std::mt19937& rng) { return longRows(rng, 600); },
     [](std::mt19937& rng, int) { return longRows(rng, 400); }},
    // A long text's suffixes into a tree of three levels and more: one or
    // two to a leaf, each batch's next leaf reached from the last one's
    // path, climbing as far as the leaves' bounds require, across the
    // splits the batch makes.
    {"SuffixesOfALongTextInADeepTree",
     [](std::mt19937& rng) {
       std::vector<tTreeRow> rows;
       for (unsigned id = 1; id <= 3; ++id) {
         for (tTreeRow& row : suffixRows(rng, 2000, id)) rows.push_back(std::move(row));
       }
       return rows;
     },
     [](std::mt19937& rng, int batch) { return suffixRows(rng, 700, 10 + unsigned(batch)); }, nullptr, 3},
    // One key's records over many leaves, the batch's between them: the
    // bounds of leaves and inner entries differ by record ID alone.
    {"OneKeysRecordsAcrossLeaves",
     [](std::mt19937&) {
       std::vector<tTreeRow> rows;
       for (unsigned id = 2; id <= 12000; id += 2) rows.push_back({"one key of many records", id});
       return rows;
     },
     [](std::mt19937& rng, int batch) {
       std::vector<tTreeRow> rows;
       for (unsigned id = 1 + 2 * (rng() % 40); id < 12000; id += 2 * (3 + unsigned(batch))) {
         rows.push_back({"one key of many records", id});
       }
       rows.push_back({"one key of many records", 20000 + unsigned(batch)});
       return rows;
     }},
    // Entries deleted between the batches (leaves emptied and gone,
    // separators of entries no longer there), some added back with new
    // ones.
    {"DeletesBetweenBatches", [](std::mt19937& rng) { return longRows(rng, 3000); },
     [](std::mt19937& rng, int) { return longRows(rng, 300); },
     [](const std::vector<tTreeRow>& present, std::mt19937& rng) { return everyOther(present, rng, 3); }, 3},
};

// The parameter: the case of kAscendingCases times two, plus 1 for byte
// offsets.
class BTreeAscendingTest : public BTreeModelTest {
 protected:
  int nodeNumbers() const { return GetParam() % 2 ? 0 : 1; }
  const tAscendingCase& ascendingCase() const { return kAscendingCases[GetParam() / 2]; }
};

// Each batch leaves the tree the model's entries with the tree walker's
// invariants, every entry found at its position (also through the leaves'
// directories, which the lookups before the batch made), and the pages
// byte for byte as a second tree in the same catalog has them that takes
// the same entries one by one, in the batch's order; another process
// reads the same entries from the closed catalog.
TEST_P(BTreeAscendingTest, BatchesAgreeWithAnOrderedModel) {
  const tAscendingCase& c = ascendingCase();
  makeTree(nodeNumbers());
  auto single = std::make_unique<TreeFile>(nodeNumbers());
  int singleLf = 0;
  ASSERT_EQ(1, single->create(manager, &singleLf));
  const auto addSingly = [&](const tTreeRow& row) {
    ASSERT_EQ(1, dbtAddBTreeEntry(&single->tree, bytesOf(row.first), unsigned(row.first.size()), int(row.second),
                                  nullptr, nullptr));
  };
  std::mt19937 rng(515);
  for (const tTreeRow& row : c.before(rng)) {
    addChecked(row.first, row.second);
    addSingly(row);
  }
  std::vector<tTreeRow> deleted;
  for (int batch = 0; batch < 4 && !HasFailure(); ++batch) {
    if (c.deletes) {
      deleted = c.deletes(model.rows(), rng);
      for (const tTreeRow& row : deleted) {
        deleteChecked(row.first, row.second);
        ASSERT_EQ(1, dbtDeleteBTreeEntry(&single->tree, bytesOf(row.first), unsigned(row.first.size()), int(row.second),
                                         nullptr, nullptr));
      }
    }
    checkEveryEntryFound();
    std::vector<tTreeRow> rows = c.batch(rng, batch);
    for (const tTreeRow& row : everyOther(deleted, rng, 2)) rows.push_back(row);
    const std::vector<tKVStr> kvs = ascendingBatch(rows);
    ASSERT_EQ(1, dbtAddAscendingEntries(tree(), kvs.data(), kvs.size())) << takeError();
    for (const tTreeRow& row : ascendingRows(rows)) addSingly(row);
    for (const tTreeRow& row : rows) model.insert(TreeModel::rowOf(row.first, row.second));
    checkAll(rng);
    checkEveryEntryFound();
    EXPECT_EQ(pagesDigest(single->tree.logicalFile), pagesDigest()) << "batch " << batch;
  }
  EXPECT_GE(levels, c.leastLevels);
  single.reset();
  // The probe reads trees of node numbers.
  if (!nodeNumbers() || HasFailure()) return;
  const int number = lf;
  closeCatalog();
  std::string output;
  EXPECT_EQ(0, runProbe({"btree-list", catalog, std::to_string(number)}, &output));
  EXPECT_TRUE(probeListing(model.rows()) == output) << "the listing of " << model.size() << " entries differs";
}

// A batch out of order or with a repeat is refused before it changes the
// tree.
TEST_P(BTreeModelTest, ABatchThatDoesNotAscendIsRefusedWhole) {
  makeTree(GetParam());
  for (const tTreeRow& row : wordRows(1, 200, 2)) addChecked(row.first, row.second);
  std::vector<tKVStr> kvs = ascendingBatch(wordRows(500, 50, 2));
  for (const bool repeat : {false, true}) {
    std::vector<tKVStr> spoiled = kvs;
    if (repeat) {
      spoiled[30] = spoiled[29];
    } else {
      std::swap(spoiled[10], spoiled[40]);
    }
    EXPECT_EQ(0, dbtAddAscendingEntries(tree(), spoiled.data(), spoiled.size()));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
    std::mt19937 rng(9);
    checkAll(rng);
  }
}

INSTANTIATE_TEST_SUITE_P(ReferenceForms, BTreeModelTest, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param ? "NodeNumbers" : "ByteOffsets";
                         });
INSTANTIATE_TEST_SUITE_P(Cases, BTreeAscendingTest, testing::Range(0, int(2 * std::size(kAscendingCases))),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kAscendingCases[info.param / 2].name) +
                                  (info.param % 2 ? "ByteOffsets" : "NodeNumbers");
                         });

// ---- Orders of adds

// A 96-byte key that ascends with n and shares little with its neighbours.
std::string ascendingKey(unsigned n) {
  std::mt19937 rng(n);
  std::string key = u32Bytes(swap32(n));
  while (key.size() < kMaxKey) key.push_back(char(rng()));
  return key;
}

struct tAddOrderCase {
  const char* name;
  std::function<std::vector<tTreeRow>(std::mt19937&)> rows;
  unsigned minLevels;
  // The digest of the file's pages after the adds, with node numbers and
  // with byte offsets, as the adds stored them when these were taken.
  unsigned long long digests[2];
};

const tAddOrderCase kAddOrderCases[] = {
    // Long shared stems, repeats, inner nodes of a few entries that split.
    {"RandomKeysWithLongStems",
     [](std::mt19937& rng) { return randomRows(rng, 5000); },
     3,
     {10052638060830983700ull, 10326391111022941074ull}},
    // Each entry the tree's new first: the separators above change on
    // every level, and the leftmost nodes split.
    {"DescendingKeys",
     [](std::mt19937&) {
       std::vector<tTreeRow> rows;
       for (unsigned n = 3000; n > 0; --n) rows.push_back({ascendingKey(n).substr(0, 60), n});
       return rows;
     },
     3,
     {9024429271412454546ull, 7471028799774298420ull}},
    // Each entry after the tree's last: the rightmost nodes keep theirs.
    {"AscendingLongKeys",
     [](std::mt19937&) {
       std::vector<tTreeRow> rows;
       for (unsigned n = 0; n < 2500; ++n) rows.push_back({ascendingKey(n), n});
       return rows;
     },
     3,
     {8700285850705474749ull, 18369998976594750245ull}},
    // A word index's runs of one key in record order, between other keys.
    {"RunsOfOneKeyAmongOthers",
     [](std::mt19937&) { return wordRows(1, 2500, 3); },
     2,
     {2825719169879848347ull, 152349995954873316ull}},
    // An integer index's keys: four bytes at random, records in order.
    {"IntegerKeysAtRandom",
     [](std::mt19937& rng) {
       std::vector<tTreeRow> rows;
       for (unsigned id = 1; id <= 6000; ++id) rows.push_back({u32Bytes(swap32(unsigned(rng()) % 50000)), id});
       return rows;
     },
     2,
     {6966589496396582648ull, 1925465488978708407ull}},
    // A few keys, each with record IDs at random: an entry that lands
    // inside its key's run splits its leaf at its own place, and the new
    // entry goes to the end of the node that stays.
    {"FewKeysWithRecordsAtRandom",
     [](std::mt19937& rng) {
       std::vector<tTreeRow> rows;
       for (unsigned i = 0; i < 6000; ++i) {
         rows.push_back({"stem-" + std::to_string(rng() % 4), 1 + unsigned(rng() % 1000000)});
       }
       return rows;
     },
     2,
     {2134351968629283227ull, 15965975540312946565ull}},
    // Integer keys, each the tree's new first and then at random: inner
    // entries renamed in place and added after a split child, in nodes
    // whose descents find the child by a search over every entry.
    {"IntegerKeysDescendingThenAtRandom",
     [](std::mt19937& rng) {
       std::vector<tTreeRow> rows;
       for (unsigned n = 4000; n > 0; --n) rows.push_back({u32Bytes(swap32(16 * n)), n});
       for (unsigned id = 4001; id <= 16000; ++id) rows.push_back({u32Bytes(swap32(unsigned(rng()) % 64000)), id});
       return rows;
     },
     2,
     {14482187676144237015ull, 5864594948328554309ull}},
    // A record file's IDs, each after the tree's last: the last leaf's
    // directory follows its end.
    {"AscendingIntegerKeys",
     [](std::mt19937&) {
       std::vector<tTreeRow> rows;
       for (unsigned id = 1; id <= 12000; ++id) rows.push_back({u32Bytes(swap32(id)), id});
       return rows;
     },
     2,
     {3264963831767372493ull, 5643884311346768203ull}},
};

// The parameter: the case of kAddOrderCases times two, plus 1 for byte
// offsets.
class BTreeAddOrderTest : public BTreeModelTest {
 protected:
  int nodeNumbers() const { return GetParam() % 2 ? 0 : 1; }
  const tAddOrderCase& addCase() const { return kAddOrderCases[GetParam() / 2]; }
};

// Adds alone, in the orders that make nodes split in each way: every
// position agrees with the model, the tree keeps its invariants, the pages
// hold the bytes they held when the digests were taken, and another
// process reads the same entries from the closed catalog.
TEST_P(BTreeAddOrderTest, AddsAgreeWithAnOrderedModelAndStoreTheSameBytes) {
  const tAddOrderCase& c = addCase();
  makeTree(nodeNumbers());
  std::mt19937 rng(1789);
  const std::vector<tTreeRow> rows = c.rows(rng);
  for (size_t i = 0; i < rows.size() && !HasFailure(); ++i) {
    addChecked(rows[i].first, rows[i].second);
    if (i % 2000 == 1999) checkAll(rng);
  }
  checkAll(rng);
  EXPECT_GE(levels, c.minLevels);
  EXPECT_EQ(c.digests[nodeNumbers() ? 0 : 1], pagesDigest());
  // The probe reads trees of node numbers.
  if (!nodeNumbers()) return;
  const int number = lf;
  closeCatalog();
  std::string output;
  EXPECT_EQ(0, runProbe({"btree-list", catalog, std::to_string(number)}, &output));
  EXPECT_TRUE(probeListing(model.rows()) == output) << "the listing of " << model.size() << " entries differs";
}

INSTANTIATE_TEST_SUITE_P(Cases, BTreeAddOrderTest, testing::Range(0, int(2 * std::size(kAddOrderCases))),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kAddOrderCases[info.param / 2].name) +
                                  (info.param % 2 ? "ByteOffsets" : "NodeNumbers");
                         });

// ---- Format and ordering

TEST_F(BTreeTest, EntriesAreStoredFrontCompressedInTheirNode) {
  makeTree();
  add("ab", 1);
  add("ac", 2);
  const std::string node = readBack(logical(), nodeOffset(*tree(), tree()->rootNode), 32);
  EXPECT_EQ(std::string("\x00\x06"
                        "ab\x00\x00\x00\x01"
                        "\x01\x05"
                        "c\x00\x00\x00\x02",
                        15),
            node.substr(16, 15));
  EXPECT_EQ(u16Bytes(31) + u16Bytes(0), node.substr(12, 4)) << "used 31, a leaf";
}

struct tOrderCase {
  const char* name;
  std::vector<tTreeRow> added;
  std::vector<tTreeRow> order;
};

// Keys are compared and their shared bytes counted several bytes at a
// time: at every length and at every place of the first differing byte,
// with bytes that differ in their high bit or their low bit, the order is
// memcmp's and the shared bytes are those before that place.
TEST(BTreeKeyBytesTest, ComparisonsAndSharedBytesAgreeWithTheBytesAtEveryLengthAndPlace) {
  const std::pair<unsigned char, unsigned char> kPairs[] = {{0x00, 0xFF}, {0x7F, 0x80}, {0x01, 0x02}};
  for (unsigned length = 0; length <= 40; ++length) {
    std::vector<unsigned char> a(length), b(length);
    for (unsigned i = 0; i < length; ++i) a[i] = b[i] = (unsigned char)(i * 37 + 11);
    EXPECT_EQ(0, compareBytes(a.data(), b.data(), length));
    EXPECT_EQ(length, commonPrefixFrom(a.data(), b.data(), 0, length));
    for (unsigned at = 0; at < length; ++at) {
      for (const auto& [low, high] : kPairs) {
        std::vector<unsigned char> x = a, y = a;
        x[at] = low;
        y[at] = high;
        const int expected = memcmp(x.data(), y.data(), length) < 0 ? -1 : 1;
        EXPECT_EQ(expected, compareBytes(x.data(), y.data(), length)) << length << " bytes, differing at " << at;
        EXPECT_EQ(-expected, compareBytes(y.data(), x.data(), length)) << length << " bytes, differing at " << at;
        EXPECT_EQ(at, commonPrefixFrom(x.data(), y.data(), 0, length)) << length << " bytes, differing at " << at;
        EXPECT_EQ(at, commonPrefixFrom(x.data(), y.data(), at / 2, length)) << length << " bytes, differing at " << at;
        EXPECT_EQ(at, commonPrefixFrom(x.data(), y.data(), 0, at)) << "a limit at the difference";
      }
    }
  }
}

TEST_F(BTreeTest, EntriesOrderByKeyBytesThenUnsignedRecordID) {
  const std::string a96(96, 'a');
  const tOrderCase cases[] = {
      {"record IDs compare unsigned", {{"k", 0x80000000}, {"k", 1}}, {{"k", 1}, {"k", 0x80000000}}},
      {"a key that is a prefix of another sorts first",
       {{"abc", 0}, {"ab", 0xFFFFFFFF}},
       {{"ab", 0xFFFFFFFF}, {"abc", 0}}},
      {"one key with two IDs gives adjacent entries",
       {{"m", 7}, {"z", 1}, {"m", 3}, {"a", 9}},
       {{"a", 9}, {"m", 3}, {"m", 7}, {"z", 1}}},
      {"key bytes compare unsigned", {{"\xff", 1}, {"\x7f", 1}, {"", 1}}, {{"", 1}, {"\x7f", 1}, {"\xff", 1}}},
      {"keys beyond 96 bytes are cut", {{a96 + "x", 1}, {a96 + "y", 1}, {a96, 2}}, {{a96, 1}, {a96, 2}}},
  };
  makeTree();
  for (const tOrderCase& c : cases) {
    for (const tTreeRow& row : c.added) add(row.first, row.second);
    EXPECT_EQ(c.order, rows()) << c.name;
    for (size_t i = 0; i < c.order.size(); ++i) ASSERT_EQ(1, dbtDeleteIndEntry(tree(), 0)) << c.name;
  }
}

TEST_F(BTreeTest, AddingAnEntryTwiceKeepsOneAndSaysItExisted) {
  makeTree();
  int existed = -1;
  EXPECT_EQ(0, add("key", 5, &existed));
  EXPECT_EQ(0, existed);
  add("kex", 5);
  EXPECT_EQ(1, add("key", 5, &existed));
  EXPECT_EQ(1, existed);
  EXPECT_EQ(2u, dbtGetEntryCount(tree()));
  int found = -1, position = -2;
  ASSERT_EQ(1, dbtDeleteBTreeEntry(tree(), bytesOf("key"), 3, 6, &found, &position));
  EXPECT_EQ(0, found);
  EXPECT_EQ(-1, position);
}

TEST_F(BTreeTest, FindsOnEmptyAndBoundaryKeys) {
  makeTree();
  tBTreeEntry untouched = {};
  untouched.value = 77;
  int exact = -1, position = -2;
  EXPECT_EQ(1, dbtFindGreaterEqual(tree(), bytesOf("m"), 1, &exact, &position, &untouched));
  EXPECT_EQ(0, position);
  EXPECT_EQ(0, exact);
  EXPECT_EQ(1, dbtFindLessEqual(tree(), bytesOf("m"), 1, &exact, &position, &untouched));
  EXPECT_EQ(0, position);
  EXPECT_EQ(77, untouched.value);
  int found = -1;
  EXPECT_EQ(1, dbtDeleteBTreeEntry(tree(), bytesOf("m"), 1, 1, &found, &position));
  EXPECT_EQ(0, found);

  add("b", 1);
  add("d", 2);
  EXPECT_EQ(1, dbtFindLessEqual(tree(), bytesOf("a"), 1, &exact, &position, &untouched));
  EXPECT_EQ(-1, position);
  EXPECT_EQ(77, untouched.value) << "no entry to hand out";
  EXPECT_EQ(1, dbtFindGreaterEqual(tree(), bytesOf("e"), 1, &exact, &position, &untouched));
  EXPECT_EQ(2, position);
  EXPECT_EQ(0, exact);
  EXPECT_EQ(1, dbtFindGreaterEqual(tree(), bytesOf("d"), 1, nullptr, nullptr, nullptr));

  tBTreeEntry entry = {};
  EXPECT_EQ(0, dbtGetIndEntry(tree(), 2, &entry));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, dbtGetIndEntry(tree(), -1, &entry));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, dbtDeleteIndEntry(tree(), 2));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(48, dbtGetMaxKeyLength(tree()));
  EXPECT_EQ(1, dbtCheckConsistency(tree()));
}

// A run inside one leaf is found in one descent; one that spans leaves, or
// ends at a leaf's end, through the less-or-equal find; keys between,
// below and above the runs find empty runs at their place.
TEST_P(BTreeModelTest, EqualRunsWithinAndAcrossLeaves) {
  makeTree(GetParam());
  const std::string stem(60, 'k');
  for (unsigned id = 0; id < 600; ++id) addChecked(stem + "run", id * 7);
  for (unsigned i = 0; i < 300; ++i) addChecked(stem + "single" + std::to_string(i), i);
  for (unsigned id = 0; id < 3; ++id) addChecked(stem + "short", 0xFFFFFFFF - id);
  ASSERT_EQ("", walkTree(*tree()).fault);
  ASSERT_GT(walkTree(*tree()).levels, 1u) << "the long run must span leaves";
  for (const std::string& key : {stem + "run", stem + "short", stem + "single7", stem + "single299", stem + "a",
                                 stem + "runs", stem + "zzz", std::string(), stem})
    checkFinds(key);
}

TEST_F(BTreeTest, CharacterKeysAreBigEndianPairsOfAtMost48Characters) {
  makeTree();
  const unsigned short text[] = {0x0061, 0x4E2D};
  int existed = -1, position = -1;
  ASSERT_EQ(1, dbtAddBTreeEntryCharPtr(tree(), text, 2, 9, &existed, &position));
  std::vector<unsigned short> longText(50, 0x0102);
  ASSERT_EQ(1, dbtAddBTreeEntryCharPtr(tree(), longText.data(), 50, 9, &existed, &position));
  std::string pairs;
  for (int i = 0; i < 48; ++i) pairs += "\x01\x02";
  EXPECT_EQ((std::vector<tTreeRow>{{std::string("\x00"
                                                "a"
                                                "\x4e\x2d",
                                                4),
                                    9},
                                   {pairs, 9}}),
            rows());
}

// ---- Node directories

// Searches remember where in a node's front-compressed entries to begin
// (node directories, kept beside the cached page); a write of the page's
// bytes that the tree did not make takes them with it, and the next
// searches read the node as it is now.
TEST_F(BTreeTest, NodesWrittenBehindTheTreesBackAreSearchedAsTheyAreNow) {
  makeTree();
  std::vector<std::string> keys;
  for (unsigned i = 0; i < 500; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "key-%04u", i);
    keys.push_back(key);
    add(key, 7);
  }
  ASSERT_EQ(2u, walkTree(*tree()).levels);
  int position = -1;
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(1, dbtFindBTreeEntry(tree(), bytesOf(keys[i]), unsigned(keys[i].size()), 7, &position));
      ASSERT_EQ(int(i), position);
    }
  }
  // The leftmost leaf: the child of the root's first entry.
  const unsigned leaf = u32At(readBack(logical(), nodeOffset(*tree(), tree()->rootNode), 32), 20);
  const unsigned long long at = nodeOffset(*tree(), leaf);
  const unsigned page = unsigned(at / 32768);
  const auto sidecarOf = [&](unsigned n) {
    CCachePage* cached = nullptr;
    EXPECT_EQ(kcomSuccess, logical()->getPage(n, kPageAccessRead, &cached));
    CPageSidecar* const sidecar = cached ? cached->getSidecar() : nullptr;
    if (cached) cached->Release();
    return sidecar;
  };
  ASSERT_NE(nullptr, sidecarOf(page)) << "the searches left directories of the page's nodes";

  // Entry 40 of the leaf ("key-0040", record ID 7) gets record ID 8: its
  // last stored byte.
  const std::string node = readBack(logical(), at, 2048);
  unsigned offset = 16;
  for (int i = 0; i < 40; ++i) offset += 2 + (unsigned char)node[offset + 1];
  offset += 2 + (unsigned char)node[offset + 1] - 1;
  ASSERT_EQ('\x07', node[offset]);
  poke(at + offset, "\x08");
  EXPECT_EQ(nullptr, sidecarOf(page));
  EXPECT_EQ(0, dbtFindBTreeEntry(tree(), bytesOf(keys[40]), 8, 7, &position));
  ASSERT_EQ(1, dbtFindBTreeEntry(tree(), bytesOf(keys[40]), 8, 8, &position));
  EXPECT_EQ(40, position);
  tBTreeEntry entry = {};
  ASSERT_EQ(1, dbtGetIndEntry(tree(), 40, &entry));
  EXPECT_EQ(8, entry.value);
}

// ---- Growing, shrinking and the free list

// ---- Where nodes split

class BTreeSplitTest : public BTreeTest {
 protected:
  // The tree nodes that the entries take when added in the order given, in
  // a tree of their own.
  unsigned nodesFor(const std::vector<tTreeRow>& rows) {
    makeTree(1, 1);
    for (const auto& [key, id] : rows) add(key, id);
    const tTreeShape shape = walkTree(*tree());
    EXPECT_EQ("", shape.fault);
    std::vector<tTreeRow> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, shape.rows);
    closeCatalog();
    return shape.treeNodes;
  }
  static std::vector<tTreeRow> shuffled(std::vector<tTreeRow> rows) {
    std::shuffle(rows.begin(), rows.end(), std::mt19937(31));
    return rows;
  }
};

// A node split at its middle leaves both halves to fill, which random
// additions do; entries that come in ascending order never come back to the
// left half, so there a node keeps its entries and the new one starts the
// next node: added in order, the entries take fewer nodes than at random
// (where splitting at the middle every time they would take more).
TEST_F(BTreeSplitTest, EntriesAddedInKeyOrderFillTheirNodes) {
  std::vector<tTreeRow> ascending;
  for (unsigned i = 0; i < 6000; ++i) ascending.push_back({ascendingKey(i).substr(0, 12), i});
  const unsigned inOrder = nodesFor(ascending), atRandom = nodesFor(shuffled(ascending));
  EXPECT_LT(inOrder * 10, atRandom * 8) << inOrder << " nodes in order, " << atRandom << " at random";
}

// A word index receives each word's new records after the word's earlier
// ones, in the middle of the tree: such a run continues in a node of its
// own, and the entries of the other keys keep theirs.
TEST_F(BTreeSplitTest, RunsOfOneKeyAddedInRecordOrderFillTheirNodes) {
  std::vector<tTreeRow> inRecordOrder;
  for (unsigned id = 1; id <= 4000; ++id) {
    for (const char* word : {"cedar", "fjord", "moss"}) inRecordOrder.push_back({word, id * 3});
  }
  const unsigned inOrder = nodesFor(inRecordOrder), atRandom = nodesFor(shuffled(inRecordOrder));
  EXPECT_LT(inOrder * 10, atRandom * 8) << inOrder << " nodes in record order, " << atRandom << " at random";
}

TEST_F(BTreeTest, DeletingEveryEntryOfADeepTreeFreesEveryNodeAndTheFileKeepsItsSize) {
  makeTree();
  unsigned count = 0;
  while (walkTree(*tree()).levels < 3) {
    for (unsigned i = 0; i < 100; ++i, ++count) EXPECT_EQ(int(count), add(ascendingKey(count), count));
    ASSERT_EQ("", walkTree(*tree()).fault);
  }
  const unsigned grown = pages();
  std::vector<unsigned> levels;
  for (unsigned i = 0; i < count; ++i) {
    int found = -1, position = -2;
    ASSERT_EQ(1, dbtDeleteBTreeEntry(tree(), bytesOf(ascendingKey(i)), kMaxKey, int(i), &found, &position));
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, position);
    if (i % 50 == 0 || count - i < 30) {
      const tTreeShape shape = walkTree(*tree());
      ASSERT_EQ("", shape.fault) << "after " << i + 1 << " deletions";
      levels.push_back(shape.levels);
    }
  }
  EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend()));
  EXPECT_GE(levels.front(), 3u);
  EXPECT_NE(levels.end(), std::find(levels.begin(), levels.end(), 1u)) << "the root gave way to its only child";
  EXPECT_EQ(0u, tree()->rootNode);
  EXPECT_EQ(0u, tree()->entryCount);
  const tTreeShape empty = walkTree(*tree());
  EXPECT_EQ("", empty.fault);
  EXPECT_EQ(grown * 16 - 1, empty.freeNodes);
  EXPECT_EQ(grown, pages());

  for (unsigned i = 0; i < count; ++i) add(ascendingKey(i), i);
  EXPECT_EQ(grown, pages()) << "the freed nodes serve again";
  EXPECT_EQ("", walkTree(*tree()).fault);
}

TEST_F(BTreeTest, AFileThatCannotGrowLeavesTheTreeAsItWas) {
  makeTree();
  std::mt19937 rng(49);
  std::set<tTreeRow> held;
  auto randomRow = [&rng] {
    std::string key;
    while (key.size() < 80) key.push_back(char(rng()));
    return tTreeRow(key, unsigned(rng()));
  };
  for (int i = 0; i < 50; ++i) {
    const tTreeRow row = randomRow();
    add(row.first, row.second);
    held.insert(row);
  }
  faults->diskSpace = 0;
  bool failed = false;
  for (int i = 0; i < 5000 && !failed; ++i) {
    const tTreeRow row = randomRow();
    const unsigned before = pages();
    int existed = -1, position = -1;
    if (dbtAddBTreeEntry(tree(), bytesOf(row.first), 80, int(row.second), &existed, &position)) {
      held.insert(row);
      continue;
    }
    failed = true;
    const unsigned error = takeError();
    EXPECT_NE(8003u, error) << "a failure before the change, not damage";
    EXPECT_EQ(before, pages());
    EXPECT_EQ(std::vector<tTreeRow>(held.begin(), held.end()), rows());
    const tTreeShape shape = walkTree(*tree());
    EXPECT_EQ("", shape.fault);
    faults->diskSpace = -1;
    add(row.first, row.second);
    held.insert(row);
  }
  ASSERT_TRUE(failed) << "the file had to grow";
  EXPECT_EQ(std::vector<tTreeRow>(held.begin(), held.end()), rows());
}

TEST_F(BTreeTest, InAFileThatCannotGrowEveryChangeCompletesOrLeavesTheTreeAsItWas) {
  makeTree();
  // The catalog's free pages go to another logical file, so that the
  // tree's first page is all it has.
  tLogicalFile filler = newLogicalFile(*file);
  faults->diskSpace = 0;
  for (unsigned n = 1; n < 100000 && filler->setSize(n) == kcomSuccess; ++n) {
  }
  takeError();
  std::mt19937 rng(4901);
  TreeModel model;
  int failures = 0;
  for (int step = 0; step < 3000; ++step) {
    std::string key(40 + rng() % 60, '\0');
    for (char& c : key) c = char("\x10\x20\x30\xf0"[rng() % 4]);
    tTreeRow row = TreeModel::rowOf(key, unsigned(rng() % 5));
    int flag = 0, position = 0, ok;
    if (model.size() && rng() % 100 < 15) {
      row = model.at(int(rng() % unsigned(model.size())));
      ok = dbtDeleteBTreeEntry(tree(), bytesOf(row.first), unsigned(row.first.size()), int(row.second), &flag,
                               &position);
      if (ok) model.erase(row);
    } else {
      ok = dbtAddBTreeEntry(tree(), bytesOf(row.first), unsigned(row.first.size()), int(row.second), &flag, &position);
      if (ok) model.insert(row);
    }
    if (ok) continue;
    const unsigned error = takeError();
    ASSERT_TRUE(error != 8003 && error != 8067) << "step " << step;
    ASSERT_EQ(unsigned(model.size()), dbtGetEntryCount(tree()));
    if (++failures % 20 == 1) {
      const tTreeShape shape = walkTree(*tree());
      ASSERT_EQ("", shape.fault) << "step " << step;
      ASSERT_EQ(model.rows(), shape.rows) << "step " << step;
    }
  }
  EXPECT_GT(failures, 100);
  EXPECT_EQ(1u, pages());
  const tTreeShape shape = walkTree(*tree());
  EXPECT_EQ("", shape.fault);
  EXPECT_EQ(model.rows(), shape.rows);
  EXPECT_EQ(model.rows(), rows());
}

// ---- Page conversions and a second process

class BTreeFilledTest : public BTreeTest {
 protected:
  // A two-level tree of 400 random entries, also kept in `held`.
  void fill(int nodeNumbers = 1, int inTempFile = 0) {
    makeTree(nodeNumbers, inTempFile);
    std::mt19937 rng(6101);
    for (int i = 0; i < 400; ++i) {
      std::string key(size_t(rng() % 60), '\0');
      for (char& c : key) c = char(rng());
      const unsigned id = unsigned(rng());
      add(key, id);
      held.insert({key, id});
    }
    ASSERT_EQ(2u, walkTree(*tree()).levels);
  }
  std::string page(unsigned n) { return readBack(logical(), 32768ull * n, 32768); }

  std::set<tTreeRow> held;
};

TEST_F(BTreeFilledTest, SwappingAPageToFileOrderAndBackGivesItBackUnchanged) {
  fill();
  const unsigned root = tree()->rootNode;
  for (unsigned n = 0; n < pages(); ++n) {
    const std::string original = page(n);
    std::string converted = original;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(converted.data());
    ASSERT_EQ(1, dbtSwapPage(tree(), bytes, 32768, int(n), kSwapHostToDisk));
    EXPECT_NE(original, converted);
    if (n == 0) {
      EXPECT_EQ(swap32(tree()->entryCount), u32At(converted, 0));
    }
    if (root / 16 == n) {
      const size_t at = (root % 16) * 2048;
      EXPECT_EQ(swap32(u32At(original, at + 16)), u32At(converted, at + 16)) << "the root's first count";
      EXPECT_EQ(swap32(u32At(original, at + 20)), u32At(converted, at + 20)) << "the root's first child";
    }
    ASSERT_EQ(1, dbtSwapPage(tree(), bytes, 32768, int(n), kSwapDiskToHost));
    EXPECT_EQ(original, converted) << "page " << n;
  }
}

TEST_F(BTreeFilledTest, PagesConvertedToByteOffsetsServeAsAByteOffsetTreeAndConvertBack) {
  fill();
  const unsigned count = pages();
  tLogicalFile copy = newLogicalFile(*file);
  dbtBTree5Rec asOffsets = {copy, nullptr, 0, 0, 0, 0, 1};
  for (unsigned n = 0; n < count; ++n) {
    const std::string original = page(n);
    std::string converted = original;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(converted.data());
    ASSERT_EQ(1, dbtConvertPageFromDifferentFileSize(&asOffsets, bytes, 32768, int(n)));
    if (n == 0) {
      EXPECT_EQ(tree()->rootNode * 2048, u32At(converted, 4));
    }
    ASSERT_EQ(kcomSuccess, copy->writeBytes(bytes, 32768ull * n, 32768));
    std::string back = converted;
    ASSERT_EQ(
        1, dbtConvertPageFromDifferentFileSize(tree(), reinterpret_cast<unsigned char*>(back.data()), 32768, int(n)));
    EXPECT_EQ(original, back) << "page " << n;
  }
  ASSERT_EQ(1, dbtInitialRead(&asOffsets, 0));
  EXPECT_EQ(held.size(), dbtGetEntryCount(&asOffsets));
  const tTreeShape shape = walkTree(asOffsets);
  EXPECT_EQ("", shape.fault);
  EXPECT_EQ(std::vector<tTreeRow>(held.begin(), held.end()), shape.rows);
}

TEST_F(BTreeFilledTest, AnotherProcessFindsTheSameEntriesInTheClosedCatalog) {
  fill();
  const int number = lf;
  closeCatalog();
  std::string output;
  EXPECT_EQ(0, runProbe({"btree-list", catalog, std::to_string(number)}, &output));
  EXPECT_EQ(probeListing(std::vector<tTreeRow>(held.begin(), held.end())), output);
}

// ---- Damage

struct tDamageCase {
  const char* name;
  int nodeNumbers;
  // Where in the root node the bytes go: its used field, or its first
  // entry's child or prefix length.
  unsigned offset;
  // The bytes, given the root's reference.
  std::string (*bytes)(unsigned root);
};

const tDamageCase kDamageCases[] = {
    {"UsedBeyondTheNode", 1, 12, [](unsigned) { return u16Bytes(2049); }},
    {"UsedBelowTheNodeHeader", 1, 12, [](unsigned) { return u16Bytes(8); }},
    {"PrefixBeyondTheRunningKey", 1, 24, [](unsigned) { return std::string("\x05"); }},
    {"ChildPastTheFileEnd", 1, 20, [](unsigned) { return u32Bytes(16 * 5000); }},
    {"DescentDeeperThan52Levels", 1, 20, [](unsigned root) { return u32Bytes(root); }},
    {"ByteOffsetOffTheNodeGrid", 0, 20, [](unsigned root) { return u32Bytes(root + 4); }},
    {"ByteOffsetDescentDeeperThan52Levels", 0, 20, [](unsigned root) { return u32Bytes(root); }},
};

class BTreeDamageTest : public BTreeFilledTest, public testing::WithParamInterface<std::tuple<tDamageCase, int>> {};

TEST_P(BTreeDamageTest, ADamagedTreeGivesAnErrorForEveryOperation) {
  const tDamageCase& damage = std::get<0>(GetParam());
  const int inTempFile = std::get<1>(GetParam());
  fill(damage.nodeNumbers, inTempFile);
  const unsigned root = tree()->rootNode;
  poke(nodeOffset(*tree(), root) + damage.offset, damage.bytes(root));
  const unsigned expected = inTempFile ? 8067 : 8003;
  tBTreeEntry entry = {};
  int exact = 0, position = 0, flag = 0;
  EXPECT_EQ(0, dbtFindGreaterEqual(tree(), bytesOf(""), 0, &exact, &position, &entry));
  EXPECT_EQ(expected, takeError()) << "find greater or equal";
  EXPECT_EQ(0, dbtFindLessEqual(tree(), bytesOf(""), 0, &exact, &position, &entry));
  EXPECT_EQ(expected, takeError()) << "find less or equal";
  int last = 0;
  EXPECT_EQ(0, dbtFindEqualRun(tree(), bytesOf(""), 0, &position, &last, &entry));
  EXPECT_EQ(expected, takeError()) << "equal run";
  EXPECT_EQ(0, dbtGetIndEntry(tree(), 0, &entry));
  EXPECT_EQ(expected, takeError()) << "entry by position";
  EXPECT_EQ(0, dbtAddBTreeEntry(tree(), bytesOf(""), 0, 1, &flag, &position));
  EXPECT_EQ(expected, takeError()) << "add";
  EXPECT_EQ(0, dbtDeleteBTreeEntry(tree(), bytesOf(""), 0, 1, &flag, &position));
  EXPECT_EQ(expected, takeError()) << "delete";
  EXPECT_EQ(0, dbtDeleteIndEntry(tree(), 0));
  EXPECT_EQ(expected, takeError()) << "delete by position";
}

INSTANTIATE_TEST_SUITE_P(Cases, BTreeDamageTest,
                         testing::Combine(testing::ValuesIn(kDamageCases), testing::Values(0, 1)),
                         [](const testing::TestParamInfo<std::tuple<tDamageCase, int>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "InTheTemporaryFile" : "InACatalog");
                         });

// Read page by page, leaves that do not hold the tree's entries, or a node
// that breaks the layout, leave the reading to a walk in key order.
TEST_F(BTreeFilledTest, ValuesReadPageByPageThatDoNotAddUpAreNotTaken) {
  fill();
  std::vector<int> ids;
  int complete = 0;
  ASSERT_EQ(1, dbtGetValuesInPageOrder(tree(), &ids, &complete));
  EXPECT_EQ(1, complete);
  EXPECT_EQ(held.size(), ids.size());
  ++tree()->entryCount;
  ASSERT_EQ(1, dbtGetValuesInPageOrder(tree(), &ids, &complete));
  EXPECT_EQ(0, complete);
  --tree()->entryCount;
  poke(nodeOffset(*tree(), tree()->rootNode) + 12, u16Bytes(2049));
  ASSERT_EQ(1, dbtGetValuesInPageOrder(tree(), &ids, &complete));
  EXPECT_EQ(0, complete);
  EXPECT_EQ(0u, takeError());
}

TEST_F(BTreeFilledTest, AFreeListOrHeaderOffTheFileIsDamage) {
  fill();
  tree()->freeNode = 16 * 5000;
  int existed = 0, position = 0;
  bool failed = false;
  for (unsigned i = 0; i < 400 && !failed; ++i) {
    failed = !dbtAddBTreeEntry(tree(), bytesOf(ascendingKey(i)), kMaxKey, 1, &existed, &position);
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(8003u, takeError());
  tree()->rootNode = 16 * 5000;
  EXPECT_EQ(0, dbtFindBTreeEntry(tree(), bytesOf("a"), 1, 1, &position));
  EXPECT_EQ(8003u, takeError());
}

TEST_F(BTreeFilledTest, RandomlySpoiledNodesGiveDamageNeverACrash) {
  fill();
  std::mt19937 rng(8003);
  int damaged = 0;
  for (int round = 0; round < 300; ++round) {
    const unsigned long long size = 32768ull * pages();
    std::string spoiled(1 + rng() % 4, '\0');
    for (char& c : spoiled) c = char(rng());
    poke(2048 + rng() % (size - 2048 - 4), spoiled);
    if (round % 50 == 49) tree()->freeNode = unsigned(rng() % (16 * pages() + 8));
    std::string key(rng() % 100, '\0');
    for (char& c : key) c = char(rng());
    tBTreeEntry entry = {};
    int exact = 0, position = 0, flag = 0;
    // Each operation's error is taken before the next one runs.
    const std::function<int()> operations[] = {
        [&] { return dbtFindGreaterEqual(tree(), bytesOf(key), unsigned(key.size()), &exact, &position, &entry); },
        [&] { return dbtFindLessEqual(tree(), bytesOf(key), unsigned(key.size()), &exact, &position, &entry); },
        [&] { return dbtFindEqualRun(tree(), bytesOf(key), unsigned(key.size()), &position, &flag, &entry); },
        [&] { return dbtGetIndEntry(tree(), int(rng() % (dbtGetEntryCount(tree()) + 1)), &entry); },
        [&] { return dbtAddBTreeEntry(tree(), bytesOf(key), unsigned(key.size()), int(rng()), &flag, &position); },
        [&] { return dbtDeleteIndEntry(tree(), int(rng() % (dbtGetEntryCount(tree()) + 1))); },
    };
    for (const auto& operation : operations) {
      if (operation()) continue;
      const unsigned error = takeError();
      ASSERT_TRUE(error == 8003 || error == 1003) << "round " << round << ": error " << error;
      damaged += error == 8003;
    }
  }
  EXPECT_GT(damaged, 0);
}

}  // namespace
