// The resource-fork reader (MacResMgr.h) over forks built by
// ResourceForkBuilder.h, sound ones and ones damaged field by field.

#include "MacResMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ForkAsset.h"
#include "FourCharCode.h"
#include "ResourceForkBuilder.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

using namespace rsrc_builder;

// Packs a code taken from a table at run time, where the _4cc literal can't be used. The text must
// have at least four characters, and the u8 casts keep a character above 0x7F from being
// sign-extended into its neighbours.
u32 fourCC(const char* code) { return fourCharCode(u8(code[0]), u8(code[1]), u8(code[2]), u8(code[3])); }

// Puts a length byte before the text, so "third" becomes 5 followed by its letters and "" becomes
// a single zero byte. The length has one byte, so the text must stay within 255 characters.
std::string pascal(const std::string& text) { return char(text.size()) + text; }

// The pointer aims into the argument. It may be used on a temporary, as in
// pascalBytes(pascal("third")), only within the same full expression; kept in a variable it would
// dangle.
const u8* pascalBytes(const std::string& text) { return reinterpret_cast<const u8*>(text.data()); }

// The length comes from the handle's size and not from a terminator, so zero bytes in the data
// don't end the text. The handle must be loaded, because it is dereferenced unchecked.
std::string handleText(unsigned char** handle) {
  return std::string(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle));
}

// Three types: IPTC data, pictures with a gap in their IDs, and an icon.
const std::vector<tResource> kResources = {
    {"ANPA", 10000, "", "\x1c\x02\x78\x00\x05" "hello"},
    {"PICT", 128, "first", "one", 0x20},
    {"PICT", 129, "", "two"},
    {"PICT", 131, "third", "three", 0x08},
    {"icns", -16455, "", std::string(300, 'i')},
};

// Gives each test its own fork in memory and a reader already open on it. The stream is declared
// before the reader, so it is destroyed after the reader that holds a reference to it.
class MacResFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layout is not asked for, since these tests patch no fields. The last argument is the
    // fork's attribute word, which getResFileAttrs must return later.
    m_fork.bytes = forkBytes(kResources, nullptr, 0x0080);
    // A fatal failure here makes googletest skip the test body, so the tests can take an open file
    // for granted.
    ASSERT_EQ(1, m_file.use(&m_fork, 0));
  }

  CountedStream m_fork{""};
  CMacResFile m_file;
};

// Types are counted once each however many resources they hold: the five resources give 3. Indexes
// run from 0 to the count less one.
TEST_F(MacResFileTest, ListsTypesAndCountsInTableOrder) {
  int16_t count = 0;
  ASSERT_EQ(1, m_file.count1Types(&count));
  EXPECT_EQ(3, count);
  const char* const order[] = {"ANPA", "PICT", "icns"};
  for (int16_t index = 0; index < 3; ++index) {
    u32 type = 0;
    ASSERT_EQ(1, m_file.get1IndType(index, &type));
    EXPECT_EQ(fourCC(order[index]), type);
  }
  u32 type = 0;
  // Index 3 equals the count and is the first one out of range. The index is signed, so -1 needs a
  // refusal of its own.
  EXPECT_EQ(0, m_file.get1IndType(3, &type));
  EXPECT_EQ(0, m_file.get1IndType(-1, &type));
  // A type the fork lacks is no error: counting "TEXT" succeeds with 0, whereas asking for one of
  // its resources fails in the next test.
  const std::pair<const char*, int16_t> counts[] = {{"ANPA", 1}, {"PICT", 3}, {"icns", 1}, {"TEXT", 0}};
  for (const auto& [code, expected] : counts) {
    ASSERT_EQ(1, m_file.count1Resources(fourCC(code), &count)) << code;
    EXPECT_EQ(expected, count) << code;
  }
  int16_t attributes = 0;
  ASSERT_EQ(1, m_file.getResFileAttrs(&attributes));
  EXPECT_EQ(0x0080, attributes);
}

