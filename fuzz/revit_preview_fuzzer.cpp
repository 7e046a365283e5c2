// Arbitrary bytes as the "RevitPreview4.0" stream of a Revit family file,
// laid into a compound file built in memory and opened through the
// compound-file library; the preview is asked for and, when given, its
// pixels are read.
//
// Memory streams come from the built module
// (REVIT_PREVIEW_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzCompoundRoot.h"
#include "IPixmap.h"
#include "RevitReader.h"
#include "TestPaths.h"
#include "uerErrors.h"

namespace {

constexpr u64 kLargestRow = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = fuzzStartComponents(REVIT_PREVIEW_FUZZER_COMPONENTS_MODULE);
  (void)started;
  const CInterfacePtr<IStructStorage> root =
      fuzzCompoundRoot({compoundStream(u"RevitPreview4.0", std::string(reinterpret_cast<const char*>(data), size))});
  IPixmap* pixmap = nullptr;
  if (CRevitReader::getPixmap(root, 1, 0, &pixmap)) {
    unsigned bits = 0, width = 0, height = 0;
    fuzzCheck(pixmap && pixmap->getInfo(&bits, &width, &height) == kcomSuccess);
    // The first row only, and only of a preview of a size a buffer affords.
    const u64 rowBytes = pixmapRowBytes(width, bits);
    if (width && height && rowBytes <= kLargestRow) {
      std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
      pixmap->getPixelsInRect(0, 0, width, 1, unsigned(rowBytes), row.data());
    }
    pixmap->Release();
  }
  uerResetError();
  return 0;
}
