// A video asset access (IVideoAssetAccess.h) whose shot-reference
// operations (index lists, frame times, positions, temporary files, base
// stream size, packages) are not provided, for the doubles of tests that
// only read a shot's frames, sizes and format.

#ifndef ORVANLIB_TESTS_VIDEO_ASSET_ACCESS_STUB_H
#define ORVANLIB_TESTS_VIDEO_ASSET_ACCESS_STUB_H

#include "IVideoAssetAccess.h"

class CVideoAssetAccessStub : public IVideoAssetAccess {
 public:
  tResultCode getMPEGIndexLists(int32, const t_IndexData**, u32*, const t_IndexData**, u32*, const t_IndexData**, u32*,
                                u32*) override {
    return kcomNotImplemented;
  }
  tResultCode getFrameTimes(u32, u32, const u32**) override { return kcomNotImplemented; }
  tResultCode getPositionList(const tVideoPackage**, u32*) override { return kcomNotImplemented; }
  tResultCode getTempFileInfo(u32*, u64*) override { return kcomNotImplemented; }
  tResultCode getSecondTempFileInfo(u32*, u64*) override { return kcomNotImplemented; }
  tResultCode getBaseStreamSize(u64*) override { return kcomNotImplemented; }
  tResultCode getVideoPackageList(const tVideoPackage1**, u32*) override { return kcomNotImplemented; }

 protected:
  ~CVideoAssetAccessStub() = default;
};

#endif  // ORVANLIB_TESTS_VIDEO_ASSET_ACCESS_STUB_H
