// Whole packets through the XMP filter: the field values read into an
// information that takes every field, the preview, then the wrapper's list
// and thumbnail readers on the standard properties of whatever parsed.
// Nothing may crash, throw, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterFieldsInformation.h"
#include "FuzzBytesAsset.h"
#include "IPixmap.h"
#include "MyMetaXAP.h"
#include "TestPaths.h"
#include "XmpImport.h"
#include "XmpMaps.h"
#include "XmpNamespaces.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  if (comInit() != 1) return false;
  const osFileSpec module(XMP_FILTER_FUZZER_COMPONENTS_MODULE);
  comregRegisterModule(&module);
  uerSetMode(kuerModeSilent);
  return true;
}

void readProperties(const uint8_t* data, size_t size) {
  CMyMetaXAP xap;
  CBytesStream stream(data, size);
  if (!xap.initialize() || !xap.parse(&stream)) return;
  for (const tXmpMapEntry& entry : g_xmpVelmoraMap) {
    for (unsigned r = 0; r < entry.rowCount; ++r) {
      CListOf<CXString> list;
      xap.getStringList(entry.rows[r].ns, entry.rows[r].name, 1, 1, &list);
    }
  }
  for (const char* name : {"Thumbnails", "PageInfo"}) {
    IPixmap* pixmap = nullptr;
    if (xap.getPixmap(kXmpNsXMP, name, &pixmap)) pixmap->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  if (!started || size > 0xFFFFFFFFu) return 0;
  CXmpImport* const filter = new CXmpImport;
  {
    CBytesStream stream(data, size);
    CBytesAsset asset(&stream);
    const CInterfacePtr<IAssetInformation> info = filterFieldsInformation(filter);
    if (info) filter->readAssetInformation(&asset, 0, info);
    void* preview = nullptr;
    CBytesStream again(data, size);
    CBytesAsset previewed(&again);
    if (filter->getPreview(&previewed, 0, IID_IPixmap, 0, 0, &preview) == kcomSuccess && preview) {
      static_cast<IPixmap*>(preview)->Release();
    }
  }
  filter->ExternalRelease();
  readProperties(data, size);
  uerResetError();
  return 0;
}
