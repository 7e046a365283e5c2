// Feeds arbitrary bytes as an OPI server's XPV preview file to its reader
// (Import/src/prepress XPVReader.h), through an asset whose data stream
// serves the input: the page list, then every page's size, picture, texts,
// links and fonts, and the document's. The codec, sub-streams and memory
// pixmaps are objects of OrvanComponents. Besides running clean, it checks
// that a reader that refuses the file offers no pages.

#include <cstddef>
#include <cstdint>

#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IPixmap.h"
#include "TestPaths.h"
#include "XPVReader.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// Pages looked at, at the most.
constexpr unsigned kMaxPages = 8;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(XPV_PREVIEW_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  CXPVReader reader;
  if (!reader.initialize(&asset)) {
    fuzzCheck(reader.getPageCount() == 0);
    uerResetError();
    return 0;
  }
  CXString text;
  for (unsigned page = 0; page < reader.getPageCount() && page < kMaxPages; ++page) {
    double width = 0, height = 0, resolution = 0;
    if (reader.getImageSize(page, &width, &height, &resolution)) fuzzCheck(width > 0 && height > 0);
    CInterfacePtr<IPixmap> pixmap;
    if (reader.getPagePixmap(page, &pixmap)) {
      unsigned bits = 0, columns = 0, rows = 0;
      fuzzCheck(pixmap && pixmap->getInfo(&bits, &columns, &rows) == kcomSuccess);
    }
    reader.getPageText(page, &text);
    reader.getPageImageLinks(page, &text);
    reader.getPageFontNames(page, &text);
  }
  if (reader.getPageCount() <= kMaxPages) {
    reader.getDocumentText(&text);
    reader.getImageLinks(&text);
    reader.getFontNames(&text);
  }
  uerResetError();
  return 0;
}
