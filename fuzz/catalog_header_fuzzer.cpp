// Feeds arbitrary header areas to the super record and the page maps of an
// engine file held in memory. The first byte chooses the file kind, the
// second whether the file is rounded up to whole pages (so that the
// fuzzer reaches sound files) and the operations run on a file that opens;
// the rest is the file. A damaged header must give an error; a file that
// opens must, after its logical files were changed, compressed or repaired
// and the header flushed, open again and pass its checks. A file of whole
// pages whose maps load but fail the checks must pass them once a repair
// succeeded.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "storage/CSuperPage.h"
#include "storage/HeaderTestSupport.h"

namespace {

std::unique_ptr<CSuperPage> open(MemoryEngineFile* file, int kind) {
  auto page = std::make_unique<CSuperPage>(kind);
  page->setPhysFile(file);
  if (!page->load() || !page->checkSuperPageRec() || !page->checkFileMaps()) return nullptr;
  return page;
}

// Changes the logical files as `ops` says, a byte per step.
void change(CSuperPage* page, const uint8_t* ops, size_t count) {
  for (size_t n = 0; n < count; ++n) {
    int max = 0;
    page->getMaxLogicalFile(&max);
    const int lf = max > 0 ? 1 + ops[n] % max : 1;
    const u32 pages = ops[n] >> 3 & 0x1F;
    int created = 0;
    switch (ops[n] & 7) {
      case 0:
        page->createLogicalFile(&created);
        break;
      case 1:
        page->expandLFile(lf, pages);
        break;
      case 2:
        page->shrinkLFile(lf, pages);
        break;
      case 3:
        page->setLFileSize(lf, pages);
        break;
      case 4:
        page->deleteLogicalFile(lf);
        break;
      case 5:
        page->moreFreePages_alreadyLocked(pages);
        break;
      case 6:
        if (ops[n] & 0x80) {
          page->compress();
        } else {
          page->repair();
        }
        break;
      default:
        page->flush();
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int kind = data[0] & 3;
  const bool wholePages = data[1] & 1;
  MemoryEngineFile file;
  file.setBytes(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  if (wholePages) file.setFileSize((file.size + 32767) / 32768 * 32768);

  auto page = open(&file, kind);
  if (!page) {
    auto damaged = std::make_unique<CSuperPage>(kind);
    damaged->setPhysFile(&file);
    const bool whole = file.size % 32768 == 0;
    // A temporary file's header is never written back.
    if (damaged->load() && damaged->repair() && whole && kind != kEngineFileTemporary && !open(&file, kind)) {
      __builtin_trap();
    }
    return 0;
  }
  const size_t opCount = std::min<size_t>(16, size - 2);
  change(page.get(), data + 2, opCount);
  if (!page->flush()) return 0;
  // A temporary file's header is never written back after its creation.
  if (kind != kEngineFileTemporary && !open(&file, kind)) __builtin_trap();
  return 0;
}
