// The messages of the tool and of VelmoraSearch against a real server: each
// mistake of the command line or of the installation gets the message that
// names it, and a server lost during a run stops the run with one line that
// says so.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ServedInstance.h"
#include "TestHookServer.h"
#include "ToolRunLines.h"

namespace {

// Any exit status but 0.
constexpr int kFailed = -2;

struct tMessageCase {
  std::string name;
  tToolRun run;
  int status;            // kFailed for any failure
  std::string expected;  // a part of the standard error
};

}  // namespace

TEST(ServedMessages, EachMistakeGetsTheMessageThatNamesIt) {
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", 1);
  ASSERT_FALSE(samples.empty());
  const std::string address = instance.address();
  const std::string noPassword = "VELMORA_PASSWORD=";
  const auto search = [&](std::vector<std::string> arguments, const std::vector<std::string>& environment = {}) {
    return instance.runProgram("VelmoraSearch", arguments, environment);
  };
  const std::vector<std::string> logIn = {"-server", address, "-user", ServedInstance::kAdministrator};
  const auto searchIn = [&](const std::string& catalog, std::vector<std::string> more) {
    std::vector<std::string> arguments = logIn;
    arguments.insert(arguments.end(), {"-catname", catalog});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  const std::string everything = "\"Asset data size\" >= 0";
  const std::string noCatalog = "no catalog named \"Nope\" on the server " + address;
  const tMessageCase cases[] = {
      {"ToolUnknownCatalog", instance.runTool({"-catalog", samples}, {}, "Nope"), kFailed, noCatalog},
      {"SearchUnknownCatalog", search(searchIn("Nope", {everything})), 1, noCatalog},
      {"ToolNoPassword", instance.runTool({"-catalog", samples}, {noPassword}), kFailed,
       "no password was given: the tool takes it from -password or from the environment variable VELMORA_PASSWORD"},
      {"SearchNoPassword", search(searchIn(ServedInstance::kCatalog, {everything}), {noPassword}), 1,
       "no password was given in VELMORA_PASSWORD"},
      {"ToolUnknownOption", instance.runTool({"-catalog", "-verbose", samples}), 2,
       "VelmoraTool: unknown option -verbose"},
      {"SearchUnknownOption", search(searchIn(ServedInstance::kCatalog, {"-verbose", everything})), 2,
       "VelmoraSearch: unknown option -verbose"},
      {"SearchUsageNamesTheDefaultServer", search({}), 2, "The server is localhost:9287 unless -server names another"},
  };
  for (const tMessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.status == kFailed) {
      EXPECT_NE(0, c.run.status);
    } else {
      EXPECT_EQ(c.status, c.run.status);
    }
    EXPECT_EQ(1u, occurrencesIn(c.run.err, c.expected)) << c.run.err;
    EXPECT_EQ(0u, occurrencesIn(c.run.err, "out of turn")) << c.run.err;
  }
  EXPECT_EQ(0, instance.countRecords()) << "no mistaken line cataloged anything";
}

// The server is killed as the tool is about to store its second file: the
// run says once that the server is gone and stops, with no line for the
// files it could no longer store, fails, and counts in the closing lines
// the files it never reached, those of the folder it never started too.
TEST(ServedMessages, AServerLostDuringARunStopsItWithOneLineThatSaysSo) {
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string first = instance.writeSamples("first", 4), second = instance.writeSamples("second", 2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  std::atomic<int> saves{0};
  TestHookServer hooks(instance.root(), [&](const std::string& point, const std::string&) {
    if (point == "cataloging.save" && saves++ == 1) instance.killServer();
  });
  const tToolRun run = instance.runTool({"-catalog", first, second}, {hooks.environment()});
  EXPECT_NE(0, run.status);
  EXPECT_EQ(1u, occurrencesIn(run.err, "The connection to the server was lost: the run stops.")) << run.err;
  const tRunLines lines = linesOf(run);
  for (const auto& [name, reason] : lines.reasons) EXPECT_NE("", reason) << name;
  // The second folder holds its two samples and their manifest.
  EXPECT_EQ(1u, occurrencesIn(run.err, second + ": 0 added, 0 updated, 0 ignored, 0 failed, 3 not reached"))
      << run.err;
  EXPECT_EQ(1u, occurrencesIn(run.err, first + ": ")) << run.err;
  EXPECT_EQ(std::string::npos, run.err.find(first + ": 4 added")) << "the first folder's run did not end";
}
