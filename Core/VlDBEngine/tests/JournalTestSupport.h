// The fixture of the journal tests: a base file of eight known pages in the
// test's folder, opened as a paged file with short waits through a file
// reference whose base-file writes the test can make fail.

#ifndef VLDBENGINE_TESTS_JOURNAL_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_JOURNAL_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CPagedFile.h"
#include "ComponentTestSupport.h"
#include "PagedFileTestSupport.h"
#include "TestErrors.h"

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

#endif  // VLDBENGINE_TESTS_JOURNAL_TEST_SUPPORT_H
