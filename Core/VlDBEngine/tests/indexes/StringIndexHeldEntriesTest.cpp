// The string index's held entries: what the unlock takes is every held
// (key, record) pair once, in the tree's order, whatever mix of words,
// suffixes, repeats and keys that are prefixes of others (zero bytes
// included) was held, and the held entries stop at their bound.

#include "indexes/StringIndexHeldEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::pair<std::string, unsigned> tPair;

const unsigned char* heldKeyBytes(const std::string& key) { return reinterpret_cast<const unsigned char*>(key.data()); }

// The model's order is the tree's: key bytes unsigned, a prefix first, then
// the record ID.
struct tModelOrder {
  bool operator()(const tPair& a, const tPair& b) const {
    const int c = std::string_view(a.first).compare(b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  }
};

std::vector<tPair> pairsOf(const std::vector<tKVStr>& kvs) {
  std::vector<tPair> pairs;
  for (const tKVStr& kv : kvs) {
    const unsigned char* id = kv.bytes + kv.length - 4;
    pairs.push_back({std::string(reinterpret_cast<const char*>(kv.bytes), kv.length - 4),
                     unsigned(id[0]) << 24 | unsigned(id[1]) << 16 | unsigned(id[2]) << 8 | id[3]});
  }
  return pairs;
}

struct tHeldCase {
  const char* name;
  // Holds into `held` and the model alike.
  void (*hold)(CStringIndexHeldEntries& held, std::set<tPair, tModelOrder>& model, std::mt19937& rng);
};

void holdWord(CStringIndexHeldEntries& held, std::set<tPair, tModelOrder>& model, const std::string& key, unsigned id) {
  held.holdWord(heldKeyBytes(key), unsigned(key.size()), id);
  model.insert({key, id});
}

void holdAllSuffixes(CStringIndexHeldEntries& held, std::set<tPair, tModelOrder>& model, const std::string& key,
                     unsigned id) {
  ASSERT_EQ(unsigned(key.size()) & ~1u, held.holdSuffixes(heldKeyBytes(key), unsigned(key.size()), 0, id));
  for (size_t start = 0; start + 2 <= key.size(); start += 2) {
    model.insert({key.substr(start, std::min<size_t>(key.size() - start, kBTreeMaxKeyLength)), id});
  }
}

const tHeldCase kHeldCases[] = {
    // Few words of many records, the records out of order and repeated.
    {"WordsOfManyRecords",
     [](CStringIndexHeldEntries& held, std::set<tPair, tModelOrder>& model, std::mt19937& rng) {
       static const char* const kWords[] = {"amber", "amberly", "am", "birch", "cedar", "dune"};
       for (int i = 0; i < 3000; ++i) holdWord(held, model, kWords[rng() % 6], unsigned(rng() % 900));
     }},
    // More distinct words than the word table's first room, each again for
    // a second record after the table grew.
    {"ManyDistinctWords",
     [](CStringIndexHeldEntries& held, std::set<tPair, tModelOrder>& model, std::mt19937& rng) {
       for (const unsigned id : {5u, 2u}) {
         for (int i = 0; i < 3000; ++i) holdWord(held, model, "w" + std::to_string(i * 7919 % 3001), id);
       }
       holdWord(held, model, "w" + std::to_string(rng() % 3001), 9);
     }},
    // Keys equal in their first eight bytes, and keys that differ only in
    // zero bytes after them or by their length.
    {"KeysAlikeInTheirHeads",
     [](CStringIndexHeldEntries& held, std::set<tPair, tModelOrder>& model, std::mt19937& rng) {
       const std::string stem("\0a\0b\0c\0d", 8);
       const std::string tails[] = {"",  std::string(1, '\0'), std::string(2, '\0'), "x", std::string("\0x", 2), "\xff",
                                    "xy"};
       for (int i = 0; i < 500; ++i) {
         const std::string& tail = tails[rng() % std::size(tails)];
         holdWord(held, model, stem.substr(0, rng() % 9) + tail, unsigned(rng() % 40));
       }
     }},
    // Suffixes of texts beside words that are some of them, long keys cut
    // to what the tree keeps, and the same text for a second record.
    {"SuffixesBesideWords",
     [](CStringIndexHeldEntries& held, std::set<tPair, tModelOrder>& model, std::mt19937& rng) {
       std::string text;
       for (int i = 0; i < 600; ++i) text.push_back("ab \0"[rng() % 4]);
       holdAllSuffixes(held, model, text, 7);
       holdAllSuffixes(held, model, text, 3);
       for (int i = 0; i < 200; ++i) {
         const size_t start = 2 * (rng() % 250);
         holdWord(held, model, text.substr(start, 2 + 2 * (rng() % 6)), unsigned(rng() % 8));
       }
     }},
};

class StringIndexHeldEntriesTest : public testing::TestWithParam<size_t> {};

TEST_P(StringIndexHeldEntriesTest, TakesEveryHeldPairOnceInTheTreesOrder) {
  const tHeldCase& c = kHeldCases[GetParam()];
  CStringIndexHeldEntries held;
  std::mt19937 rng(4242);
  for (int round = 0; round < 2; ++round) {
    std::set<tPair, tModelOrder> model;
    c.hold(held, model, rng);
    const std::vector<tPair> expected(model.begin(), model.end());
    EXPECT_EQ(expected, pairsOf(held.takeSorted())) << "round " << round;
    EXPECT_EQ(0u, held.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StringIndexHeldEntriesTest, testing::Range(size_t(0), std::size(kHeldCases)),
                         [](const testing::TestParamInfo<size_t>& info) { return kHeldCases[info.param].name; });

// A text's suffixes stop once the entries are full, and go on from there
// after they were taken.
TEST(StringIndexHeldEntries, SuffixesStopAtTheBoundAndGoOnFromThere) {
  CStringIndexHeldEntries held;
  const std::string text(2 * (CStringIndexHeldEntries::kMostHeld + 100), 'q');
  const unsigned next = held.holdSuffixes(heldKeyBytes(text), unsigned(text.size()), 0, 1);
  EXPECT_EQ(2 * CStringIndexHeldEntries::kMostHeld, next);
  EXPECT_TRUE(held.full());
  // Each of those suffixes is longer than the tree keeps: one key.
  EXPECT_EQ(1u, held.takeSorted().size());
  EXPECT_EQ(unsigned(text.size()), held.holdSuffixes(heldKeyBytes(text), unsigned(text.size()), next, 1));
  EXPECT_EQ(100u, held.size());
}

}  // namespace