TEST_F(MacResFileTest, FindsResourcesByIndexIDAndName) {
  unsigned char** data = nullptr;
  ASSERT_EQ(1, m_file.get1IndResource("PICT"_4cc, 0, &data));
  EXPECT_EQ("one", handleText(data));
  // The index counts within the type and skips gaps in the IDs: index 2 is the third picture, ID
  // 131, although no picture has ID 130.
  ASSERT_EQ(1, m_file.get1IndResource("PICT"_4cc, 2, &data));
  EXPECT_EQ("three", handleText(data));
  ASSERT_EQ(1, m_file.get1Resource("PICT"_4cc, 129, &data));
  EXPECT_EQ("two", handleText(data));
  ASSERT_EQ(1, m_file.get1Resource("icns"_4cc, -16455, &data));
  EXPECT_EQ(300u, ommGetHdlSize(data));
  ASSERT_EQ(1, m_file.get1NamedResource("PICT"_4cc, pascalBytes(pascal("third")), &data));
  EXPECT_EQ("three", handleText(data));

  // Look-ups that must find nothing, each wrapped so that one loop can check them all. An empty
  // name must not match picture 129, which has no name, and "First" must not match "first", so
  // names compare with their case.
  const struct {
    const char* what;
    std::function<int(unsigned char***)> get;
  } misses[] = {
      {"index past the type", [&](auto out) { return m_file.get1IndResource("PICT"_4cc, 3, out); }},
      {"negative index", [&](auto out) { return m_file.get1IndResource("PICT"_4cc, -1, out); }},
      {"absent type", [&](auto out) { return m_file.get1IndResource("TEXT"_4cc, 0, out); }},
      {"absent ID", [&](auto out) { return m_file.get1Resource("PICT"_4cc, 130, out); }},
      {"ID of another type", [&](auto out) { return m_file.get1Resource("ANPA"_4cc, 128, out); }},
      {"empty name", [&](auto out) { return m_file.get1NamedResource("PICT"_4cc, pascalBytes(pascal("")), out); }},
      {"name of no resource",
       [&](auto out) { return m_file.get1NamedResource("PICT"_4cc, pascalBytes(pascal("First")), out); }},
  };
  for (const auto& miss : misses) {
    // Starts as null and must stay null, so a miss both returns 0 and hands out no handle.
    unsigned char** none = nullptr;
    EXPECT_EQ(0, miss.get(&none)) << miss.what;
    EXPECT_EQ(nullptr, none) << miss.what;
  }
}

// Follows one resource through both ways of leaving the reader. A release gives the handle back to
// it; a detach passes ownership to the caller, who must then dispose of it.
TEST_F(MacResFileTest, HandsOutOneHandleUntilReleasedOrDetached) {
  unsigned char** first = nullptr;
  unsigned char** again = nullptr;
  ASSERT_EQ(1, m_file.get1Resource("ANPA"_4cc, 10000, &first));
  ASSERT_EQ(1, m_file.get1IndResource("ANPA"_4cc, 0, &again));
  // Looked up by ID and then by index, the resource yields the same handle, so two callers share
  // one copy of the data.
  EXPECT_EQ(first, again);

  // From here `first` is only a value for the reader to look up and must not be dereferenced. The
  // next request for the resource loads it again.
  ASSERT_EQ(1, m_file.releaseResource(first));
  EXPECT_EQ(0, m_file.releaseResource(first)) << "the reader no longer knows the handle";
  unsigned char** reloaded = nullptr;
  ASSERT_EQ(1, m_file.get1Resource("ANPA"_4cc, 10000, &reloaded));
  EXPECT_EQ("\x1c\x02\x78\x00\x05" "hello", handleText(reloaded));

  ASSERT_EQ(1, m_file.detachResource(reloaded));
  u32 size = 0;
  EXPECT_EQ(0, m_file.sizeResource(reloaded, &size)) << "a detached handle belongs to the caller";
  unsigned char** fresh = nullptr;
  // Requested again after the detach, so the reader holds this resource once more when it closes.
  // `fresh` is the reader's and is not touched after close().
  ASSERT_EQ(1, m_file.get1Resource("ANPA"_4cc, 10000, &fresh));
  m_file.close();
  EXPECT_EQ("\x1c\x02\x78\x00\x05" "hello", handleText(reloaded)) << "closing leaves the detached handle alone";
  // Closing did not free the detached handle, so the test has to.
  ommDisposeHdl(reloaded);
}

