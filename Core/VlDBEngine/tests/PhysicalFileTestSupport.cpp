// The physical-file tests' fixture and probe runner
// (PhysicalFileTestSupport.h).

#include "PhysicalFileTestSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "CXString.h"
#include "TestPaths.h"
#include "uerErrors.h"

// Builds the physical files that the tests work on and drives a helper process for the tests that
// need a second one. The files get their clock, journal granularity and failure reports from the
// fixture, so a test can change the first two and read the third while a file is open. Catalogs
// are created and opened through a file reference that carries the test's faults, and the lock,
// write and unlock steps are bundled so that tests keep their order.
extern char** environ;

void PhysicalFileTest::SetUp() {
  ASSERT_TRUE(folder.ok());
  catalog = folder.path("Catalog.vkf");
  uerResetError();
}

tPhysicalFile PhysicalFileTest::newFile(int kind) {
  tPhysicalFileEnvironment environment;
  // The handles are copied into the lambdas, which therefore do not depend on the fixture object
  // itself. Each call loads the current value, so a change the test makes reaches files that
  // already exist.
  auto clock = now;
  auto perCommit = granularity;
  auto log = m_events;
  environment.now = [clock] { return clock->load(); };
  environment.journalGranularity = [perCommit] { return perCommit->load(); };
  environment.reportFailedWrite = [log](const CXString& text) {
    // Pairs with the lock in events(), which copies the texts out under the same mutex.
    std::lock_guard<std::mutex> guard(log->mutex);
    log->texts.push_back(text.getCharBuf());
  };
  return tPhysicalFile(new CPhysicalFile(kind, environment));
}

tPhysicalFile PhysicalFileTest::createCatalog() {
  tPhysicalFile file = newFile();
  EXPECT_EQ(1, file->create(faultyFileRef(catalog, faults)));
  return file;
}

tPhysicalFile PhysicalFileTest::openCatalog(int* needsRepair) {
  tPhysicalFile file = newFile();
  EXPECT_EQ(1, file->open(faultyFileRef(catalog, faults), needsRepair));
  return file;
}

tLogicalFile PhysicalFileTest::logicalFile(CPhysicalFile& file, int lf) {
  tLogicalFile result;
  EXPECT_EQ(1, file.get(lf, &result));
  return result;
}

tLogicalFile PhysicalFileTest::newLogicalFile(CPhysicalFile& file, int* lf) {
  tLogicalFile result;
  int number = 0;
  EXPECT_EQ(1, file.create(&number, &result));
  if (lf) *lf = number;
  return result;
}

void PhysicalFileTest::writeLocked(CPhysicalFile& file, ILogicalFile* lf, unsigned long long offset,
                                   const std::string& bytes) {
  ASSERT_EQ(1, file.writeLock());
  const tResultCode written =
      lf->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), offset, int(bytes.size()));
  // EXPECT rather than ASSERT, so that a failed write still reaches the unlock below, which is
  // then told 0 instead of 1.
  EXPECT_EQ(kcomSuccess, written);
  EXPECT_EQ(1, file.writeUnlock(written == kcomSuccess, __FILE__, __LINE__));
}

std::string PhysicalFileTest::readBack(ILogicalFile* lf, unsigned long long offset, int length) {
  std::string bytes(size_t(length), '\0');
  EXPECT_EQ(kcomSuccess, lf->readBytes(reinterpret_cast<unsigned char*>(bytes.data()), offset, length));
  return bytes;
}

std::vector<std::string> PhysicalFileTest::events() {
  std::lock_guard<std::mutex> guard(m_events->mutex);
  return m_events->texts;
}

// Returns the raw waitpid status, so an exit code of 3 arrives as 768 and needs WEXITSTATUS; -1
// means that the pipe or the spawn failed. Output is appended to what the string already holds.
int runProbe(const std::vector<std::string>& arguments, std::string* output) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> all = {PHYSICAL_FILE_PROBE, ORVANCOMPONENTS_MODULE_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // The pointers refer to the strings inside `all`, which must not change from here until the
  // spawn.
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, all[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop: while it is open, read never reports
  // the end of the output and the loop would hang.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return -1;
  }
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) output->append(buffer, size_t(got));
  // The output is drained before the wait, since a child that fills the pipe would block and never
  // exit.
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}
