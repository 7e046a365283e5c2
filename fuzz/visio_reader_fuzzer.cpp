// Arbitrary bytes as a Visio drawing: the "VisioDocument" stream of a
// compound file built in memory and opened through the compound-file
// library. The Visio reader reads the header and the pointer tree and,
// when they are sound, every text of the chunk streams without limit.
//
// Memory streams come from the built module (VISIO_READER_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCompoundRoot.h"
#include "MSVisioReader.h"
#include "TestPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = fuzzStartComponents(VISIO_READER_FUZZER_COMPONENTS_MODULE);
  (void)started;
  const CInterfacePtr<IStructStorage> root =
      fuzzCompoundRoot({compoundStream(u"VisioDocument", std::string(reinterpret_cast<const char*>(data), size))});
  CMSVisioReader* reader = nullptr;
  if (CMSVisioReader::createInstance(root, &reader)) {
    CXString text;
    fuzzCheck(reader->getDocumentText(0, &text));
    delete reader;
  }
  uerResetError();
  return 0;
}
