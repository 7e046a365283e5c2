// The tool's command line parsed and checked in the test process: one table
// of command lines with the command, values and positional arguments they
// give; the defaults; the secrets taken out of the argument vector; and the
// usage text against its golden copy.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "ToolFolder.h"

namespace {

// A mutable argument vector, program path first, as `main` receives it.
class tArguments {
 public:
  explicit tArguments(const std::vector<std::string>& arguments) : m_texts{"VelmoraTool"} {
    m_texts.insert(m_texts.end(), arguments.begin(), arguments.end());
    for (std::string& text : m_texts) m_argv.push_back(text.data());
  }
  int argc() const { return int(m_argv.size()); }
  char** argv() { return m_argv.data(); }
  const std::string& text(size_t i) const { return m_texts[i]; }

 private:
  std::vector<std::string> m_texts;
  std::vector<char*> m_argv;
};

std::string valueOf(const char* value) { return value ? value : "<unset>"; }

std::vector<std::string> listed(const CListOf<char*>& positional) {
  return std::vector<std::string>(positional.elements, positional.elements + positional.count);
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    resetCommandLine();
    unsetenv(kToolPasswordVariable);
  }
  void TearDown() override { resetCommandLine(); }

  // Parses and checks: 1 when both accept.
  int accepted(tArguments& arguments) {
    positional.removeAll();
    return parseCommandLine(arguments.argc(), arguments.argv(), &positional) && checkArguments(positional);
  }

  CListOf<char*> positional;
};

struct tLine {
  const char* name;
  std::vector<std::string> arguments;
  int accepted;
  unsigned command;
  std::vector<std::string> positional;
  const char* user;  // expected value texts, "<unset>" for null
  const char* server;
  const char* checkinUser;
};

class CommandLines : public CommandLine, public ::testing::WithParamInterface<tLine> {};

TEST_P(CommandLines, GiveTheirCommandValuesAndPaths) {
  const tLine& c = GetParam();
  tArguments arguments(c.arguments);
  ASSERT_EQ(c.accepted, accepted(arguments));
  EXPECT_EQ(c.command, g_command);
  EXPECT_EQ(c.positional, listed(positional));
  EXPECT_EQ(c.user, valueOf(g_pszUser));
  EXPECT_EQ(c.server, valueOf(g_pszServer));
  EXPECT_EQ(c.checkinUser, valueOf(g_pszCheckinUser));
}

