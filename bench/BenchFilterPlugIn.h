// What the benchmarks of filter plug-ins share: an asset over a file on
// disk, and the filter made by class ID from a built plug-in, as the filter
// manager makes it.

#ifndef BENCH_FILTER_PLUG_IN_H
#define BENCH_FILTER_PLUG_IN_H

#include <string>

#include "AssetAccessStub.h"
#include "BenchComponents.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

// An asset over a file on disk, living on the caller's stack.
class CBenchFileAsset final : public CAssetAccessStub {
 public:
  explicit CBenchFileAsset(const std::string& path) : m_path(path) {}
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    osFileSpec file(m_path.c_str());
    return createFileStreamInstance(&file, 0, mode, out);
  }

 private:
  const std::string m_path;
};

// The filter of class `filterClass` from the plug-in at `plugInModule`,
// over the framework started with `componentsModule`: one reference the
// caller's, or null when it cannot be made.
inline IFilter1* benchFilterPlugIn(const char* componentsModule, const char* plugInModule, const _GUID& filterClass) {
  if (!benchComponentsStarted(componentsModule)) return nullptr;
  const osFileSpec plugIn(plugInModule);
  IFilter1* filter = nullptr;
  if (comregRegisterModule(&plugIn) != 1 ||
      comGetFramework()->CoCreateInstance(filterClass, IID_IFilter1, reinterpret_cast<void**>(&filter)) !=
          kcomSuccess) {
    return nullptr;
  }
  return filter;
}

#endif  // BENCH_FILTER_PLUG_IN_H
