// CFreeHandPixmap: the indexed preview block at the end of the documents of
// FreeHand 3 to 9, as a 24-bit RGB pixmap (CRasterPixmap.h). The file ends
// with a 12-byte trailer: 'PRVW', 'AGD2' and the offset of the block, which
// holds a header of 16-bit big-endian values (width, height, bits per pixel,
// row bytes as two halves, a zero, the palette size in bytes as two
// halves, two unused), the palette of RGB triples and then the rows of
// 8-bit palette indices, top row first. Rows are read from the stream when
// asked for; only the palette is kept.

#ifndef FH_IMPORT_FREE_HAND_PIXMAP_H
#define FH_IMPORT_FREE_HAND_PIXMAP_H

#include <string>

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IDataStream.h"

class CFreeHandPixmap final : public CRasterPixmap {
 public:
  // Reads the trailer, the block header and the palette of `stream`, which
  // the pixmap keeps; kcomFailure when any of them is missing, not of the
  // form above, or names rows that the stream does not hold.
  tResultCode initialize(IDataStream* stream);

 private:
  // An index past the palette shows black.
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  CInterfacePtr<IDataStream> m_stream;
  std::string m_palette;
  u64 m_firstRow = 0;
  u32 m_rowBytes = 0;
};

#endif  // FH_IMPORT_FREE_HAND_PIXMAP_H
