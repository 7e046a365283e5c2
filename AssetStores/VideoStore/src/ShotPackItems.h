// The items of a shot reference's record pack (VideoAssetRef.h): their keys,
// and typed puts and reads over the pack functions (upkPack.h). A read takes
// an item only when it has the expected type and exactly the size of its
// values, so that a damaged or hostile stored pack is refused instead of
// read past; sizes are computed in 64 bits.

#ifndef VIDEO_STORE_SHOT_PACK_ITEMS_H
#define VIDEO_STORE_SHOT_PACK_ITEMS_H

#include <vector>

#include "FourCharCode.h"
#include "OrvanTypes.h"
#include "upkPack.h"

namespace shot_pack {

constexpr u32 kLong = "Long"_4cc;
constexpr u32 kInt64 = "Lo64"_4cc;
constexpr u32 kDouble = "Dble"_4cc;
constexpr u32 kBytes = "Byte"_4cc;

constexpr u32 kShotStart = "SSta"_4cc;
constexpr u32 kShotEnd = "SEnd"_4cc;
constexpr u32 kKeyFrame = "KeyF"_4cc;
constexpr u32 kShotIndex = "CurI"_4cc;
constexpr u32 kDataSize = "Size"_4cc;
constexpr u32 kWidth = "HSiz"_4cc;
constexpr u32 kHeight = "VSiz"_4cc;
constexpr u32 kDuration = "Dura"_4cc;
constexpr u32 kBitRate = "VBiR"_4cc;
constexpr u32 kFrameRate = "VFrR"_4cc;
constexpr u32 kIsMPEG2 = "Mpg2"_4cc;
constexpr u32 kTempHash = "TmpK"_4cc;
constexpr u32 kTempLength = "TmpL"_4cc;
constexpr u32 kSettingsHash = "TpK1"_4cc;
constexpr u32 kSettingsLength = "TpL1"_4cc;
constexpr u32 kBaseStreamSize = "BSSz"_4cc;
constexpr u32 kFormat = "FiTy"_4cc;
constexpr u32 kReferenceKind = "RefK"_4cc;
constexpr u32 kPackageCount = "ViPC"_4cc;
constexpr u32 kPackagePositions = "PoPS"_4cc;
constexpr u32 kPackageLengths = "PoBS"_4cc;
constexpr u32 kIFrameCount = "IFIC"_4cc;
constexpr u32 kSequenceCount = "SqIC"_4cc;
constexpr u32 kThirdCount = "AuIC"_4cc;
constexpr u32 kFrameDuration = "FraD"_4cc;
constexpr u32 kFrameTimeCount = "WMVF"_4cc;
constexpr u32 kFrameTimes = "WMVT"_4cc;
constexpr u32 kPositionCount = "NeFI"_4cc;
constexpr u32 kPositions = "PosP"_4cc;
constexpr u32 kHostName = "HNam"_4cc;

// The three array keys of one index list: frame numbers, file positions,
// presentation times.
struct tIndexListKeys {
  u32 frames, positions, times;
};
constexpr tIndexListKeys kIFrameList = {"IFrN"_4cc, "IFiP"_4cc, "IPTS"_4cc};
constexpr tIndexListKeys kSequenceList = {"SFrN"_4cc, "SFiP"_4cc, "SPTS"_4cc};
constexpr tIndexListKeys kThirdList = {"AFrN"_4cc, "AFiP"_4cc, "APTS"_4cc};

inline bool has(unsigned char** pack, u32 key) {
  unsigned char found = 0;
  return pack && upkRecHasKey(pack, key, &found) && found;
}

// `count` values of `type` under `key`; false when the pack cannot take
// them.
inline bool putArray(unsigned char** pack, u32 key, u32 type, const void* values, u64 count, u64 valueSize) {
  const u64 size = count * valueSize;
  return count <= 0xFFFFFFFFu / valueSize && upkRecPutPtr(pack, key, type, values, u32(size));
}

inline bool putLong(unsigned char** pack, u32 key, u32 value) { return upkRecPutLong(pack, key, int32(value)); }
inline bool putInt64(unsigned char** pack, u32 key, u64 value) { return upkRecPutInt64(pack, key, int64(value)); }
inline bool putDouble(unsigned char** pack, u32 key, double value) { return upkRecPutDouble(pack, key, value); }

// The item under `key` as `count` values of `type`, each `sizeof(T)` bytes
// (`valueSize` for an opaque record); false unless the item holds exactly
// that many.
template <class T>
bool readArray(unsigned char** pack, u32 key, u32 type, u64 count, std::vector<T>* values) {
  u32 itemType = 0, size = 0;
  if (!has(pack, key) || !upkRecGetItemInfo(pack, key, &itemType, &size) || itemType != type ||
      u64(size) != count * sizeof(T)) {
    return false;
  }
  values->assign(size_t(count), T{});
  return count == 0 || upkRecGetPtr(pack, key, &itemType, values->data(), &size);
}

// One value of `type`.
template <class T>
bool readValue(unsigned char** pack, u32 key, u32 type, T* value) {
  std::vector<T> values;
  if (!readArray(pack, key, type, 1, &values)) return false;
  *value = values[0];
  return true;
}

inline bool readLong(unsigned char** pack, u32 key, u32* value) { return readValue(pack, key, kLong, value); }
inline bool readInt64(unsigned char** pack, u32 key, u64* value) { return readValue(pack, key, kInt64, value); }
inline bool readDouble(unsigned char** pack, u32 key, double* value) { return readValue(pack, key, kDouble, value); }

}  // namespace shot_pack

#endif  // VIDEO_STORE_SHOT_PACK_ITEMS_H
