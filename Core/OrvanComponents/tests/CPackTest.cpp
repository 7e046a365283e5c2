// The pack object made through the registry: values, nested packs, lending,
// merging, enumeration, repair and byte-order conversion.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CStdSet.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "OrvanComponentsTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "ommMemory.h"
#include "uisString.h"

namespace {

// Drives pack objects through runs of calls and checks the result codes, the out values and,
// through bytesOf, the raw stored bytes. A new pack has neither type nor contents; the first keyed
// put turns it into a record, the first append into a list. Refused calls are checked by the
// number takeError returns and, where contents could be lost, against a snapshot of the bytes
// taken before. Tests that need exact or damaged contents write the words by hand: type and count,
// then per item its size, in records its key, its type and its data.
constexpr u32 kReco = "reco"_4cc;
constexpr u32 kList = "list"_4cc;
constexpr u32 kLong = "Long"_4cc;
constexpr u32 kText = "text"_4cc;
constexpr u32 kUChr = "UChr"_4cc;

class CPackTest : public OrvanComponentsTest {};

// The items are put in a fixed order and read back by key, so the item count, the conversions in
// getString and the index after a deletion can be checked on one pack.
TEST_F(CPackTest, StoresAndReadsEveryValueType) {
  tPackRef pack = newPack();
  const _GUID guid = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
  uisString255 counted;
  CXString("counted").getIsoStr(&counted, sizeof counted);
  unsigned char bytes[] = {9, 8, 7};
  // 70000 needs more than 16 bits and -1 has its sign bit set, so a narrowed or unsigned element
  // would show on reading.
  int longs[] = {-1, 70000};
  ASSERT_EQ(kcomSuccess, pack->putBool("bool"_4cc, 1));
  ASSERT_EQ(kcomSuccess, pack->putLong("long"_4cc, -42));
  // The two 32-bit halves differ, 0x12345678 and 0x9ABCDEF0, so a lost or exchanged half shows on
  // reading.
  ASSERT_EQ(kcomSuccess, pack->putUInt64("lo64"_4cc, 0x123456789ABCDEF0ull));
  ASSERT_EQ(kcomSuccess, pack->putDouble("dble"_4cc, 2.5));
  ASSERT_EQ(kcomSuccess, pack->putString("text"_4cc, CXString("Grüße")));
  ASSERT_EQ(kcomSuccess, pack->putIsoString("iso "_4cc, &counted));
  ASSERT_EQ(kcomSuccess, pack->putGUID("guid"_4cc, guid));
  ASSERT_EQ(kcomSuccess, pack->putByteArray("byte"_4cc, bytes, 3));
  ASSERT_EQ(kcomSuccess, pack->putLongArray("arry"_4cc, longs, 2));
  ASSERT_EQ(kcomSuccess, pack->putItemPtr("any "_4cc, "Fix "_4cc, reinterpret_cast<const unsigned char*>("abcd"), 4));

  unsigned type = 0, count = 0;
  ASSERT_EQ(kcomSuccess, pack->getType(&type));
  // Nothing called initRec: the first put gave the new pack its record type.
  EXPECT_EQ(kReco, type);
  ASSERT_EQ(kcomSuccess, pack->countItems(&count));
  EXPECT_EQ(10u, count);

  int flag = 0, number = 0;
  unsigned long long wide = 0;
  double real = 0;
  CXString text;
  _GUID readGUID{};
  EXPECT_EQ(kcomSuccess, pack->getBool("bool"_4cc, &flag));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(kcomSuccess, pack->getLong("long"_4cc, &number));
  EXPECT_EQ(-42, number);
  EXPECT_EQ(kcomSuccess, pack->getUInt64("lo64"_4cc, &wide));
  EXPECT_EQ(0x123456789ABCDEF0ull, wide);
  EXPECT_EQ(kcomSuccess, pack->getDouble("dble"_4cc, &real));
  EXPECT_EQ(2.5, real);
  EXPECT_EQ(kcomSuccess, pack->getString("text"_4cc, &text));
  EXPECT_EQ("Grüße", utf8Of(text));
  EXPECT_EQ(kcomSuccess, pack->getString("iso "_4cc, &text));
  EXPECT_EQ("counted", utf8Of(text));
  // getString also accepts an integer item and returns its decimal text, so the caller need not
  // know how the value was stored.
  EXPECT_EQ(kcomSuccess, pack->getString("long"_4cc, &text));
  EXPECT_EQ("-42", utf8Of(text));
  EXPECT_EQ(kcomSuccess, pack->getGUID("guid"_4cc, &readGUID));
  EXPECT_EQ(guid, readGUID);

  unsigned char readBytes[3] = {};
  // The size goes in as the room in the buffer, in bytes.
  unsigned size = sizeof readBytes;
  EXPECT_EQ(kcomSuccess, pack->getByteArray("byte"_4cc, readBytes, &size));
  EXPECT_EQ(0, std::memcmp(bytes, readBytes, 3));
  int readLongs[2] = {};
  // For integer arrays the count is in elements, not bytes: 2 goes in as the room and 2 comes
  // back, although the data takes 8 bytes.
  count = 2;
  EXPECT_EQ(kcomSuccess, pack->getLongArray("arry"_4cc, readLongs, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(-1, readLongs[0]);
  EXPECT_EQ(70000, readLongs[1]);
  EXPECT_EQ(kcomSuccess, pack->getItemInfo("text"_4cc, &type, &size));
  EXPECT_EQ(kUChr, type);
  // "Grüße" has five UTF-16 units of two bytes each, which makes 10; no terminator is counted.
  EXPECT_EQ(10u, size);

  int has = 0;
  EXPECT_EQ(kcomSuccess, pack->deleteItem("long"_4cc));
  EXPECT_EQ(kcomSuccess, pack->hasKey("long"_4cc, &has));
  EXPECT_EQ(0, has);
  unsigned key = 0;
  // Items keep the order in which they were put, so the first one is still at index 0 after a
  // later one was deleted.
  EXPECT_EQ(kcomSuccess, pack->getIndKey(0, &key));
  EXPECT_EQ("bool"_4cc, key);
}

// Nested packs are checked in both containers: under a key in a record and by index in a list.
TEST_F(CPackTest, NestsCopiesOfPacks) {
  tPackRef inner = newPack(), outer = newPack(), list = newPack(), empty = newPack();
  inner->putLong("deep"_4cc, 7);
  ASSERT_EQ(kcomSuccess, outer->putPack("innr"_4cc, inner));
  ASSERT_EQ(kcomSuccess, outer->putPack("none"_4cc, empty));
  // A copy: changing the original later changes nothing stored.
  inner->putLong("deep"_4cc, 8);

  tPackRef read;
  int value = 0;
  ASSERT_EQ(kcomSuccess, outer->getPack("innr"_4cc, &read));
  EXPECT_EQ(kcomSuccess, read->getLong("deep"_4cc, &value));
  EXPECT_EQ(7, value);
  // A pack without contents is stored as an empty record pack.
  unsigned type = 0, count = 9;
  ASSERT_EQ(kcomSuccess, outer->getPack("none"_4cc, &read));
  EXPECT_EQ(kcomSuccess, read->getType(&type));
  EXPECT_EQ(kReco, type);
  // The count starts at 9, so the 0 below must have been written by the call.
  EXPECT_EQ(kcomSuccess, read->countItems(&count));
  EXPECT_EQ(0u, count);

  ASSERT_EQ(kcomSuccess, list->appendPack(inner));
  // Inserting at 0 moves the pack appended before to index 1, which the next reads rely on.
  ASSERT_EQ(kcomSuccess, list->insertPack(0, outer));
  ASSERT_EQ(kcomSuccess, list->getIndPack(0, &read));
  EXPECT_EQ(bytesOf(outer), bytesOf(read));
  ASSERT_EQ(kcomSuccess, list->getIndPack(1, &read));
  EXPECT_EQ(bytesOf(inner), bytesOf(read));
  // With two items, index 2 is the first one past the end.
  EXPECT_EQ(kcomFailure, list->getIndPack(2, &read));
  EXPECT_EQ(1003u, takeError());
}

// The list holds, by index: 0 a UTF-16 string, 1 a text item, 2 a Long with data, 3 a Long of size
// 0, 4 an ISO string. The checks below depend on this order.
TEST_F(CPackTest, ReadsListItemsAsText) {
  tPackRef list = newPack();
  uisString255 counted;
  CXString("iso").getIsoStr(&counted, sizeof counted);
  uisString255* const strings[] = {&counted};
  ASSERT_EQ(kcomSuccess, list->appendString(CXString("Grüße")));
  ASSERT_EQ(kcomSuccess, list->appendPtr(kText, reinterpret_cast<const unsigned char*>("bytes"), 5));
  ASSERT_EQ(kcomSuccess, list->appendPtr(kLong, reinterpret_cast<const unsigned char*>("\1\0\0\0"), 4));
  ASSERT_EQ(kcomSuccess, list->appendPtr(kLong, nullptr, 0));
  ASSERT_EQ(kcomSuccess, list->appendIsoStringList(strings, 1));

  // The old value shows whether a call really sets the text, also when the result is empty.
  CXString text("stale");
  EXPECT_EQ(kcomSuccess, list->getIndString(0, &text));
  EXPECT_EQ("Grüße", utf8Of(text));
  EXPECT_EQ(kcomSuccess, list->getIndString(1, &text));
  EXPECT_EQ("bytes", utf8Of(text));
  // Other types fail without an error, leaving the text empty.
  EXPECT_EQ(kcomFailure, list->getIndString(2, &text));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ("", utf8Of(text));
  // An empty item is the empty text, whatever its type.
  text = "stale";
  EXPECT_EQ(kcomSuccess, list->getIndString(3, &text));
  EXPECT_EQ("", utf8Of(text));
  EXPECT_EQ(kcomSuccess, list->getIndString(4, &text));
  EXPECT_EQ("iso", utf8Of(text));
  // Deleting the first item moves the others down by one, so "bytes" goes from index 1 to index 0.
  EXPECT_EQ(kcomSuccess, list->deleteIndItem(0));
  EXPECT_EQ(kcomSuccess, list->getIndString(0, &text));
  EXPECT_EQ("bytes", utf8Of(text));
}

// Lending is counted: two getPtr calls need two releasePtr calls before the contents may move
// again.
TEST_F(CPackTest, LentContentsStayInPlace) {
  tPackRef list = newPack();
  list->initList();
  const unsigned char* lent = nullptr;
  ASSERT_EQ(kcomSuccess, list->getPtr(&lent));
  ASSERT_EQ(kcomSuccess, list->getPtr(&lent));
  // Growing beyond the allocation would move the lent bytes.
  const std::string big(300, 'x');
  EXPECT_EQ(kcomFailure, list->appendPtr(kText, reinterpret_cast<const unsigned char*>(big.data()), 300));
  EXPECT_EQ(1004u, takeError());
  // One of the two loans is still open after this, so the same append must fail once more.
  list->releasePtr();
  EXPECT_EQ(kcomFailure, list->appendPtr(kText, reinterpret_cast<const unsigned char*>(big.data()), 300));
  EXPECT_EQ(1004u, takeError());
  list->releasePtr();
  EXPECT_EQ(kcomSuccess, list->appendPtr(kText, reinterpret_cast<const unsigned char*>(big.data()), 300));

  // Filling a pack in place.
  tPackRef filled = newPack();
  unsigned char* bytes = nullptr;
  // A list of one item: type, count 1, size 2, item type and data. On a little-endian host 0x6968
  // lies in memory as 'h', 'i', 0, 0; the size of 2 leaves out the two padding bytes.
  const u32 words[] = {kList, 1, 2, kText, 0x6968};
  ASSERT_EQ(kcomSuccess, filled->allocPtr(sizeof words, &bytes));
  std::memcpy(bytes, words, sizeof words);
  // Ends the loan that allocPtr began, after which the bytes written into the block are read as an
  // ordinary list.
  EXPECT_EQ(kcomSuccess, filled->releasePtr());
  CXString text;
  EXPECT_EQ(kcomSuccess, filled->getIndString(0, &text));
  EXPECT_EQ("hi", utf8Of(text));
}

TEST_F(CPackTest, ReplacingTheContentsKeepsThemOnFailure) {
  tPackRef pack = newPack();
  // One zero word, which serves as the item count of an empty list.
  const u32 data[] = {0};
  ASSERT_EQ(kcomSuccess, pack->initFromPtr(kList, reinterpret_cast<const unsigned char*>(data), sizeof data));
  // The type word is put in front of the given data. On a little-endian host "list" lies in memory
  // as "tsil", followed by the count of 0.
  EXPECT_EQ(std::string("tsil\0\0\0\0", 8), bytesOf(pack));
  const std::string before = bytesOf(pack);
  // The source has four bytes only, so the huge size has to be refused before the data is read.
  EXPECT_EQ(kcomFailure, pack->initFromPtr(kList, reinterpret_cast<const unsigned char*>(data), 0xFFFFFFF0u));
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(before, bytesOf(pack));

  EXPECT_EQ(kcomFailure, pack->readFromBuffer(reinterpret_cast<const unsigned char*>("abc"), 3));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(before, bytesOf(pack));
  unsigned char** handle = nullptr;
  ASSERT_EQ(kcomSuccess, pack->copyToPackHdl(&handle));
  // copyToPackHdl gives the caller a handle of its own to dispose of; the pack keeps its contents.
  ommDisposeHdl(handle);
  ASSERT_EQ(kcomSuccess, pack->initRec());
  EXPECT_EQ(std::string("ocer\0\0\0\0", 8), bytesOf(pack));
}

// A list holding a list, `levels` times over: the innermost one lies
// `levels` below the outermost. Per level the count of the one around it,
// then the item's size and type; the innermost count is 0.
std::vector<u32> nestedLists(u32 levels) {
  std::vector<u32> words{kList};
  // A nested pack's type word doubles as its item type, so the size covers only what follows it: 4
  // bytes for the innermost count and 12 for each further level. With levels = 2 the words are
  // list, 1, 16, list, 1, 4, list, 0, where 16 is the count, size, type and inner count behind the
  // second "list".
  for (u32 level = 1; level <= levels; ++level) words.insert(words.end(), {1, 4 + 12 * (levels - level), kList});
  words.push_back(0);
  return words;
}

// A buffer is taken over byte for byte or not at all. The bound on nesting lies between 128 and
// 129 levels, and the 10000 levels show that very deep input is refused in the ordinary way.
TEST_F(CPackTest, ReadFromBufferTakesOnlyWholePacks) {
  const auto bytesOfWords = [](const std::vector<u32>& words) {
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
  };
  // The list in external order begins with the bytes "list" where the host form has "tsil". It is
  // accepted and kept as it is, since the loop expects the same bytes back.
  const struct {
    const char* name;
    std::string bytes;
    bool taken;
  } cases[] = {
      {"record", bytesOfWords({kReco, 1, 4, "long"_4cc, kLong, 9}), true},
      {"list in the external order", std::string("list\0\0\0\0", 8), true},
      {"typed block", bytesOfWords({kLong, 7}), true},
      {"nested to the bound", bytesOfWords(nestedLists(128)), true},
      {"nested deeper than the bound", bytesOfWords(nestedLists(129)), false},
      {"nested 10000 deep", bytesOfWords(nestedLists(10000)), false},
      {"record claiming items it lacks", bytesOfWords({kReco, 3, 4, "long"_4cc, kLong, 9}), false},
      {"unknown type", "abcdefgh", false},
      {"shorter than a type word", "abc", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tPackRef pack = newPack();
    // Gives the pack contents of its own, an empty list, so a refused read has something to lose.
    pack->initList();
    const std::string before = bytesOf(pack);
    const tResultCode read =
        pack->readFromBuffer(reinterpret_cast<const unsigned char*>(c.bytes.data()), unsigned(c.bytes.size()));
    EXPECT_EQ(c.taken ? kcomSuccess : kcomFailure, read);
    EXPECT_EQ(c.taken ? 0u : 1003u, takeError());
    EXPECT_EQ(c.taken ? c.bytes : before, bytesOf(pack));
  }
}

TEST_F(CPackTest, CopiesAreIndependent) {
  tPackRef pack = newPack(), copy, emptyCopy;
  pack->putLong("long"_4cc, 1);
  ASSERT_EQ(kcomSuccess, pack->createCopy(&copy));
  copy->putLong("long"_4cc, 2);
  int value = 0;
  pack->getLong("long"_4cc, &value);
  EXPECT_EQ(1, value);
  // Copying a pack without contents succeeds and gives another one without contents, not an empty
  // record.
  ASSERT_EQ(kcomSuccess, newPack()->createCopy(&emptyCopy));
  EXPECT_EQ("", bytesOf(emptyCopy));
}

// Source and target share the key "long", where the source's 5 must replace the target's 1; "keep"
// exists only in the target and must survive.
TEST_F(CPackTest, MergeStoresEverySourceItem) {
  tPackRef source = newPack(), target = newPack(), nested = newPack(), read;
  nested->appendString(CXString("in"));
  source->putLong("long"_4cc, 5);
  source->putPack("nest"_4cc, nested);
  target->putLong("long"_4cc, 1);
  target->putLong("keep"_4cc, 2);
  CStdSet<unsigned> keys;
  // merge clears the set before filling it: "old " is gone afterwards and the size is 2, not 3.
  keys.add("old "_4cc);
  ASSERT_EQ(kcomSuccess, target->merge(source, &keys));
  EXPECT_EQ(2u, keys.size());
  EXPECT_EQ(1, keys.contains("long"_4cc));
  EXPECT_EQ(1, keys.contains("nest"_4cc));
  int value = 0;
  EXPECT_EQ(kcomSuccess, target->getLong("long"_4cc, &value));
  EXPECT_EQ(5, value);
  EXPECT_EQ(kcomSuccess, target->getLong("keep"_4cc, &value));
  ASSERT_EQ(kcomSuccess, target->getPack("nest"_4cc, &read));
  EXPECT_EQ(bytesOf(nested), bytesOf(read));

  // An empty source changes nothing; an empty target becomes a record.
  tPackRef fresh = newPack();
  EXPECT_EQ(kcomSuccess, target->merge(newPack(), &keys));
  // The set is emptied even when there is nothing to merge, so it tells about the latest call
  // alone.
  EXPECT_EQ(0u, keys.size());
  EXPECT_EQ(kcomSuccess, fresh->merge(source, nullptr));
  // Without an earlier type or item the target ends up with the same bytes as the source, order
  // included.
  EXPECT_EQ(bytesOf(source), bytesOf(fresh));
  // A list is no source of keyed items.
  EXPECT_EQ(kcomFailure, target->merge(nested, nullptr));
  EXPECT_EQ(1003u, takeError());
}

// What recordItem collects, and how it is to answer. It travels through the enumeration as the
// untyped context pointer.
struct tSeen {
  std::vector<std::string> items;
  // The default is the largest unsigned value, which these short walks never reach.
  unsigned stopAfter = ~0u;
  bool fail = false;
};

// Writes each item down as "key or index:size:bytes", so "xyz" under key 1 becomes "1:3:xyz". It
// touches *more just to stop the walk and otherwise leaves it as the enumeration set it. The item
// is noted before the answer is chosen, so a stopped or failed walk still shows the item it ended
// on.
unsigned char recordItem(unsigned keyOrIndex, unsigned type, unsigned size, const unsigned char* data, void* context,
                         unsigned char* more) {
  auto* const seen = static_cast<tSeen*>(context);
  std::string item = std::to_string(keyOrIndex) + ":" + std::to_string(size) + ":";
  // The size is passed on because the data may hold zero bytes, as nested packs do.
  item.append(reinterpret_cast<const char*>(data), size);
  seen->items.push_back(item);
  if (seen->items.size() >= seen->stopAfter) *more = 0;
  return seen->fail ? 0 : 1;
}

TEST_F(CPackTest, EnumerationHandsOverNestedPacksWhole) {
  tPackRef record = newPack(), list = newPack();
  list->appendPtr(kText, reinterpret_cast<const unsigned char*>("ab"), 2);
  record->putItemPtr(1, kText, reinterpret_cast<const unsigned char*>("xyz"), 3);
  record->putPack(2, list);

  tSeen seen;
  ASSERT_EQ(kcomSuccess, record->enumerateRec(recordItem, &seen));
  ASSERT_EQ(2u, seen.items.size());
  EXPECT_EQ("1:3:xyz", seen.items[0]);
  // The bytes handed over begin with the nested pack's type word, which its stored item size does
  // not count, so the callback gets a complete pack.
  EXPECT_EQ("2:" + std::to_string(bytesOf(list).size()) + ":" + bytesOf(list), seen.items[1]);

  seen = {};
  ASSERT_EQ(kcomSuccess, list->enumerateList(recordItem, &seen));
  EXPECT_EQ(std::vector<std::string>{"0:2:ab"}, seen.items);

  // Clearing the flag ends the walk with success; a zero result fails it.
  seen = {};
  seen.stopAfter = 1;
  EXPECT_EQ(kcomSuccess, record->enumerateRec(recordItem, &seen));
  EXPECT_EQ(1u, seen.items.size());
  seen = {};
  seen.fail = true;
  EXPECT_EQ(kcomFailure, record->enumerateRec(recordItem, &seen));
  EXPECT_EQ(1u, seen.items.size());
  // A failure that comes from the callback sets no error number; walking a record as a list,
  // below, does.
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(kcomFailure, record->enumerateList(recordItem, &seen));
  EXPECT_EQ(1003u, takeError());
}

TEST_F(CPackTest, RepairSetsAWrongCount) {
  tPackRef pack = newPack();
  // The count says 3 but a single item follows. readFromBuffer refuses these very words, so they
  // have to be loaded without the check.
  const u32 words[] = {kReco, 3, 4, "long"_4cc, kLong, 9};
  loadUnchecked(pack, words, sizeof words);
  int changed = 0;
  ASSERT_EQ(kcomSuccess, pack->repair(&changed));
  EXPECT_EQ(1, changed);
  unsigned count = 0;
  pack->countItems(&count);
  EXPECT_EQ(1u, count);
  // A second run finds the count already right and must report no change.
  ASSERT_EQ(kcomSuccess, pack->repair(&changed));
  EXPECT_EQ(0, changed);
}

// The nested list must be converted together with the record around it, and each item by its own
// type, or the way back would not give the first bytes again.
TEST_F(CPackTest, SwapRoundTripsByteForByte) {
  tPackRef pack = newPack(), nested = newPack();
  nested->appendPtr("Shrt"_4cc, reinterpret_cast<const unsigned char*>("\x01\x02\x03\x04"), 4);
  pack->putLong("long"_4cc, 0x01020304);
  pack->putPack("nest"_4cc, nested);
  const std::string host = bytesOf(pack);
  ASSERT_EQ(kcomSuccess, pack->swap(1));
  const std::string external = bytesOf(pack);
  // In the external order the type word reads "reco" in memory, against "ocer" on a little-endian
  // host.
  EXPECT_EQ("reco", external.substr(0, 4));
  EXPECT_NE(host, external);
  ASSERT_EQ(kcomSuccess, pack->swap(0));
  EXPECT_EQ(host, bytesOf(pack));
}

}  // namespace
