// The components factory wrappers (comsComponentsFactory.h).
//
// The factory is created under a lock, so that calls made at the same
// moment on several threads create one factory; a failed creation leaves
// nothing behind and the next call tries again. Once published, the
// factory is only read.

#include "comsComponentsFactory.h"
#include "comsComponentsFactoryInternal.h"

#include <atomic>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "uerErrors.h"

namespace {

constexpr int kFactoryMissing = 2009;
// The module that should provide the factory, named in the error.
const char kFactoryModule[] = "OrvanComponents";

// Holds the factory's reference until the process ends.
CInterfacePtr<IComponentsFactory> g_pIComFac;
// The held factory once it may be used without the lock.
std::atomic<IComponentsFactory*> gPublishedFactory{nullptr};

CCthSimpleLock& factoryLock() {
  static CCthSimpleLock lock;
  return lock;
}

// Runs `call` on the factory, or clears *out and returns the failure.
template <class Out, class Call>
tResultCode withFactory(Out** out, Call call) {
  const tResultCode loaded = loadComponentsFactory();
  if (comFailed(loaded)) {
    *out = nullptr;
    return loaded;
  }
  return call(gPublishedFactory.load(std::memory_order_acquire));
}

}  // namespace

tResultCode loadComponentsFactory() {
  if (gPublishedFactory.load(std::memory_order_acquire)) return kcomSuccess;
  CCthLockGuard<CCthSimpleLock> guard(factoryLock());
  if (gPublishedFactory.load(std::memory_order_acquire)) return kcomSuccess;
  COrvanCOM* const com = comGetFramework();
  if (!guard.locked() || !com ||
      comFailed(com->CoCreateInstance(CLSID_CComponentsFactory, IID_IComponentsFactory,
                                      reinterpret_cast<void**>(&g_pIComFac))) ||
      !g_pIComFac) {
    g_pIComFac = nullptr;
    CXString module(kFactoryModule);
    uerNoErrorParam(kFactoryMissing, &module);
    return kcomFailure;
  }
  gPublishedFactory.store(g_pIComFac, std::memory_order_release);
  return kcomSuccess;
}

void comsForgetComponentsFactory() {
  CCthLockGuard<CCthSimpleLock> guard(factoryLock());
  gPublishedFactory.store(nullptr);
  g_pIComFac = nullptr;
}

tResultCode createPackInstance(IPack** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createPackInstance(out); });
}

tResultCode createRecPackInstance(IPack** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createRecPackInstance(out); });
}

tResultCode createListPackInstance(IPack** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createListPackInstance(out); });
}

tResultCode createPackInstanceByPointer(unsigned type, const unsigned char* data, int size, IPack** out) {
  return withFactory(
      out, [&](IComponentsFactory* factory) { return factory->createPackInstanceByPointer(type, data, size, out); });
}

tResultCode comsCreatePack(IPack** out, const tPackPart* parts, ...) {
  va_list values;
  va_start(values, parts);
  const tResultCode result =
      withFactory(out, [&](IComponentsFactory* factory) { return factory->createRecPackInstance(out, parts, values); });
  va_end(values);
  return result;
}

tResultCode createRecordInstance(IRecord** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createRecordInstance(out); });
}

tResultCode createFileRefInstance(IFileRef** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createFileRefInstance(out); });
}

tResultCode createMemIDListInstance(IIDList** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createMemIDListInstance(out); });
}

tResultCode createMemIDListInstanceFromIDs(int* ids, unsigned count, IIDList** out) {
  return withFactory(
      out, [&](IComponentsFactory* factory) { return factory->createMemIDListInstanceFromIDs(ids, count, out); });
}

tResultCode createUnsortedMemIDListInstance(IUnsortedIDList** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createUnsortedMemIDListInstance(out); });
}

tResultCode createMemoryStreamInstance(IDataStream** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createMemoryStreamInstance(out); });
}

tResultCode createQueryInstance(IQuery** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createQueryInstance(out); });
}

tResultCode createComplexQueryInstance(IComplexQuery** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createComplexQueryInstance(out); });
}

tResultCode createQueryInstanceFromPack(IPack* pack, IQuery** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createQueryInstanceFromPack(pack, out); });
}

tResultCode createFileStreamInstance(osFileSpec* path, int unused, int writable, IDataStream** out) {
  return withFactory(
      out, [&](IComponentsFactory* factory) { return factory->createFileStreamInstance(path, unused, writable, out); });
}

tResultCode createTempFileStreamInstance(IDataStream** out) {
  *out = nullptr;
  CInterfacePtr<IFileRef> file;
  tResultCode result = createFileRefInstance(&file);
  if (!comFailed(result)) result = file->createAsTempFile(nullptr);
  if (comFailed(result)) return result;
  result = file->openFile(kFileAccessOwnReadWrite, out);
  if (!comFailed(result) && *out) return result;
  file->deleteFile();
  return comFailed(result) ? result : kcomFailure;
}

tResultCode createSubStreamInstance(IDataStream* stream, unsigned long long offset, unsigned long long length,
                                    IDataStream** out) {
  return withFactory(
      out, [&](IComponentsFactory* factory) { return factory->createSubStreamInstance(stream, offset, length, out); });
}

tResultCode createMemoryPixmapInstance(IPixmap** out) {
  return withFactory(out, [&](IComponentsFactory* factory) { return factory->createMemoryPixmapInstance(out); });
}

tResultCode createMemoryPixmapFromPackInstance(IPack* pack, unsigned maxWidth, unsigned maxHeight, int withAlpha,
                                               IPixmap** out) {
  return withFactory(out, [&](IComponentsFactory* factory) {
    return factory->createMemoryPixmapFromPackInstance(pack, maxWidth, maxHeight, withAlpha, out);
  });
}

tResultCode createMemoryPixmapInstanceFromJPEG(void* data, unsigned size, unsigned maxWidth, unsigned maxHeight,
                                               IPixmap** out) {
  return withFactory(out, [&](IComponentsFactory* factory) {
    return factory->createMemoryPixmapInstanceFromJPEG(data, size, maxWidth, maxHeight, out);
  });
}
