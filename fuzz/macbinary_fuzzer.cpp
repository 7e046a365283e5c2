// Feeds arbitrary bytes as a MacBinary container file: to the format test,
// to every getter and both fork streams of the contained file, and then
// copies that file into a new container in memory. Besides running clean it
// checks what the store promises: a host opens exactly when it passes the
// format test, a fork window lies within the host and reads whole, and a
// copy reads back the forks it was made from.
//
// Windows are objects of OrvanComponents: the fuzzer registers the built
// module (MACBINARY_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "MacBinaryAssetAccess.h"
#include "MacBinaryTestAssets.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<IAssetAccess> tAccessRef;
typedef CInterfacePtr<IDataStream> tStreamRef;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(MACBINARY_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// A fork's bytes, when the access hands the fork out: within the host, and
// readable whole.
bool readFork(IAssetAccess* access, bool resource, u64 hostSize, std::string* bytes) {
  tStreamRef fork;
  if ((resource ? access->getRsrcStream(0, &fork) : access->getDataStream(0, &fork)) != kcomSuccess) return false;
  u64 size = 0;
  fuzzCheck(fork->getSize(&size) == kcomSuccess && size <= hostSize);
  bytes->assign(size, '\0');
  fuzzCheck(size == 0 || fork->read(bytes->data(), size) == kcomSuccess);
  return true;
}

void readGetters(IAssetAccess* access) {
  unsigned short* text = nullptr;
  unsigned short* other = nullptr;
  if (access->getNameInContainer(&text) == kcomSuccess) uStringDispose(text);
  if (access->getFileNameExtension(&text) == kcomSuccess) uStringDispose(text);
  if (access->getMacFileInfo(&text, &other) == kcomSuccess) {
    uStringDispose(text);
    uStringDispose(other);
  }
  unsigned created = 0, modified = 0;
  fuzzCheck(access->getAssetDates(&created, &modified) == kcomSuccess);
  CInterfacePtr<IMacFileAssetAccess2> finder;
  unsigned short flags = 0;
  fuzzCheck(access->QueryInterface(IID_IMacFileAssetAccess2, reinterpret_cast<void**>(&finder)) == kcomSuccess &&
            finder->getFinderFlags(&flags) == kcomSuccess);
  int same = 0;
  fuzzCheck(access->isSameAsset(access, &same) == kcomSuccess);
}

// The contained file copied into an empty container reads back as it was.
void copyIntoMemory(IAssetAccess* source, const std::string& data, const std::string* rsrc) {
  MemoryHost target;
  tAccessRef copy;
  fuzzCheck(CMacBinaryAssetAccess::createMacBinaryAccessEmpty(&target, &copy) == kcomSuccess);
  if (copy->copyFrom(source) != kcomSuccess) return;
  std::string copied;
  fuzzCheck(readFork(copy, false, target.stream.bytes.size(), &copied) && copied == data);
  fuzzCheck(readFork(copy, true, target.stream.bytes.size(), &copied) && copied == (rsrc ? *rsrc : std::string()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  MemoryHost host(std::string(reinterpret_cast<const char*>(data), size));
  const bool container = CMacBinaryAssetAccess::isMacBinaryFormat(&host) != 0;
  tAccessRef access;
  fuzzCheck((CMacBinaryAssetAccess::createMacBinaryAccess(&host, &access) == kcomSuccess) == container);
  if (!container) return 0;
  readGetters(access);
  std::string dataFork, rsrcFork;
  const bool hasData = readFork(access, false, size, &dataFork);
  const bool hasRsrc = readFork(access, true, size, &rsrcFork);
  if (hasData) copyIntoMemory(access, dataFork, hasRsrc ? &rsrcFork : nullptr);
  return 0;
}
