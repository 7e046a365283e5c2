// CKodakPCDPixmap: one resolution of a Photo CD image pack, or the contact
// sheet of an overview pack, decoded whole into 24-bit RGB at creation and
// served from memory.
//
// Samples are stored a pair of rows at a time: W luma bytes of the upper
// row, W of the lower, then W / 2 bytes of each chroma channel, a chroma
// pair serving 2 x 2 pixels. Image packs hold their three readable base
// resolutions at fixed offsets and a rotation byte at 194635; portrait
// images (rotation 1 or 3) are turned upright. An overview pack holds n
// images of 192 x 128 from 10240 on, laid out six to a row; blocks the file
// does not hold stay black.

#ifndef PHOTO_CD_IMPORT_KODAK_PCD_PIXMAP_H
#define PHOTO_CD_IMPORT_KODAK_PCD_PIXMAP_H

#include <vector>

#include "CRasterPixmap.h"
#include "IDataStream.h"

// The image kinds: the seven resolutions of an image pack (96 x 64 to
// 6144 x 4096, each twice the last) and the overview sheet.
enum tPCDImageKind : unsigned {
  kPCDBase16 = 0,
  kPCDBase4 = 1,  // 192 x 128
  kPCDBase2 = 2,  // 384 x 256
  kPCDBase = 3,   // 768 x 512
  kPCD4Base = 4,
  kPCD16Base = 5,
  kPCD64Base = 6,
  kPCDOverview = 7,
};

// The smallest image pack whose base resolution and rotation byte are all
// there.
constexpr u64 kPCDImagePackMinimumSize = 194636;

// Red, green and blue of luma y and chroma c1, c2: L = 1.3584 y, D1 =
// 2.2179 (c1 - 156), D2 = 1.8215 (c2 - 137); R = L + D2, G = L - 0.194 D1 -
// 0.509 D2, B = L + D1, each truncated toward zero and clamped to 0-255.
void convertYCbCrPixelToRGB(u8 y, u8 c1, u8 c2, u8* rgb);

// The rotation of an image pack: the two low bits of its byte at 194635.
bool readPCDRotation(IDataStream* stream, unsigned* rotation);

class CKodakPCDPixmap final : public CRasterPixmap {
 public:
  // The kind decoded from `stream`, with one reference; false (error 8000)
  // for kinds 0, 4, 5 and 6, a file that lacks the image, or an empty
  // overview, and (error 1000) when memory runs out.
  static bool createPixmap(IDataStream* stream, tPCDImageKind kind, IPixmap** pixmap);

 private:
  CKodakPCDPixmap() = default;

  bool initialize(IDataStream* stream, tPCDImageKind kind);
  bool decodeImagePack(IDataStream* stream, tPCDImageKind kind);
  bool decodeOverview(IDataStream* stream);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  u32 m_width = 0, m_height = 0;
  // Red, green, blue; rows top first.
  std::vector<u8> m_pixels;
};

#endif  // PHOTO_CD_IMPORT_KODAK_PCD_PIXMAP_H
