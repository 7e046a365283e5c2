// Arbitrary bytes as a Word document: the first four bytes (little-endian)
// split the rest into a "WordDocument" stream and a "1Table" stream, which
// go into a compound file built in memory and opened through the
// compound-file library. The Word reader then reads every text part with a
// limit of 100000 characters, the linked files, the sub-documents, the
// environments and the printer data; no text may pass the limit.
//
// Memory streams come from the built module (WORD_READER_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "FuzzCompoundRoot.h"
#include "MSWordReader.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

constexpr unsigned kLimit = 100000;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(WORD_READER_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void readEverything(CMSWordReader& reader) {
  using Part = int (CMSWordReader::*)(unsigned, CXString*);
  static constexpr Part kParts[] = {&CMSWordReader::getDocumentText,      &CMSWordReader::getDocumentFootnotes,
                                    &CMSWordReader::getHeadersAndFooters, &CMSWordReader::getTextAnnotations,
                                    &CMSWordReader::getDocumentEndnotes,  &CMSWordReader::getTextBoxes,
                                    &CMSWordReader::getHeaderTextBoxes};
  for (Part part : kParts) {
    CXString text;
    (reader.*part)(kLimit, &text);
    fuzzCheck(text.length() <= kLimit);
  }
  CListOf<CXString> linked, subDocuments;
  fuzzCheck(reader.getLinkedFiles(&linked) == 1);
  reader.getSubDocuments(&subDocuments);
  tOS os = 0;
  reader.getCreationEnvironment(&os);
  reader.getLastSavedEnvironment(&os);
  CXString driver, portrait, landscape;
  reader.getPrintDriver(&driver);
  reader.getPortraitPrintEnvironment(&portrait);
  reader.getLandscapePrintEnvironment(&landscape);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 4) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const size_t split = std::min<size_t>(ummReadLE32(data), rest.size());
  const CInterfacePtr<IStructStorage> root = fuzzCompoundRoot(
      {compoundStream(u"WordDocument", rest.substr(0, split)), compoundStream(u"1Table", rest.substr(split))});
  CMSWordReader reader;
  if (reader.initialize(root)) readEverything(reader);
  uerResetError();
  return 0;
}
