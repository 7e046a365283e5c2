// Arbitrary redo files beside a small journaled catalog, then a writable
// open of the catalog and a close. Whatever the redo files hold, the open
// either fails with 8015 (a damaged journal) and then leaves the catalog and
// every redo file exactly as they were, or the catalog opens afterwards
// (again, once more) holding exactly what replaying the committed
// transactions the journal takes up gives, and no redo file is left. Two
// committed transactions of one ID make a damaged journal. An
// open that fails as the catalog is damaged or no catalog (8011, 8013) is
// a finding: only a replay makes the catalog so. Nothing crashes, reads
// wildly or waits without end (run with -timeout=1).
//
// The input is a series of redo files, each one header byte, two bytes of
// length (big-endian) and that many bytes (fewer at the end of the input).
// The header byte's low bits pick the redo file (0 to 4; a later one of the
// same number replaces it). With bit 7 clear the bytes are the file as it
// stands. With bit 7 set they are expanded, so that entries can fit: the
// first 20 bytes are the header, then every 4 bytes name the page of an
// entry whose content is that page of the catalog (zeros beyond its end),
// which keeps a replayed catalog readable enough to be opened. Files in
// the ranges forms (CPagedFileTransaction.h) come as they stand; a sealed
// one whose checksum fails is a commit cut short, which holds nothing, and
// the journal is damaged when a transaction of its ID or later was
// committed.
//
// File references are objects of OrvanComponents: the fuzzer registers the
// built module (REDO_FUZZER_COMPONENTS_MODULE). The files live in a folder
// of their own, in memory where it can be (/dev/shm), since every open
// makes the redo files it does not find.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "storage/CPagedFile.h"
#include "storage/CPagedFileTransaction.h"
#include "storage/CPhysicalFile.h"
#include "CXString.h"
#include "FuzzFolder.h"
#include "IFileRef.h"
#include "ILogicalFile.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr size_t kPage = CPhysicalFile::kPageSize;
constexpr size_t kRedoHeader = 20;
constexpr size_t kRangesHeader = CPagedFileTransaction::kRangesHeaderLength;
constexpr size_t kSealedHeader = CPagedFileTransaction::kSealedHeaderLength;
constexpr unsigned kDamagedJournal = 8015;
constexpr unsigned kDamagedCatalog = 8011;
constexpr unsigned kNotACatalog = 8013;

const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path memory("/dev/shm");
    return newFuzzFolder(std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path(),
                         "redo-fuzz");
  }();
  return path;
}

const std::filesystem::path catalogPath() { return folder() / "Fuzzed.vkf"; }

std::filesystem::path redoPath(int n) { return folder() / ("Fuzzed.vkf." + std::to_string(n) + ".redo"); }

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CInterfacePtr<IFileRef> referenceTo(const std::filesystem::path& path) {
  CInterfacePtr<IFileRef> reference;
  const CXString text(path.c_str());
  fuzzCheck(!comFailed(createFileRefInstance(&reference)) && !comFailed(reference->setNativePath(&text)));
  return reference;
}

// A journaled catalog of two small logical files, closed cleanly: its bytes.
std::string makeCatalog() {
  CPhysicalFile* file = new CPhysicalFile();
  fuzzCheck(file->create(referenceTo(catalogPath())) == 1);
  for (int lf = 1; lf <= 2; ++lf) {
    int number = 0;
    CInterfacePtr<ILogicalFile> logical;
    fuzzCheck(file->create(&number, &logical) == 1);
    const std::string bytes(kPage + 100, char('a' + lf));
    fuzzCheck(file->writeLock() == 1);
    fuzzCheck(!comFailed(logical->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), 0, int(bytes.size()))));
    fuzzCheck(file->writeUnlock(1, __FILE__, __LINE__) == 1);
  }
  fuzzCheck(file->useJournaling(1) == 1 && file->close(0) == 1);
  file->ExternalRelease();
  return bytesOf(catalogPath());
}

