// Arbitrary bytes as a presentation package whose slides the presentation
// builder copies into a second opening of the same package: the slides
// from the position the first byte names on, with their design or (the
// first byte's highest bit) without it and on the layout of the last
// slide, loaded, prepared against the target (with the first byte's bit
// 0x40 as carried from another folder, so that relative links are
// re-based onto the target's folder), added and written; then the
// package's first master added again. Besides running clean, the builder
// keeps its promises: a written package reads as a ZIP archive whose last
// entry is "[Content_Types].xml", and the target counts every slide it
// took in. The DOM, the streams and the codec come from OrvanComponents
// (PRESENTATION_COPY_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "OpenXMLContent.h"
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
  const osFileSpec module(PRESENTATION_COPY_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IDataStream> streamOf(const uint8_t* data, size_t size) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  if (size) fuzzCheck(stream->write(data, size) == kcomSuccess);
  return stream;
}

void checkWritten(COpenXMLWorker* worker) {
  CInterfacePtr<IDataStream> written = streamOf(nullptr, 0);
  if (!worker->writeToStream(written, 0)) return;
  CZipEntryList entries;
  fuzzCheck(entries.initFromStream(written, 20200) == 1);
  fuzzCheck(entries.count() > 0);
  tZipEntry last;
  fuzzCheck(entries.get(entries.count() - 1, &last) == 1);
  fuzzCheck(last.getName() == CXString("[Content_Types].xml"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 2) return 0;
  const unsigned first = data[0] & 0x7;
  const bool ownDesign = !(data[0] & 0x80);
  const bool fromAnotherFolder = data[0] & 0x40;
  CInterfacePtr<IDataStream> source = streamOf(data + 1, size - 1);
  CInterfacePtr<IDataStream> copy = streamOf(data + 1, size - 1);
  COpenXMLWorker from;
  COpenXMLWorker to;
  if (!from.init(source) || !to.init(copy)) return 0;
  if (fromAnotherFolder) to.documentFolder = CXString("/decks/target/");
  CXString layout;
  if (!ownDesign && !to.presGetMasterLayout(0xFFFFFFFF, nullptr, &layout)) return 0;
  COpenXMLContent incoming;
  if (!from.getSlidesContent(first, 0xFFFFFFFF, ownDesign, &incoming) ||
      !to.mergeExternalContent(&incoming, CXString(fromAnotherFolder ? "/decks/a/b/" : ""), layout)) {
    return 0;
  }
  unsigned before = 0;
  fuzzCheck(to.getNumberOfSlides(&before) == 1);
  if (!to.addNewContent(incoming)) return 0;
  unsigned after = 0;
  fuzzCheck(to.getNumberOfSlides(&after) == 1);
  fuzzCheck(after - before == unsigned(to.addedSlides));
  checkWritten(&to);
  return 0;
}
