// The write side of the resource-fork reader (MacResMgr.h): changes to the
// map of forks built by ResourceForkBuilder.h, each rewritten fork read back
// by the reader, and rewrites whose writes fail part way.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FailingStream.h"
#include "ForkAsset.h"
#include "FourCharCode.h"
#include "MacResMgr.h"
#include "ResourceForkBuilder.h"
#include "ommMemory.h"

namespace {

using namespace rsrc_builder;

// Serves codes held as C strings, such as the entries of kTypeCodes, where the _4cc literal can't
// be used. The u8 casts keep a character above 0x7F from being sign-extended.
u32 fourCC(const char* code) { return fourCharCode(u8(code[0]), u8(code[1]), u8(code[2]), u8(code[3])); }

std::string handleText(unsigned char** handle) {
  return std::string(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle));
}

// The caller owns the handle until a file accepts it. A refused change leaves it with the caller,
// who must dispose of it or offer it again.
unsigned char** newHandle(const std::string& text) {
  unsigned char** handle = nullptr;
  EXPECT_TRUE(ommNewHdl(u32(text.size()), 0, &handle));
  std::copy(text.begin(), text.end(), *handle);
  return handle;
}

// Puts the length byte in front, so "mid" becomes four bytes starting with 3. The text may have at
// most 255 characters to fit that byte.
std::string pascal(const std::string& text) { return char(text.size()) + text; }

// Points into the string's own buffer. A temporary passed here lives until the end of the full
// expression, so the pointer holds for the addResource call but must not be kept.
const u8* pascalBytes(const std::string& text) { return reinterpret_cast<const u8*>(text.data()); }

// Types in ascending code order, named and unnamed resources among them.
const std::vector<tResource> kResources = {
    {"8BIM", 1028, "IPTC", "iptc record", 0x20},
    {"STR ", 128, "", "first string"},
    {"STR ", 130, "second", "second string", 0x08},
    {"icns", -16455, "", std::string(300, 'i')},
};

// Every type the tests write.
const char* const kTypeCodes[] = {"8BIM", "PICT", "STR ", "TEXT", "icns", "zzzz"};

// What the reader finds in a fork: per resource its type, ID, name,
// attributes and data, in table order.
std::vector<tResource> readBack(const std::string& bytes) {
  CountedStream fork(bytes);
  CMacResFile file;
  std::vector<tResource> found;
  // An empty list also stands for failure. The size check in expectResources then fails the test.
  if (!file.use(&fork, 0)) return found;
  int16_t types = 0;
  file.count1Types(&types);
  for (int16_t t = 0; t < types; ++t) {
    u32 type = 0;
    file.get1IndType(t, &type);
    const char* code = "????";
    for (const char* known : kTypeCodes) code = fourCC(known) == type ? known : code;
    int16_t count = 0;
    file.count1Resources(type, &count);
    for (int16_t r = 0; r < count; ++r) {
      unsigned char** data = nullptr;
      if (!file.get1IndResource(type, r, &data)) return {};
      int16_t id = 0;
      // Room for a length byte and 255 characters. Zeroed, so a name that isn't filled in reads as
      // empty.
      u8 name[256] = {};
      int16_t attributes = 0;
      file.getResInfo(data, nullptr, &id, name, sizeof name);
      file.getResAttrs(data, &attributes);
      found.push_back({code, id, std::string(reinterpret_cast<char*>(name) + 1, name[0]),
                       handleText(data), u8(attributes)});
    }
  }
  return found;
}

void expectResources(const std::vector<tResource>& expected, const std::vector<tResource>& found) {
  // ASSERT leaves only this function, which is enough to keep the loop from indexing past the
  // shorter list. The calling test goes on.
  ASSERT_EQ(expected.size(), found.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_STREQ(expected[i].type, found[i].type) << i;
    EXPECT_EQ(expected[i].id, found[i].id) << i;
    EXPECT_EQ(expected[i].name, found[i].name) << i;
    EXPECT_EQ(expected[i].data, found[i].data) << i;
    EXPECT_EQ(expected[i].attributes, found[i].attributes) << i;
  }
}

class MacResFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_fork.bytes = forkBytes(kResources, nullptr, 0x0080);
    ASSERT_EQ(1, m_file.use(&m_fork, 1));
  }

  // Rewrites the fork and reads it back.
  std::vector<tResource> updated() {
    // EXPECT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(1, m_file.updateResFile());
    return readBack(m_fork.bytes);
  }

  // Declared before m_file and so destroyed after it: the stream outlives the file that uses it.
  CountedStream m_fork{""};
  CMacResFile m_file;
};

