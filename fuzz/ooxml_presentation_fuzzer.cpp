// Arbitrary bytes as a whole presentation package through the presentation
// builder's worker: opened, asked for its size, slide count and the master
// and layout of its last slide, its slides pointed at that layout, every
// slide but the first deleted with the parts only they used, one slide
// counted as added, and the package written. Besides running clean, the
// worker keeps its promises: the id counters of an opened package start
// in their ranges, a written package is a ZIP archive whose last entry is
// "[Content_Types].xml", and writing twice gives the same entries. The
// DOM, the streams and the codec come from OrvanComponents
// (OOXML_PRESENTATION_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "OpenXMLWorker.h"
#include "TestPaths.h"
#include "ZipUtils.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(OOXML_PRESENTATION_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IDataStream> newStream() {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  return stream;
}

// The live entries of a written package; the last must be the types.
u64 checkWritten(IDataStream* written) {
  CZipEntryList entries;
  fuzzCheck(entries.initFromStream(written, 20200) == 1);
  fuzzCheck(entries.count() > 0);
  tZipEntry last;
  fuzzCheck(entries.get(entries.count() - 1, &last) == 1);
  fuzzCheck(last.getName() == CXString("[Content_Types].xml"));
  return entries.count();
}

void edit(COpenXMLWorker* worker) {
  unsigned slides = 0;
  int width = 0;
  int height = 0;
  worker->getNumberOfSlides(&slides);
  worker->presGetDimensions(&width, &height);
  CXString master;
  CXString layout;
  if (worker->presGetMasterLayout(0xFFFFFFFF, &master, &layout)) {
    CListOf<CXString> layouts;
    worker->presMasterGetLayouts(master, &layouts);
    worker->slidesSetLayout(0, 0xFFFFFFFF, layout);
  }
  worker->presDeleteSlides(1, -1);
  worker->addedSlides = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CInterfacePtr<IDataStream> package = newStream();
  if (size) fuzzCheck(package->write(data, size) == kcomSuccess);
  COpenXMLWorker worker;
  if (!worker.init(package)) return 0;
  fuzzCheck(worker.nextSlideId >= kFirstSlideId && worker.nextMasterId >= kFirstMasterId);
  edit(&worker);
  CInterfacePtr<IDataStream> first = newStream();
  if (!worker.writeToStream(first, 0)) return 0;
  fuzzCheck(worker.addedSlides == 0);
  const u64 entries = checkWritten(first);
  CInterfacePtr<IDataStream> second = newStream();
  fuzzCheck(worker.writeToStream(second, 0) == 1);
  fuzzCheck(checkWritten(second) == entries);
  return 0;
}
