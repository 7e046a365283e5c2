// Outside bytes as an InDesign document, through the InDesign filter and
// the InDesign page store of the build, each created by class ID as the
// managers create them: the filter's quick tests, its reads of both format
// rows into a recording information and its preview; the store's parser
// of the document's pages, with every page's text, size, preview, links,
// reference and the filter's read of the page. The host makes temporary
// assets over the streams it is handed, so that the XMP packet and the
// information pack the reader finds in the input are read; it hands out
// no modules, so neither the XMP sub-filter nor a side-car bridge runs.
// Nothing may crash, throw, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FilterMgrStub.h"
#include "FuzzCheck.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IDataStream.h"
#include "IMultiPageAssetAccess.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "MemoryOptions.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"
#include "TestStreamAsset.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// {3353E900-AE42-11D3-8FD6-0080AD80C556}
constexpr _GUID kInddImportClass = {0x3353E900, 0xAE42, 0x11D3, {0x8F, 0xD6, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};
// {76A5F1A0-1D53-4DEE-8FDC-2C1E5BF0CA69}
constexpr _GUID kInddPageStoreClass = {0x76A5F1A0, 0x1D53, 0x4DEE, {0x8F, 0xDC, 0x2C, 0x1E, 0x5B, 0xF0, 0xCA, 0x69}};
constexpr unsigned kFormats = 2;
// More pages than this are not walked: the input's page count is its own.
constexpr unsigned kWalkedPages = 64;

// Both managers; temporary assets over the streams handed in, nothing
// else. Lives as long as the run.
class CFuzzHost final : public CAssetStoreMgrStub, public CFilterMgrStub {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetStoreMgr ? static_cast<IAssetStoreMgr*>(this)
           : iid == IID_IFilterMgr                           ? static_cast<void*>(static_cast<IFilterMgr*>(this))
                                                             : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode createTempAssetAccessFromData(unsigned short**, IDataStream* data, IDataStream* resource,
                                            unsigned short**, unsigned short**, unsigned short**, unsigned int*,
                                            unsigned int*, IAssetAccess** access) override {
    *access = CTestStreamAsset::create(data, resource);
    return *access ? kcomSuccess : kcomFailure;
  }
};

CFuzzHost* host() {
  static CFuzzHost theHost;
  return &theHost;
}

template <class Interface>
Interface* start(const _GUID& classID, const _GUID& iid) {
  static CMemoryOptions options;
  Interface* made = nullptr;
  CInterfacePtr<IPlugInModule> module;
  if (comGetFramework()->CoCreateInstance(classID, iid, reinterpret_cast<void**>(&made)) != kcomSuccess ||
      made->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)) != kcomSuccess ||
      module->initialize(static_cast<IAssetStoreMgr*>(host()), &options) != kcomSuccess) {
    return nullptr;
  }
  return made;
}

bool registerModules() {
  if (comInit() != 1) return false;
  const osFileSpec components(INDD_FUZZER_COMPONENTS_MODULE), filter(INDD_FUZZER_FILTER_MODULE),
      store(INDD_FUZZER_STORE_MODULE);
  uerSetMode(kuerModeSilent);
  return comregRegisterModule(&components) && comregRegisterModule(&filter) && comregRegisterModule(&store);
}

CInterfacePtr<IDataStream> streamOf(const void* data, size_t size) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  fuzzCheck(size == 0 || stream->write(data, size) == kcomSuccess);
  fuzzCheck(stream->setPos(0) == kcomSuccess);
  return stream;
}

void readPreview(IFilter1* filter, IAssetAccess* asset, unsigned format) {
  void* out = nullptr;
  if (filter->getPreview(asset, format, IID_IPixmap, 0, 0, &out) != kcomSuccess) return;
  IPixmap* const preview = static_cast<IPixmap*>(out);
  unsigned depth = 0, width = 0, height = 0;
  preview->getInfo(&depth, &width, &height);
  preview->Release();
}

void readWithFilter(IFilter1* filter, const CStdSet<_GUID>& fields, IAssetAccess* asset) {
  for (unsigned format = 0; format < kFormats; ++format) {
    CRecordingAssetInformation info(fields);
    filter->readAssetInformation(asset, format, &info);
    readPreview(filter, asset, format);
  }
}

void readPage(IAssetStoreInAsset* store, IAssetAccess* page) {
  const CInterfacePtr<IMultiPageAssetAccess> multi = [&] {
    CInterfacePtr<IMultiPageAssetAccess> part;
    fuzzCheck(page->QueryInterface(IID_IMultiPageAssetAccess, reinterpret_cast<void**>(&part)) == kcomSuccess);
    return part;
  }();
  unsigned short* text = nullptr;
  if (multi->getDocumentText(&text) == kcomSuccess) uStringDispose(text);
  if (multi->getImageLinks(&text) == kcomSuccess) uStringDispose(text);
  double width = 0, height = 0;
  multi->getImageInformation(&width, &height, nullptr, nullptr, nullptr);
  CInterfacePtr<IPixmap> preview;
  multi->getPixmap(0, 0, &preview);
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<IAssetAccess> document;
  if (store->createAssetRef(page, &ref, &document) == kcomSuccess) {
    CInterfacePtr<IAssetAccess> again;
    fuzzCheck(ref->getAccess(0, document, &again) == kcomSuccess);
  }
}

void walkPages(IAssetStoreInAsset* store, IFilter1* filter, const CStdSet<_GUID>& fields, IAssetAccess* document) {
  CInterfacePtr<IAssetParser> parser;
  if (store->openAssetParser(document, &parser) != kcomSuccess) return;
  for (unsigned walked = 0; walked < kWalkedPages; ++walked) {
    CInterfacePtr<IAssetAccess> page;
    _GUID relation;
    if (parser->getNextRelatedAsset(&page, &relation) != kcomSuccess) break;
    readPage(store, page);
    readWithFilter(filter, fields, page);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = registerModules();
  static IFilter1* const filter = registered ? start<IFilter1>(kInddImportClass, IID_IFilter1) : nullptr;
  static IAssetStoreInAsset* const store =
      registered ? start<IAssetStoreInAsset>(kInddPageStoreClass, IID_IAssetStoreInAsset) : nullptr;
  if (!filter || !store) return 0;
  static const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  CTestStreamAsset* const document = CTestStreamAsset::create(streamOf(data, size), nullptr);
  readWithFilter(filter, fields, document);
  walkPages(store, filter, fields, document);
  document->Release();
  uerResetError();
  return 0;
}
