/*
 * Exercises the registry through CRegistry and the pack functions beneath it, against a real file
 * in a temporary folder. The fixture points the store at that file with regUsePath, and calling it
 * again with the same path makes the next operation read the file afresh, so a test sees what was
 * written and not what memory holds. Some tests put broken bytes into the file themselves, some
 * compare its stamp to learn whether a save took place, and some fork a child to share the file
 * between processes. Expected errors are collected with takeError, which also clears them for
 * later checks.
 */
#include "CRegistry.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ComponentTestSupport.h"
#include "TestErrors.h"
#include "configuration/regKeyTree.h"
#include "configuration/regStore.h"
#include "ommMemory.h"
#include "regChanges.h"
#include "runtime/oslSystemLogCalls.h"
#include "upkPack.h"

namespace {

constexpr u32 kUser = kRegistryRootUser;

// Each case works on a registry file of its own.
class Registry : public ::testing::Test {
 protected:
  // Only names the path. The file does not exist until an operation creates it or the test writes
  // one.
  void SetUp() override {
    path = folder.path("registry");
    regUsePath(path.c_str());
  }
  // Runs before the folder member is destroyed, so the store is no longer pointed at a file in a
  // folder that is about to go.
  void TearDown() override { regUsePath(nullptr); }

  std::string fileBytes() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next registry call.
  void writeFile(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
  // The inode and modification time of the file, to tell whether it was
  // written.
  std::string fileStamp() const {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return "missing";
    // A file put in place of the old one shows by its inode, and one written in place by the
    // nanoseconds of its time. The word "missing" cannot equal a real stamp, which contains a dot.
    return std::to_string(info.st_ino) + "." + std::to_string(info.st_mtim.tv_nsec);
  }
  std::string text(u32 root, const char* keyPath, const char* name, unsigned capacity = 100) {
    std::string buffer(capacity + 1, '\0');
    if (!registry.getValue(root, keyPath, name, buffer.data(), capacity)) return "<none>";
    return buffer.c_str();
  }
  // The number of keys in the registry pack of the file.
  u32 keysInFile() const {
    const std::string bytes = fileBytes();
    unsigned char** pack = nullptr;
    u32 count = 0;
    // The pack's type is passed separately, so its data starts after the first four bytes of the
    // file. Every key is one item of the pack, the roots included: an empty registry counts 3, and
    // bytes that form no pack count 0.
    if (upkNewFromPtr("reco"_4cc, bytes.data() + 4, u32(bytes.size() - 4), &pack)) upkCountItems(pack, &count);
    upkDispose(pack);
    return count;
  }

  TestFolder folder;
  std::string path;
  CRegistry registry;
};

TEST_F(Registry, AMissingFileBecomesThreeEmptyRootsWithOwnerOnlyAccess) {
  EXPECT_EQ(1, regInit());
  struct stat info;
  ASSERT_EQ(0, stat(path.c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);
  EXPECT_EQ(3u, keysInFile());
  for (const u32 root : {kRegistryRootClasses, kRegistryRootUser, kRegistryRootMachine}) {
    char name[8];
    EXPECT_EQ(1, registry.keyExists(root, nullptr));
    // Index 0 already finds nothing, so the root exists but has no sub-keys.
    EXPECT_EQ(0, registry.getIndKey(root, 0, name, sizeof name));
  }
  // Changes keep the mode: the file is never opened up to other users.
  ASSERT_EQ(1, registry.setValue(kUser, "A", "v", 1u));
  ASSERT_EQ(0, stat(path.c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);
}

TEST_F(Registry, ADamagedFileBecomesThreeEmptyRoots) {
  const std::string cases[] = {
      "garbage that is no pack at all",
      std::string("\x6F\x63\x65\x72\x09\x00\x00\x00", 8),  // a record claiming nine items it lacks
      std::string(),                                       // empty
  };
  for (const std::string& bytes : cases) {
    // Makes the store forget what it loaded in the previous round, so that this round's bytes are
    // really read.
    regUsePath(path.c_str());
    writeFile(bytes);
    // A damaged file must answer like an empty registry: ordinary keys are missing, while the
    // empty path still names the root.
    EXPECT_EQ(0, registry.keyExists(kUser, "Software"));
    EXPECT_EQ(1, registry.keyExists(kUser, ""));
    EXPECT_EQ(3u, keysInFile());
  }
  // A valid pack that lacks the roots is no registry either.
  unsigned char** empty = nullptr;
  // An empty record is well formed as a pack, so this case is caught by the check for the roots
  // and not by the parsing.
  ASSERT_EQ(1, upkNewRec(&empty));
  writeFile(std::string(reinterpret_cast<char*>(*empty), ommGetHdlSize(empty)));
  upkDispose(empty);
  regUsePath(path.c_str());
  EXPECT_EQ(1, registry.keyExists(kRegistryRootMachine, nullptr));
  EXPECT_EQ(3u, keysInFile());
}

std::vector<std::string> gLogLines;

// Stands in for the system log's printing call. It formats the whole line, so tests can search the
// final text, and cuts it at 2047 characters.
void logLine(int, const char* format, ...) {
  char line[2048];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  gLogLines.push_back(line);
}
void ignoreOpen(const char*, int, int) {}
void ignoreClose() {}

// The system log's lines, caught for the life of the object.
class CaughtSystemLog {
 public:
  // The table is static, so it stays valid however long its address is held. Old lines are cleared
  // first, so that each object counts from zero.
  CaughtSystemLog() {
    static const tOslSystemLogCalls calls = {ignoreOpen, logLine, ignoreClose, nullptr};
    gLogLines.clear();
    oslSetSystemLogCalls(&calls);
  }
  ~CaughtSystemLog() { oslSetSystemLogCalls(nullptr); }
  // Refers to the shared vector and not to a snapshot, so a later call also sees lines logged in
  // the meantime.
  const std::vector<std::string>& lines() const { return gLogLines; }
};

TEST_F(Registry, AKeyWhoseStructureIsBrokenMakesTheFileDamaged) {
  // A store of the three roots in which `breakIt` breaks the user root's
  // record.
  const auto brokenStore = [](auto breakIt) {
    // Works on the user root apart from the store: the root's record is taken out, broken, and put
    // back. The bytes are copied into the string before both packs are disposed of.
    unsigned char** store = nullptr;
    unsigned char** root = nullptr;
    EXPECT_EQ(1, regNewStore(&store));
    EXPECT_EQ(1, upkRecGetPack(store, kUser, &root));
    breakIt(store, root);
    EXPECT_EQ(1, upkRecPutPack(store, kUser, root));
    std::string bytes(reinterpret_cast<char*>(*store), ommGetHdlSize(store));
    upkDispose(root);
    upkDispose(store);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"sub-key list of another type",
       brokenStore([](unsigned char**, unsigned char** root) { upkRecPutLong(root, kregSubKeyNames, 1); })},
      {"value list missing",
       brokenStore([](unsigned char**, unsigned char** root) { upkRecDeleteItem(root, kregValueData); })},
      {"sub-key that is no key", brokenStore([](unsigned char**, unsigned char** root) {
         unsigned char** names = nullptr;
         upkRecGetPack(root, kregSubKeyNames, &names);
         // The entry carries the name that the later setValue looks up but has the type of a text,
         // so walking the path "Fuzz\Key" would run into it.
         upkRecPutPtr(names, 12345, "text"_4cc, "Fuzz", 4);
         upkRecPutPack(root, kregSubKeyNames, names);
         upkDispose(names);
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    regUsePath(path.c_str());
    writeFile(c.bytes);
    // The write has to succeed in spite of the damage: the store starts again with three empty
    // roots and then creates both keys of the path.
    ASSERT_EQ(1, registry.setValue(kUser, "Fuzz\\Key", "value", 42u));
    // The copy must equal the damaged file byte for byte, without the change just made.
    EXPECT_EQ(c.bytes, TestFolder::read(path + ".damaged"));
    EXPECT_EQ(3u + 2u, keysInFile());  // the roots, Fuzz and Key
  }
}

TEST_F(Registry, ADamagedFileIsKeptBesideItAndReported) {
  const CaughtSystemLog log;
  const std::string copy = path + ".damaged";
  const std::string first = "garbage that is no pack at all";
  const std::string second("\x6F\x63\x65\x72\x09\x00\x00\x00", 8);
  writeFile(first);
  ASSERT_EQ(1, registry.keyExists(kUser, ""));
  EXPECT_EQ(first, TestFolder::read(copy));
  struct stat info;
  ASSERT_EQ(0, stat(copy.c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);  // it may hold the password digest
  // One damaged file gives one line, which names both the file and its copy.
  ASSERT_EQ(1u, log.lines().size());
  EXPECT_NE(std::string::npos, log.lines()[0].find("Velmora Error: Damaged registry file " + path));
  EXPECT_NE(std::string::npos, log.lines()[0].find("kept as " + copy));

  // One copy, of the newest damaged file; an empty file has nothing to keep.
  regUsePath(path.c_str());
  writeFile(second);
  ASSERT_EQ(1, registry.keyExists(kUser, ""));
  EXPECT_EQ(second, TestFolder::read(copy));
  regUsePath(path.c_str());
  writeFile("");
  ASSERT_EQ(1, registry.keyExists(kUser, ""));
  // The empty file neither replaced the earlier copy nor added a log line, so the count below
  // stays at 2.
  EXPECT_EQ(second, TestFolder::read(copy));
  EXPECT_EQ(2u, log.lines().size());
  // No temporary file may be left behind, and a second damaged file does not get a second copy.
  EXPECT_EQ((std::vector<std::string>{"registry", "registry.damaged"}), folder.names());
}

TEST_F(Registry, ValuesRoundTripWithTheirTypes) {
  // The zero in front and the 255 at the end show that binary values go by their length and not by
  // a terminator.
  const unsigned char bytes[] = {0, 1, 2, 255};
  ASSERT_EQ(1, registry.setValue(kUser, "Software\\Test", "text", "caf\xC3\xA9"));
  ASSERT_EQ(1, registry.setValue(kUser, "Software\\Test", "long", 0xFFFFFFFBu));
  ASSERT_EQ(1, registry.setValue(kUser, "Software\\Test", "bytes", bytes, sizeof bytes));
  // A null name stores the key's unnamed value, which is read back below under the empty name.
  ASSERT_EQ(1, registry.setValue(kUser, "Software\\Test", nullptr, "unnamed"));

  regUsePath(path.c_str());  // read back from the file
  EXPECT_EQ("caf\xC3\xA9", text(kUser, "Software\\Test", "text"));
  EXPECT_EQ("unnamed", text(kUser, "Software\\Test", ""));
  unsigned value = 0;
  EXPECT_EQ(1, registry.getValue(kUser, "Software\\Test", "long", &value));
  EXPECT_EQ(0xFFFFFFFBu, value);
  unsigned char read[8] = {};
  unsigned size = 0;
  // A null buffer of size 0 asks for the size alone and succeeds, so a caller can measure first
  // and read afterwards.
  EXPECT_EQ(1, registry.getValue(kUser, "Software\\Test", "bytes", nullptr, 0, &size));
  EXPECT_EQ(4u, size);
  EXPECT_EQ(1, registry.getValue(kUser, "Software\\Test", "bytes", read, sizeof read, &size));
  EXPECT_EQ(0, std::memcmp(bytes, read, sizeof bytes));

  // Each reader takes only its own type, and never truncates.
  EXPECT_EQ("<none>", text(kUser, "Software\\Test", "long"));
  EXPECT_EQ(0, registry.getValue(kUser, "Software\\Test", "text", &value));
  EXPECT_EQ(0, registry.getValue(kUser, "Software\\Test", "long", read, sizeof read, &size));
  // Asking for the wrong type fails quietly, just as a missing value does. Only the text that does
  // not fit sets an error.
  EXPECT_EQ(0u, takeError());
  ASSERT_EQ(1, registry.setValue(kUser, "Software\\Test", "eleven", "12345678901"));
  // Eleven characters do not fit a capacity of 10, so the read fails with 1003 and gives no
  // shortened text. A capacity of 11 is just enough.
  EXPECT_EQ("<none>", text(kUser, "Software\\Test", "eleven", 10));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ("12345678901", text(kUser, "Software\\Test", "eleven", 11));
  EXPECT_EQ("<none>", text(kUser, "Software\\Test", "missing"));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(1, registry.valueExists(kUser, "Software\\Test", "text"));
  // Value names are compared with their case.
  EXPECT_EQ(0, registry.valueExists(kUser, "Software\\Test", "TEXT"));

  EXPECT_EQ(1, registry.deleteValue(kUser, "Software\\Test", "text"));
  EXPECT_EQ(0, registry.valueExists(kUser, "Software\\Test", "text"));
  // Deleting a value that is already gone returns 0.
  EXPECT_EQ(0, registry.deleteValue(kUser, "Software\\Test", "text"));
}

TEST_F(Registry, EqualBytesKeepTheStoredType) {
  ASSERT_EQ(1, registry.setValue(kUser, "K", "v", "abcd", 4));
  // The bytes match what is stored, so this counts as no change, and the type stays binary
  // although the call passes text.
  ASSERT_EQ(1, registry.setValue(kUser, "K", "v", "abcd"));  // same bytes as text
  unsigned type = 99, size = 0;
  ASSERT_EQ(1, registry.getIndValueInfo(kUser, "K", 0, nullptr, &type, &size));
  EXPECT_EQ(kRegistryTypeBinary, type);
  // One differing byte makes it a real change, and the new type is stored with it.
  ASSERT_EQ(1, registry.setValue(kUser, "K", "v", "abce"));
  ASSERT_EQ(1, registry.getIndValueInfo(kUser, "K", 0, nullptr, &type, &size));
  EXPECT_EQ(kRegistryTypeText, type);
}

TEST_F(Registry, PathsResolveSegmentBySegment) {
  ASSERT_EQ(1, registry.createKey(kUser, "One\\Two\\Three"));
  // Every missing segment becomes a key of its own: three roots plus One, Two and Three.
  EXPECT_EQ(3u + 3u, keysInFile());
  EXPECT_EQ(1, registry.keyExists(kUser, "One\\Two"));
  // One backslash at the end is ignored, unlike the empty segment in the middle that is tried
  // below.
  EXPECT_EQ(1, registry.keyExists(kUser, "One\\Two\\"));
  EXPECT_EQ(0, registry.keyExists(kUser, "one\\two"));
  EXPECT_EQ(0, registry.keyExists(kUser, "One\\\\Two"));  // an empty segment names a key called ""
  EXPECT_EQ(0, registry.keyExists(kRegistryRootClasses, "One"));

  u32 two = 0;
  ASSERT_EQ(1, registry.openKey(kUser, "One\\Two", 0, &two));
  // An opened key can be used wherever a root can, and a null path then means the key itself.
  ASSERT_EQ(1, registry.setValue(two, nullptr, "here", "yes"));
  EXPECT_EQ("yes", text(kUser, "One\\Two", "here"));
  char name[4];
  EXPECT_EQ(1, registry.getIndKey(two, 0, name, sizeof name));
  EXPECT_STREQ("Thr", name);  // cut to the buffer
  EXPECT_EQ(0, registry.getIndKey(two, 1, name, sizeof name));
  EXPECT_EQ(1, registry.closeKey(two));
  EXPECT_EQ(0, registry.openKey(kUser, "One\\Missing", 0, &two));
  // A path that leads nowhere is an ordinary answer without an error, whereas the made-up key
  // number below sets 1003.
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0, registry.getIndKey(0x12345, 0, name, sizeof name));  // no such key record
  EXPECT_EQ(1003u, takeError());

  ASSERT_EQ(1, registry.createKey(kUser, "Other"));
  EXPECT_EQ(1, registry.deleteKey(kUser, "One\\Two"));
  EXPECT_EQ(0, registry.keyExists(kUser, "One\\Two"));
  EXPECT_EQ(1, registry.keyExists(kUser, "One"));
  EXPECT_EQ(3u + 2u, keysInFile());  // the two keys below One are gone from the pack
  // A root cannot be removed. Deleting it empties it, so Other and One go and the three roots
  // remain.
  EXPECT_EQ(1, registry.deleteKey(kUser, ""));
  EXPECT_EQ(1, registry.keyExists(kUser, nullptr));
  EXPECT_EQ(0, registry.keyExists(kUser, "Other"));
  EXPECT_EQ(3u, keysInFile());
}

TEST_F(Registry, ValuesListInTheOrderTheirNamesWereFirstStored) {
  for (const char* name : {"b", "a", "c"}) ASSERT_EQ(1, registry.setValue(kUser, "K", name, "x"));
  // Storing an existing name again changes its value and size but keeps its place, so b still
  // comes first.
  ASSERT_EQ(1, registry.setValue(kUser, "K", "b", "a longer value than before"));
  std::string names;
  char name[257];
  unsigned size = 0;
  // The loop ends at the first index without a value. Sizes leave out the terminator: the new text
  // of b has 26 characters.
  for (u32 index = 0; registry.getIndValueInfo(kUser, "K", index, name, nullptr, &size); ++index) {
    names += std::string(name) + "=" + std::to_string(size) + " ";
  }
  EXPECT_EQ("b=26 a=1 c=1 ", names);
}

TEST_F(Registry, AKeyOpenForWritingSavesOnceAtTheLastClose) {
  ASSERT_EQ(1, registry.createKey(kUser, "Batch"));
  const std::string before = fileStamp();
  u32 key = 0, inner = 0;
  ASSERT_EQ(1, registry.openKey(kUser, "Batch", 1, &key));
  // The third argument is 1 for writing and 0 for reading. This second opening of the same key
  // shows that closing a reader does not trigger the save.
  ASSERT_EQ(1, registry.openKey(kUser, "Batch", 0, &inner));
  // Twenty changes are held in memory while the key is open, so the stamp compared below must not
  // have moved.
  for (unsigned i = 0; i < 20; ++i) ASSERT_EQ(1, registry.setValue(key, nullptr, std::to_string(i).c_str(), i));
  EXPECT_EQ(before, fileStamp());
  ASSERT_EQ(1, registry.closeKey(inner));
  EXPECT_EQ(before, fileStamp());
  ASSERT_EQ(1, registry.closeKey(key));
  EXPECT_NE(before, fileStamp());
  regUsePath(path.c_str());
  unsigned value = 0;
  EXPECT_EQ(1, registry.getValue(kUser, "Batch", "19", &value));
  EXPECT_EQ(19u, value);
}

// A program's start sets values to what they hold already: such a save,
// and a key opened for writing that changed nothing, leave the file as it
// is (no write, no sync); a change still writes it.
TEST_F(Registry, ASaveThatChangesNothingLeavesTheFileAlone) {
  ASSERT_EQ(1, registry.setValue(kUser, "Start", "module", "/opt/lib/one.so"));
  unsigned value = 0;
  ASSERT_EQ(1, registry.setValue(kUser, "Start", "count", 7u));
  // The first read after a save loads the file again. Doing that here lets the repeated values
  // below be compared with what the file really holds.
  ASSERT_EQ(1, registry.getValue(kUser, "Start", "count", &value));
  const std::string before = fileStamp();
  ASSERT_EQ(1, registry.setValue(kUser, "Start", "module", "/opt/lib/one.so"));
  ASSERT_EQ(1, registry.setValue(kUser, "Start", "count", 7u));
  EXPECT_EQ(before, fileStamp());
  // The same rule holds for a key opened for writing: its last close saves only if something
  // differs.
  u32 key = 0;
  ASSERT_EQ(1, registry.openKey(kUser, "Start", 1, &key));
  ASSERT_EQ(1, registry.setValue(key, nullptr, "count", 7u));
  ASSERT_EQ(1, registry.closeKey(key));
  EXPECT_EQ(before, fileStamp());
  ASSERT_EQ(1, registry.setValue(kUser, "Start", "count", 8u));
  EXPECT_NE(before, fileStamp());
  regUsePath(path.c_str());
  ASSERT_EQ(1, registry.getValue(kUser, "Start", "count", &value));
  EXPECT_EQ(8u, value);
  EXPECT_EQ("/opt/lib/one.so", text(kUser, "Start", "module"));
}

// Runs `work` in a child process; whether it exited with 0.
template <class Work>
bool inChildProcess(Work work) {
  // The child starts with a copy of the parent's memory, including the store loaded so far, and
  // shares only the file with it.
  const pid_t child = fork();
  // _exit leaves at once, so the child neither runs the remaining tests nor flushes output buffers
  // inherited from the parent.
  if (child == 0) _exit(work() ? 0 : 1);
  int status = 0;
  // A failed fork gives -1 and a crashed child has no exit status, so both count as failure, just
  // like work that returned false.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Registry, AnotherProcessSeesAValueAtItsNextOperation) {
  ASSERT_EQ(1, registry.setValue(kUser, "Shared", "from", "parent"));
  EXPECT_TRUE(inChildProcess([&] {
    CRegistry child;
    char buffer[16];
    return child.getValue(kUser, "Shared", "from", buffer, 15) && std::string(buffer) == "parent" &&
           child.setValue(kUser, "Shared", "from", "childs");  // the same length, within the same second
  }));
  // Both texts have six letters, so neither the file's size nor its time in whole seconds need
  // differ. The parent has to notice the change all the same.
  EXPECT_EQ("childs", text(kUser, "Shared", "from"));
}

TEST_F(Registry, TheChangeCountMovesWithEveryChangeOfTheStoreAndOnlyThen) {
  ASSERT_EQ(1, registry.setValue(kUser, "Counted", "value", 1u));
  unsigned value = 0;
  // The first read after a save loads the saved file again.
  ASSERT_EQ(1, registry.getValue(kUser, "Counted", "value", &value));
  // Taken after the reload above, so the next read has nothing new to load and must leave the
  // count alone.
  u32 count = regChangeCount();
  ASSERT_EQ(1, registry.getValue(kUser, "Counted", "value", &value));
  EXPECT_EQ(count, regChangeCount()) << "a read of an unchanged store changes nothing";
  ASSERT_EQ(1, registry.setValue(kUser, "Counted", "value", 2u));
  EXPECT_NE(count, regChangeCount()) << "a change of this process";
  count = regChangeCount();
  ASSERT_TRUE(inChildProcess([&] { return CRegistry().setValue(kUser, "Counted", "value", 3u) == 1; }));
  // The child moved only the count in its own memory. The parent's count moves when this read
  // finds the changed file, so the read has to come before the comparison.
  ASSERT_EQ(1, registry.getValue(kUser, "Counted", "value", &value));
  EXPECT_EQ(3u, value);
  EXPECT_NE(count, regChangeCount()) << "another process's change, once seen";
}

TEST_F(Registry, AReaderRacingAWriterNeverLosesTheStore) {
  ASSERT_EQ(1, registry.setValue(kUser, "Shared", "sentinel", 7u));
  // The child only reads while the parent saves again and again, so its reads can fall at any
  // moment of a save.
  const pid_t reader = fork();
  if (reader == 0) {
    CRegistry child;
    for (int i = 0; i < 400; ++i) {
      unsigned value = 0;
      // A value that is missing for even one read means the reader met a half-written or absent
      // file and took it for an empty registry.
      if (!child.getValue(kUser, "Shared", "sentinel", &value) || value != 7) _exit(1);
    }
    _exit(0);
  }
  // Each number differs from the one before, so every call is a real change that has to be saved.
  for (unsigned i = 0; i < 200; ++i) ASSERT_EQ(1, registry.setValue(kUser, "Shared", "counter", i));
  int status = 0;
  ASSERT_EQ(reader, waitpid(reader, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
