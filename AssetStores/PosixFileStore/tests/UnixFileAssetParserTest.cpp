// The folder walk of the POSIX file store over a private folder tree, with
// links followed or skipped, and eight threads walking and copying at once.

#include "UnixFileAssetParser.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "CAssetUtils.h"
#include "IDataStream.h"
#include "OneIntegerOptions.h"
#include "TestErrors.h"
#include "UnixFileTestSupport.h"

namespace {

typedef CInterfacePtr<IAssetParser> tParserRef;

// The preferences' options as the store hands them on: only the
// resolve-links option is set.
class ResolveLinksOptions : public OneIntegerOptions {
 public:
  explicit ResolveLinksOptions(int resolve) : OneIntegerOptions(oidResolveLinks, resolve) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IOptions || iid == IID_IUnknown ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
};

// A refused access's reason: " refused <error>" when reading it fails with
// one of the walk's refusals, else empty.
std::string refusalOf(IAssetAccess* item) {
  CInterfacePtr<IDataStream> stream;
  if (item->getDataStream(0, &stream) == kcomSuccess) return std::string();
  const unsigned error = takeError();
  return error >= 12 && error <= 15 ? " refused " + std::to_string(error) : std::string();
}

// What a walk gave, one item per call: the entry's path (and, asked for,
// its refusal), or "!" and the error for a failed call.
std::vector<std::string> walk(IAssetAccess* folder, bool refusals = false) {
  tParserRef parser;
  EXPECT_EQ(kcomSuccess, folder->openAssetParser(&parser));
  std::vector<std::string> items;
  if (!parser) return items;
  for (;;) {
    tAccessRef item;
    _GUID relation = {};
    const tResultCode result = parser->getNextRelatedAsset(&item, &relation);
    if (result == 1) break;
    if (result != kcomSuccess) {
      items.push_back("!" + std::to_string(takeError()));
      continue;
    }
    EXPECT_TRUE(relation == ID_AssetRelationContains);
    items.push_back(pathOf(item) + (refusals ? refusalOf(item) : std::string()));
  }
  tAccessRef none;
  _GUID relation = {};
  EXPECT_EQ(1, parser->getNextRelatedAsset(&none, &relation));
  return items;
}

// The names of the folder's entries in the order the file system lists
// them, without those beginning with ".".
std::vector<std::string> listed(const std::string& path) {
  std::vector<std::string> names;
  DIR* const dir = opendir(path.c_str());
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

class UnixFileParser : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    root = folder.resolvedRoot();
    uerResetError();
  }

  TestFolder folder;
  std::string root;
};

TEST_F(UnixFileParser, DotEntriesAreNeverHandedOut) {
  folder.makeFolder("top");
  for (const char* name : {".rsrc", ".AppleDouble"}) folder.makeFolder(std::string("top/") + name);
  folder.writeFile("top/.hidden", "h");
  EXPECT_TRUE(walk(accessOf(folder.path("top"))).empty());
}

TEST_F(UnixFileParser, EntriesComeInTheFileSystemsOrderSubFoldersLikeFiles) {
  for (const char* name : {"c.jpg", "a", "b.txt", "d"}) {
    name[1] ? folder.writeFile(name, "x") : folder.makeFolder(name);
  }
  std::vector<std::string> expected;
  for (const std::string& name : listed(folder.path())) expected.push_back(root + "/" + name);
  EXPECT_EQ(expected, walk(accessOf(folder.path())));
}

TEST_F(UnixFileParser, AFileContainsNothing) {
  EXPECT_TRUE(walk(accessOf(folder.writeFile("photo.jpg", "x"))).empty());
}

TEST_F(UnixFileParser, AFolderThatCannotBeOpenedFailsWithErrorThree) {
  // Even the superuser cannot list a file or a vanished folder.
  for (const std::string& path : {folder.writeFile("photo.jpg", "x"), folder.path("vanished")}) {
    CUnixFileAssetParser* const parser = new CUnixFileAssetParser;
    EXPECT_EQ(kcomFailure, parser->initialize(nullptr, path.c_str(), 0, nullptr, {}));
    EXPECT_EQ(path, pendingErrorParam());
    EXPECT_EQ(3u, takeError());
    parser->ExternalRelease();
  }
}

