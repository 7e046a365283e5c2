// Copying into POSIX file accesses: file over file, folder contents into a
// folder with and without reusing same-named items, and the stream copy.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "ByteTestSupport.h"
#include "IDataStream.h"
#include "TestErrors.h"
#include "UnixFileTestSupport.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

// Lays out small folder trees in a private test folder, copies between them through file accesses
// and streams, and compares what is on disk afterwards. make writes a tTree below a name and
// treeOf reads one back in the same form, so a whole folder copy is checked by comparing two maps.
// The stream tests open files with streamOf, hand them to copyWholeStream, and then look at bytes
// and positions. The pending error is shared state: SetUp clears it, and a test reads it right
// after the call that failed.
typedef CInterfacePtr<IDataStream> tStreamRef;
typedef std::map<std::string, std::string> tTree;  // relative path: bytes, "/" for a folder

// Lies far in the past, so a target that merely got the time of its own writing can't match it.
constexpr time_t kSourceTime = 1500000000;

// A stream of another process that copies itself: only its fast copy
// works, so the stream copy must go through it.
class FastCopier : public IDataStream, public IDataStreamFastCopy {
 public:
  // The cast matters: the fast copy interface is the second base, and its pointer differs from
  // that of the stream. Any other interface asked for gives null and kcomNoInterface.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IDataStreamFastCopy ? static_cast<IDataStreamFastCopy*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // Counting is left out because the object lives on the test's stack and must not delete itself.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  // Hands back the result of the write, so a destination that refuses the bytes makes the copy
  // fail.
  int32 copyTo(IDataStream* destination, IProgress*) override { return destination->write("fast", 4); }
  int32 copyTo(const unsigned long long&, const unsigned long long&, IDataStream*, IProgress*) override {
    return kcomFailure;
  }
  // From here on the plain stream calls all fail, so a copy that fell back to reading shows up as
  // a failed result.
  int32 getSize(u64*) override { return kcomFailure; }
  int32 setSize(u64) override { return kcomFailure; }
  int32 getPos(u64*) override { return kcomFailure; }
  int32 setPos(u64) override { return kcomFailure; }
  int32 movePos(int64) override { return kcomFailure; }
  int32 read(void*, u64) override { return kcomFailure; }
  int32 write(const void*, u64) override { return kcomFailure; }
  int32 flush() override { return kcomFailure; }
};

class UnixFileCopy : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    uerResetError();
  }
  void make(const std::string& base, const tTree& tree) {
    folder.makeFolder(base);
    // The map's sorted order makes this work: "sub" comes before "sub/b.txt", so a folder exists
    // before its files are written. A tree must list each folder it uses.
    for (const auto& [name, bytes] : tree) {
      if (bytes == "/") {
        folder.makeFolder(base + "/" + name);
      } else {
        folder.writeFile(base + "/" + name, bytes);
      }
    }
  }
  // Every entry below `base`, folders as "/".
  tTree treeOf(const std::string& base) {
    tTree tree;
    const std::string top = folder.path(base);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
      // The 1 drops the slash after the base: with top "/t/out", the entry "/t/out/sub/b.txt"
      // becomes "sub/b.txt", the form make takes.
      const std::string name = entry.path().string().substr(top.size() + 1);
      tree[name] = entry.is_directory() ? "/" : TestFolder::read(entry.path().string());
    }
    return tree;
  }
  tStreamRef streamOf(const std::string& path, int write) {
    osFileSpec file(path.c_str());
    tStreamRef stream;
    EXPECT_EQ(kcomSuccess, createFileStreamInstance(&file, 0, write, &stream));
    return stream;
  }

  TestFolder folder;
};

TEST_F(UnixFileCopy, AFileOverALongerOneLeavesNoTailAndTakesTheDate) {
  // The source has 9 bytes and the target 29, so a copy that did not shorten the target would
  // leave 20 old bytes behind.
  make("in", {{"photo.jpg", "new bytes"}});
  make("out", {{"photo.jpg", "the old, much longer contents"}});
  const timespec times[2] = {{kSourceTime, 0}, {kSourceTime, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, folder.path("in/photo.jpg").c_str(), times, 0));
  ASSERT_EQ(kcomSuccess, accessOf(folder.path("out/photo.jpg"))->copyFrom(accessOf(folder.path("in/photo.jpg"))));
  // No resource fork is found here, and no companion is made for one.
  EXPECT_EQ((tTree{{"photo.jpg", "new bytes"}}), treeOf("out"));
  struct stat status = {};
  ASSERT_EQ(0, stat(folder.path("out/photo.jpg").c_str(), &status));
  EXPECT_EQ(kSourceTime, status.st_mtime);
}

