// Source paths as errors and logs name them: relative to the source tree,
// whatever path the build gave the compiler.

#include <gtest/gtest.h>

#include <string>

#include "CXString.h"
#include "ofiFiles.h"

namespace {

std::string treePath(const char* compiled) {
  CXString path;
  EXPECT_EQ(1, ofiGetSourceTreePath(compiled, &path));
  return path.getUTF8String();
}

TEST(SourceTreePaths, CompiledPathsBecomeTreePaths) {
  const struct {
    const char* compiled;
    const char* tree;
  } cases[] = {
      // A source that a batch of the build folder includes.
      {"Core/VlDBEngine/VlDBEngineObjects.batches/../../../../../Core/VlDBEngine/src/storage/CPhysicalFile.cpp",
       "Core/VlDBEngine/src/storage/CPhysicalFile.cpp"},
      // A source named relative to the build folder.
      {"../../Core/VlDBEngine/src/database/CommonCollection.cpp", "Core/VlDBEngine/src/database/CommonCollection.cpp"},
      {"./Core//OrvanLib/./runtime/x.cpp", "Core/OrvanLib/runtime/x.cpp"},
      {"Writer.cpp", "Writer.cpp"},
      {"", ""},
      // Outside the tree: absolute, folded.
      {"/usr/include/c++/12/bits/../string", "/usr/include/c++/12/string"},
      {"/../../etc/x.h", "/etc/x.h"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.tree, treePath(c.compiled)) << c.compiled;
  EXPECT_EQ("", treePath(nullptr));
}

// However this build named its sources, this one is named by its place.
TEST(SourceTreePaths, ThisBuildsOwnSourcesAreNamedByTheirPlaceInTheTree) {
  EXPECT_EQ("Core/OrvanLib/tests/ofiSourcePathsTest.cpp", treePath(__FILE__));
}

}  // namespace
