/*
 * Checks folder creation, deletion, renaming, attributes, listing and path resolution on real
 * folders and links. Each test builds its entries through the fixture's TestFolder, calls the
 * library, and then looks at the disk with lstat, realpath or a plain read, so a wrong answer
 * can't confirm itself. Failing calls leave an error code that takeError fetches, and the fixture
 * clears it before each test so that a leftover code isn't taken for a new one. The later tests
 * hold the or_ calls against what the C library itself answers.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CXString.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "ofiFiles.h"
#include "orSystemCalls.h"

namespace {

class Folders : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    uerResetError();
  }
  static CXString text(const std::string& path) { return CXString(path.c_str()); }
  // Uses lstat, so a link reports its own mode and not its target's. A path that can't be read
  // gives 0, which differs from the modes expected here and so fails the comparison. The mask
  // drops the file type and keeps the permission, set-id and sticky bits.
  static mode_t modeOf(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }

  TestFolder folder;
};

TEST_F(Folders, DeletingATreeRemovesLinksButNotWhatTheyPointTo) {
  const std::string other = folder.makeFolder("other");
  const std::string kept = folder.writeFile("keep.txt", "k", 0444);
  folder.writeFile("other/inside.txt", "i", 0444);
  // The folder outside the tree is read-only, so a deletion that followed the link and first made
  // things writable would show in its mode even if it then removed nothing.
  chmod(other.c_str(), 0555);
  const std::string tree = folder.makeFolder("tree");
  folder.makeFolder("tree/sub");
  // A read-only file inside the tree must not stop the deletion: removing a name needs write
  // permission on its folder, not on the file.
  folder.writeFile("tree/sub/readonly.txt", "r", 0444);
  ASSERT_EQ(0, symlink(other.c_str(), folder.path("tree/link-to-folder").c_str()));
  ASSERT_EQ(0, symlink(kept.c_str(), folder.path("tree/sub/link-to-file").c_str()));

  EXPECT_EQ(1, ofiDeleteFolder(text(tree)));
  EXPECT_FALSE(ofiExistsFolder(text(tree)));
  EXPECT_EQ(mode_t(0555), modeOf(other));
  EXPECT_EQ(mode_t(0444), modeOf(folder.path("other/inside.txt")));
  EXPECT_EQ(mode_t(0444), modeOf(kept));
  EXPECT_EQ("i", TestFolder::read(folder.path("other/inside.txt")));
}

TEST_F(Folders, ALinkToAFolderIsNotDeletedAsAFolder) {
  const std::string target = folder.makeFolder("target");
  folder.writeFile("target/file.txt", "f");
  const std::string link = folder.path("link");
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
  // A link is refused with 2004 although it leads to a folder, while a path that doesn't exist
  // gives 2008. Reading the file in the target afterwards shows that the refusal came before
  // anything was removed through the link.
  EXPECT_EQ(0, ofiDeleteFolder(text(link)));
  EXPECT_EQ(2004u, takeError());
  EXPECT_EQ("f", TestFolder::read(folder.path("target/file.txt")));

  EXPECT_EQ(0, ofiDeleteFolder(text(folder.path("missing"))));
  EXPECT_EQ(2008u, takeError());
}

TEST_F(Folders, CreateRenameAndAttributes) {
  const std::string made = folder.path("made");
  EXPECT_EQ(1, ofiCreateFolder(text(made)));
  EXPECT_EQ(0, ofiCreateFolder(text(made)));  // exists: reported by the result only
  EXPECT_EQ(0u, takeError());
  EXPECT_TRUE(ofiExistsFolder(text(made)));

  // The first slot tells the kind, 2 for the folder and 1 for the file below. The second holds the
  // whole st_mode, type bits included, which is why the file's value is S_IFREG | 0440.
  unsigned attributes[2] = {};
  EXPECT_EQ(1, ofiGetFileAttributes(text(made), attributes));
  EXPECT_EQ(2u, attributes[0]);
  const std::string file = folder.writeFile("file.txt", "x", 0440);
  EXPECT_EQ(1, ofiGetFileAttributes(text(file), attributes));
  EXPECT_EQ(1u, attributes[0]);
  EXPECT_EQ(unsigned(S_IFREG | 0440), attributes[1]);

  EXPECT_EQ(1, ofiRemoveReadOnlyAttribute(text(file)));
  // Write permission is added for owner, group and others, and the read bits stay as they were:
  // 0440 | 0222 = 0662.
  EXPECT_EQ(mode_t(0662), modeOf(file));

  EXPECT_EQ(1, ofiRenameFolder(text(made), text(folder.path("renamed"))));
  EXPECT_TRUE(ofiExistsFolder(text(folder.path("renamed"))));
  // The folder already moved to "renamed", so its old name is now a missing source.
  EXPECT_EQ(0, ofiRenameFolder(text(made), text(folder.path("again"))));
  EXPECT_EQ(2008u, takeError());
  EXPECT_EQ(0, ofiGetFileAttributes(text(made), attributes));
  EXPECT_EQ(2008u, takeError());
}

// The system's folders are its user's alone, or readable by others where
// they must be, never writable by them, whatever the file-creation mask.
TEST_F(Folders, FoldersAreMadeWithTheirParentsPrivateOrSharedNeverOpenToAll) {
  // With an empty mask the modes on disk are exactly those the library asked for; a usual mask
  // such as 022 would hide a mode that is too wide. The mask belongs to the whole process, so the
  // results are kept in variables and the mask is put back before the first check.
  const mode_t savedMask = umask(0);
  const std::string made = folder.path("made");
  // The trailing slash is part of the test: it must neither fail the call nor keep "b" from being
  // made.
  const std::string privateTree = folder.path("private/a/b/");
  const std::string sharedTree = folder.path("shared/a");
  const int single = ofiCreateFolder(text(made));
  const int privateMade = ofiCreateFolders(text(privateTree), 0);
  const int sharedMade = ofiCreateFolders(text(sharedTree), 1);
  umask(savedMask);
  EXPECT_EQ(1, single);
  EXPECT_EQ(mode_t(0700), modeOf(made));
  EXPECT_EQ(1, privateMade);
  EXPECT_EQ(1, sharedMade);
  for (const char* name : {"private", "private/a", "private/a/b"})
    EXPECT_EQ(mode_t(0700), modeOf(folder.path(name))) << name;
  for (const char* name : {"shared", "shared/a"}) EXPECT_EQ(mode_t(0755), modeOf(folder.path(name))) << name;

  EXPECT_EQ(1, ofiCreateFolders(text(sharedTree), 0));  // exists: kept as it is
  EXPECT_EQ(mode_t(0755), modeOf(sharedTree));
  const std::string file = folder.writeFile("file.txt", "x");
  // A file in the folder's place, a file in a parent's place and an empty path are reported by the
  // result 0 alone. The takeError below covers all the calls before it in this test, so none of
  // them may leave a code.
  EXPECT_EQ(0, ofiCreateFolders(text(file), 0));
  EXPECT_EQ(0, ofiCreateFolders(text(file + "/below"), 0));
  EXPECT_EQ(0, ofiCreateFolders(text(""), 0));
  EXPECT_EQ(0u, takeError());
}

TEST_F(Folders, AListingGivesEveryNameOnceThenStaysFinished) {
  folder.writeFile("a", "");
  folder.writeFile("b", "");
  folder.makeFolder("c");
  tOfiParser parser;
  ASSERT_EQ(1, ofiOpenParser(text(folder.root()), &parser));
  std::set<std::string> names;
  CXString name;
  // The result tells whether the read worked and found tells whether an entry came, so the loop
  // ends on either. The names "." and ".." are left out by the parser, as the expected set shows.
  int found = 1;
  while (ofiGetNextParserEntry(&parser, &name, &found) && found) names.insert(name.getCharBuf());
  EXPECT_EQ((std::set<std::string>{"a", "b", "c"}), names);
  for (int i = 0; i < 2; ++i) {
    // Starts from a value the call never gives, so the 0 checked below must have been written by
    // this call. Two rounds show that a finished parser keeps succeeding with nothing found.
    found = -1;
    EXPECT_EQ(1, ofiGetNextParserEntry(&parser, &name, &found));
    EXPECT_EQ(0, found);
  }
  EXPECT_EQ(1, ofiCloseParser(&parser));

  EXPECT_EQ(0, ofiOpenParser(text(folder.path("missing")), &parser));
  EXPECT_EQ(2008u, takeError());
}

// The C library's entries are as long as their names: a buffer full of
// short ones ends closer than a whole entry after the last. Each entry of a
// large folder is read, and no more than it.
TEST_F(Folders, SerialisedReadingOfALargeFolderCopiesEachEntryAndNoMore) {
  const std::string many = folder.makeFolder("many");
  // Unlike the parser's listing, or_readdir passes "." and ".." on, so 3002 names are expected.
  std::set<std::string> written = {".", ".."};
  for (int i = 0; i < 3000; ++i) {
    written.insert(std::to_string(i));
    folder.writeFile("many/" + std::to_string(i), "");
  }
  DIR* dir = opendir(many.c_str());
  ASSERT_NE(nullptr, dir);
  std::set<std::string> names;
  // The entry belongs to the caller and is overwritten by each read, so its name is copied into
  // the set before the next one.
  struct dirent entry;
  while (or_readdir(dir, &entry)) names.insert(entry.d_name);
  closedir(dir);
  EXPECT_EQ(written, names);
}

// Paths are resolved on every cataloging thread at once, without a lock:
// each thread gets its own path's answer in its own buffer.
TEST_F(Folders, PathsResolvedOnManyThreadsAtOnceEachGetTheirOwnAnswer) {
  constexpr int kThreads = 8;
  std::vector<std::string> aliases, expected;
  // Each thread gets an alias with a target of its own. Were a result buffer shared between
  // threads, one would see another's path, and the comparison would tell because no two answers
  // are alike.
  for (int i = 0; i < kThreads; ++i) {
    const std::string real = folder.makeFolder("real" + std::to_string(i));
    aliases.push_back(folder.path("alias" + std::to_string(i)));
    ASSERT_EQ(0, symlink(real.c_str(), aliases.back().c_str()));
    char resolved[PATH_MAX];
    // The expected path comes from the C library before the threads start, and from the folder
    // itself, not from the alias. It also holds when the temporary folder is itself reached
    // through a link.
    ASSERT_NE(nullptr, realpath(real.c_str(), resolved));
    expected.push_back(resolved);
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because all threads are joined before those variables go.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 500; ++round) {
        char resolved[PATH_MAX];
        // The buffer is compared only after a successful call, since a failed one may leave no
        // text in it.
        if (!or_realpath(aliases[size_t(i)].c_str(), resolved) || expected[size_t(i)] != resolved) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, wrong.load());
}

// Resolving asks the kernel for the name of the opened file; what it gives
// must be what the C library's walk gives, and nothing where the walk
// finds nothing.
TEST_F(Folders, ResolvedPathsAreTheLibrarysWalk) {
  folder.makeFolder("real");
  folder.makeFolder("real/deep");
  folder.writeFile("real/deep/file.txt", "f", 0644);
  ASSERT_EQ(0, symlink(folder.path("real").c_str(), folder.path("alias").c_str()));
  // A relative target counts from the folder that holds the link, so this one means
  // real/deep/file.txt even when reached through "alias".
  ASSERT_EQ(0, symlink("deep/file.txt", folder.path("real/relative").c_str()));
  // Three links in a row: chain leads to alias/relative, alias to real, and relative to
  // deep/file.txt, ending at real/deep/file.txt.
  ASSERT_EQ(0, symlink(folder.path("alias/relative").c_str(), folder.path("chain").c_str()));
  ASSERT_EQ(0, symlink(folder.path("gone").c_str(), folder.path("dangling").c_str()));
  const char* const paths[] = {"real/deep/file.txt", "alias/deep/file.txt", "alias/relative", "chain",
                               "alias/deep/../deep/./file.txt", "alias/..", "real//deep/", "alias/deep/file.txt/",
                               "dangling", "missing/file.txt", "real/deep/missing"};
  for (const char* relative : paths) {
    const std::string path = folder.path(relative);
    char expected[PATH_MAX];
    char resolved[PATH_MAX];
    // The expectation is computed at run time, so cases such as a slash after a file's name need
    // no fixed answer here: both calls must agree, whether they find the file or not.
    const bool walked = realpath(path.c_str(), expected) != nullptr;
    const bool found = or_realpath(path.c_str(), resolved) != nullptr;
    EXPECT_EQ(walked, found) << relative;
    if (walked && found) {
      EXPECT_STREQ(expected, resolved) << relative;
    }
  }
}

TEST_F(Folders, SerialisedCallsCopyTheSystemsAnswers) {
  const std::string real = folder.makeFolder("real");
  ASSERT_EQ(0, symlink(real.c_str(), folder.path("alias").c_str()));
  char resolved[PATH_MAX];
  // The ".." applies after the link is followed: alias leads to real, its parent is the test
  // folder, and alias leads to real again.
  ASSERT_NE(nullptr, or_realpath(folder.path("alias/../alias").c_str(), resolved));
  char expected[PATH_MAX];
  ASSERT_NE(nullptr, realpath(real.c_str(), expected));
  EXPECT_STREQ(expected, resolved);
  EXPECT_EQ(nullptr, or_realpath(folder.path("missing").c_str(), resolved));

  DIR* dir = opendir(real.c_str());
  std::set<std::string> names;
  struct dirent entry;
  while (or_readdir(dir, &entry)) names.insert(entry.d_name);
  closedir(dir);
  EXPECT_EQ((std::set<std::string>{".", ".."}), names);

  struct passwd user;
  ASSERT_EQ(&user, or_getpwuid(geteuid(), &user));
  EXPECT_EQ(geteuid(), user.pw_uid);
  // Copied because pw_name is only a pointer, and the text must outlast the next lookup in the
  // user database.
  const std::string userName = user.pw_name;
  char password[8];
  EXPECT_EQ(1, or_getpwnam(userName.c_str(), password, sizeof password));
  EXPECT_LT(strlen(password), sizeof password);
  // Makes the buffer non-empty, so the empty string expected after the failed lookup must have
  // been written by that lookup.
  password[0] = 'z';
  EXPECT_EQ(0, or_getpwnam("no such user here", password, sizeof password));
  EXPECT_STREQ("", password);
}

}  // namespace