TEST_F(MacResFileTest, GivesTheFactsOfAHandle) {
  const struct {
    const char* type;
    int16_t id;
    std::string name;
    int16_t attributes;
    u32 size;
  } cases[] = {
      {"PICT", 128, "first", 0x20, 3},
      {"PICT", 129, "", 0, 3},
      {"PICT", 131, "third", 0x08, 5},
      {"icns", -16455, "", 0, 300},
  };
  for (const auto& expected : cases) {
    unsigned char** data = nullptr;
    ASSERT_EQ(1, m_file.get1Resource(fourCC(expected.type), expected.id, &data)) << expected.id;
    u32 type = 0;
    int16_t id = 0;
    // Filled with a false length, so a nameless resource passes only if getResInfo writes the zero
    // length byte itself. For picture 129 the comparison then takes name[0] + 1 = 1 byte, the same
    // as pascal("").
    u8 name[256] = {0xFF, 'x'};
    ASSERT_EQ(1, m_file.getResInfo(data, &type, &id, name, sizeof name));
    EXPECT_EQ(fourCC(expected.type), type);
    EXPECT_EQ(expected.id, id);
    EXPECT_EQ(pascal(expected.name), std::string(reinterpret_cast<char*>(name), name[0] + 1u)) << expected.id;
    // Starts at -1 because two of the cases expect 0, which must be seen to be written.
    int16_t attributes = -1;
    ASSERT_EQ(1, m_file.getResAttrs(data, &attributes));
    EXPECT_EQ(expected.attributes, attributes);
    u32 size = 0;
    ASSERT_EQ(1, m_file.sizeResource(data, &size));
    EXPECT_EQ(expected.size, size);
  }
  unsigned char** data = nullptr;
  ASSERT_EQ(1, m_file.get1Resource("PICT"_4cc, 128, &data));
  u8 small[4] = {};
  // The type and ID pointers may be null when only the name is wanted. Four bytes hold the length
  // byte and three letters, so "first" becomes 3 and "fir": the length is that of the cut name.
  ASSERT_EQ(1, m_file.getResInfo(data, nullptr, nullptr, small, sizeof small));
  EXPECT_EQ(pascal("fir"), std::string(reinterpret_cast<char*>(small), 4)) << "the name is cut to the buffer";

  // A valid handle that the reader did not hand out. It is refused by both calls and stays the
  // test's own, to be disposed of here.
  unsigned char** stranger = nullptr;
  ASSERT_TRUE(ommNewHdl(4, 0, &stranger));
  int16_t id = 0;
  EXPECT_EQ(0, m_file.getResInfo(stranger, nullptr, &id, nullptr, 0));
  EXPECT_EQ(0, m_file.releaseResource(stranger));
  ommDisposeHdl(stranger);
}

// Pictures hold 128, 129 and 131, so the gap at 130 is found before 132. "ANPA" holds only 10000,
// which leaves 128 free, and a type not in the fork starts at 128 as well.
TEST_F(MacResFileTest, UniqueIDIsTheFirstFreeFrom128) {
  const std::pair<const char*, int16_t> cases[] = {{"PICT", 130}, {"TEXT", 128}, {"ANPA", 128}};
  for (const auto& [type, expected] : cases) {
    int16_t id = 0;
    ASSERT_EQ(1, m_file.unique1ID(fourCC(type), &id)) << type;
    EXPECT_EQ(expected, id) << type;
  }
}

