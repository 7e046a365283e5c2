// Pictures written through the cataloger asset tag (CCatalogerAssetTag.h):
// the thumbnail field gets the picture scaled to the set's thumbnail size
// at a depth that suits its colour kind; other picture fields get a
// full-size memory copy. Each target starts from the picture the previous
// one produced, so a field written after the thumbnail gets the thumbnail.

#include <algorithm>

#include "CAppEnv.h"
#include "CCatalogerAssetTag.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CPixelMap.h"
#include "CPixmapFieldValue.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "cataloging/AssetTagValue.h"
#include "cataloging/CatalogerAssetTagErrors.h"
#include "cataloging/CatalogingStageTimes.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kKindBitmap = 0;
constexpr unsigned kKindGreyscale = 1;
constexpr unsigned kKindColour = 2;

unsigned kindOfDepth(unsigned depth) {
  if (depth == 1) return kKindBitmap;
  return depth == 8 || depth == 16 ? kKindGreyscale : kKindColour;
}

// Kinds other than bitmap and greyscale come from colour modes that filters
// invent; they are treated as colour.
unsigned thumbnailDepth(unsigned kind, unsigned depth, int highQuality) {
  if (kind == kKindBitmap) return highQuality ? 8 : 1;
  if (kind == kKindGreyscale) return depth == 24 ? 8 : std::min(depth, 16u);
  return std::min(depth, 32u);
}

// The longer side becomes `maxSide`, the shorter one rounds up and never
// vanishes. 64-bit products: sides of untrusted pictures can be large
// enough to wrap a 32-bit one.
void thumbnailSize(unsigned width, unsigned height, unsigned maxSide, unsigned* newWidth, unsigned* newHeight) {
  *newWidth = width;
  *newHeight = height;
  if (width <= maxSide && height <= maxSide) return;
  const u64 longer = std::max(width, height);
  const u64 shorter = std::min(width, height);
  const unsigned scaled = unsigned(std::max<u64>((u64(maxSide) * shorter + longer - 1) / longer, 1));
  *newWidth = width > height ? maxSide : scaled;
  *newHeight = width > height ? scaled : maxSide;
}

int newMemoryPixmap(unsigned depth, unsigned width, unsigned height, IPixmap* source, IPixmap** out) {
  CInterfacePtr<IPixmap> made;
  CInterfacePtr<IPixmapOperations> operations;
  if (comFailed(createMemoryPixmapInstance(&made)) ||
      comFailed(made->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations))) ||
      comFailed(operations->setInfo(depth, width, height)) ||
      comFailed(operations->setPixmapInRect(source, 0, 0, width, height)))
    return 0;
  *out = made.detach();
  return 1;
}

// A 1-bit picture drawn at 8 bits keeps only four grey levels, which is
// what the thumbnail coder stores compactly and still reads as line art.
int reduceToFourGreys(IPixmap* thumbnail, unsigned width, unsigned height) {
  CInterfacePtr<IPixmapOperations> operations;
  CPixelMap map;
  if (comFailed(thumbnail->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations))) ||
      !map.newPixelMap(width, height, 8, upmOrderDefault, upmAlignByte, 0, 1))
    return 0;
  const u64 bytes = u64(map.rowBytes) * height;
  int reduced = bytes <= 0xFFFFFFFFu &&
                !comFailed(thumbnail->getPixelsInRect(0, 0, width, height, unsigned(bytes), map.lockPixels()));
  map.unlockPixels();
  reduced = reduced && map.setPixelType(2, upmOrderDefault, 0, 1) && map.setPixelType(8, upmOrderDefault, 0, 1);
  reduced = reduced && !comFailed(operations->setPixelsInRect(8, width, height, unsigned(bytes), map.lockPixels(), 0,
                                                              0, width, height));
  map.unlockPixels();
  map.disposePixelMap();
  return reduced;
}

}  // namespace

