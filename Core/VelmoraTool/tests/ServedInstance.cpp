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
#include <sstream>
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

}  // namespace

std::string servedPasswordVariable() { return std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword; }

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
  m_port = freeLoopbackPort();
  const tToolRun made =
      runProgram("VelmoraMakeCatalog", {"-port", std::to_string(m_port), "-admin", kAdministrator, kCatalog});
  ASSERT_EQ(0, made.status) << made.err;
}

ServedInstance::~ServedInstance() {
  if (m_server > 0) stopServer();
  std::error_code ignored;
  fs::remove_all(m_root, ignored);
}

int ServedInstance::endServer(int signal) {
  int status = 0;
  EXPECT_LT(0, m_server);
  if (m_server <= 0) return status;
  kill(m_server, signal);
  waitpid(m_server, &status, 0);
  m_server = -1;
  return status;
}

void ServedInstance::stopServer() {
  const int status = endServer(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << serverOutput();
}

void ServedInstance::killServer() { endServer(SIGKILL); }

std::string ServedInstance::serverOutput() const { return fileText(m_root + "/var/server.out"); }

std::string ServedInstance::serverLog() const { return fileText(m_root + "/var/logs/VelmoraServer.log"); }

void ServedInstance::startServer() {
  ASSERT_GE(0, m_server) << "the server runs already";
  const std::string program = m_root + "/bin/VelmoraServer", output = m_root + "/var/server.out";
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Appended: a restarted server's output follows the earlier one's.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t server = -1;
  const int spawned = posix_spawn(&server, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(0, spawned);
  m_server = server;
  const auto giveUp = std::chrono::steady_clock::now() + kStartTimeout;
  const size_t earlier = fileText(output).size();
  while (fileText(output).find(kStartedLine, earlier) == std::string::npos) {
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
  const tToolRun written = runProgram("VelmoraSampleImages", {folder, std::to_string(count)});
  EXPECT_EQ(0, written.status) << written.err;
  return written.status == 0 ? folder : std::string();
}

tToolRun ServedInstance::runTool(std::vector<std::string> arguments, const std::vector<std::string>& environment,
                                 const std::string& catalog) const {
  arguments.insert(arguments.begin() + 1, {"-server", address(), "-user", kAdministrator, "-catname", catalog});
  return runProgram("VelmoraTool", arguments, environment);
}

tToolRun ServedInstance::runProgram(const std::string& name, const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& environment) const {
  std::vector<std::string> variables(environment);
  variables.push_back(servedPasswordVariable());
  return ::runProgram(m_root + "/bin/" + name, arguments, variables);
}

tToolRun ServedInstance::searchAll(const std::string& catalog) const {
  const tToolRun found = runProgram("VelmoraSearch", {"-server", address(), "-user", kAdministrator, "-catname",
                                                      catalog, "\"Asset data size\" >= 0"});
  EXPECT_EQ(0, found.status) << found.err;
  return found;
}

int ServedInstance::countRecords(const std::string& catalog) const {
  const tToolRun found = searchAll(catalog);
  return found.status == 0 ? std::stoi(found.out) : -1;
}

std::vector<std::string> ServedInstance::recordNames(const std::string& catalog) const {
  const tToolRun found = searchAll(catalog);
  std::vector<std::string> names;
  std::istringstream lines(found.out);
  std::string line;
  // The first line is the count.
  for (std::getline(lines, line); found.status == 0 && std::getline(lines, line);) names.push_back(line);
  return names;
}