TEST_F(MacResFileWriterTest, ReplacedDataIsWrittenAndEverythingElseKept) {
  unsigned char** old = nullptr;
  ASSERT_EQ(1, m_file.get1Resource("8BIM"_4cc, 1028, &old));
  // The data grows from 11 to 32 bytes, so it can't simply be written over the old bytes.
  ASSERT_EQ(1, m_file.replaceRsrcHdl(old, newHandle("a longer iptc record than before"), 1));
  std::vector<tResource> expected = kResources;
  expected[0].data = "a longer iptc record than before";
  expectResources(expected, updated());
  int16_t attributes = 0;
  // readBack returns resources only, so the file attributes need a reader of their own.
  CountedStream fork(m_fork.bytes);
  CMacResFile again;
  ASSERT_EQ(1, again.use(&fork, 0));
  ASSERT_EQ(1, again.getResFileAttrs(&attributes));
  EXPECT_EQ(0x0080, attributes) << "the file attributes are written back as read";
}

TEST_F(MacResFileWriterTest, AddsInIDAndTypeOrder) {
  // IDs sort as signed numbers: -5 comes before 128. Taken as unsigned it would be 65531 and come
  // last.
  ASSERT_EQ(1, m_file.addResource(newHandle("lowest"), "STR "_4cc, -5, nullptr));
  ASSERT_EQ(1, m_file.addResource(newHandle("between"), "STR "_4cc, 129, pascalBytes(pascal("mid"))));
  ASSERT_EQ(1, m_file.addResource(newHandle("picture"), "PICT"_4cc, 128, pascalBytes(pascal("pict"))));
  // A name of length zero, as opposed to the null name of the first addition. Both read back as
  // "".
  ASSERT_EQ(1, m_file.addResource(newHandle("last"), "zzzz"_4cc, 1, pascalBytes(pascal(""))));
  int16_t count = 0;
  ASSERT_EQ(1, m_file.count1Resources("STR "_4cc, &count));
  EXPECT_EQ(4, count);
  unsigned char** first = nullptr;
  ASSERT_EQ(1, m_file.get1IndResource("STR "_4cc, 0, &first));
  EXPECT_EQ("lowest", handleText(first)) << "before writing, too";
  // Compared position by position, so the order of this list is part of the test. PICT falls
  // between 8BIM and STR, and zzzz after icns, by the character codes.
  const std::vector<tResource> expected = {
      kResources[0],
      {"PICT", 128, "pict", "picture"},
      {"STR ", -5, "", "lowest"},
      kResources[1],
      {"STR ", 129, "mid", "between"},
      kResources[2],
      kResources[3],
      {"zzzz", 1, "", "last"},
  };
  expectResources(expected, updated());
}

TEST_F(MacResFileWriterTest, RemovesResourcesAndEmptiedTypes) {
  unsigned char** data = nullptr;
  ASSERT_EQ(1, m_file.get1Resource("8BIM"_4cc, 1028, &data));
  m_file.removeResource(data, 1);
  ASSERT_EQ(1, m_file.get1Resource("STR "_4cc, 128, &data));
  // With 0 the handle passes to the caller, who disposes of it below. The removal above passes 1
  // and leaves nothing to dispose of.
  m_file.removeResource(data, 0);
  ommDisposeHdl(data);
  int16_t types = 0;
  ASSERT_EQ(1, m_file.count1Types(&types));
  // 8BIM lost its only resource and goes with it. STR keeps ID 130, so two of the three types
  // remain, even before the fork is written.
  EXPECT_EQ(2, types);
  expectResources({kResources[2], kResources[3]}, updated());
}

TEST_F(MacResFileWriterTest, RefusedChangesLeaveTheForkAsItWas) {
  unsigned char** owned = nullptr;
  ASSERT_EQ(1, m_file.get1Resource("STR "_4cc, 130, &owned));
  unsigned char** other = nullptr;
  ASSERT_EQ(1, m_file.get1Resource("STR "_4cc, 128, &other));
  unsigned char** stranger = newHandle("stranger");
  EXPECT_EQ(0, m_file.addResource(owned, "TEXT"_4cc, 128, nullptr)) << "a handle of the fork";
  EXPECT_EQ(0, m_file.addResource(stranger, "STR "_4cc, 130, nullptr)) << "an ID the type has";
  EXPECT_EQ(0, m_file.replaceRsrcHdl(stranger, owned, 0)) << "a handle no resource owns";
  EXPECT_EQ(0, m_file.replaceRsrcHdl(owned, other, 0)) << "a replacement another resource owns";
  // Returns nothing, so its effect shows only in the unchanged fork, and in the handle still being
  // there to dispose of.
  m_file.removeResource(stranger, 0);
  ommDisposeHdl(stranger);
  // Taken after the resources are fetched, so that only stream calls made by updateResFile and
  // close could raise it.
  const int calls = m_fork.calls;
  const std::string before = m_fork.bytes;
  EXPECT_EQ(1, m_file.updateResFile());
  m_file.close();
  EXPECT_EQ(calls, m_fork.calls) << "an unchanged fork is not written";
  EXPECT_EQ(before, m_fork.bytes);
}