TEST_F(MacResFileTest, TraverseVisitsInTableAndFileOrderAndStops) {
  struct tVisit {
    std::vector<std::pair<u32, int16_t>> seen;
    std::vector<std::string> names;
    // Zero means no stop: the callback compares after adding an entry, when the size is at least
    // 1.
    size_t stopAfter;
    int answer = 1;
  };
  // The callback captures nothing and gets its state through the context pointer. A null name is
  // recorded as "-" to keep it apart from an empty one; otherwise the letters start after the
  // length byte.
  const auto visit = [](u32 type, tRefListEntry* entry, const u8* name, void* context, int* stop) {
    auto* state = static_cast<tVisit*>(context);
    state->seen.emplace_back(type, entry->id);
    state->names.emplace_back(name ? std::string(reinterpret_cast<const char*>(name) + 1, name[0]) : "-");
    if (state->seen.size() == state->stopAfter) *stop = 1;
    return state->answer;
  };
  tVisit all{{}, {}, 0};
  EXPECT_EQ(1, m_file.traverse(visit, &all));
  const std::vector<std::pair<u32, int16_t>> order = {{"ANPA"_4cc, 10000},
                                                      {"PICT"_4cc, 128},
                                                      {"PICT"_4cc, 129},
                                                      {"PICT"_4cc, 131},
                                                      {"icns"_4cc, -16455}};
  EXPECT_EQ(order, all.seen);
  EXPECT_EQ((std::vector<std::string>{"-", "first", "-", "third", "-"}), all.names);

  // A stop asked for at the second entry ends the walk there but still counts as success, unlike
  // the failing callback below, whose 0 becomes the result.
  tVisit stopped{{}, {}, 2};
  EXPECT_EQ(1, m_file.traverse(visit, &stopped));
  EXPECT_EQ(2u, stopped.seen.size());

  tVisit failing{{}, {}, 0, 0};
  EXPECT_EQ(0, m_file.traverse(visit, &failing));
  EXPECT_EQ(1u, failing.seen.size()) << "a failing callback ends the walk";
}

TEST_F(MacResFileTest, ClosedFileAnswersNothing) {
  m_file.close();
  // The one reference left is the test's own; the reader's went with close().
  EXPECT_EQ(1u, m_fork.references) << "closing releases the stream";
  int16_t count = 0;
  u32 type = 0;
  unsigned char** data = nullptr;
  EXPECT_EQ(0, m_file.count1Types(&count));
  EXPECT_EQ(0, m_file.get1IndType(0, &type));
  EXPECT_EQ(0, m_file.count1Resources("PICT"_4cc, &count));
  EXPECT_EQ(0, m_file.get1Resource("PICT"_4cc, 128, &data));
  EXPECT_EQ(0, m_file.get1IndResource("PICT"_4cc, 0, &data));
  EXPECT_EQ(0, m_file.unique1ID("PICT"_4cc, &count));
  EXPECT_EQ(0, m_file.getResFileAttrs(&count));
  EXPECT_EQ(0, m_file.traverse([](u32, tRefListEntry*, const u8*, void*, int*) { return 1; }, nullptr));
}

// A damaged fork: the sound one with one change.
struct tDamage {
  const char* what;
  // Edits the bytes in place. The layout describes the sound fork, so its offsets hold only until
  // the change moves something.
  std::function<void(std::string*, const tForkLayout&)> damage;
};