// A link comes as its target inside the top folder of the walk (anywhere
// with the option), never upwards; every entry that is not followed comes
// refused, its reason its reading's error, and is never opened.
TEST_F(UnixFileParser, LinksAreFollowedInsideTheWalkAndEveryOtherEntryComesRefused) {
  folder.makeFolder("top");
  folder.makeFolder("top/sub");
  folder.makeFolder("sibling");
  folder.writeFile("target.jpg", "x");
  folder.writeFile("top/plain.jpg", "x");
  ASSERT_EQ(0, link(folder.path("target.jpg").c_str(), folder.path("top/hard.jpg").c_str()));
  ASSERT_EQ(0, mkfifo(folder.path("top/pipe").c_str(), 0600));
  for (const auto& [name, target] : std::vector<std::pair<std::string, std::string>>{{"file", "../target.jpg"},
                                                                                     {"folder", "../sibling"},
                                                                                     {"inside", "plain.jpg"},
                                                                                     {"subLink", "sub"},
                                                                                     {"toPipe", "pipe"},
                                                                                     {"up", ".."},
                                                                                     {"self", "."},
                                                                                     {"root", "/"},
                                                                                     {"dangling", "nowhere"},
                                                                                     {"chainA", "chainB"},
                                                                                     {"chainB", "chainA"}}) {
    ASSERT_EQ(0, symlink(target.c_str(), folder.path("top/" + name).c_str()));
  }
  const std::string top = root + "/top";
  struct tCase {
    int resolve;
    std::vector<std::string> expected;  // in any order
  };
  const std::vector<std::string> always = {top + "/chainA refused 15",
                                           top + "/chainB refused 15",
                                           top + "/dangling refused 13",
                                           top + "/hard.jpg",
                                           top + "/pipe refused 12",
                                           top + "/plain.jpg",
                                           top + "/plain.jpg",
                                           top + "/root refused 15",
                                           top + "/self refused 15",
                                           top + "/sub",
                                           top + "/sub",
                                           top + "/toPipe refused 12",
                                           top + "/up refused 15"};
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), always.begin(), always.end());
    std::sort(more.begin(), more.end());
    return more;
  };
  const tCase cases[] = {
      {0, with({top + "/file refused 14", top + "/folder refused 14"})},
      {1, with({root + "/sibling", root + "/target.jpg"})},
  };
  for (const tCase& c : cases) {
    ResolveLinksOptions options(c.resolve);
    std::vector<std::string> items;
    for (const std::string& item : walk(accessOf(folder.path("top"), &options), true)) items.push_back(item);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(c.expected, items) << "resolve " << c.resolve;
  }
}

namespace {

// Every entry of a recursive walk below `folder`, each folder's entries
// after it, refusals named; a walk that does not end fails the test at
// `depth` 0.
void walkTree(IAssetAccess* folder, int depth, std::vector<std::string>* items) {
  ASSERT_GT(depth, 0) << "the walk goes on without end";
  tParserRef parser;
  ASSERT_EQ(kcomSuccess, folder->openAssetParser(&parser));
  for (;;) {
    tAccessRef item;
    _GUID relation = {};
    if (parser->getNextRelatedAsset(&item, &relation) != kcomSuccess) break;
    const std::string refusal = refusalOf(item);
    items->push_back(pathOf(item) + refusal);
    if (refusal.empty() && item->hasDataStream()) walkTree(item, depth - 1, items);
  }
}

}  // namespace

// Folders that link to each other are walked once each way: the link that
// would lead back into the folders of the walk is refused.
TEST_F(UnixFileParser, FoldersLinkedToEachOtherEndTheWalk) {
  folder.makeFolder("top");
  folder.makeFolder("top/a");
  folder.makeFolder("top/b");
  ASSERT_EQ(0, symlink("../b", folder.path("top/a/toB").c_str()));
  ASSERT_EQ(0, symlink("../a", folder.path("top/b/toA").c_str()));
  std::vector<std::string> items;
  walkTree(accessOf(folder.path("top")), 8, &items);
  std::sort(items.begin(), items.end());
  const std::string top = root + "/top";
  EXPECT_EQ((std::vector<std::string>{top + "/a", top + "/a", top + "/a/toB refused 15", top + "/b", top + "/b",
                                      top + "/b/toA refused 15"}),
            items);
}

TEST_F(UnixFileParser, EightThreadsWalkAndCopyOneTree) {
  folder.makeFolder("tree");
  for (int i = 0; i < 4; ++i) {
    const std::string sub = "tree/sub" + std::to_string(i);
    folder.makeFolder(sub);
    for (int j = 0; j < 8; ++j) folder.writeFile(sub + "/f" + std::to_string(j), std::string(100 * j, 'a' + i));
  }
  std::vector<std::thread> threads;
  std::vector<int> copied(8, 0);
  for (int t = 0; t < 8; ++t) {
    folder.makeFolder("copy" + std::to_string(t));
    threads.emplace_back([&, t] {
      const tAccessRef source = accessOf(folder.path("tree"));
      const tAccessRef target = accessOf(folder.path("copy" + std::to_string(t)));
      copied[size_t(t)] = source && target && CAssetUtils::copyContainerAssetInContainer(0, target, source, 0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(1, copied[size_t(t)]) << t;
    EXPECT_EQ(TestFolder::read(folder.path("tree/sub3/f7")),
              TestFolder::read(folder.path("copy" + std::to_string(t) + "/sub3/f7")));
  }
}

}  // namespace
