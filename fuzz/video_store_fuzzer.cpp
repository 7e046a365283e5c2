// Feeds arbitrary bytes to the video store under each name extension it
// or its readers look at: the format test over a named file, then the
// store's reading of the file into a record that keeps categories. Besides
// running clean it checks what the store promises: the read answers 0
// whatever the bytes, a file named "tmp" is never a video, and a record
// gets its page number (0) and a category exactly when the file is
// recognised.
//
// The store is created from the built module (VIDEO_STORE_FUZZER_MODULE)
// through the component registry; streams and errors come from
// OrvanComponents (VIDEO_STORE_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IAssetStore.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"
#include "VideoAssetStore.h"
#include "VideoFormats.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

const char* const kExtensions[] = {"", "mpg", "m2v", "vob", "ts", "gxf", "mxf", "mov", "mp4", "MP4", "3gp",
                                   "dv", "swf", "asf", "avi", "flv", "yuv", "smv", "mtv", "nxv", "flc", "tmp", "TMP"};

// The record of one read: it adds the categories it is asked to add.
class CFuzzRecord final : public RecordingAssetInformation {
 public:
  using RecordingAssetInformation::addCategory;
  tResultCode addCategory(unsigned short* path, int parent, int* id) override {
    *id = addCategory(CXString(path).getUTF8String(), parent, 0);
    return kcomSuccess;
  }
};

// A file of the fuzz input under a name, so that the store can name the
// video's category.
class CFuzzVideoFile final : public CAssetAccessStub {
 public:
  CFuzzVideoFile(IDataStream* stream, const char* extension) : m_stream(stream), m_extension(extension) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getNameInContainer(unsigned short** out) override {
    return CXString((std::string("clip.") + m_extension).c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  tResultCode getFileNameExtension(unsigned short** out) override {
    return CXString(m_extension).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = m_stream;
    return kcomSuccess;
  }

 private:
  IDataStream* m_stream;
  const char* m_extension;
};

IAssetStore* startStore() {
  fuzzCheck(comInit() == 1);
  for (const char* path : {VIDEO_STORE_FUZZER_COMPONENTS_MODULE, VIDEO_STORE_FUZZER_MODULE}) {
    const osFileSpec module(path);
    fuzzCheck(comregRegisterModule(&module) == 1);
  }
  uerSetMode(kuerModeSilent);
  IAssetStore* store = nullptr;
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_VideoAssetStore, IID_IAssetStore,
                                                reinterpret_cast<void**>(&store)) == kcomSuccess);
  return store;
}

void readAs(IAssetStore* store, const uint8_t* data, size_t size, const char* extension) {
  CBytesStream stream(data, size);
  CFuzzVideoFile file(&stream, extension);
  u32 format = 99;
  const bool recognised = videoFormatOf(&file, &format);
  fuzzCheck(recognised == (format != kVideoNone));
  const std::string name = extension;
  if (name == "tmp" || name == "TMP" || size < 5) fuzzCheck(!recognised);
  CFuzzRecord record;
  fuzzCheck(store->readAssetInformation(&file, &record) == kcomSuccess);
  fuzzCheck(record.has(g_fidPageNumber) == recognised);
  fuzzCheck(!recognised || record.integer(g_fidPageNumber) == 0);
  fuzzCheck(record.has(g_fidCategories) == recognised);
  uerResetError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IAssetStore* const store = startStore();
  for (const char* extension : kExtensions) readAs(store, data, size, extension);
  return 0;
}
