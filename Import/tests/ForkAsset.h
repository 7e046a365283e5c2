// A resource fork in memory that counts the references taken to it, and an
// asset that hands it out as its resource fork, for the tests of the
// resource-fork reader and of the filter helpers that read forks.

#ifndef IMPORT_TESTS_FORK_ASSET_H
#define IMPORT_TESTS_FORK_ASSET_H

#include <string>
#include <utility>
#include <vector>

#include "AssetAccessStub.h"
#include "TestStreams.h"
#include "TestUnknown.h"
#include "uerErrors.h"

// A fork stream that counts the references taken to it.
class CountedStream final : public MemoryStream {
 public:
  explicit CountedStream(std::string fork) { bytes = std::move(fork); }
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }
  u32 references = 1;
};

// An asset whose resource fork is a CountedStream.
class ForkAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit ForkAsset(std::string fork) : CTestCounted(IID_IUnknown), stream(std::move(fork)) {}
  int hasDataStream() override { return 0; }
  tResultCode getRsrcStream(int mode, IDataStream** out) override {
    modes.push_back(mode);
    errorModes.push_back(uerGetMode());
    if (!hasFork) return kcomFailure;
    stream.AddRef();
    *out = &stream;
    return kcomSuccess;
  }
  using CTestCounted::count;

  CountedStream stream;
  bool hasFork = true;
  // The mode of each request, and the thread's error mode during it.
  std::vector<int> modes;
  std::vector<int> errorModes;

 private:
  void released(u32) override {}
};

#endif  // IMPORT_TESTS_FORK_ASSET_H
