// Opens arbitrary bytes as a catalog file through the physical file, then
// reads, writes and moves bytes in every logical file it lists and closes
// it. Whatever the file holds, every step ends with a result, never a
// crash, a wild read or an endless wait. The first byte chooses whether the
// file is opened writable and whether its length is rounded up to whole
// pages (so that the fuzzer reaches files that open); the rest is the file.
//
// File references are objects of OrvanComponents: the fuzzer registers the
// built module (CATALOG_FUZZER_COMPONENTS_MODULE). Each input's file lives
// in a folder of its own (in memory where possible, FuzzTempFolder.h: a
// journaled catalog writes and forces a redo file of 20 MB at every open),
// removed after the input, so that no redo file of one input is replayed
// into the next.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPhysicalFile.h"
#include "CXString.h"
#include "FuzzTempFolder.h"
#include "IFileRef.h"
#include "ILogicalFile.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr size_t kPage = CPhysicalFile::kPageSize;
// Logical files and pages read per input, so that one input stays quick.
constexpr int kMostLogicalFiles = 8;
constexpr unsigned kMostPages = 16;

void check(bool condition) {
  if (!condition) std::abort();
}

// A new folder of its own for one input.
std::filesystem::path newFolder() {
  std::string pattern = (fuzzTempFolder() / "catalog-fuzz-XXXXXX").string();
  check(mkdtemp(pattern.data()) != nullptr);
  return std::filesystem::path(pattern);
}

bool startFramework() {
  check(comInit() == 1);
  const osFileSpec module(CATALOG_FUZZER_COMPONENTS_MODULE);
  check(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void exercise(CPhysicalFile& file) {
  int count = 0;
  file.countLogicalFiles(&count);
  for (int lf = 1; lf < count && lf <= kMostLogicalFiles; ++lf) {
    CInterfacePtr<ILogicalFile> logical;
    if (!file.get(lf, &logical)) continue;
    unsigned pages = 0;
    if (comFailed(logical->getSize(&pages))) continue;
    std::string bytes(kPage, '\0');
    for (unsigned page = 0; page < pages && page < kMostPages; ++page) {
      logical->readBytes(reinterpret_cast<unsigned char*>(bytes.data()), (unsigned long long)page * kPage, int(kPage));
    }
    if (!file.writeLock()) continue;
    const int written = !comFailed(logical->writeBytes(reinterpret_cast<const unsigned char*>("fuzz"), 100, 4)) &&
                        !comFailed(logical->copyBytes(0, kPage + 7, 5000));
    file.writeUnlock(written, __FILE__, __LINE__);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  const bool writable = data[0] & 1, wholePages = data[0] & 2;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (wholePages) bytes.resize((bytes.size() + kPage - 1) / kPage * kPage, '\0');

  const std::filesystem::path folder = newFolder();
  const std::filesystem::path path = folder / "Fuzzed.vkf";
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), writable ? 0644 : 0444);

  CInterfacePtr<IFileRef> reference;
  const CXString text(path.c_str());
  check(!comFailed(createFileRefInstance(&reference)) && !comFailed(reference->setNativePath(&text)));
  CPhysicalFile* file = new CPhysicalFile();
  int needsRepair = 0;
  if (file->open(reference, &needsRepair)) {
    exercise(*file);
    file->doIdle(nullptr);
    file->close(needsRepair);
  }
  file->ExternalRelease();
  // Nothing of the input reaches the next one or outlives the process.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  uerResetError();
  return 0;
}