TEST_F(MacResFileWriterTest, CloseWritesTheChangesAndReleasedDataComesBack) {
  unsigned char** released = nullptr;
  ASSERT_EQ(1, m_file.get1Resource("icns"_4cc, -16455, &released));
  // The 300 bytes leave memory here, yet the rewrite has to contain them. The handle must not be
  // used after this.
  ASSERT_EQ(1, m_file.releaseResource(released));
  unsigned char** old = nullptr;
  ASSERT_EQ(1, m_file.get1Resource("STR "_4cc, 128, &old));
  ASSERT_EQ(1, m_file.replaceRsrcHdl(old, newHandle("new"), 1));
  // No updateResFile comes first: close itself has to write the pending change.
  m_file.close();
  std::vector<tResource> expected = kResources;
  expected[1].data = "new";
  expectResources(expected, readBack(m_fork.bytes));
}

TEST(MacResFileWriter, ReadModeRefusesEveryChange) {
  CountedStream fork(forkBytes(kResources));
  CMacResFile file;
  ASSERT_EQ(1, file.use(&fork, 0));
  unsigned char** data = nullptr;
  ASSERT_EQ(1, file.get1Resource("STR "_4cc, 128, &data));
  unsigned char** fresh = newHandle("x");
  EXPECT_EQ(0, file.addResource(fresh, "TEXT"_4cc, 128, nullptr));
  EXPECT_EQ(0, file.replaceRsrcHdl(data, fresh, 0));
  // Has no result to check, so the count below shows that both STR resources are still there.
  file.removeResource(data, 1);
  int16_t count = 0;
  ASSERT_EQ(1, file.count1Resources("STR "_4cc, &count));
  EXPECT_EQ(2, count);
  const int calls = fork.calls;
  EXPECT_EQ(1, file.updateResFile());
  EXPECT_EQ(calls, fork.calls);
  ommDisposeHdl(fresh);

  EXPECT_EQ(0, file.use(&fork, 2)) << "no mode but 0 and 1";
  ForkAsset asset(fork.bytes);
  ASSERT_EQ(1, file.open(&asset, 1));
  EXPECT_EQ(std::vector<int>{1}, asset.modes) << "the fork is asked for in the file's mode";
  file.close();
}

TEST(MacResFileWriter, WriteModeNeedsEveryResourceToLoad) {
  tForkLayout at;
  std::string bytes = forkBytes(kResources, &at);
  // Overwrites the length in front of the first resource's data with one far beyond the end of the
  // fork. The map stays intact, so only loading that resource can fail.
  put32(&bytes, at.dataArea, 0x7FFFFFFF);
  CountedStream fork(bytes);
  CMacResFile file;
  EXPECT_EQ(1, file.use(&fork, 0)) << "reading loads on request";
  EXPECT_EQ(0, file.use(&fork, 1));
  // Neither the earlier use in mode 0 nor the refused one in mode 1 still holds a reference to the
  // stream.
  EXPECT_EQ(1u, fork.references);
}

