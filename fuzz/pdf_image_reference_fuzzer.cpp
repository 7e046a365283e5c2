// Reads arbitrary bytes as the stored reference of an image placed on a
// PDF page (loadFromStream, then its display string) and resolves it
// against a fixture page and against the fixture's PDF file. A reference
// that loads must save the bytes of its record and load them again with
// the same display string, and whatever it resolves to is an image access
// of the fixture with its delivered facts; a refused one shows nothing and
// resolves to nothing. Memory streams come from OrvanComponents, which the
// fuzzer loads.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "PDFAssetParser.h"
#include "PDFImageAssetRef.h"
#include "PdfBytes.h"
#include "PdfStore.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The fixture's file and its one page, made once.
struct tFixture {
  std::string bytes = pdfOfPlacedImages();
  CBytesStream stream{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  CBytesAsset file{&stream};
  CInterfacePtr<IAssetAccess> page;
};

tFixture* startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PDF_IMAGE_REFERENCE_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  tFixture* fixture = new tFixture;
  CInterfacePtr<IAssetParser> parser;
  fuzzCheck(CPDFAssetParser::createInstance(&fixture->file, &parser) == kcomSuccess);
  _GUID relation = NULL_GUID;
  fuzzCheck(parser->getNextRelatedAsset(&fixture->page, &relation) == kcomSuccess && fixture->page);
  return fixture;
}

// The item text of the reference's display string; "" when it has none.
std::string displayed(CPDFImageAssetRef* ref) {
  unsigned short* store = nullptr;
  unsigned short* item = nullptr;
  const tResultCode result = ref->getDisplayString(&store, &item);
  fuzzCheck(result == kcomSuccess || (!store && !item));
  const std::string text = item ? CXString(item).getUTF8String() : "";
  uStringDispose(store);
  uStringDispose(item);
  return text;
}

// Whether the reference resolves in `container`; what it resolves to is an
// image with the facts every image access delivers.
bool resolves(CPDFImageAssetRef* ref, IAssetAccess* container) {
  CInterfacePtr<IAssetAccess> access;
  if (ref->getAccess(container, &access) != kcomSuccess) {
    fuzzCheck(!access);
    return false;
  }
  CInterfacePtr<IPDFImageAssetAccess> image;
  fuzzCheck(access->QueryInterface(IID_IPDFImageAssetAccess, reinterpret_cast<void**>(&image)) == kcomSuccess);
  unsigned bits = 0;
  double resolution = 0;
  fuzzCheck(image->getImageInfo(&bits, nullptr, nullptr, &resolution, nullptr) == kcomSuccess && bits == 24 &&
            resolution == 72.0);
  fuzzCheck(!access->hasDataStream());
  return true;
}

void readReference(tFixture* fixture, const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  CPDFImageAssetRef* ref = new CPDFImageAssetRef;
  const bool loaded = ref->loadFromStream(&stream) == kcomSuccess;
  const std::string shown = displayed(ref);
  const bool inPage = resolves(ref, fixture->page), inFile = resolves(ref, &fixture->file);
  if (loaded) {
    CInterfacePtr<IDataStream> saved;
    fuzzCheck(createMemoryStreamInstance(&saved) == kcomSuccess);
    fuzzCheck(ref->saveToStream(saved) == kcomSuccess);
    CPDFImageAssetRef* again = new CPDFImageAssetRef;
    fuzzCheck(again->loadFromStream(saved) == kcomSuccess);
    fuzzCheck(displayed(again) == shown);
    fuzzCheck(resolves(again, fixture->page) == inPage && resolves(again, &fixture->file) == inFile);
    again->ExternalRelease();
  } else {
    fuzzCheck(shown.empty() && !inPage && !inFile);
  }
  ref->ExternalRelease();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tFixture* const fixture = startFramework();
  readReference(fixture, data, size);
  uerResetError();
  return 0;
}
