// The tests' served installation (ServedInstance.h).

#include "ServedInstance.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "FreeLoopbackPort.h"
#include "TestPaths.h"
#include "ToolFolder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr char kStartedLine[] = "Velmora server started";

std::string passwordVariable() { return std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword; }

}  // namespace

ServedInstance::ServedInstance(const std::function<void(const std::string& root)>& prepare) {
  char pattern[] = "/tmp/velmora-served-XXXXXX";
  EXPECT_NE(nullptr, mkdtemp(pattern));
  m_root = pattern;
  make();
  if (testing::Test::HasFatalFailure()) return;
  if (prepare) prepare(m_root);
  if (!testing::Test::HasFatalFailure()) startServer();
}

void ServedInstance::make() {
  std::error_code error;
  fs::copy(VELMORA_TOOL_APP_DIR, m_root, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  ASSERT_FALSE(error) << error.message();
  // The tests catalog the sample images only: the configurable filter would
  // also catalog the samples' manifest, a file of no known format.
  fs::remove(m_root + "/lib/Filters/ConfigurableImport.so", error);
  ASSERT_FALSE(error) << error.message();
  m_port = freeLoopbackPort();
  const tToolRun made = runProgram(m_root + "/bin/VelmoraMakeCatalog",
                                   {"-port", std::to_string(m_port), "-admin", kAdministrator, kCatalog},
                                   {passwordVariable()});
  ASSERT_EQ(0, made.status) << made.err;
}

ServedInstance::~ServedInstance() {
  if (m_server > 0) {
    kill(m_server, SIGTERM);
    int status = 0;
    waitpid(m_server, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fileText(m_root + "/var/server.out");
  }
  std::error_code ignored;
  fs::remove_all(m_root, ignored);
}

void ServedInstance::startServer() {
  const std::string program = m_root + "/bin/VelmoraServer", output = m_root + "/var/server.out";
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t server = -1;
  const int spawned = posix_spawn(&server, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(0, spawned);
  m_server = server;
  const auto giveUp = std::chrono::steady_clock::now() + kStartTimeout;
  while (fileText(output).find(kStartedLine) == std::string::npos) {
    int status = 0;
    if (waitpid(m_server, &status, WNOHANG) == m_server || std::chrono::steady_clock::now() > giveUp) {
      m_server = -1;
      FAIL() << "the server did not start: " << fileText(output);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string ServedInstance::address() const { return "localhost:" + std::to_string(m_port); }

std::string ServedInstance::writeSamples(const std::string& name, unsigned count) const {
  const std::string folder = m_root + "/" + name;
  const tToolRun written = runProgram(m_root + "/bin/VelmoraSampleImages", {folder, std::to_string(count)});
  EXPECT_EQ(0, written.status) << written.err;
  return written.status == 0 ? folder : std::string();
}

tToolRun ServedInstance::runTool(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin() + 1,
                   {"-server", address(), "-user", kAdministrator, "-catname", kCatalog});
  return runProgram(m_root + "/bin/VelmoraTool", arguments, {passwordVariable()});
}

int ServedInstance::countRecords() const {
  const tToolRun found =
      runProgram(m_root + "/bin/VelmoraSearch",
                 {"-server", address(), "-user", kAdministrator, "-catname", kCatalog, "\"Asset data size\" >= 0"},
                 {passwordVariable()});
  EXPECT_EQ(0, found.status) << found.err;
  return found.status == 0 ? std::stoi(found.out) : -1;
}