TEST(MacResFileOpen, RefusesDamagedForksAndKeepsNothing) {
  const std::vector<tResource> resources = {{"ANPA", 128, "iptc", "data"}, {"PICT", 128, "", "pict"}};
  tForkLayout at;
  const std::string sound = forkBytes(resources, &at);
  // The header is four 32-bit numbers: data offset at 0, map offset at 4, data length at 8, map
  // length at 12. Within the map, the type-list offset is at 24, the name-list offset at 26 and
  // the type count at 28. Counts are stored less one, so 0xFFFF there means no types. 15 and 29
  // are each one byte short of a 16-byte fork header and a 30-byte map header.
  const tDamage damages[] = {
      {"empty fork", [](std::string* fork, const tForkLayout&) { fork->clear(); }},
      {"shorter than its header", [](std::string* fork, const tForkLayout&) { fork->resize(15); }},
      {"cut inside the map", [](std::string* fork, const tForkLayout& at) { fork->resize(at.map + 20); }},
      {"data area past the end", [](std::string* fork, const tForkLayout&) { put32(fork, 8, u32(fork->size())); }},
      {"map past the end", [](std::string* fork, const tForkLayout& at) { put32(fork, 4, at.map + 1); }},
      {"map offset and length overflow",
       [](std::string* fork, const tForkLayout&) {
         // Offset and length add up to 0x10 in 32 bits, well inside the fork, so a check on the
         // wrapped sum alone would let this map through.
         put32(fork, 4, 0xFFFFFFF0u);
         put32(fork, 12, 0x20);
       }},
      {"map shorter than its header", [](std::string* fork, const tForkLayout&) { put32(fork, 12, 29); }},
      {"negative type-list offset", [](std::string* fork, const tForkLayout& at) { put16(fork, at.map + 24, 0x8000); }},
      {"negative name-list offset", [](std::string* fork, const tForkLayout& at) { put16(fork, at.map + 26, 0xFFFE); }},
      {"no types", [](std::string* fork, const tForkLayout& at) { put16(fork, at.map + 28, 0xFFFF); }},
      {"type list past the map", [](std::string* fork, const tForkLayout& at) { put16(fork, at.map + 24, 0x7FFF); }},
      {"negative resource count", [](std::string* fork, const tForkLayout& at) { put16(fork, at.typeList + 6, 0x8000); }},
      {"resource count past the map",
       [](std::string* fork, const tForkLayout& at) { put16(fork, at.typeList + 6, 0x7FFF); }},
      {"reference list past the map",
       [](std::string* fork, const tForkLayout& at) { put16(fork, at.typeList + 8, 0xFFF0); }},
      {"name past the map", [](std::string* fork, const tForkLayout& at) { put16(fork, at.firstRef + 2, 0x7000); }},
      {"name running past the map",
       [](std::string* fork, const tForkLayout& at) { (*fork)[at.nameList] = char(0xFF); }},
  };
  for (const tDamage& damage : damages) {
    // Each case starts from the sound bytes again, so the changes don't add up.
    CountedStream fork(sound);
    damage.damage(&fork.bytes, at);
    CMacResFile file;
    EXPECT_EQ(0, file.use(&fork, 0)) << damage.what;
    EXPECT_FALSE(file.isOpen()) << damage.what;
    EXPECT_EQ(1u, fork.references) << damage.what;
    int16_t count = 0;
    EXPECT_EQ(0, file.count1Types(&count)) << damage.what;
  }
  // The control: the same bytes open when nothing is changed, so each refusal above comes from its
  // damage.
  CountedStream fork(sound);
  CMacResFile file;
  EXPECT_EQ(1, file.use(&fork, 0)) << "the undamaged fork opens";
}

TEST(MacResFileOpen, RefusesATypeListCountThatDisagreesWithTheMap) {
  const std::vector<tResource> resources = {{"ANPA", 128, "", "a"}, {"PICT", 128, "", "p"}};
  tForkLayout at;
  CountedStream fork(forkBytes(resources, &at, 0, true));
  CMacResFile file;
  ASSERT_EQ(1, file.use(&fork, 0)) << "a type list apart from the map header";
  // The count at map offset 28 is normally the start of the type list itself. With the list placed
  // apart there are two counts, and this one now says one type (0 plus one) while the list still
  // says two.
  put16(&fork.bytes, at.map + 28, 0);
  // The reader is already open on this stream. A single reference afterwards shows that the failed
  // call kept neither a new reference nor the earlier one.
  EXPECT_EQ(0, file.use(&fork, 0));
  EXPECT_EQ(1u, fork.references);
}

TEST(MacResFileOpen, OpensTheForkOfAnAssetAndHoldsIt) {
  ForkAsset asset(forkBytes(kResources));
  CMacResFile file;
  ASSERT_EQ(1, file.open(&asset, 0));
  EXPECT_EQ(std::vector<int>{0}, asset.modes);
  // One count is the test's and one the open file's, for the asset and for its stream alike.
  EXPECT_EQ(2u, asset.count());
  EXPECT_EQ(2u, asset.stream.references);
  file.close();
  EXPECT_EQ(1u, asset.count());
  EXPECT_EQ(1u, asset.stream.references);

  // First no fork at all, then an empty one. Both openings must fail and give back what they took
  // on the way.
  asset.hasFork = false;
  EXPECT_EQ(0, file.open(&asset, 0));
  EXPECT_EQ(1u, asset.count());
  asset.stream.bytes.clear();
  asset.hasFork = true;
  EXPECT_EQ(0, file.open(&asset, 0)) << "an empty fork";
  EXPECT_EQ(1u, asset.count());
  EXPECT_EQ(1u, asset.stream.references);
}

