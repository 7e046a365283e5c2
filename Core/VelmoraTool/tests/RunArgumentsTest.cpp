// The arguments of -catalog that share a run: one table of command lines
// over a folder of files, folders and links, each with the arguments that
// share the first argument's run and the names they hold; and the closing
// counts of an argument summed over its names.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "RunArguments.h"
#include "TestFolder.h"

namespace {

// Beside the arguments: one/a.jpg, one/deeper/b.jpg, two/c.jpg, loose.jpg,
// again/a.jpg (a name of one), twice/x/d.jpg and twice/y/d.jpg (a name twice
// in one folder), linked/e.jpg with linked/link to two, and an empty
// folder.
class RunArgumentsWorld {
 public:
  RunArgumentsWorld() {
    for (const char* folder : {"one", "one/deeper", "two", "again", "twice", "twice/x", "twice/y", "linked", "empty"})
      folder_.makeFolder(folder);
    for (const char* file : {"one/a.jpg", "one/deeper/b.jpg", "two/c.jpg", "loose.jpg", "again/a.jpg", "twice/x/d.jpg",
                             "twice/y/d.jpg", "linked/e.jpg"})
      folder_.writeFile(file, "bytes");
    ok_ = folder_.ok() && symlink(folder_.path("two").c_str(), folder_.path("linked/link").c_str()) == 0;
  }
  bool ok() const { return ok_; }
  std::string path(const std::string& name) const { return folder_.path(name); }

 private:
  TestFolder folder_;
  bool ok_ = false;
};

struct tRunCase {
  const char* name;
  std::vector<std::string> arguments;
  // The arguments that share the first one's run, each with its names in
  // any order; none when the first cannot share a run.
  std::vector<std::vector<std::string>> shared;
};

class RunArguments : public ::testing::TestWithParam<tRunCase> {};

TEST_P(RunArguments, ShareARunWhileTheirNamesStayApart) {
  RunArgumentsWorld world;
  ASSERT_TRUE(world.ok());
  std::vector<std::string> paths;
  for (const std::string& argument : GetParam().arguments) paths.push_back(world.path(argument));
  CListOf<char*> positional;
  for (std::string& path : paths) ASSERT_EQ(1, positional.append(path.data()));

  const std::vector<tRunArgument> shared = argumentsOfOneRun(positional, 0);
  ASSERT_EQ(GetParam().shared.size(), shared.size());
  for (size_t i = 0; i < shared.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(paths[i], shared[i].path);
    std::vector<std::string> names = shared[i].names;
    std::vector<std::string> expected = GetParam().shared[i];
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, names);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, RunArguments,
    ::testing::Values(
        tRunCase{"FoldersAndFiles",
                 {"one", "two", "loose.jpg", "empty"},
                 {{"a.jpg", "deeper", "b.jpg"}, {"c.jpg"}, {"loose.jpg"}, {}}},
        tRunCase{"ANameMetAgainEndsTheRun", {"one", "two", "again"}, {{"a.jpg", "deeper", "b.jpg"}, {"c.jpg"}}},
        tRunCase{"AFileOfANameMetEndsTheRun", {"one", "one/a.jpg"}, {{"a.jpg", "deeper", "b.jpg"}}},
        tRunCase{"AFolderHoldingANameTwiceRunsAlone", {"twice", "two"}, {}},
        tRunCase{"AFolderWithALinkRunsAlone", {"linked", "two"}, {}},
        tRunCase{"ALinkEndsTheRun", {"two", "linked"}, {{"c.jpg"}}},
        tRunCase{"AMissingPathRunsAlone", {"missing", "two"}, {}},
        tRunCase{"AMissingPathEndsTheRun", {"two", "missing", "loose.jpg"}, {{"c.jpg"}}}),
    [](const ::testing::TestParamInfo<tRunCase>& info) { return std::string(info.param.name); });

TEST(RunArgumentCounts, SumTheCountsOfTheArgumentsNames) {
  tRunArgument argument;
  argument.names = {"a.jpg", "deeper", "b.jpg", "never reported"};
  std::map<std::string, tCatalogingCounts> byName;
  byName["a.jpg"].added = 1;
  byName["b.jpg"].added = 1;
  byName["b.jpg"].ignored = 1;
  byName["deeper"].failed = 1;
  byName["another's.jpg"].added = 1;
  byName["another's.jpg"].updated = 1;
  const tCatalogingCounts counts = countsOf(argument, byName);
  EXPECT_EQ(2u, counts.added);
  EXPECT_EQ(0u, counts.updated);
  EXPECT_EQ(1u, counts.ignored);
  EXPECT_EQ(1u, counts.failed);
}

}  // namespace
