// The POSIX file access: copying another asset into its file or folder,
// and the stream copy it is built on (UnixFileAssetAccess.h).

#include <algorithm>
#include <new>

#include "CAssetUtils.h"
#include "IDataStream.h"
#include "UnixFileAssetAccess.h"
#include "UnixFilePathText.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr u64 kCopyChunkSize = 65536;

typedef CInterfacePtr<IDataStream> tStreamRef;

// The source's resource fork with its size, when it has a non-empty one.
// Quietly: most files have none.
bool openResourceFork(IAssetAccess* source, IDataStream** fork, u64* size) {
  CuerSilentScope silent;
  return source->getRsrcStream(0, fork) == kcomSuccess && *fork && (*fork)->getSize(size) == kcomSuccess && *size != 0;
}

// Copies `source` of `size` bytes over `destination`, which then ends with
// them: a longer file copied over before leaves no tail behind.
bool copyFork(IDataStream* source, u64 size, IDataStream* destination) {
  return copyStream(source, destination) == kcomSuccess && destination->setSize(size) == kcomSuccess;
}

}  // namespace

int CUnixFileAssetAccess::copyForks(IAssetAccess* source) {
  tStreamRef data, resource, target;
  u64 dataSize = 0, resourceSize = 0;
  if (source->getDataStream(0, &data) != kcomSuccess || !data || data->getSize(&dataSize) != kcomSuccess) return 0;
  const bool withResourceFork = openResourceFork(source, &resource, &resourceSize);
  if (getDataStream(1, &target) != kcomSuccess || !target || !copyFork(data, dataSize, target)) return 0;
  if (withResourceFork) {
    tStreamRef targetFork;
    bool opened = false;
    {
      CuerSilentScope silent;
      opened = getRsrcStream(1, &targetFork) == kcomSuccess && targetFork;
    }
    if (opened && !copyFork(resource, resourceSize, targetFork)) return 0;
  }
  return 1;
}

// Only the dates of the Macintosh information can be kept here: this
// platform has no catalog for Finder flags, type and creator.
void CUnixFileAssetAccess::copyDates(IAssetAccess* source) {
  CuerSilentScope silent;
  unsigned created = 0, modified = 0;
  if (source->getAssetDates(&created, &modified) == kcomSuccess) setAssetDates(created, modified);
}

int CUnixFileAssetAccess::copyFrom(IAssetAccess* source, unsigned long long options) {
  bool copied = false;
  if (source) {
    // The copy's failure is reported as one, in place of the first step
    // that failed.
    CuerSilentScope silent;
    copied = !m_isFile && source->hasDataStream() != 0
                 ? CAssetUtils::copyContainerAssetInContainer(0, asAssetAccess(), source, options)
                 : copyForks(source);
  }
  if (!copied) {
    unixModuleError(kUnixFileErrorCopy, m_path);
    return 0;
  }
  if (m_isFile) copyDates(source);
  return 1;
}

tResultCode createMacFileInfo(const char*, const char*, const char*) { return kcomSuccess; }

tResultCode copyStream(IDataStream* source, IDataStream* destination) {
  CInterfacePtr<IDataStreamFastCopy> fast;
  if (source->QueryInterface(IID_IDataStreamFastCopy, reinterpret_cast<void**>(&fast)) == kcomSuccess && fast) {
    return fast->copyTo(destination, nullptr);
  }
  u64 size = 0, position = 0;
  tResultCode result = source->getSize(&size);
  if (result != kcomSuccess || size == 0) return result;
  result = source->getPos(&position);
  if (result != kcomSuccess) return result;
  const u64 chunk = std::min(size, kCopyChunkSize);
  u8* const buffer = new (std::nothrow) u8[chunk];
  if (!buffer) return unixBaseError(kOutOfMemory);
  result = source->setPos(0);
  for (u64 left = size; result == kcomSuccess && left != 0;) {
    const u64 count = std::min(left, chunk);
    result = source->read(buffer, count);
    if (result == kcomSuccess) result = destination->write(buffer, count);
    left -= count;
  }
  delete[] buffer;
  source->setPos(position);
  return result;
}
