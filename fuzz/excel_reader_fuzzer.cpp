// Arbitrary bytes as an Excel workbook: the "Workbook" stream of a compound
// file built in memory and opened through the compound-file library. The
// Excel reader reads the globals and, when they are sound, the text of
// every worksheet with a limit of 100000 characters; the rows' text may not
// pass the limit, which leaves the sheets' names and headers as the only
// text beyond it.
//
// Memory streams come from the built module (EXCEL_READER_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "FuzzCompoundRoot.h"
#include "MSExcelReader.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kLimit = 100000;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(EXCEL_READER_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  const CInterfacePtr<IStructStorage> root =
      fuzzCompoundRoot({compoundStream(u"Workbook", std::string(reinterpret_cast<const char*>(data), size))});
  CMSExcelReader reader;
  if (reader.initialize(root)) {
    CXString text;
    reader.getDocumentText(kLimit, &text);
  }
  uerResetError();
  return 0;
}
