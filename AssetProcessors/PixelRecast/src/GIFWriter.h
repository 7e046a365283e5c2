// The pixel converter's GIF writer: the final pixmap of a conversion as one
// GIF image, its colours from the exact colour table of the image or, past
// 256 colours, from the neural-net quantiser, coded by the LZW codec of the
// GIF filter. Pixmaps with alpha (16-bit gray+alpha, 32-bit RGB+alpha) are
// composited over white, their transparent pixels kept as index 255 of a
// GIF89a graphic control extension.

#ifndef PIXELRECAST_GIF_WRITER_H
#define PIXELRECAST_GIF_WRITER_H

#include <memory>

#include "GifCodec.h"
#include "OrvanTypes.h"

class CParameters;
class IDataStream;
class IPixmap;

// One GIF write: the pixmap and stream (kept for the write's length, not
// counted), the delivered depth and size, the row being turned into
// indices and the colour table that turns them.
class CEncodeGIFRefCon {
 public:
  static constexpr u8 kTransparentIndex = 255;

  CEncodeGIFRefCon() = default;
  CEncodeGIFRefCon(const CEncodeGIFRefCon&) = delete;
  CEncodeGIFRefCon& operator=(const CEncodeGIFRefCon&) = delete;

  // Takes the depth and size of `pixmap` (32 bits as RGB+alpha); 1, or 0
  // with error 51012 for sides above 65535 or a depth GIF cannot take
  // (neither 1, 8, 16, 24 nor 32 bits).
  int init(IPixmap* pixmap, IDataStream* stream);
  // Reads the image and builds its colour table; 1, or 0 with an error.
  int buildColorTable();
  // Header, screen, table, extension, image descriptor, LZW data and
  // trailer; 1, or 0 with an error.
  int writeFile();

  // The next row's palette indices into `row`; nonzero on success.
  int nextRowIndices(u8* row, u32 rowSize);
  IDataStream* stream() const { return m_stream; }

 private:
  bool hasAlpha() const { return m_bits == 16 || m_bits == 32; }
  // The colour of a pixel of the current row composited over white.
  void compositedColor(unsigned x, u8* rgb) const;
  int indexOf(const u8* rgb);
  int buildFromPixels(const u8* rgb, u32 size);
  int quantize(const u8* rgb, u32 size);

  IPixmap* m_pixmap = nullptr;
  IDataStream* m_stream = nullptr;
  unsigned m_bits = 0;
  unsigned m_width = 0;
  unsigned m_height = 0;
  u64 m_rowBytes = 0;
  unsigned m_nextRow = 0;
  std::unique_ptr<u8[]> m_row;
  unsigned m_tableBits = 8;  // b: the table holds 2^b entries
  tColorTableEntry m_table[256] = {};
  u32 m_tableColors = 0;  // the entries in use
  // The look-up of true-colour pixels: one of the two, or neither for 1-
  // and 8-bit pixmaps, whose samples are their indices.
  std::unique_ptr<CExactGifColorTable> m_exact;
  std::unique_ptr<CNeuralNetQuant> m_quantizer;
};

// The LZW codec's callbacks; `context` is the CEncodeGIFRefCon.
int gifEncodeInputFunc(u8* row, u32 rowSize, void* context);
int gifEncodeOutputFunc(const u8* bytes, u32 count, void* context);

// Replaces the contents of `stream` with `pixmap` as GIF. 1, or 0 with an
// error recorded when the pixmap, the colour table, the coder or the
// stream fails; what was written then stays in the stream.
int writePixmapToGIF(IPixmap* pixmap, const CParameters& parameters, IDataStream* stream);

#endif  // PIXELRECAST_GIF_WRITER_H
