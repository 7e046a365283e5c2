// The paged-file tests' support (PagedFileTestSupport.h).

#include "storage/PagedFileTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "COrvanCOM.h"
#include "CXString.h"
#include "IDataStream.h"
#include "storage/CPagedFileTransaction.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr int kWriteFailed = 2016;

// Counts reads through any FaultyStream on this thread and is never reset, so a test compares two
// values taken before and after.
thread_local unsigned long long t_streamReads = 0;

// A stream that forwards to a real one unless its faults say otherwise.
class FaultyStream : public CTestCounted<IDataStream> {
 public:
  // The faults are shared with the test, so a switch flipped after the stream was opened acts on
  // its next call. `inFolder` selects which switches and counters apply.
  FaultyStream(IDataStream* real, std::shared_ptr<tFileFaults> faults, bool inFolder)
      : CTestCounted(IID_IDataStream), m_real(real), m_faults(std::move(faults)), m_inFolder(inFolder) {}

  int32 getSize(u64* size) override { return m_real->getSize(size); }
  int32 setSize(u64 size) override {
    if (spoiled()) return kcomFailure;
    u64 current = 0;
    // Shrinking, keeping the size, or failing to learn it goes to the real setSize. Since `size`
    // is above `current` past this point, `size - 1` cannot wrap.
    if (!m_faults->growSparsely || m_real->getSize(&current) != kcomSuccess || size <= current) {
      return m_real->setSize(size);
    }
    u64 position = 0;
    const char last = 0;
    // Growing from 8 to 100 bytes writes a single zero at offset 99 and leaves the gap to the file
    // system. The byte goes straight to the real stream, so bytesWritten does not count it.
    if (m_real->getPos(&position) != kcomSuccess || m_real->setPos(size - 1) != kcomSuccess) return kcomFailure;
    const int32 grown = m_real->write(&last, 1);
    // The position is put back even when the write failed; the write's result is returned unless
    // that step fails too.
    return m_real->setPos(position) == kcomSuccess ? grown : kcomFailure;
  }
  int32 getPos(u64* position) override { return m_real->getPos(position); }
  int32 setPos(u64 position) override { return m_real->setPos(position); }
  int32 movePos(int64 distance) override { return m_real->movePos(distance); }
  int32 read(void* buffer, u64 count) override {
    ++t_streamReads;
    ++(m_inFolder ? m_faults->folderReads : m_faults->reads);
    // Holds base-file reads until another thread clears holdReads; the thread named in
    // readsNotHeld passes. heldReads goes up before the wait, so a test can see that a reader has
    // arrived before it lets go.
    if (!m_inFolder && m_faults->holdReads && m_faults->readsNotHeld.load() != std::this_thread::get_id()) {
      ++m_faults->heldReads;
      while (m_faults->holdReads) std::this_thread::yield();
    }
    return m_real->read(buffer, count);
  }
  int32 write(const void* buffer, u64 count) override {
    if (spoiled()) return kcomFailure;
    // Counted before the write is tried, so this is what was asked for, not what reached the file.
    if (!m_inFolder) m_faults->bytesWritten += count;
    return m_real->write(buffer, count);
  }
  int32 flush() override {
    if (spoiled()) return kcomFailure;
    // The sync is counted before it may be held, so a held folder sync already shows in
    // folderSyncs although the real flush has not run.
    ++(m_inFolder ? m_faults->folderSyncs : m_faults->syncs);
    if (m_inFolder && m_faults->holdFolderSyncs) {
      ++m_faults->heldFolderSyncs;
      while (m_faults->holdFolderSyncs) std::this_thread::yield();
    }
    return m_real->flush();
  }

 private:
  void released(u32 count) override {
    if (count == 0) delete this;
  }
  bool spoiled() {
    // Each kind of stream looks only at its own switch: failFolderWrites leaves the base file
    // working, and failWrites the files reached through its folder. Only base-file failures are
    // counted.
    if (m_inFolder ? !m_faults->failFolderWrites : !m_faults->failWrites) return false;
    if (!m_inFolder) ++m_faults->failedWrites;
    uerNoError(kWriteFailed);
    return true;
  }

  CInterfacePtr<IDataStream> m_real;
  std::shared_ptr<tFileFaults> m_faults;
  const bool m_inFolder;
};

// Passes calls to the real reference, except that getDiskSpace can report an invented figure, and
// openFile and getDirectory wrap what they return so that the faults follow. The write switches do
// not affect creating or deleting files.
class FaultyFileRef : public CTestCounted<IFileRef> {
 public:
  // `inFolder`: a reference made from another's getDirectory.
  FaultyFileRef(IFileRef* real, std::shared_ptr<tFileFaults> faults, bool inFolder)
      : CTestCounted(IID_IFileRef), m_real(real), m_faults(std::move(faults)), m_inFolder(inFolder) {}

