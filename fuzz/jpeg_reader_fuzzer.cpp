// Feeds arbitrary bytes to the JPEG reader core: the marker scan of a memory
// block and through a 4096-byte loader over a memory stream, the
// concatenation of every segment list in both forms, and, for images whose
// declared size keeps a run short, decoding at 1/8 scale from memory and
// through the loader. Besides running clean, it checks what the core
// promises: both scans give the same record (unless an identifier lacks the
// zero that only the loader form needs), and joined items never hold more
// bytes than the input, since they lie in disjoint segments.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CDataLoading.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "JPEGReader.h"
#include "JPEGRecordText.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMostDecodedPixels = 1 << 20;
constexpr unsigned kLoaderBuffer = 4096;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(JPEG_READER_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// Whether "JFIF", "JFXX" or "Exif" stands without its zero anywhere: the
// loader form then records less.
bool identifierWithoutZero(const uint8_t* data, size_t size) {
  for (const char* name : {"JFIF", "JFXX", "Exif"}) {
    for (size_t i = 0; i + 4 <= size; ++i) {
      if (std::memcmp(data + i, name, 4) == 0 && (i + 4 == size || data[i + 4] != 0)) return true;
    }
  }
  return false;
}

void joinEveryList(const CJPEGinfo& info, const uint8_t* data, size_t size, IDataStream* stream) {
  for (const CItemList* list : jpegRecordLists(info)) {
    u8** joined = nullptr;
    if (CJPEGinfo::getItemDataHdl(data, u32(size), *list, &joined)) fuzzCheck(ommGetHdlSize(joined) <= size);
    ommDisposeHdl(joined);
    joined = nullptr;
    if (stream && CJPEGinfo::getItemDataHdl(stream, *list, &joined)) fuzzCheck(ommGetHdlSize(joined) <= size);
    ommDisposeHdl(joined);
  }
}

int touchRow(u8* data, u32, JPEGParam* param) {
  *reinterpret_cast<volatile u8*>(param) ^= data[0];
  return 1;
}

void decodeSmall(const CJPEGinfo& info, const uint8_t* data, size_t size, CDataLoading* loader, u8** cursor) {
  if (u64(info.m_width) * info.m_height > kMostDecodedPixels) return;
  const u32 width = (info.m_width + 7) / 8, height = (info.m_height + 7) / 8;
  const int convert = int(size & 1);
  u8 sink = 0;
  JPEGParam* param = reinterpret_cast<JPEGParam*>(&sink);
  jpegDecompressFromPtr(data, u32(size), convert, touchRow, param, width, height);
  if (loader && loader->setPos(0, cursor)) jpegDecompressDL(loader, cursor, convert, touchRow, param, width, height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size > 0xFFFFFFFFu) return 0;
  CJPEGinfo memory;
  const int scanned = jpegGetInfo(data, u32(size), &memory);

  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  if (size > 0) fuzzCheck(stream->write(data, size) == kcomSuccess);
  CDataLoading* loader = new CDataLoading;
  u8* cursor = nullptr;
  const bool open = loader->setStream(stream, &cursor, 0, kLoaderBuffer);
  if (open) {
    CJPEGinfo loaded;
    const int loadedScan = jpegGetInfoDL(loader, &cursor, &loaded);
    if (!identifierWithoutZero(data, size)) {
      fuzzCheck(scanned == loadedScan);
      fuzzCheck(jpegRecordText(memory) == jpegRecordText(loaded));
    }
  }
  joinEveryList(memory, data, size, stream);
  if (scanned == 0) decodeSmall(memory, data, size, open ? loader : nullptr, &cursor);
  loader->ExternalRelease();
  uerResetError();
  return 0;
}
