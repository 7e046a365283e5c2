// CScitexCTReader: a Scitex CT file (grey, RGB or CMYK, a byte a sample)
// as a pixmap. "CT" at offset 80 marks the file; from 1024 it holds the
// units (0 millimetres, else inches), the number of separations, the
// colour model (u16, big-endian: 7 RGB, 8 grey, 15 CMYK), the physical
// height and width (14 characters each) and the numbers of lines and of
// pixels per line (12 characters each) as decimal texts; the lines follow
// from 2048, each one run per separation of the pixels per line rounded
// up to even. Grey and CMYK samples are stored complemented.
//
// Its IPixmap gives 8-bit grey or 24-bit RGB, CMYK converted by the base
// library's conversion; its IICCPixmap gives the file's own colour space:
// grey (7), RGB (6) or CMYK (10) as 32-bit ink values. The file carries no
// profile. The reader initialises only for a known colour model, sizes of
// at least one pixel whose first line lies in the file, and physical sizes
// above 0; rows are read from the stream on demand.

#ifndef SCITEX_IMPORT_SCITEX_CT_READER_H
#define SCITEX_IMPORT_SCITEX_CT_READER_H

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"

class CScitexCTReader final : public CRasterPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  enum : u32 { kModelRGB = 7, kModelGrey = 8, kModelCMYK = 15 };

  // A reader that has read nothing, with one reference; null (error 1000)
  // when memory runs out.
  static CScitexCTReader* newReader();

  // Whether the stream holds at least 83 bytes with "CT" at offset 80.
  static bool isScitexStream(IDataStream* stream);

  // Reads the parameter block; false when the file is not of the format or
  // its parameters cannot describe an image.
  bool initialize(IAssetAccess* asset);

  // The physical size in inches and the resolutions in pixels per inch;
  // error 8000 before initialisation.
  bool getImageSizes(double* width, double* height, double* horizontalResolution, double* verticalResolution);
  // The colour model; error 8000 before initialisation.
  bool getImageFormat(u32* model);

  ORVAN_BEGIN_INTERFACE_PART(IICCPixmap, IICCPixmap)
  tResultCode getProfileSize(unsigned* size) override;
  tResultCode getProfileData(void* buffer, unsigned size) override;
  tResultCode getProfileDataPtr(const unsigned char** data) override;
  tResultCode releaseProfileDataPtr() override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IICCPixmap)

 private:
  CScitexCTReader() = default;

  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;
  // The rows, CMYK as ink values when `inks`, else as RGB.
  tResultCode readRows(unsigned left, unsigned top, unsigned right, unsigned bottom, bool inks, unsigned char* out);
  unsigned separations() const { return m_model == kModelGrey ? 1 : m_model == kModelRGB ? 3 : 4; }

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  bool m_initialized = false;
  double m_physicalWidth = 0, m_physicalHeight = 0;
  u32 m_model = kModelGrey;
  u32 m_separationsStored = 1;
  u32 m_width = 0, m_height = 0;
  // A separation's run in a line: the width rounded up to even.
  u64 m_runBytes = 0;
};

#endif  // SCITEX_IMPORT_SCITEX_CT_READER_H