const std::string& catalog() {
  static const std::string bytes = [] {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(REDO_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    return makeCatalog();
  }();
  return bytes;
}

// The entries of an expanded redo file: each page number of `numbers`
// followed by that page of the catalog.
std::string expanded(const std::string& bytes) {
  std::string file = bytes.substr(0, kRedoHeader);
  for (size_t at = kRedoHeader; at + 4 <= bytes.size(); at += 4) {
    file += bytes.substr(at, 4);
    const size_t page = size_t((unsigned char)bytes[at]) << 24 | size_t((unsigned char)bytes[at + 1]) << 16 |
                        size_t((unsigned char)bytes[at + 2]) << 8 | size_t((unsigned char)bytes[at + 3]);
    std::string content = page < catalog().size() / kPage ? catalog().substr(page * kPage, kPage) : "";
    content.resize(kPage, '\0');
    file += content;
  }
  return file;
}

std::map<int, std::string> redoFilesOf(const uint8_t* data, size_t size) {
  std::map<int, std::string> files;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t header = data[at];
    const size_t length = std::min<size_t>(size_t(data[at + 1]) << 8 | data[at + 2], size - at - 3);
    const std::string bytes(reinterpret_cast<const char*>(data + at + 3), length);
    files[header % CPagedFile::kRedoFileCount] = header & 0x80 ? expanded(bytes) : bytes;
    at += 3 + length;
  }
  return files;
}

unsigned long long readBE(const std::string& bytes, size_t at, int width) {
  unsigned long long value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | (unsigned char)bytes[at + size_t(i)];
  return value;
}

// A committed transaction as the journal reads it from its redo file.
struct tCommitted {
  unsigned long long id = 0;
  // The ID of a sealed commit whose checksum fails (then `id` is 0).
  unsigned long long torn = 0;
  bool setsSize = false;
  size_t size = 0;
  // The records in file order: page number, kind, body (a whole-page
  // entry is a record of a whole page).
  std::vector<std::tuple<size_t, unsigned, std::string>> records;
};

// The records of a redo file in the ranges forms, from `first` on; false
// when they do not fit it.
bool readRangesRecords(const std::string& bytes, size_t first, tCommitted* t, size_t* end) {
  if (bytes.size() < first) return false;
  const size_t count = size_t(readBE(bytes, 28, 4));
  size_t at = first;
  for (size_t i = 0; i < count; ++i) {
    if (bytes.size() - at < 12) return false;
    const size_t length = size_t(readBE(bytes, at + 8, 4));
    if (length > bytes.size() - at - 12) return false;
    t->records.emplace_back(size_t(readBE(bytes, at, 4)), unsigned(readBE(bytes, at + 4, 4)),
                            bytes.substr(at + 12, length));
    at += 12 + length;
  }
  t->setsSize = readBE(bytes, 20, 4) != 0;
  t->size = size_t(readBE(bytes, 24, 4));
  *end = at;
  return true;
}

// Whether a sealed file's checksum holds for its records (up to `end`) and
// header.
bool sealHolds(const std::string& bytes, size_t end) {
  CRedoChecksum sum;
  sum.add(bytes.data() + kSealedHeader, end - kSealedHeader);
  sum.add(bytes.data(), kRangesHeader);
  return sum.value() == readBE(bytes, kRangesHeader, 8);
}

// The transaction of a redo file; ID 0 when the file holds none (too short
// for its header or its entries).
tCommitted committedIn(const std::string& bytes) {
  tCommitted t;
  if (bytes.size() < kRedoHeader) return t;
  size_t end = 0;
  if (readBE(bytes, 8, 4) == CPagedFileTransaction::kRangesMark) {
    if (readRangesRecords(bytes, kRangesHeader, &t, &end)) t.id = readBE(bytes, 0, 8);
    return t;
  }
  if (readBE(bytes, 8, 4) == CPagedFileTransaction::kSealedMark) {
    if (!readRangesRecords(bytes, kSealedHeader, &t, &end)) return t;
    const unsigned long long id = readBE(bytes, 0, 8);
    if (id == 0 || sealHolds(bytes, end)) {
      t.id = id;
    } else {
      t = tCommitted();
      t.torn = id;
    }
    return t;
  }
  const size_t count = size_t(readBE(bytes, 16, 4));
  if (count > (bytes.size() - kRedoHeader) / (kPage + 4)) return t;
  t.id = readBE(bytes, 0, 8);
  t.setsSize = readBE(bytes, 8, 4) != 0;
  t.size = size_t(readBE(bytes, 12, 4));
  for (size_t i = 0, at = kRedoHeader; i < count; ++i, at += kPage + 4) {
    t.records.emplace_back(size_t(readBE(bytes, at, 4)), CPagedFileTransaction::kWholePage,
                           bytes.substr(at + 4, kPage));
  }
  return t;
}

