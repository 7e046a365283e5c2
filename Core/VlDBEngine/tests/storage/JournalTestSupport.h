// The fixtures of the journal tests: a base file of eight known pages in the
// test's folder, opened as a paged file with short waits through a file
// reference whose base-file writes the test can make fail; and the same with
// the engine's texts and the system log in a file of the test's folder.

#ifndef VLDBENGINE_TESTS_JOURNAL_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_JOURNAL_TEST_SUPPORT_H

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "storage/CPagedFile.h"
#include "ComponentTestSupport.h"
#include "ModuleIdentity.h"
#include "storage/PagedFileTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "oslSystemLog.h"

class JournaledFile : public testing::Test {
 protected:
  static constexpr unsigned kInitialPages = 8;

  void SetUp() override {
    uerResetError();
    std::ofstream(base, std::ios::binary) << initialContents();
  }

  static std::string initialPage(unsigned page) { return pageOf(1000 + page); }
  static std::string initialContents() {
    std::string bytes;
    for (unsigned page = 0; page < kInitialPages; ++page) bytes += initialPage(page);
    return bytes;
  }

  void openJournaled() {
    ASSERT_EQ(1, file.open(faultyFileRef(base, faults), 1, kTestPageSize));
    ASSERT_EQ(1, file.useJournaling(1));
  }

  // The first `count` bytes of a file (fewer when it is shorter).
  static std::string head(const std::string& path, size_t count) {
    std::string bytes(count, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), std::streamsize(count));
    bytes.resize(size_t(in.gcount()));
    return bytes;
  }
  // Page `page` as the base file itself holds it.
  std::string basePage(unsigned page) const { return fileBytes(base).substr(page * kTestPageSize, kTestPageSize); }
  std::string redo(int n) const { return redoPath(base, n); }
  // The IDs that the redo files hold on disk, by file number.
  std::vector<unsigned long long> redoIDs() const {
    std::vector<unsigned long long> ids;
    for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
      const std::string bytes = head(redo(n), 8);
      ids.push_back(bytes.size() == 8 ? readBE(bytes, 0, 8) : 0);
    }
    return ids;
  }
  void writeRedo(int n, const std::string& bytes) const { std::ofstream(redo(n), std::ios::binary) << bytes; }
  bool noRedoFileLeft() const {
    for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
      if (std::filesystem::exists(redo(n))) return false;
    }
    return true;
  }

  TestFolder folder;
  const std::string base = folder.path("Photos");
  std::shared_ptr<tFileFaults> faults = std::make_shared<tFileFaults>();
  CPagedFile file{quickTimings()};
};

// The engine's events as the system log writes them, sent to a file: with
// the engine's texts, which come from the built module's resources (the
// engine's sources, compiled into this program, load them as the module
// would).
class EngineEventLog {
 public:
  explicit EngineEventLog(std::string path) : m_path(std::move(path)) {
    gModuleSpec.path = VLDBENGINE_MODULE_PATH;
    std::strcpy(gModuleSpec.name, "Strings");
    xStringInit();
  }
  ~EngineEventLog() {
    oslLogToFileDes(0xFFFF);  // not a descriptor: back to the system log
    xStringExit();
  }
  EngineEventLog(const EngineEventLog&) = delete;
  EngineEventLog& operator=(const EngineEventLog&) = delete;

  // Sends the system log to the file.
  void start() {
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(1, oslLogToFileDes(unsigned(fd)));
  }
  std::vector<std::string> lines() const {
    std::istringstream text(fileBytes(m_path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

 private:
  const std::string m_path;
};

class LoggedJournal : public JournaledFile {
 protected:
  EngineEventLog events{folder.path("events.log")};
};

#endif  // VLDBENGINE_TESTS_JOURNAL_TEST_SUPPORT_H
