// The thumbnail and preview pictures of the InDesign filter
// (CInddImport.h): a page's own picture, the information pack's JPEG
// previews (CInDesignPixmap.h) or the first 'PICT' of the resource fork,
// drawn by the QuickDraw picture renderer (MacPictPixmap.h).

#include <algorithm>

#include "CByteReader.h"
#include "FourCharCode.h"
#include "CINDDSetupValues.h"
#include "CInDesignPixmap.h"
#include "CInddImport.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IMultiPageAssetAccess.h"
#include "IPack.h"
#include "IPixmap.h"
#include "InterfaceQueries.h"
#include "MacPictPixmap.h"
#include "MacResMgr.h"
#include "RasterFilterOptions.h"
#include "intf_IOptions.h"
#include "ommMemory.h"

namespace {

constexpr u32 kPictType = "PICT"_4cc;
// The picture's size word and its frame.
constexpr u32 kPictHeaderSize = 10;

int integerOption(IOptions* options, const _GUID& option, int fallback) {
  int value = fallback;
  if (!options || options->getOptionIntegerValue(option, &value) != kcomSuccess) return fallback;
  return value;
}

// Whether the picture's frame has a side of at least `wanted` pixels.
bool isLargeEnough(unsigned char** picture, u32 size, int wanted) {
  if (size < kPictHeaderSize) return false;
  CByteReader frame(*picture, size);
  frame.skip(2);
  const int top = int16_t(frame.readBE16());
  const int left = int16_t(frame.readBE16());
  const int bottom = int16_t(frame.readBE16());
  const int right = int16_t(frame.readBE16());
  return frame.ok() && std::max(right - left, bottom - top) >= wanted;
}

}  // namespace

bool getMyMacThumbnail(IAssetAccess* asset, int width, int height, IPixmap** out) {
  *out = nullptr;
  CMacResFile fork;
  if (!asset || !fork.open(asset, 0)) return false;
  unsigned char** picture = nullptr;
  bool made = false;
  if (fork.get1IndResource(kPictType, 0, &picture) && picture) {
    const u32 size = u32(ommGetHdlSize(picture));
    const bool fits = !(width && height) || isLargeEnough(picture, size, std::min(width, height));
    made = fits && size > 0 && CMacPictPixmap::createPixmap(picture, out) == kcomSuccess && *out;
    fork.releaseResource(picture);
  }
  fork.close();
  return made;
}

bool CInddImport::getPixmap(IAssetAccess* asset, IPack* pack, int source, int size, IPixmap** out) {
  *out = nullptr;
  const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess);
  if (page && page->getPixmap(source, size, out) == kcomSuccess && *out) return true;
  switch (source) {
    case kinddSourceAnyPict:
      return getMyMacThumbnail(asset, 0, 0, out);
    case kinddSourceLargePict:
      return getMyMacThumbnail(asset, size, size, out);
    case kinddSourcePack: {
      if (!pack) return false;
      CINDDSetupValues settings;
      settings.loadSettings(options());
      const bool spread = settings.previewSource == CINDDSetupValues::kSpreadPreview;
      return CInDesignPixmap::createPixmap(pack, spread, out) ||
             (spread && CInDesignPixmap::createPixmap(pack, 0, out));
    }
    default:
      return false;
  }
}

void CInddImport::getThumbnail(IAssetAccess* asset, IPack* pack, IAssetInformation* info) {
  int can = 0;
  if (info->canSetFieldValue(g_fidThumbnail, &can) != kcomSuccess || !can) return;
  const int size = integerOption(options(), thSizeOptionID, 256);
  const int chosen = integerOption(options(), thSrcOptionID, kinddSourcePack);
  CInterfacePtr<IPixmap> pixmap;
  bool found = getPixmap(asset, pack, chosen, size, &pixmap);
  for (const int source : {int(kinddSourcePack), int(kinddSourceAnyPict)}) {
    if (!found && source != chosen) found = getPixmap(asset, pack, source, size, &pixmap);
  }
  if (found) info->setFieldPixmapValue(g_fidThumbnail, pixmap);
}