// The committed transactions of `redoFiles` by ID; false when two of them
// share an ID, which no journal writes, or when a commit cut short lies at
// or before a committed one, which no crash leaves.
bool committedByID(const std::map<int, std::string>& redoFiles, std::map<unsigned long long, tCommitted>* committed) {
  bool sound = true;
  unsigned long long torn = 0;
  for (const auto& [n, bytes] : redoFiles) {
    tCommitted t = committedIn(bytes);
    // No engine numbers that far, cut short or not.
    if (t.torn >= 0x8000000000000000ull) sound = false;
    if (t.torn != 0 && (torn == 0 || t.torn < torn)) torn = t.torn;
    if (t.id != 0) sound = committed->emplace(t.id, std::move(t)).second && sound;
  }
  return sound && (torn == 0 || committed->empty() || committed->rbegin()->first < torn);
}

// `page` after the record (`kind`, `body`): the whole page, zeros, or the
// changed ranges written into it (a journal that passed the check holds no
// others).
void applyRecord(unsigned kind, const std::string& body, std::string* page) {
  if (kind == CPagedFileTransaction::kWholePage) {
    *page = body;
  } else if (kind == CPagedFileTransaction::kAddedPage) {
    page->assign(kPage, '\0');
  } else {
    for (size_t at = 0; at < body.size();) {
      const size_t offset = size_t(readBE(body, at, 4)), count = size_t(readBE(body, at + 4, 4));
      page->replace(offset, count, body, at + 8, count);
      at += 8 + count;
    }
  }
}

// The catalog that replaying the `committed` transactions makes of
// `model`: in ID order up to the first gap, each resizing the catalog
// first and then writing its pages, except those at or beyond the size it
// sets, and changed ranges alone of a page beyond the catalog's end.
std::string replayed(const std::string& model, const std::map<unsigned long long, tCommitted>& committed) {
  std::string catalog = model;
  unsigned long long last = 0;
  for (const auto& [id, t] : committed) {
    if (last != 0 && id != last + 1) break;
    last = id;
    if (t.setsSize) catalog.resize(t.size * kPage, '\0');
    std::map<size_t, std::string> pages;
    std::map<size_t, bool> whole;
    for (const auto& [page, kind, body] : t.records) {
      if (!pages.count(page)) pages[page] = page < catalog.size() / kPage ? catalog.substr(page * kPage, kPage) : "";
      pages[page].resize(kPage, '\0');
      applyRecord(kind, body, &pages[page]);
      whole[page] = whole[page] || kind != CPagedFileTransaction::kChangedRanges;
    }
    for (const auto& [page, content] : pages) {
      if ((t.setsSize && page >= t.size) || (!whole[page] && page >= catalog.size() / kPage)) continue;
      if (catalog.size() < (page + 1) * kPage) catalog.resize((page + 1) * kPage, '\0');
      catalog.replace(page * kPage, kPage, content);
    }
  }
  return catalog;
}

// Opens the catalog writable and closes it: the error of a failed open, or
// 0.
unsigned openAndClose() {
  uerResetError();
  CPhysicalFile* file = new CPhysicalFile();
  const int opened = file->open(referenceTo(catalogPath()), nullptr);
  unsigned error = 0;
  if (!opened) uerGetError(&error);
  file->ExternalRelease();
  uerResetError();
  return error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& model = catalog();
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored)) {
    std::filesystem::remove(entry.path(), ignored);
  }
  std::ofstream(catalogPath(), std::ios::binary) << model;
  const std::map<int, std::string> redoFiles = redoFilesOf(data, size);
  for (const auto& [n, bytes] : redoFiles) std::ofstream(redoPath(n), std::ios::binary) << bytes;
  std::map<unsigned long long, tCommitted> committed;
  const bool soundIDs = committedByID(redoFiles, &committed);

  const unsigned error = openAndClose();
  if (error == kDamagedJournal) {
    // A damaged journal changes nothing: not the catalog, not a redo file,
    // and it leaves no redo file that was not there.
    fuzzCheck(bytesOf(catalogPath()) == model);
    for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
      const auto given = redoFiles.find(n);
      fuzzCheck(given == redoFiles.end() ? !std::filesystem::exists(redoPath(n)) : bytesOf(redoPath(n)) == given->second);
    }
    return 0;
  }
  fuzzCheck(error != kDamagedCatalog && error != kNotACatalog);
  // Two transactions of one ID make a damaged journal: replaying either
  // would drop the other; so does a commit cut short before a later one.
  fuzzCheck(soundIDs);
  // Whatever else stopped the first open, the next one opens the catalog,
  // which then holds the whole journal replayed.
  fuzzCheck(openAndClose() == 0);
  fuzzCheck(bytesOf(catalogPath()) == replayed(model, committed));
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) fuzzCheck(!std::filesystem::exists(redoPath(n)));
  return 0;
}