struct tFolderCopyCase {
  const char* what;
  unsigned long long options;
  tTree expected;
};

TEST_F(UnixFileCopy, AFolderIntoAFolder) {
  // ".hidden" appears in neither expected tree: entries with a leading dot are not copied.
  const tTree source = {{"a.txt", "A"}, {"sub", "/"}, {"sub/b.txt", "B"}, {".hidden", "H"}};
  const tTree target = {{"a.txt", "old a"}, {"sub", "/"}, {"sub/b.txt", "old b"}};
  // The number goes before the extension, "a.txt" to "a1.txt". Only the top item is renamed: "sub"
  // becomes "sub1", and "b.txt" keeps its name since nothing in the new folder clashes with it.
  // With reuse, "sub" is entered and its file overwritten.
  const tFolderCopyCase cases[] = {
      {"new numbered items",
       0,
       {{"a.txt", "old a"}, {"a1.txt", "A"}, {"sub", "/"}, {"sub/b.txt", "old b"}, {"sub1", "/"}, {"sub1/b.txt", "B"}}},
      {"same-named items reused", kAssetCopyReuseSameNamedItems, {{"a.txt", "A"}, {"sub", "/"}, {"sub/b.txt", "B"}}},
  };
  for (const tFolderCopyCase& c : cases) {
    make("in", source);
    // Each case has its own target folder, named after the case, so the first result can't leak
    // into the second.
    make(c.what, target);
    EXPECT_EQ(kcomSuccess, access4Of(accessOf(folder.path(c.what)))->copyFrom(accessOf(folder.path("in")), c.options))
        << c.what;
    EXPECT_EQ(c.expected, treeOf(c.what)) << c.what;
  }
}

TEST_F(UnixFileCopy, FailuresAreErrorEleven) {
  make("in", {{"photo.jpg", "bytes"}});
  make("out", {{"photo.jpg", "kept"}});
  // The access is made while the file still exists, so the failure arises in the copy itself.
  const tAccessRef vanished = accessOf(folder.path("in/photo.jpg"));
  ASSERT_EQ(0, unlink(folder.path("in/photo.jpg").c_str()));
  EXPECT_EQ(kcomFailure, accessOf(folder.path("out/photo.jpg"))->copyFrom(vanished));
  EXPECT_EQ(11u, takeError());
  // The target must stay untouched until the source has been opened.
  EXPECT_EQ("kept", TestFolder::read(folder.path("out/photo.jpg")));
  // A folder as the source for a file target fails in the same way.
  EXPECT_EQ(kcomFailure, accessOf(folder.path("out/photo.jpg"))->copyFrom(accessOf(folder.path("in"))));
  EXPECT_EQ(11u, takeError());
}

TEST_F(UnixFileCopy, StreamsInChunksFromTheStartKeepingTheSourcePosition) {
  std::string bytes(200000, '\0');
  // The pattern repeats every 251 bytes, a prime, so chunks of a power-of-two size never line up
  // with it, and a lost or swapped chunk changes the result.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
  const tStreamRef source = streamOf(folder.writeFile("big", bytes), 0);
  const tStreamRef destination = streamOf(folder.writeFile("copy", "XY"), 1);
  // The two positions mean different things: the source is read from byte 0 whatever its position
  // and gets 1234 back, while the destination is written from where it stands. So "X" survives and
  // "Y" is overwritten.
  ASSERT_EQ(kcomSuccess, source->setPos(1234));
  ASSERT_EQ(kcomSuccess, destination->setPos(1));
  EXPECT_EQ(kcomSuccess, copyWholeStream(source, destination));
  u64 position = 0;
  EXPECT_EQ(kcomSuccess, source->getPos(&position));
  EXPECT_EQ(1234u, position);
  EXPECT_EQ("X" + bytes, streamBytes(destination));
}

TEST_F(UnixFileCopy, AnEmptySourceCopiesNothingAndAFastCopierIsUsed) {
  const tStreamRef destination = streamOf(folder.writeFile("copy", "0123456789"), 1);
  EXPECT_EQ(kcomSuccess, copyWholeStream(streamOf(folder.writeFile("empty", ""), 0), destination));
  u64 position = 0;
  EXPECT_EQ(kcomSuccess, destination->getPos(&position));
  // With nothing to copy, the destination does not move.
  EXPECT_EQ(0u, position);

  FastCopier fast;
  // The four bytes land on offsets 4 to 7. The trailing "89" shows that the stream copy does not
  // cut the destination after the copied part.
  ASSERT_EQ(kcomSuccess, destination->setPos(4));
  EXPECT_EQ(kcomSuccess, copyWholeStream(&fast, destination));
  EXPECT_EQ("0123fast89", streamBytes(destination));
}

}  // namespace
