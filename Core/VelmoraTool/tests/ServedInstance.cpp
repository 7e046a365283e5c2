// The tests' served installation (ServedInstance.h).

#include "ServedInstance.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "TestPaths.h"

// Runs a private installation with its own server for a test and turns the problems its steps
// report into test failures. The constructor makes the copy, stores the administrator's hash, runs
// `prepare` and only then starts the server, each step needing the one before. A failure leaves
// serving() false, which tests check before they run tools or count records.
ServedInstance::ServedInstance(const std::function<void(const std::string& root)>& prepare) {
  std::string problem = m_installation.make(VELMORA_TOOL_APP_DIR);
  if (problem.empty()) problem = storeQuickAdministratorHash(root());
  if (!problem.empty()) {
    ADD_FAILURE() << problem;
    return;
  }
  if (prepare) prepare(root());
  // A FAIL() inside `prepare` returns from that function alone, so its failure is looked up here
  // to keep the server from starting.
  if (!testing::Test::HasFatalFailure()) startServer();
}

ServedInstance::~ServedInstance() {
  if (serving()) stopServer();
}

void ServedInstance::startServer() {
  const std::string problem = m_installation.startServer();
  if (!problem.empty()) FAIL() << problem;
}

void ServedInstance::stopServer() {
  EXPECT_TRUE(serving());
  const int status = m_installation.endServer(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << serverOutput();
}

void ServedInstance::killServer() {
  EXPECT_TRUE(serving());
  m_installation.endServer(SIGKILL);
}

std::string ServedInstance::writeSamples(const std::string& name, unsigned count) const {
  const std::string folder = m_installation.writeSamples(name, count);
  EXPECT_NE("", folder) << "no samples in " << name;
  return folder;
}

tToolRun ServedInstance::runTool(std::vector<std::string> arguments, const std::vector<std::string>& environment,
                                 const std::string& catalog) const {
  // Copied before the erase, which destroys the first element; `arguments` must not be empty.
  const std::string command = arguments.front();
  arguments.erase(arguments.begin());
  return runProgram("VelmoraTool", m_installation.toolArguments(command, arguments, catalog), environment);
}

tToolRun ServedInstance::searchAll(const std::string& catalog) const {
  const tToolRun found = m_installation.searchAll(catalog);
  EXPECT_EQ(0, found.status) << found.err;
  return found;
}

int ServedInstance::countRecords(const std::string& catalog) const {
  const tToolRun found = searchAll(catalog);
  // searchAll has already failed the test when the status is not 0; -1 keeps that apart from an
  // empty catalog's 0.
  return found.status == 0 ? std::stoi(found.out) : -1;
}

std::vector<std::string> ServedInstance::recordNames(const std::string& catalog) const {
  return searchedNames(searchAll(catalog));
}

std::function<void(const std::string& root)> sampleImagesOnly(
    const std::function<void(const std::string& root)>& then) {
  // Captures `then` by copy, since the reference may be to a default argument that is gone when
  // the constructor calls this.
  return [then](const std::string& root) {
    const std::string problem = keepSampleImagePlugIns(root);
    if (!problem.empty()) FAIL() << problem;
    if (then) then(root);
  };
}

int addedRecordID(const tToolRun& cataloged) {
  const size_t added = cataloged.out.find("A\t");
  if (added == std::string::npos) return -1;
  // For "A\ta.jpg\t17\n" this keeps "A\ta.jpg\t17", and the text after the last tab gives 17.
  // Without a final newline the count is huge and substr stops at the end.
  const std::string record = cataloged.out.substr(added, cataloged.out.find('\n', added) - added);
  return std::stoi(record.substr(record.rfind('\t') + 1));
}
