// The raster filters' shared options (RasterFilterOptions.h).

#include "RasterFilterOptions.h"

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "intf_IOptions.h"
#include "uerErrors.h"

namespace {

// Null options and any failed lookup both give an empty result, which leaves the fallback to the
// caller.
std::optional<int> integerOption(IOptions* options, const _GUID& option) {
  int value = 0;
  if (!options || options->getOptionIntegerValue(option, &value) != kcomSuccess) return std::nullopt;
  return value;
}

}  // namespace

// An absent size keeps the value the struct starts with, while updateDate stays empty, so that a
// missing option differs from every set value.
tRasterFilterOptions readRasterFilterOptions(IOptions* options, int defaultThumbnailSource) {
  tRasterFilterOptions read;
  read.thumbnailSize = integerOption(options, thSizeOptionID).value_or(read.thumbnailSize);
  read.thumbnailSource = integerOption(options, thSrcOptionID).value_or(defaultThumbnailSource);
  read.updateDate = integerOption(options, oidUpdateDate);
  return read;
}

// Does nothing unless the options ask to keep the date and the asset offers IAssetAccess4. The
// asset must not be null once they ask for it.
void restoreModificationDate(IOptions* options, IAssetAccess* asset, u32 modified) {
  CuerSilentScope silence;
  CInterfacePtr<IAssetAccess4> dated;
  if (!readRasterFilterOptions(options, 0).keepsModificationDate() ||
      asset->QueryInterface(IID_IAssetAccess4, reinterpret_cast<void**>(&dated)) != kcomSuccess || !dated) {
    return;
  }
  dated->setAssetDates(0, modified);
}
