// A journaled writer killed in the middle of its writes: reopening the file
// with journaling on replays every transaction it committed and none that it
// had not.


#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "storage/CPagedFile.h"
#include "support/ChildProcess.h"
#include "ComponentTestSupport.h"
#include "storage/CrashWriterPlan.h"
#include "storage/PagedFileTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace {

// What the writer reported before it died.
struct tWriterProgress {
  unsigned committed = 0;  // the last transaction reported committed
  bool begunNext = false;  // the one after it had begun
};

// The pages a base file holds: its page count and each page's content.
struct tPages {
  unsigned size = 0;
  std::map<unsigned, std::string> content;

  // Applies transaction k of `round` as the writer made it.
  void apply(unsigned round, unsigned k) {
    if (crashGrows(k)) {
      content[size] = std::string(kCrashPageSize, '\0');
      ++size;
    }
    const std::vector<unsigned> pages = crashPagesOf(round, k, size);
    for (unsigned j = 0; j < pages.size(); ++j) content[pages[j]] = crashContent(round, k, pages[j], j);
  }
  bool operator==(const tPages& other) const = default;
};

// Runs the writer on `base` until it has committed `commits` transactions,
// then kills it at once, in the middle of the next.
tWriterProgress runAndKill(const std::string& base, unsigned round, unsigned commits) {
  tWriterProgress progress;
  CPipedChild writer({PAGED_FILE_CRASH_WRITER, ORVANCOMPONENTS_MODULE_PATH, base, std::to_string(round)});
  if (!writer.started()) return progress;
  char word[16];
  unsigned k = 0;
  bool killed = false;
  // After the kill the pipe still yields what the writer printed before it.
  while (std::fscanf(writer.output(), "%15s %u", word, &k) == 2) {
    if (std::string(word) == "commit") {
      progress.committed = k;
      progress.begunNext = false;
    } else {
      progress.begunNext = true;
    }
    if (!killed && progress.committed >= commits) killed = writer.kill();
  }
  const int status = writer.wait();
  EXPECT_TRUE(killedBySigkill(status)) << "the writer ended by itself: " << status;
  return progress;
}

tPages pagesOfFile(const std::string& path) {
  const std::string bytes = fileBytes(path);
  tPages pages;
  pages.size = unsigned(bytes.size() / kCrashPageSize);
  for (unsigned page = 0; page < pages.size; ++page) {
    pages.content[page] = bytes.substr(page * kCrashPageSize, kCrashPageSize);
  }
  return pages;
}

// The pages that differ between two states, for the failure message.
std::string differences(const tPages& found, const tPages& expected) {
  std::ostringstream text;
  text << "size " << found.size << " (expected " << expected.size << "), pages differing:";
  for (const auto& [page, content] : expected.content) {
    const auto other = found.content.find(page);
    if (other == found.content.end() || other->second != content) text << " " << page;
  }
  return text.str();
}

TEST(JournalCrash, ReopeningReplaysTheCommittedTransactionsOnly) {
  TestFolder folder;
  const std::string base = folder.path("Catalog");
  tPages expected;
  expected.size = kCrashInitialPages;
  {
    std::ofstream initial(base, std::ios::binary);
    for (unsigned page = 0; page < kCrashInitialPages; ++page) {
      expected.content[page] = crashContent(0, 0, page, 0);
      initial << expected.content[page];
    }
  }
  // Each round kills the writer at another point; the next round starts on
  // what the recovery made of the last.
  const unsigned killPoints[] = {3, 17, 40};
  for (unsigned round = 1; round <= std::size(killPoints); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const tWriterProgress progress = runAndKill(base, round, killPoints[round - 1]);
    ASSERT_GE(progress.committed, killPoints[round - 1]);

    CPagedFile file;
    ASSERT_EQ(1, file.open(fileRefFor(base), 1, kCrashPageSize));
    ASSERT_EQ(1, file.useJournaling(1));
    ASSERT_EQ(1, file.close());  // waits until the finalizer has replayed
    for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) EXPECT_FALSE(std::filesystem::exists(redoPath(base, n)));

    for (unsigned k = 1; k <= progress.committed; ++k) expected.apply(round, k);
    const tPages found = pagesOfFile(base);
    if (found == expected) continue;
    // The commit of the transaction that had begun may have reached the
    // disk before the kill, its report not: then it is replayed whole.
    tPages withNext = expected;
    withNext.apply(round, progress.committed + 1);
    ASSERT_TRUE(progress.begunNext && found == withNext) << differences(found, expected);
    expected = withNext;
  }
  EXPECT_EQ(0u, takeError());
}

}  // namespace
