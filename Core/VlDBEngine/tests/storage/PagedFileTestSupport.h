// What the paged-file tests share: file references made by the built
// OrvanComponents, a file reference whose answers and streams a test can
// spoil, page contents, and redo files written byte by byte.

#ifndef VLDBENGINE_TESTS_PAGED_FILE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_PAGED_FILE_TEST_SUPPORT_H

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "storage/CPagedFile.h"
#include "IFileRef.h"

typedef CInterfacePtr<IFileRef> tFileRef;

// A small page, so that tests stay quick; the format does not depend on it.
constexpr unsigned kTestPageSize = 512;

// Waits short enough for tests: the retry pause stays long enough that a
// failed pass is never mistaken for a busy loop.
tJournalTimings quickTimings();

// A reference to `path` (which need not exist).
tFileRef fileRefFor(const std::string& path);

// Switches shared between a FaultyFileRef and the streams it opened.
struct tFileFaults {
  // While set, writes, size changes and syncs of the streams fail (error
  // 2016), each counted in failedWrites.
  std::atomic<bool> failWrites{false};
  std::atomic<int> failedWrites{0};
  // The same for the streams of the files in the reference's folder
  // (getDirectory), such as the redo files.
  std::atomic<bool> failFolderWrites{false};
  // The syncs those streams made.
  std::atomic<int> folderSyncs{0};
  // While set, those syncs wait, as on a slow disk; each counted in
  // heldFolderSyncs as it begins to wait.
  std::atomic<bool> holdFolderSyncs{false};
  std::atomic<int> heldFolderSyncs{0};
  // While set, the streams grow by writing their last byte and leave the
  // rest a hole, where the real stream reserves every block: for sizes the
  // disk need not have room for.
  std::atomic<bool> growSparsely{false};
  // The free bytes that getDiskSpace answers; negative: the real answer.
  std::atomic<long long> diskSpace{-1};
  // The syncs that the streams of the reference's own file made.
  std::atomic<int> syncs{0};
  // While set, reads through the streams of the reference's own file wait,
  // but for those of the thread readsNotHeld names; each counted in
  // heldReads as it begins to wait.
  std::atomic<bool> holdReads{false};
  std::atomic<std::thread::id> readsNotHeld{};
  std::atomic<int> heldReads{0};
  // The reads made through the streams of the reference's own file, and
  // through those of the files in its folder, by any thread.
  std::atomic<unsigned long long> reads{0};
  std::atomic<unsigned long long> folderReads{0};
  // The bytes written through the streams of the reference's own file.
  std::atomic<unsigned long long> bytesWritten{0};
};

// A reference to `path` that answers as a real one, but by `faults`.
tFileRef faultyFileRef(const std::string& path, std::shared_ptr<tFileFaults> faults);
// The reads that the calling thread made so far through the streams of
// such references (base and redo files alike).
unsigned long long streamReadsOfThisThread();

// A page of kTestPageSize bytes whose content is given by `seed`: the bytes
// of different seeds differ.
std::string pageOf(unsigned seed);
// Reads or writes one page of `file` through the paged file's interface.
std::string readPage(CPagedFile& file, unsigned page);
int writePage(CPagedFile& file, unsigned page, const std::string& content);

// The bytes of a file (empty when it cannot be read).
std::string fileBytes(const std::string& path);

// The path of redo file `n` of `base`.
std::string redoPath(const std::string& base, int n);
// The bytes of a redo file holding `entries` (page number, content).
std::string redoBytes(unsigned long long id, unsigned sizeFlag, unsigned size,
                      const std::vector<std::pair<unsigned, std::string>>& entries);
// A record of a redo file in the ranges form: its page, kind
// (CPagedFileTransaction's kWholePage, kAddedPage, kChangedRanges) and body.
struct tRedoRecord {
  unsigned page;
  unsigned kind;
  std::string body;
};
// The bytes of a redo file in the ranges form holding `records`: as
// older builds committed it (no checksum), and sealed as this one commits.
std::string rangesRedoBytes(unsigned long long id, unsigned sizeFlag, unsigned size,
                            const std::vector<tRedoRecord>& records);
std::string sealedRedoBytes(unsigned long long id, unsigned sizeFlag, unsigned size,
                            const std::vector<tRedoRecord>& records);
// The body of a record of changed ranges: each (offset, new bytes).
std::string changedRanges(const std::vector<std::pair<unsigned, std::string>>& ranges);
// Reads a big-endian number of a redo file's bytes.
unsigned long long readBE(const std::string& bytes, size_t offset, int width);

#endif  // VLDBENGINE_TESTS_PAGED_FILE_TEST_SUPPORT_H