TEST(MacResFileWriter, AForkWithItsMapInFrontIsRewrittenDataFirst) {
  tForkLayout at;
  const std::string sound = forkBytes(kResources, &at);
  const std::string data = sound.substr(at.dataArea, at.map - at.dataArea);
  const std::string map = sound.substr(at.map);
  // Swaps the two areas behind the header. Only the two offsets at 0 and 4 need changing: the
  // lengths stay the same, and the map gives data positions relative to the start of the data
  // area.
  std::string bytes = sound.substr(0, at.dataArea) + map + data;
  put32(&bytes, 0, u32(at.dataArea + map.size()));
  put32(&bytes, 4, at.dataArea);
  CountedStream fork(bytes);
  // Shows that the swapped fork is readable to begin with, so a later mismatch comes from the
  // rewrite.
  expectResources(kResources, readBack(fork.bytes));
  CMacResFile file;
  ASSERT_EQ(1, file.use(&fork, 1));
  unsigned char** old = nullptr;
  ASSERT_EQ(1, file.get1Resource("icns"_4cc, -16455, &old));
  ASSERT_EQ(1, file.replaceRsrcHdl(old, newHandle("icon"), 1));
  ASSERT_EQ(1, file.updateResFile());
  // Reads a big-endian header field from the stream's current bytes, thus after the rewrite. The
  // parameter hides the layout of the same name.
  const auto field = [&](size_t at) {
    return u32(u8(fork.bytes[at])) << 24 | u32(u8(fork.bytes[at + 1])) << 16 | u32(u8(fork.bytes[at + 2])) << 8 |
           u8(fork.bytes[at + 3]);
  };
  EXPECT_EQ(at.dataArea, field(0)) << "the data area starts where the map did";
  EXPECT_EQ(at.dataArea + field(8), field(4)) << "the map follows the data area";
  // The icon shrinks from 300 bytes to 4, so this also checks that no tail of the old, longer fork
  // is left behind the map.
  EXPECT_EQ(fork.bytes.size(), field(4) + field(12));
  std::vector<tResource> expected = kResources;
  expected[3].data = "icon";
  expectResources(expected, readBack(fork.bytes));
}

TEST(MacResFileWriter, AFailedRewritePutsTheOldForkBack) {
  const std::string original = forkBytes(kResources);
  // Measured by an unrestricted run with the same change, so that the budgets below follow the
  // real size of the rewrite.
  size_t rewriteSize = 0;
  {
    CountedStream fork(original);
    CMacResFile file;
    ASSERT_EQ(1, file.use(&fork, 1));
    ASSERT_EQ(1, file.addResource(newHandle("added"), "TEXT"_4cc, 128, nullptr));
    ASSERT_EQ(1, file.updateResFile());
    rewriteSize = fork.bytes.size() - 256;
  }
  for (const u64 budget : {u64(0), u64(10), u64(rewriteSize - 1), u64(rewriteSize + 8)}) {
    CFailingStream fork(original);
    CMacResFile file;
    ASSERT_EQ(1, file.use(&fork, 1));
    ASSERT_EQ(1, file.addResource(newHandle("added"), "TEXT"_4cc, 128, nullptr));
    // Set only now, so that opening the fork and adding the resource are not affected and the
    // failure falls in updateResFile.
    fork.writableBytes = budget;
    // True only for the last budget, 8 bytes above rewriteSize. The other three rely on the writes
    // running out.
    fork.failFlush = budget > rewriteSize;
    EXPECT_EQ(0, file.updateResFile()) << budget;
    EXPECT_EQ(original, fork.bytes) << budget;
    // Nothing is changed again before this second attempt, so the added resource must have
    // survived the failure in memory and still count as unwritten.
    EXPECT_EQ(1, file.updateResFile()) << budget << ": the fork stays changed";
    std::vector<tResource> expected = kResources;
    // TEXT sorts after STR and before icns, which puts it at index 3.
    expected.insert(expected.begin() + 3, {"TEXT", 128, "", "added"});
    expectResources(expected, readBack(fork.bytes));
  }
}

TEST(MacResMgrWriter, ForwardsChangesToTheCurrentFile) {
  CMacResMgr manager;
  unsigned char** fresh = newHandle("text");
  EXPECT_EQ(0, manager.addResource(fresh, "TEXT"_4cc, 128, nullptr)) << "no current file";
  EXPECT_EQ(0, manager.updateResFile(0));
  CountedStream fork(forkBytes(kResources));
  ASSERT_EQ(1, manager.useResFile(&fork, 1));
  // The same handle that was refused above: without a current file the manager did not take it.
  // Once accepted, it is no longer the test's to dispose of.
  ASSERT_EQ(1, manager.addResource(fresh, "TEXT"_4cc, 128, nullptr));
  unsigned char** data = nullptr;
  ASSERT_EQ(1, manager.get1Resource("8BIM"_4cc, 1028, &data));
  ASSERT_EQ(1, manager.replaceRsrcHdl(data, newHandle("new"), 1));
  ASSERT_EQ(1, manager.get1Resource("icns"_4cc, -16455, &data));
  manager.removeResource(data, 1);
  // The test got no file number 7 from the manager, yet the call succeeds and the changes reach
  // the current file's fork.
  ASSERT_EQ(1, manager.updateResFile(7));
  std::vector<tResource> expected = {kResources[0], kResources[1], kResources[2], {"TEXT", 128, "", "text"}};
  expected[0].data = "new";
  // Read before closeResFile, so the result comes from updateResFile and not from a write on
  // closing.
  expectResources(expected, readBack(fork.bytes));
  manager.closeResFile(0);
}

}  // namespace
