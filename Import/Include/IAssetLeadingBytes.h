// IAssetLeadingBytes: an asset access that keeps the first bytes of its
// data once read, so that every format test asked about the asset reads
// its signature from memory instead of opening the data again. The filter
// manager's wrapper (IMultiTypeAsset.h) answers it; the format tests ask
// through readAssetLeadingBytes (AssetLeadingBytes.h), which reads the
// data stream itself of an asset that does not.
//
// The slot order is the interface's contract. Results are 0, or 0x80000008
// when the asset has no data that can be read.

#ifndef I_ASSET_LEADING_BYTES_H
#define I_ASSET_LEADING_BYTES_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {D701B1E2-0F67-4053-B1BE-885D9D0CA175}
inline constexpr _GUID IID_IAssetLeadingBytes = {
    0xD701B1E2, 0x0F67, 0x4053, {0xB1, 0xBE, 0x88, 0x5D, 0x9D, 0x0C, 0xA1, 0x75}};

// How many of the first bytes an asset keeps: enough for the headers the
// format tests read (a compound file's 512-byte header the largest).
inline constexpr u64 kAssetLeadingBytesKept = 4096;

class IAssetLeadingBytes : public IUnknown {
 public:
  // The first `size` bytes of the data stream of mode 0 into `buffer`, or
  // all of them when the data is shorter; *got their count.
  virtual tResultCode readLeadingBytes(void* buffer, u64 size, u64* got) = 0;

 protected:
  ~IAssetLeadingBytes() = default;
};

#endif  // I_ASSET_LEADING_BYTES_H
