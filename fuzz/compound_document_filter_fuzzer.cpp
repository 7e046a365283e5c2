// Outside bytes through the compound-document filter: the first byte
// chooses the row whose extension, Mac file type and creator the asset
// carries (and, when odd, that it answers IPowerPointAssetAccess); the rest
// is the file, a memory asset. Every row's recognition runs on it, and each
// row that takes it reads its fields into a recording information
// (Filters/TestSupport) that takes every field of the filter and asks for
// its preview, which is then read whole. Nothing may crash, throw, or read
// or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "COrvanCOM.h"
#include "CompoundDocFormats.h"
#include "CompoundDocImport.h"
#include "FuzzBytesAsset.h"
#include "FuzzCompoundDocAsset.h"
#include "IPixmap.h"
#include "MemoryOptions.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  if (comInit() != 1) return false;
  const osFileSpec module(COMPOUND_DOCUMENT_FILTER_FUZZER_COMPONENTS_MODULE);
  comregRegisterModule(&module);
  uerSetMode(kuerModeSilent);
  return true;
}

// The filter hands out no bitmap larger than its data allow (stored rows
// of 256 bytes a byte of data at most, so 2,048 pixels of 4 bits): a
// larger one is a finding.
void readWhole(IPixmap* pixmap, size_t inputSize) {
  unsigned bits = 0, width = 0, height = 0;
  if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return;
  if (u64(width) * height > u64(inputSize) * 2048) __builtin_trap();
  std::vector<u8> pixels((size_t(width) * bits + 7) / 8 * height + 1);
  pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  if (!started || size < 1 || size > 0xFFFFFFFFu) return 0;
  CBytesStream stream(data + 1, size - 1);
  CCompoundDocAsset asset(&stream, (data[0] & 0x7F) % kCompDocFormatCount, data[0] & 0x80);
  CKeptHost host;
  CMemoryOptions options;
  CCompoundDocImport* const filter = new CCompoundDocImport;
  filter->initialize(&host, &options);
  const CStdSet<_GUID> fields =
      CRecordingAssetInformation::fieldsOf(static_cast<IUnknown*>(filter->GetInterface(IID_IFieldSupport)));
  for (unsigned row = 0; row < kCompDocFormatCount; ++row) {
    if (!quickTest(&asset, row)) continue;
    CRecordingAssetInformation info(fields);
    filter->readAssetInformation(&asset, row, &info);
    void* preview = nullptr;
    if (filter->getPreview(&asset, row, IID_IPixmap, 0, 0, &preview) == kcomSuccess && preview) {
      readWhole(static_cast<IPixmap*>(preview), size);
      static_cast<IPixmap*>(preview)->Release();
    }
  }
  filter->ExternalRelease();
  uerResetError();
  return 0;
}
