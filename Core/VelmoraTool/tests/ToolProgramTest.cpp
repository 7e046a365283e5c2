// The built tool run as a child process in an application folder of the
// test's own: one table of command lines with their exit status and what
// the tool writes on stdout and stderr, the registry file's mode, and the
// password kept out of everything a run leaves.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "ToolFolder.h"

namespace {

// What an output must be: exactly the usage text, empty, or holding a text.
struct tOutput {
  enum { kUsage, kEmpty, kHolds } kind;
  std::string text;
};

const tOutput kUsageText{tOutput::kUsage, ""};
const tOutput kNothing{tOutput::kEmpty, ""};
tOutput holding(const std::string& text) { return {tOutput::kHolds, text}; }

void expectOutput(const tOutput& expected, const std::string& actual, const char* stream) {
  switch (expected.kind) {
    case tOutput::kUsage:
      EXPECT_EQ(fileText(VELMORA_TOOL_USAGE_TEXT), actual) << stream;
      break;
    case tOutput::kEmpty:
      EXPECT_EQ("", actual) << stream;
      break;
    case tOutput::kHolds:
      EXPECT_NE(std::string::npos, actual.find(expected.text)) << stream << ": " << actual;
      break;
  }
}

struct tRun {
  const char* name;
  std::vector<std::string> arguments;
  bool varIsAFile;
  int status;
  tOutput out, err;
};

class ToolRuns : public ::testing::TestWithParam<tRun> {};

TEST_P(ToolRuns, EndWithTheirStatusAndOutput) {
  const tRun& c = GetParam();
  const ToolFolder folder({c.varIsAFile, {}});
  const tToolRun run = folder.run(c.arguments);
  EXPECT_EQ(c.status, run.status);
  expectOutput(c.out, run.out, "stdout");
  expectOutput(c.err, run.err, "stderr");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolRuns,
    ::testing::Values(
        tRun{"NoArguments", {}, false, 255, kNothing, kUsageText},
        tRun{"RejectedLine", {"-catalog", "-user"}, false, 255, kNothing, kUsageText},
        // The tool says which file of the installation it cannot read.
        tRun{"LibrariesCannotStart", {"-catalog", "p"}, true, 255, kNothing,
             holding("Error: VelmoraTool could not start: ")},
        tRun{"ConversionWithoutItsModule",
             {"-convertFiles", "-module", "m", "-destination", "/tmp", "p"},
             false,
             255,
             kNothing,
             holding("Error: ")},
        tRun{"ServerNotReached", {"-catalog", "-server", "127.0.0.1:1", "p"}, false, 255, kNothing, holding("Error: ")},
        tRun{"UnknownOptionRefused",
             {"-catalog", "-verbose", "-verbose", "p"},
             false,
             2,
             kNothing,
             holding("VelmoraTool: unknown option -verbose\nusage:")},
        tRun{"HelpOnStdout", {"-catalog", "-help", "p"}, false, 0, kUsageText, kNothing},
        tRun{"ShortHelp", {"-h"}, false, 0, kUsageText, kNothing},
        tRun{"LongHelp", {"--help"}, false, 0, kUsageText, kNothing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolProgram, LeavesTheRegistryFilesModeAsItWas) {
  const ToolFolder folder;
  const std::string registry = folder.root() + "/var/registry";
  { std::ofstream(registry) << ""; }
  ASSERT_EQ(0, chmod(registry.c_str(), 0600));
  EXPECT_EQ(255, folder.run({"-catalog", "p"}).status);
  struct stat info = {};
  ASSERT_EQ(0, stat(registry.c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 07777);
}

// The password, from the environment or the command line, in no output
// and no file that the run leaves in its folder's var (logs, registry).
TEST(ToolProgram, ThePasswordAppearsInNoOutputAndNoFileOfTheRun) {
  const ToolFolder folder;
  const std::string password = "pw-" + std::to_string(getpid()) + "-marker";
  const std::vector<std::string> unreachable = {"-catalog", "-server", "127.0.0.1:1", "-user", "anna"};
  std::vector<std::string> fromLine = unreachable;
  fromLine.insert(fromLine.end(), {"-password", password, "p"});
  std::vector<std::string> fromEnvironment = unreachable;
  fromEnvironment.push_back("p");
  for (const tToolRun& run : {folder.run(fromLine), folder.run(fromEnvironment, {"VELMORA_PASSWORD=" + password})}) {
    EXPECT_EQ(255, run.status);
    EXPECT_NE(std::string::npos, run.err.find("Error: ")) << run.err;
    EXPECT_EQ(std::string::npos, run.out.find(password));
    EXPECT_EQ(std::string::npos, run.err.find(password));
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.root() + "/var")) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(std::string::npos, fileText(entry.path()).find(password)) << entry.path();
    }
  }
}

}  // namespace