constexpr const char* kUnset = "<unset>";

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLines,
    ::testing::Values(
        tLine{"CommandInCapitals", {"-CATALOG", "p"}, 1, kToolCatalog, {"p"}, "", "localhost", ""},
        tLine{"CommandInMixedCase", {"-Catalog", "p"}, 1, kToolCatalog, {"p"}, "", "localhost", ""},
        tLine{"LastCommandWins", {"-catalog", "-repair", "f"}, 1, kToolRepair, {"f"}, kUnset, kUnset, kUnset},
        tLine{"ValueOptionLast", {"-catalog", "-user"}, 0, kToolCatalog, {}, kUnset, kUnset, kUnset},
        tLine{"ValueOptionTwice",
              {"-catalog", "-user", "a", "-user", "b", "p"},
              0,
              kToolCatalog,
              {"b", "p"},
              "a",
              kUnset,
              kUnset},
        tLine{"ValueLooksLikeAnOption",
              {"-catalog", "-user", "-server", "p"},
              1,
              kToolCatalog,
              {"p"},
              "-server",
              "localhost",
              "-server"},
        tLine{"UnknownOptionRefused", {"-catalog", "-verbose", "p"}, 0, kToolCatalog, {"p"}, kUnset, kUnset, kUnset},
        tLine{"CheckInUserLast", {"-checkin", "-checkinuser"}, 0, kToolCheckIn, {}, kUnset, kUnset, kUnset},
        tLine{"CheckInUserFromUser", {"-checkin", "-user", "u", "5"}, 1, kToolCheckIn, {"5"}, "u", "localhost", "u"},
        tLine{"CheckInUserOwn",
              {"-checkin", "-user", "u", "-checkinuser", "c", "5"},
              1,
              kToolCheckIn,
              {"5"},
              "u",
              "localhost",
              "c"},
        tLine{"WorkerMode", {"-x", "7", "-m", "7"}, 1, kToolWorker, {}, kUnset, kUnset, kUnset},
        tLine{"WorkerWithUser", {"-x", "7", "-m", "7", "-user", "u"}, 0, kToolWorker, {}, "u", kUnset, kUnset},
        tLine{"WorkerWithPath", {"-x", "7", "-m", "7", "p"}, 0, kToolWorker, {"p"}, kUnset, kUnset, kUnset},
        tLine{"WorkerWithoutSecondKey", {"-x", "7"}, 0, kToolWorker, {}, kUnset, kUnset, kUnset},
        tLine{"CommandWithWorkerKeys",
              {"-catalog", "-x", "7", "-m", "7", "p"},
              0,
              kToolCatalog,
              {"p"},
              "",
              "localhost",
              ""},
        tLine{"NoArguments", {}, 0, kToolWorker, {}, kUnset, kUnset, kUnset},
        tLine{"ConvertWithoutModule", {"-convert", "5"}, 0, kToolConvert, {"5"}, "", "localhost", ""},
        tLine{"ConvertWithoutDestination",
              {"-convert", "-module", "M", "5"},
              0,
              kToolConvert,
              {"5"},
              "",
              "localhost",
              ""},
        tLine{"ConvertFilesWithoutCatalog",
              {"-convertFiles", "-module", "M", "-destination", "D", "f"},
              1,
              kToolConvertFiles,
              {"f"},
              "",
              "localhost",
              ""},
        tLine{"AssetActionWithoutAction",
              {"-doassetaction", "-destination", "D", "5"},
              0,
              kToolAssetAction,
              {"5"},
              "",
              "localhost",
              ""},
        tLine{"EncryptTakesTheFirst", {"-encrypt", "a", "b"}, 1, kToolEncrypt, {"a", "b"}, kUnset, kUnset, kUnset},
        tLine{"RepairAlone", {"-repair"}, 0, kToolRepair, {}, kUnset, kUnset, kUnset},
        tLine{"CatalogWithoutPath", {"-catalog"}, 0, kToolCatalog, {}, "", "localhost", ""},
        tLine{"EmptyArgumentIsPositional", {"-catalog", ""}, 1, kToolCatalog, {""}, "", "localhost", ""},
        tLine{"LoneDashRefused", {"-catalog", "-", "p"}, 0, kToolCatalog, {"p"}, kUnset, kUnset, kUnset},
        tLine{"HelpAsUserValue", {"-catalog", "-user", "-h", "p"}, 1, kToolCatalog, {"p"}, "-h", "localhost", "-h"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLine, AcceptedCatalogLinesGetEveryDefaultAndASecondCheckAgrees) {
  tArguments arguments({"-update", "-force", "7"});
  ASSERT_EQ(1, accepted(arguments));
  for (char* value : {g_pszUser, g_pszPassword, g_pszCatalog, g_pszComment, g_pszConvParam, g_pszAHSet,
                      g_pszPermTemplate, g_pszAssetAction, g_pszCheckinUser})
    EXPECT_STREQ("", value);
  EXPECT_STREQ("localhost", g_pszServer);
  for (char* value : {g_pszDstPath, g_pszModule, g_pszMutexKey, g_pszShmemKey, g_pszCatOptPath})
    EXPECT_EQ(nullptr, value);
  EXPECT_EQ(1, g_bForce);
  EXPECT_EQ(0, g_bIncludeContained);
  char* const server = g_pszServer;
  EXPECT_EQ(1, checkArguments(positional));
  EXPECT_EQ(server, g_pszServer);
}

TEST_F(CommandLine, RepairAndEncryptLeaveUnsetValuesUnset) {
  for (const char* command : {"-repair", "-encrypt"}) {
    resetCommandLine();
    tArguments arguments({command, "x"});
    ASSERT_EQ(1, accepted(arguments)) << command;
    EXPECT_EQ(nullptr, g_pszServer) << command;
    EXPECT_EQ(nullptr, g_pszUser) << command;
  }
}

TEST_F(CommandLine, ThePasswordAndTheTextToEncryptAreBlankedInTheArgumentVector) {
  tArguments login({"-catalog", "-password", "s3cret", "p"});
  ASSERT_EQ(1, accepted(login));
  EXPECT_STREQ("s3cret", g_pszPassword);
  EXPECT_STREQ("      ", login.argv()[3]);

  resetCommandLine();
  tArguments encrypt({"-encrypt", "hidden", "other"});
  ASSERT_EQ(1, accepted(encrypt));
  EXPECT_EQ("hidden", listed(positional)[0]);
  EXPECT_STREQ("      ", encrypt.argv()[2]);
}

TEST_F(CommandLine, ACommandThatLogsInTakesThePasswordFromTheEnvironment) {
  setenv(kToolPasswordVariable, "from-env", 1);
  tArguments catalog({"-catalog", "p"});
  ASSERT_EQ(1, accepted(catalog));
  EXPECT_STREQ("from-env", g_pszPassword);

  resetCommandLine();
  tArguments given({"-checkin", "-password", "given", "5"});
  ASSERT_EQ(1, accepted(given));
  EXPECT_STREQ("given", g_pszPassword) << "the command line comes first";

  resetCommandLine();
  tArguments files({"-convertFiles", "-module", "M", "-destination", "D", "f"});
  ASSERT_EQ(1, accepted(files));
  EXPECT_STREQ("", g_pszPassword) << "converting files logs in nowhere";
  unsetenv(kToolPasswordVariable);
}

TEST_F(CommandLine, HelpStandsInAnOptionPosition) {
  for (const char* help : {"-h", "-help", "--help"}) {
    resetCommandLine();
    tArguments arguments({"-catalog", help, "p"});
    positional.removeAll();
    ASSERT_EQ(1, parseCommandLine(arguments.argc(), arguments.argv(), &positional)) << help;
    EXPECT_EQ(1, g_bHelpAsked) << help;
  }
}

TEST_F(CommandLine, TheUsageTextMatchesItsGoldenCopy) {
  char* text = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&text, &size);
  ASSERT_NE(nullptr, memory);
  printHelp(memory);
  std::fclose(memory);
  const std::string usage(text, size);
  std::free(text);
  EXPECT_EQ(fileText(VELMORA_TOOL_USAGE_TEXT), usage);
  for (const char* hidden : {"-x", "-m ", "-options", "-includecontained"})
    EXPECT_EQ(std::string::npos, usage.find(hidden)) << hidden;
}

}  // namespace
