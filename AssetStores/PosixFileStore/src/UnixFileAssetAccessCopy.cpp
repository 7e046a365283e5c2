// The POSIX file access: copying another asset into its file or folder,
// and the whole-stream copy it is built on (UnixFileAssetAccess.h).

#include "CAssetUtils.h"
#include "IDataStream.h"
#include "StreamDataHandles.h"
#include "UnixFileAssetAccess.h"
#include "UnixFilePathText.h"
#include "uerErrors.h"

namespace {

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
  return copyWholeStream(source, destination) == kcomSuccess && destination->setSize(size) == kcomSuccess;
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
    unixModuleError(kUnixFileErrorCopy, m_path.c_str());
    return 0;
  }
  if (m_isFile) copyDates(source);
  return 1;
}

tResultCode createMacFileInfo(const char*, const char*, const char*) { return kcomSuccess; }

tResultCode copyWholeStream(IDataStream* source, IDataStream* destination) {
  // A source that copies itself need not tell its position.
  u64 position = 0;
  const bool placed = source->getPos(&position) == kcomSuccess;
  const bool copied = copyStream(source, destination);
  if (placed) source->setPos(position);
  return copied ? kcomSuccess : kcomFailure;
}
