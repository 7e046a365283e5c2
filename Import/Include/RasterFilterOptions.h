// The module options that the raster filters share: the thumbnail size and
// source of the filters that make thumbnails from embedded previews, and
// whether a file written back keeps its former modification date. Read
// from the IOptions that CFilterModule::initialize keeps (FilterModule.h).

#ifndef RASTER_FILTER_OPTIONS_H
#define RASTER_FILTER_OPTIONS_H

#include <optional>

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IOptions;

// {C50D5C30-68B5-11D2-8F2A-0000C0E166DC}: thumbnail size in pixels, the
// longer side.
inline constexpr _GUID thSizeOptionID = {0xC50D5C30, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {C50D5C31-68B5-11D2-8F2A-0000C0E166DC}: thumbnail source, 0 the image
// decoded, 1 the embedded thumbnail when there is one, 2 the embedded
// thumbnail when it is at least as large as the thumbnail size.
inline constexpr _GUID thSrcOptionID = {0xC50D5C31, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {5E77F16E-4161-4477-8036-949DD545734C}: 0 puts a file's former
// modification date back after metadata were written into it.
inline constexpr _GUID oidUpdateDate = {0x5E77F16E, 0x4161, 0x4477, {0x80, 0x36, 0x94, 0x9D, 0xD5, 0x45, 0x73, 0x4C}};

struct tRasterFilterOptions {
  int thumbnailSize = 256;
  int thumbnailSource = 0;
  // The stored value of oidUpdateDate; none when the option is missing.
  std::optional<int> updateDate;

  // Whether a file written back gets its former modification date again.
  bool keepsModificationDate() const { return updateDate == 0; }
};

// The options, each missing one (or no options at all) taking its default;
// the thumbnail source's is the filter's own.
tRasterFilterOptions readRasterFilterOptions(IOptions* options, int defaultThumbnailSource);

// After a write-back, with errors silenced: gives `asset` its former
// modification date again (creation date left alone) when the options keep
// it and the asset can take it (IAssetAccess4). REQUIRES: the asset's data
// stream has been released, so that its closing does not date it anew.
void restoreModificationDate(IOptions* options, IAssetAccess* asset, u32 modified);

#endif  // RASTER_FILTER_OPTIONS_H
