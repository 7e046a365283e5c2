// Reads arbitrary bytes as the stored reference of a PDF page or member
// (loadFromStream, then its display string and asset type) and as a host
// PDF whose pages or members are enumerated. A reference that loads must
// save the bytes of its record and load them again with the same display
// string; a refused one keeps its empty record. Every item the enumerator
// hands out is a page numbered in order or a member, and the first few
// are made references of and resolved again in the host to the same page.
// Memory streams and sub-streams come from OrvanComponents, which the
// fuzzer loads.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "PDFAssetParser.h"
#include "PDFAssetRef.h"
#include "PdfStore.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Items made references of and resolved again, of each host.
constexpr unsigned kResolvedItems = 3;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PDF_PAGE_REFERENCE_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// The item text of the reference's display string; "" when it has none.
std::string displayed(CPDFAssetRef* ref) {
  unsigned short* store = nullptr;
  unsigned short* item = nullptr;
  const tResultCode result = ref->getDisplayString(&store, &item);
  fuzzCheck(result == kcomSuccess || (!store && !item));
  const std::string text = item ? CXString(item).getUTF8String() : "";
  uStringDispose(store);
  uStringDispose(item);
  return text;
}

void readReference(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  CPDFAssetRef* ref = new CPDFAssetRef;
  const bool loaded = ref->loadFromStream(&stream) == kcomSuccess;
  _GUID type = NULL_GUID;
  fuzzCheck(ref->getAssetType(&type) == kcomSuccess);
  const std::string shown = displayed(ref);
  if (loaded) {
    CInterfacePtr<IDataStream> saved;
    fuzzCheck(createMemoryStreamInstance(&saved) == kcomSuccess);
    fuzzCheck(ref->saveToStream(saved) == kcomSuccess);
    CPDFAssetRef* again = new CPDFAssetRef;
    fuzzCheck(again->loadFromStream(saved) == kcomSuccess);
    fuzzCheck(displayed(again) == shown);
    _GUID againType = NULL_GUID;
    fuzzCheck(again->getAssetType(&againType) == kcomSuccess && againType == type);
    again->ExternalRelease();
  } else {
    fuzzCheck(type == NULL_GUID && shown.empty());
  }
  ref->ExternalRelease();
}

unsigned pageOf(IAssetAccess* access, unsigned long long* identity) {
  CInterfacePtr<IPDFAssetAccess> page;
  CInterfacePtr<IPDFAssetAccess2> page2;
  if (access->QueryInterface(IID_IPDFAssetAccess, reinterpret_cast<void**>(&page)) != kcomSuccess) return 0;
  fuzzCheck(access->QueryInterface(IID_IPDFAssetAccess2, reinterpret_cast<void**>(&page2)) == kcomSuccess);
  unsigned number = 0;
  fuzzCheck(page->getPage(&number) == kcomSuccess && page2->getPageObjID(identity) == kcomSuccess);
  return number;
}

// The reference of `access`, resolved in `host`: the same page again.
void resolveAgain(IAssetAccess* access, IAssetAccess* host) {
  CInterfacePtr<IAssetRef> ref;
  fuzzCheck(CPDFAssetRef::createInstance(access, &ref) == kcomSuccess);
  CInterfacePtr<IAssetAccess> resolved;
  if (ref->getAccess(0, host, &resolved) != kcomSuccess) return;
  unsigned long long identity = 0, resolvedIdentity = 0;
  const unsigned number = pageOf(access, &identity);
  fuzzCheck(pageOf(resolved, &resolvedIdentity) == number && identity == resolvedIdentity);
}

void enumerate(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  CBytesAsset host(&stream);
  CInterfacePtr<IAssetParser> parser;
  if (CPDFAssetParser::createInstance(&host, &parser) != kcomSuccess) return;
  unsigned previous = 0;
  for (unsigned item = 0;; ++item) {
    CInterfacePtr<IAssetAccess> access;
    _GUID relation = NULL_GUID;
    const tResultCode result = parser->getNextRelatedAsset(&access, &relation);
    if (result == 1) break;
    fuzzCheck(result == kcomSuccess && access && relation == ID_AssetRelationContains);
    unsigned long long identity = 0;
    const unsigned number = pageOf(access, &identity);
    // Pages come in order, skipped ones left out.
    fuzzCheck(number == 0 || number > previous);
    if (number) previous = number;
    if (item < kResolvedItems) resolveAgain(access, &host);
  }
  CInterfacePtr<IAssetAccess> none;
  _GUID relation = NULL_GUID;
  fuzzCheck(parser->getNextRelatedAsset(&none, &relation) == 1 && !none);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  readReference(data, size);
  enumerate(data, size);
  uerResetError();
  return 0;
}