  tResultCode setNativePath(const CXString* path) override { return m_real->setNativePath(path); }
  tResultCode setNativeFileSpec(const osFileSpec* path) override { return m_real->setNativeFileSpec(path); }
  tResultCode getNativePath(CXString* path) override { return m_real->getNativePath(path); }
  tResultCode resolvePath(CXString* path) override { return m_real->resolvePath(path); }
  tResultCode resolveNativeFileSpec(osFileSpec* path) override { return m_real->resolveNativeFileSpec(path); }
  tResultCode getFileName(CXString* name) override { return m_real->getFileName(name); }
  tResultCode getDiskSpace(unsigned int* bytes) override {
    const long long fake = m_faults->diskSpace;
    // A negative setting means the real figure; 0 reports a full disk.
    if (fake < 0) return m_real->getDiskSpace(bytes);
    *bytes = unsigned(fake);
    return kcomSuccess;
  }
  tResultCode createFile() override { return m_real->createFile(); }
  tResultCode fileExists(int* exists) override { return m_real->fileExists(exists); }
  tResultCode deleteFile() override { return m_real->deleteFile(); }
  tResultCode openFile(tFileAccessPermissions access, IDataStream** stream) override {
    CInterfacePtr<IDataStream> real;
    const tResultCode result = m_real->openFile(access, &real);
    *stream = comFailed(result) ? nullptr : new FaultyStream(real, m_faults, m_inFolder);
    return result;
  }
  tResultCode fileIsOpen(int* open) override { return m_real->fileIsOpen(open); }
  tResultCode mayOpenForWrite(int* may) override { return m_real->mayOpenForWrite(may); }
  tResultCode createAsTempFile(const CXString* prefix) override { return m_real->createAsTempFile(prefix); }
  tResultCode getFileInfo(unsigned* first, unsigned* modified, unsigned* third, unsigned* fourth) override {
    return m_real->getFileInfo(first, modified, third, fourth);
  }
  tResultCode setFileInfo(unsigned first, unsigned modified, unsigned third, unsigned fourth) override {
    return m_real->setFileInfo(first, modified, third, fourth);
  }
  tResultCode getDirectory(IFileRef** folder) override {
    CInterfacePtr<IFileRef> real;
    // The folder reference is marked `inFolder`, and so are the streams it opens after
    // appendFileOrFolder. That lets a test fail or hold those files apart from the base file.
    const tResultCode result = m_real->getDirectory(&real);
    *folder = comFailed(result) ? nullptr : new FaultyFileRef(real, m_faults, true);
    return result;
  }
  tResultCode appendFileOrFolder(const CXString* name) override { return m_real->appendFileOrFolder(name); }
  tResultCode createDir() override { return m_real->createDir(); }
  tResultCode setUnbuffered() override { return m_real->setUnbuffered(); }

 private:
  void released(u32 count) override {
    if (count == 0) delete this;
  }

  CInterfacePtr<IFileRef> m_real;
  std::shared_ptr<tFileFaults> m_faults;
  const bool m_inFolder;
};

}  // namespace

tJournalTimings quickTimings() {
  tJournalTimings timings;
  timings.idle = 5;
  timings.retry = 100;
  timings.drainPoll = 5;
  return timings;
}

tFileRef fileRefFor(const std::string& path) {
  tFileRef ref;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // after a failure the caller may get a null reference.
  EXPECT_EQ(kcomSuccess, createFileRefInstance(&ref));
  const CXString native(path.c_str());
  if (ref) {
    EXPECT_EQ(kcomSuccess, ref->setNativePath(&native));
  }
  return ref;
}

unsigned long long streamReadsOfThisThread() { return t_streamReads; }

tFileRef faultyFileRef(const std::string& path, std::shared_ptr<tFileFaults> faults) {
  const tFileRef real = fileRefFor(path);
  IFileRef* const faulty = new FaultyFileRef(real, std::move(faults), false);
  tFileRef held(faulty);
  faulty->Release();  // the creator's reference: `held` keeps its own
  return held;
}

std::string pageOf(unsigned seed) {
  std::string page(kTestPageSize, '\0');
  // The same seed gives the same page, and the odd multiplier gives different seeds different
  // starting states. For seed 0 the state starts at 1 and the first byte is 0xC6.
  unsigned state = seed * 2654435761u + 1;
  for (char& byte : page) {
    state = state * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after very few
    // steps.
    byte = char(state >> 16);
  }
  return page;
}

