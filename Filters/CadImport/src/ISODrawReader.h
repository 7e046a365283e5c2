// CISODrawReader: the preview of an IsoDraw drawing (.iso), a big-endian
// TIFF ("MM") that a pointer slot of the header locates: the slot at 312
// for version 1024, at 108 for the others, else one of 18 further slots 4
// bytes apart from 256 (version 1024) or 76. From version 1025 on, a 32-bit
// length stands before the preview; earlier previews run to the end.

#ifndef ISO_DRAW_READER_H
#define ISO_DRAW_READER_H

#include "CadReader.h"

class CISODrawReader final : public CCadReader {
 public:
  int getImageDataStream(IDataStream** out) override;
  // 1 when the preview was found (its offset and length kept).
  int locatePreviewStream();

 private:
  int recognise() override;
  // Whether the 32-bit offset in the slot at `slot` points beyond `after`
  // to a preview; keeps it when it does.
  bool tryPreviewSlot(u64 slot, u64 after);

  u32 m_version = 0;
  u64 m_previewOffset = 0;  // 0 until located
  u64 m_previewLength = 0;
};

#endif  // ISO_DRAW_READER_H
