// The pictures of a raw file as pixmaps (RawPixmaps.h).

#include "raw/RawPixmaps.h"

#include <utility>

#include "JPEGPixmap.h"
#include "JPEGReader.h"
#include "MemoryPixmaps.h"
#include "reader/TiffOrientation.h"

namespace {

constexpr unsigned kBits = 24;

// A JPEG preview's own orientation, 1 when it states none.
unsigned jpegOrientation(const CJPEGinfo& info) {
  return info.m_orientation >= 1 && info.m_orientation <= 8 ? info.m_orientation : 1;
}

// Turns the pixmap upright from EXIF orientation `orientation`: quarter
// turns clockwise, then mirrorings (a transposition is a quarter turn
// mirrored left to right).
bool turnUpright(IPixmap* pixmap, unsigned orientation) {
  struct tTurn {
    int quarterTurns, horizontal, vertical;
  };
  constexpr tTurn kTurns[9] = {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 0, 1},
                               {1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {3, 0, 0}};
  if (orientation <= 1 || orientation > 8) return true;
  CInterfacePtr<IPixmapOperations> operations;
  if (pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)) != kcomSuccess) return false;
  const tTurn& turn = kTurns[orientation];
  return (!turn.quarterTurns || operations->rotate(turn.quarterTurns) == kcomSuccess) &&
         (!(turn.horizontal || turn.vertical) || operations->flip(turn.horizontal, turn.vertical) == kcomSuccess);
}

CInterfacePtr<IPixmap> pixmapOf(std::vector<u8>& pixels, u32 width, u32 height) {
  CInterfacePtr<IPixmap> pixmap;
  if (newMemoryPixmap(kBits, width, height, pixels, &pixmap) != kcomSuccess) return CInterfacePtr<IPixmap>();
  return pixmap;
}

// The decoded JPEG pixmap copied into a memory pixmap that can turn.
CInterfacePtr<IPixmap> memoryCopy(IPixmap* decoded) {
  unsigned bits = 0, width = 0, height = 0;
  if (decoded->getInfo(&bits, &width, &height) != kcomSuccess || bits != kBits) return CInterfacePtr<IPixmap>();
  std::vector<u8> pixels(size_t(pixmapRowBytes(width, kBits)) * height);
  if (decoded->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()) != kcomSuccess) {
    return CInterfacePtr<IPixmap>();
  }
  return pixmapOf(pixels, width, height);
}

}  // namespace

unsigned rawOrientationOfFlip(int flip) {
  // LibRaw keeps dcraw's flip code: bit 2 transposes, bit 1 reverses the
  // rows, bit 0 the columns.
  constexpr unsigned kOrientations[8] = {1, 2, 4, 3, 5, 8, 6, 7};
  return flip >= 0 && flip < 8 ? kOrientations[flip] : 1;
}

bool rawPreviewUprightSize(const tRawPreview& preview, unsigned orientation, u32* width, u32* height) {
  u32 w = preview.width, h = preview.height;
  if (preview.kind == tRawPreview::tKind::kJpeg) {
    CJPEGinfo info;
    if (jpegGetInfo(preview.bytes.data(), u32(preview.bytes.size()), &info) != 0) return false;
    w = info.m_width;
    h = info.m_height;
    if (jpegOrientation(info) != 1) orientation = jpegOrientation(info);
  }
  const tTiffOrientation turn = tTiffOrientation::of(orientation);
  *width = turn.uprightWidth(w, h);
  *height = turn.uprightHeight(w, h);
  return true;
}

CInterfacePtr<IPixmap> rawPreviewPixmap(const tRawPreview& preview, unsigned orientation, u32 width, u32 height) {
  if (preview.kind == tRawPreview::tKind::kPixels) {
    std::vector<u8> pixels = preview.bytes;
    CInterfacePtr<IPixmap> pixmap = pixmapOf(pixels, preview.width, preview.height);
    return pixmap && turnUpright(pixmap, orientation) ? pixmap : CInterfacePtr<IPixmap>();
  }
  CJPEGinfo info;
  if (jpegGetInfo(preview.bytes.data(), u32(preview.bytes.size()), &info) != 0) return CInterfacePtr<IPixmap>();
  const bool ownOrientation = jpegOrientation(info) != 1;
  const bool transposed = !ownOrientation && tTiffOrientation::of(orientation).transposed;
  CInterfacePtr<IPixmap> decoded;
  if (CJPEGPixmap::createPixmap(preview.bytes.data(), u32(preview.bytes.size()), info, transposed ? height : width,
                                transposed ? width : height, &decoded) != kcomSuccess) {
    return CInterfacePtr<IPixmap>();
  }
  if (ownOrientation || orientation <= 1) return decoded;
  CInterfacePtr<IPixmap> copy = memoryCopy(decoded);
  return copy && turnUpright(copy, orientation) ? copy : CInterfacePtr<IPixmap>();
}

CInterfacePtr<IPixmap> rawPicturePixmap(tRawPicture& picture) {
  return pixmapOf(picture.pixels, picture.width, picture.height);
}
