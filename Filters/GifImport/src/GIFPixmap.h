// One image of a GIF file as a page: its colour indices over the image's
// rectangle, shown on the logical screen. Pixels outside the rectangle, of
// the transparent index or of an index beyond the colour table show the
// background colour; at 32 bits these have alpha 0 and every other pixel
// alpha 255.

#ifndef GIF_IMPORT_GIF_PIXMAP_H
#define GIF_IMPORT_GIF_PIXMAP_H

#include <memory>
#include <vector>

#include "CRasterPixmap.h"
#include "GifCodec.h"

// The image descriptor of a GIF image: its rectangle on the screen and its
// flags.
struct tImageDesc {
  u16 left = 0, top = 0, width = 0, height = 0;
  u8 flags = 0;
  bool hasLocalTable() const { return flags & 0x80; }
  bool isInterlaced() const { return flags & 0x40; }
  // Entries of the local colour table.
  u32 localTableEntries() const { return 2u << (flags & 7); }
};

// Copies the stored rows of an interlaced image into display order: rows
// 0, 8, 16, ... first, then 4, 12, ..., then 2, 6, ..., then the odd rows.
void adjustInterlacedRows(const u8* source, u8* destination, u32 width, u32 height);

class CGIFPixmap final : public CRasterPixmap {
 public:
  // A page of `screenWidth` x `screenHeight` showing the image: `indices`
  // (at least width x height, rows as stored), its colour table, the
  // background colour and the transparent index (-1: none). 32 bits with
  // alpha when `withAlpha`, else 24. The page arrives as IPixmap with one
  // reference; false (error 1000) when memory runs out.
  static bool createPixmapInstance(u32 screenWidth, u32 screenHeight, const tImageDesc& image, const u8* indices,
                                   u32 indexCount, const std::vector<tColorTableEntry>& colorTable,
                                   tColorTableEntry background, int transparentIndex, bool withAlpha, IPixmap** pixmap);

 private:
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  tImageDesc m_image;
  std::unique_ptr<u8[]> m_indices;  // the rectangle's, rows in display order
  std::vector<tColorTableEntry> m_colorTable;
  tColorTableEntry m_background{};
  int m_transparentIndex = -1;
  unsigned m_bytesPerPixel = 3;
};

#endif  // GIF_IMPORT_GIF_PIXMAP_H
