// The Flash filter's settings and their stored record pack
// (CFlashFilterParameters.h).

#include "CFlashFilterParameters.h"

#include "FourCharCode.h"
#include "upkPack.h"

namespace {

constexpr u32 kFlagsKey = "Flgs"_4cc;
constexpr u32 kFrameKey = "Fram"_4cc;
constexpr u32 kWidthKey = "Wdth"_4cc;
constexpr u32 kHeightKey = "Hght"_4cc;
constexpr int32 kFixedSize = 0x01;
constexpr int32 kFirstFrame = 0x10;

bool hasItem(unsigned char** pack, u32 key) {
  unsigned char has = 0;
  return upkRecHasKey(pack, key, &has) && has;
}

bool readLong(unsigned char** pack, u32 key, u32* out) {
  if (!hasItem(pack, key)) return true;
  int32 value = 0;
  if (!upkRecGetLong(pack, key, &value)) return false;
  *out = u32(value);
  return true;
}

}  // namespace

CFlashFilterParameters& CFlashFilterParameters::operator=(const CFlashFilterParameters& other) {
  frameTime = other.frameTime;
  width = other.width;
  height = other.height;
  fixedSize = other.fixedSize;
  firstFrame = other.firstFrame;
  return *this;
}

void CFlashFilterParameters::reset() { *this = CFlashFilterParameters(); }

bool CFlashFilterParameters::bInitFromPack(unsigned char** pack) {
  reset();
  if (!pack) return false;
  u32 flags = 0;
  if (!readLong(pack, kFlagsKey, &flags)) return false;
  fixedSize = flags & kFixedSize;
  firstFrame = flags & kFirstFrame;
  if (hasItem(pack, kFrameKey) && !upkRecGetDouble(pack, kFrameKey, &frameTime)) return false;
  return readLong(pack, kWidthKey, &width) && readLong(pack, kHeightKey, &height);
}

bool CFlashFilterParameters::bSaveToPack(unsigned char** pack) const {
  return pack && upkRecPutLong(pack, kFlagsKey, (fixedSize ? kFixedSize : 0) | (firstFrame ? kFirstFrame : 0)) &&
         upkRecPutLong(pack, kWidthKey, int32(width)) && upkRecPutLong(pack, kHeightKey, int32(height)) &&
         upkRecPutDouble(pack, kFrameKey, frameTime);
}

bool CFlashFilterParameters::equals(const CFlashFilterParameters& other) const {
  return frameTime == other.frameTime && width == other.width && height == other.height &&
         fixedSize == other.fixedSize && firstFrame == other.firstFrame;
}
