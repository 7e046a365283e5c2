// Whole packets through the XMP filter: the field values read into an
// information that takes every field, the preview, the write of the values
// read back into a copy of the packet, then the wrapper's list and
// thumbnail readers on the standard properties of whatever parsed, and the
// custom field map step with the input's second half as the map over its
// first half as the packet. Nothing may crash, throw, or read or write
// outside its buffers.

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterFieldsInformation.h"
#include "FuzzBytesAsset.h"
#include "IDOMElement.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "MyMetaXAP.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "XmpCustomFields.h"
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

// The map of the second half applied to the packet of the first, into an
// information whose fields, by the filter's names, are those of the filter.
void applyCustomFields(CXmpImport* filter, const uint8_t* data, size_t size) {
  CBytesStream packet(data, size / 2), map(data + size / 2, size - size / 2);
  CBytesAsset mapAsset(&map);
  CInterfacePtr<IDOMElement> fields;
  const CInterfacePtr<IAssetInformation> info = filterFieldsInformation(filter, true);
  CMyMetaXAP xap;
  if (!info || !CXmpCustomFields::readFromXMLAsset(&mapAsset, &fields) || !xap.initialize() || !xap.parse(&packet)) {
    return;
  }
  CXmpCustomFields::applyMap(fields, xap, info);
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
    if (info && filter->readAssetInformation(&asset, 0, info) == kcomSuccess) {
      MemoryStream copy;
      copy.bytes.assign(reinterpret_cast<const char*>(data), size);
      CBytesAsset written(&copy);
      filter->writeAssetInformation(info, 0, &written);
    }
    void* preview = nullptr;
    CBytesStream again(data, size);
    CBytesAsset previewed(&again);
    if (filter->getPreview(&previewed, 0, IID_IPixmap, 0, 0, &preview) == kcomSuccess && preview) {
      static_cast<IPixmap*>(preview)->Release();
    }
  }
  readProperties(data, size);
  applyCustomFields(filter, data, size);
  filter->ExternalRelease();
  uerResetError();
  return 0;
}
