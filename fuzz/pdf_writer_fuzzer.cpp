// Opens arbitrary bytes as a PDF document and, when they open, writes every
// page as a one-page document into a memory stream, and merges the first
// page's document with the second page of the input. What the writer
// reports as written must open again in the document reader with the pages
// it holds; what it reports as failed must leave nothing behind. Memory
// streams and sub-streams come from OrvanComponents, which the fuzzer
// loads.

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "PDFWriter.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// The asset of a written document: its memory stream, handed out with a
// reference as the components' streams count them.
class CWrittenAsset final : public CAssetAccessStub {
 public:
  explicit CWrittenAsset(IDataStream* stream) : m_stream(stream) {}
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    m_stream->AddRef();
    *out = m_stream;
    return kcomSuccess;
  }

 private:
  IDataStream* m_stream;
};

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PDF_WRITER_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

u64 sizeOf(IDataStream* stream) {
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == kcomSuccess);
  return size;
}

// The pages of the document in `stream`, which must open.
unsigned reopenedPages(IDataStream* stream) {
  CWrittenAsset asset(stream);
  CPDFDoc* doc = new CPDFDoc;
  fuzzCheck(doc->initialize(&asset, 0) == 1);
  unsigned pages = 0;
  fuzzCheck(doc->getNumPages(&pages) == 1);
  doc->ExternalRelease();
  return pages;
}

// Page 1's document merged with page 2 of `input`.
void mergeFirstTwo(IDataStream* firstPage, IAssetAccess* input) {
  CWrittenAsset asset(firstPage);
  CPDFWriter* writer = new CPDFWriter;
  CInterfacePtr<IDataStream> merged;
  fuzzCheck(createMemoryStreamInstance(&merged) == kcomSuccess);
  if (writer->initialize(&asset, 0)) {
    if (writer->appendPages(input, 2, 1, merged)) {
      fuzzCheck(reopenedPages(merged) == 2);
    } else {
      fuzzCheck(sizeOf(merged) == 0);
    }
  }
  writer->ExternalRelease();
}

void writePages(CPDFWriter* writer, IAssetAccess* input) {
  unsigned pages = 0;
  fuzzCheck(writer->getNumPages(&pages) == 1);
  for (unsigned i = 0; i < pages; ++i) {
    tPDFObjID page = 0;
    fuzzCheck(writer->getIndPageID(i, &page) == 1);
    CInterfacePtr<IDataStream> out;
    fuzzCheck(createMemoryStreamInstance(&out) == kcomSuccess);
    if (!writer->writePage(page, out)) {
      fuzzCheck(sizeOf(out) == 0);
      continue;
    }
    fuzzCheck(reopenedPages(out) == 1);
    if (i == 0 && pages > 1) mergeFirstTwo(out, input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  CPDFWriter* writer = new CPDFWriter;
  if (writer->initialize(&asset, 0)) writePages(writer, &asset);
  writer->ExternalRelease();
  uerResetError();
  return 0;
}