std::string readPage(CPagedFile& file, unsigned page) {
  std::string content(kTestPageSize, '\0');
  // A failed read yields a text instead of a page, so a comparison with the expected content fails
  // and shows why.
  return file.readPage(page, content.data()) ? content : "(unreadable)";
}

int writePage(CPagedFile& file, unsigned page, const std::string& content) {
  // Only the pointer is passed on, so `content` must hold at least one full page of `file`.
  return file.writePage(page, content.data());
}

std::string fileBytes(const std::string& path) {
  // A file that is missing or cannot be opened gives an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string redoPath(const std::string& base, int n) { return base + "." + std::to_string(n) + ".redo"; }

namespace {

void appendBE(std::string* bytes, unsigned long long value, int width) {
  // Highest byte first: 258 in width 4 becomes 00 00 01 02. Bits above the width are dropped.
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) bytes->push_back(char(value >> shift));
}

}  // namespace

std::string redoBytes(unsigned long long id, unsigned sizeFlag, unsigned size,
                      const std::vector<std::pair<unsigned, std::string>>& entries) {
  // The header takes 8 + 4 + 4 + 4 = 20 bytes. Entries carry no length, so content shorter than a
  // page shifts what follows it.
  std::string bytes;
  appendBE(&bytes, id, 8);
  appendBE(&bytes, sizeFlag, 4);
  appendBE(&bytes, size, 4);
  appendBE(&bytes, entries.size(), 4);
  for (const auto& [page, content] : entries) {
    appendBE(&bytes, page, 4);
    bytes += content;
  }
  return bytes;
}

namespace {

// The ranges forms' header up to the record count, with `mark`.
std::string rangesHeader(unsigned long long id, unsigned mark, unsigned sizeFlag, unsigned size, size_t count) {
  // 32 bytes in all. The mark stands at offset 8, where redoBytes puts its size flag.
  std::string bytes;
  appendBE(&bytes, id, 8);
  appendBE(&bytes, mark, 4);
  appendBE(&bytes, 0, 8);
  appendBE(&bytes, sizeFlag, 4);
  appendBE(&bytes, size, 4);
  appendBE(&bytes, count, 4);
  return bytes;
}

std::string encodedRecords(const std::vector<tRedoRecord>& records) {
  std::string bytes;
  // Each record has a 12-byte head, whose last number is the body's length, so bodies may differ
  // in size.
  for (const tRedoRecord& record : records) {
    appendBE(&bytes, record.page, 4);
    appendBE(&bytes, record.kind, 4);
    appendBE(&bytes, record.body.size(), 4);
    bytes += record.body;
  }
  return bytes;
}

}  // namespace

std::string rangesRedoBytes(unsigned long long id, unsigned sizeFlag, unsigned size,
                            const std::vector<tRedoRecord>& records) {
  return rangesHeader(id, CPagedFileTransaction::kRangesMark, sizeFlag, size, records.size()) +
         encodedRecords(records);
}

std::string sealedRedoBytes(unsigned long long id, unsigned sizeFlag, unsigned size,
                            const std::vector<tRedoRecord>& records) {
  const std::string header = rangesHeader(id, CPagedFileTransaction::kSealedMark, sizeFlag, size, records.size());
  const std::string body = encodedRecords(records);
  CRedoChecksum checksum;
  // The checksum takes the records first and the header second, the reverse of their order in the
  // file. It is stored between them at offset 32, outside what it covers, so the records start at
  // offset 40.
  checksum.add(body.data(), body.size());
  checksum.add(header.data(), header.size());
  std::string bytes = header;
  appendBE(&bytes, checksum.value(), 8);
  return bytes + body;
}

std::string changedRanges(const std::vector<std::pair<unsigned, std::string>>& ranges) {
  std::string body;
  // Ranges are written in the order given, without sorting or merging. Three bytes at offset 16
  // take 4 + 4 + 3 = 11 bytes.
  for (const auto& [offset, bytes] : ranges) {
    appendBE(&body, offset, 4);
    appendBE(&body, bytes.size(), 4);
    body += bytes;
  }
  return body;
}

unsigned long long readBE(const std::string& bytes, size_t offset, int width) {
  unsigned long long value = 0;
  // The cast keeps a byte such as 0xFF from being sign-extended over the bytes already read, and
  // at() throws when the string is too short.
  for (int i = 0; i < width; ++i) value = value << 8 | (unsigned char)bytes.at(offset + i);
  return value;
}
