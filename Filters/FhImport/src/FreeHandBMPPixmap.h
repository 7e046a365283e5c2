// CFreeHandBMPPixmap: the preview inside the IPTC envelope of FreeHand 10
// and 11 documents (FreeHandEnvelope.h), a Windows BMP or a JPEG in a 2:202
// dataset. A BMP of 24 bits, or of 8 bits with a colour table, uncompressed,
// becomes this 24-bit RGB pixmap (CRasterPixmap.h), which keeps the whole
// dataset; a JPEG is decoded into a memory pixmap of the core components,
// which then is the preview.

#ifndef FH_IMPORT_FREE_HAND_BMP_PIXMAP_H
#define FH_IMPORT_FREE_HAND_BMP_PIXMAP_H

#include <string>

#include "CRasterPixmap.h"

class IDataStream;

class CFreeHandBMPPixmap final : public CRasterPixmap {
 public:
  // The preview of the envelope in `stream` as *out with one reference:
  // the first 2:202 dataset that is an accepted BMP or a JPEG that
  // decodes. A BMP that is not accepted is passed over; a dataset of any
  // other kind, a JPEG that does not decode, or the end of the record
  // without one gives kcomFailure.
  static tResultCode createFromEnvelope(IDataStream* stream, IPixmap** out);

  // Takes the BMP file `bitmap` when it is of a form described above;
  // kcomFailure, keeping nothing, when it is not or its rows do not fit.
  tResultCode initialize(std::string bitmap);

 private:
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  std::string m_bitmap;
  u32 m_pixelOffset = 0;
  u32 m_depth = 0;
  u32 m_height = 0;
  u64 m_rowLength = 0;
  u32 m_colorEntries = 0;
};

#endif  // FH_IMPORT_FREE_HAND_BMP_PIXMAP_H