TEST(MacResFileData, ResourceDataOutsideTheDataAreaDoesNotLoad) {
  const std::vector<tResource> resources = {{"ANPA", 128, "", "abcd"}, {"PICT", 128, "", "efgh"}};
  tForkLayout at;
  const std::string sound = forkBytes(resources, &at);
  // The data area starts with the first resource: a four-byte length and "abcd", eight bytes in
  // all. The second resource's length therefore stands at 8 and its data ends at 16.
  const u32 secondLength = at.dataArea + 8;
  // Four bytes follow the second length, so a length of 5 is one too many. A reference entry has
  // 12 bytes, and 6 into the second one lie the low bytes of its data offset. With the area cut to
  // 14, the data ends at 16, outside the area though still inside the fork.
  const tDamage damages[] = {
      {"length past the area", [&](std::string* fork, const tForkLayout&) { put32(fork, secondLength, 5); }},
      {"a length of 4 GB", [&](std::string* fork, const tForkLayout&) { put32(fork, secondLength, 0xFFFFFFFFu); }},
      {"data offset past the area",
       [&](std::string* fork, const tForkLayout& at) { put16(fork, at.firstRef + 12 + 6, 0x1000); }},
      {"length inside the fork, past the area", [&](std::string* fork, const tForkLayout&) { put32(fork, 8, 14); }},
  };
  for (const tDamage& damage : damages) {
    CountedStream fork(sound);
    damage.damage(&fork.bytes, at);
    CMacResFile file;
    // Opening succeeds because the data lengths are checked only when a resource is loaded.
    ASSERT_EQ(1, file.use(&fork, 0)) << damage.what;
    unsigned char** data = nullptr;
    EXPECT_EQ(0, file.get1Resource("PICT"_4cc, 128, &data)) << damage.what;
    EXPECT_EQ(0, file.get1IndResource("PICT"_4cc, 0, &data)) << damage.what << ": the entry stays without data";
    // One bad entry must not spoil the others: the first resource still loads from the same fork.
    ASSERT_EQ(1, file.get1Resource("ANPA"_4cc, 128, &data)) << damage.what;
    EXPECT_EQ("abcd", handleText(data)) << damage.what;
  }
}

TEST(MacResMgr, KeepsTheCurrentFileWhenAnotherFailsToOpen) {
  CMacResMgr manager;
  int16_t count = 0;
  unsigned char** data = nullptr;
  EXPECT_EQ(0, manager.count1Types(&count)) << "no current file";
  EXPECT_EQ(0, manager.get1Resource("PICT"_4cc, 128, &data));

  CountedStream fork(forkBytes(kResources));
  ASSERT_EQ(1, manager.useResFile(&fork, 0));
  // Five bytes are less than a fork header, so the opening fails, and the manager must go on
  // answering from the file it had.
  CountedStream damaged("short");
  EXPECT_EQ(0, manager.useResFile(&damaged, 0));
  ASSERT_EQ(1, manager.count1Types(&count));
  EXPECT_EQ(3, count);
  ASSERT_EQ(1, manager.get1NamedResource("PICT"_4cc, pascalBytes(pascal("first")), &data));
  EXPECT_EQ("one", handleText(data));
  int16_t id = 0;
  ASSERT_EQ(1, manager.unique1ID("PICT"_4cc, &id));
  EXPECT_EQ(130, id);

  CountedStream other(forkBytes({{"TEXT", 128, "", "text"}}));
  ASSERT_EQ(1, manager.useResFile(&other, 0));
  // The new file takes the place of the old one only after it has opened, and the old one's
  // reference to its stream goes then.
  EXPECT_EQ(1u, fork.references) << "the replaced file is deleted";
  ASSERT_EQ(1, manager.count1Types(&count));
  EXPECT_EQ(1, count);
  manager.closeResFile(0);
  EXPECT_EQ(1u, other.references);
  EXPECT_EQ(0, manager.count1Types(&count));
}

}  // namespace