int processThumbnail(CAppEnv*, IPixmap* pixmap, int maxSide, int optimize, int highQuality, unsigned kind,
                     IPixmap** out) {
  unsigned depth = 0, width = 0, height = 0;
  if (!pixmap || maxSide <= 0 || comFailed(pixmap->getInfo(&depth, &width, &height))) return 0;
  const unsigned newDepth = thumbnailDepth(kind, depth, highQuality);
  unsigned newWidth = 0, newHeight = 0;
  thumbnailSize(width, height, unsigned(maxSide), &newWidth, &newHeight);

  CInterfacePtr<IPixmap> result;
  if (newDepth == depth && newWidth == width && newHeight == height && !optimize) {
    result = pixmap;
  } else {
    CInterfacePtr<IPixmapOperations> operations;
    if (!newMemoryPixmap(newDepth, newWidth, newHeight, pixmap, &result) ||
        comFailed(result->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations))) ||
        (optimize && comFailed(operations->optimize())))
      return 0;
    if (kind == kKindBitmap && newDepth == 8 && !reduceToFourGreys(result, newWidth, newHeight)) return 0;
  }

  CInterfacePtr<IPixmapOperations> changeable;
  if (comFailed(result->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&changeable)))) {
    CInterfacePtr<IPixmap> copy;
    if (comFailed(result->getInfo(&depth, &width, &height)) || !depth || !width || !height ||
        !newMemoryPixmap(depth, width, height, result, &copy))
      return 0;
    result = copy;
  }
  if (comFailed(result->setQuality(highQuality))) return 0;
  *out = result.detach();
  return 1;
}

int CCatalogerAssetTag::writePictureTarget(const _GUID& target, tAssetTagPictures* pictures) {
  CCatalogingStageScope stage(kCatalogingStageThumbnail);
  unsigned type = 0;
  if (!getFieldType(target, &type)) return 0;
  if (type != kFieldTypePicture) return uerNoError(kTagValueNotTaken);
  if (target == g_fidThumbnail ? !makeThumbnail(pictures) : !makeFullSizePicture(pictures)) return 0;
  CInterfacePtr<CPixmapFieldValue> value;
  return CPixmapFieldValue::newObject(&value) && value->setIPixmap(pictures->current) &&
         m_item->setPixmapValue(target, value);
}

int CCatalogerAssetTag::makeThumbnail(tAssetTagPictures* pictures) {
  int size = 0, optimize = 0, quality = 0;
  unsigned depth = 0, width = 0, height = 0;
  IOptions* const options = m_appEnv ? static_cast<IOptions*>(m_appEnv->options) : nullptr;
  if (!options || comFailed(options->getOptionIntegerValue(oidThumbnailSize, &size)) ||
      comFailed(options->getOptionIntegerValue(oidOptimizeThumbnail, &optimize)))
    return 0;
  unsigned kind = unsigned(m_colorMode);
  if (!m_recordFieldsWritten.contains(g_fidColorMode)) {
    if (comFailed(pictures->current->getInfo(&depth, &width, &height))) return 0;
    kind = kindOfDepth(depth);
  }
  if (comFailed(options->getOptionIntegerValue(oidHiThumbQual, &quality))) return 0;
  const int highQuality = kind <= kKindColour ? (quality >> kind) & 1 : 1;
  CInterfacePtr<IPixmap> thumbnail;
  if (!processThumbnail(m_appEnv, pictures->current, size, optimize != 0, highQuality, kind, &thumbnail)) return 0;
  pictures->take(thumbnail);
  pictures->fullSizeMade = false;
  return 1;
}

// The first other picture field of a write converts the picture once; the
// fields after it share that copy.
int CCatalogerAssetTag::makeFullSizePicture(tAssetTagPictures* pictures) {
  if (pictures->fullSizeMade) return 1;
  unsigned depth = 0, width = 0, height = 0;
  CInterfacePtr<IPixmap> full;
  if (comFailed(pictures->current->getInfo(&depth, &width, &height)) ||
      !processThumbnail(m_appEnv, pictures->current, int(std::min<unsigned>(std::max(width, height), 0x7FFFFFFF)), 0,
                        0, kindOfDepth(depth), &full))
    return 0;
  pictures->take(full);
  pictures->fullSizeMade = true;
  return 1;
}
