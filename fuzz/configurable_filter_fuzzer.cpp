// Outside bytes through the configurable and the user-record filters: the
// input as a stored format definition loaded by its ID, in the host's and
// in the other byte order, and saved back; as the resource fork of an
// asset that no definition takes, read by the configurable filter into an
// information that takes its fields and offers a category tree (notes
// from 'TEXT', categories from 'STR#', the creating software from 'STR '),
// then its 'PICT' preview asked for; and as a user-record file read into
// an information that takes every field of the user-record filter.
// Nothing may crash, throw, or read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ConfigurableImport.h"
#include "FilterFieldsInformation.h"
#include "FuzzBytesAsset.h"
#include "GenericFormat.h"
#include "IPixmap.h"
#include "MemoryCategoryList.h"
#include "MemoryOptions.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "UserRecordImport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  if (comInit() != 1) return false;
  const osFileSpec module(CONFIGURABLE_FILTER_FUZZER_COMPONENTS_MODULE);
  comregRegisterModule(&module);
  uerSetMode(kuerModeSilent);
  return true;
}

// {5A1C2B3D-0000-4000-8000-00000000F00D}, and its layout on a host of the
// other byte order.
constexpr _GUID kDefinitionID = {0x5A1C2B3D, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x0D}};
constexpr _GUID kReversedID = {0x3D2B1C5A, 0x0000, 0x0040, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x0D}};

void loadDefinition(const std::string& bytes, const _GUID& storedUnder) {
  CMemoryOptions options;
  options.binaries[CMemoryOptions::key(storedUnder)] = bytes;
  CGenericFormat* format = nullptr;
  if (!CGenericFormat::newObject(&options, &format)) return;
  if (format->load(kDefinitionID)) {
    IPixmap* pixmap = nullptr;
    if (format->getCustomThumbnail(&pixmap)) pixmap->Release();
    CXString type;
    format->getPreviewFileType(&type);
    format->save();
  }
  format->Release();
}

constexpr unsigned kNoDefinition = 0xFFFFFFFFu;

void readFork(const uint8_t* data, size_t size) {
  CConfigurableImport* const filter = new CConfigurableImport;
  {
    CBytesStream stream(data, size);
    CBytesForkAsset asset(&stream);
    CMemoryCategoryList tree;
    const CInterfacePtr<IAssetInformation> info = filterFieldsInformation(filter, false, &tree);
    if (info) filter->readAssetInformation(&asset, kNoDefinition, info);
    void* preview = nullptr;
    if (filter->getPreview(&asset, kNoDefinition, IID_IPixmap, 0, 0, &preview) == kcomSuccess) {
      static_cast<IPixmap*>(preview)->Release();
    }
  }
  filter->ExternalRelease();
}

void readUserRecord(const uint8_t* data, size_t size) {
  CUserRecordImport* const filter = new CUserRecordImport;
  {
    CBytesStream stream(data, size);
    CBytesAsset asset(&stream);
    const CInterfacePtr<IAssetInformation> info = filterFieldsInformation(filter);
    if (info) filter->readAssetInformation(&asset, 0, info);
  }
  filter->ExternalRelease();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  if (!started || size > 0xFFFFFFFFu) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  loadDefinition(bytes, kDefinitionID);
  loadDefinition(bytes, kReversedID);
  readFork(data, size);
  readUserRecord(data, size);
  uerResetError();
  return 0;
}
