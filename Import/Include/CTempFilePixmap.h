// CTempFilePixmap: a still copy of a picture whose rows lie in a temporary
// file of the process's own, so that a converter can read a big source by
// rectangle again and again while holding only the rows it asks for. The
// source is read once, row by row, when the copy is made; the copy answers
// IPixmap, and IICCPixmap (colour space, profile and 16-bit samples as the
// source stores them) when the source answers it. The file is deleted when
// the last reference goes. One thread uses a copy at a time.

#ifndef C_TEMP_FILE_PIXMAP_H
#define C_TEMP_FILE_PIXMAP_H

#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "IPixmap.h"

class CTempFilePixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Copies `source` (an IPixmap, or an object answering IICCPixmap) into a
  // new temporary-file pixmap, handed out as IPixmap with one reference.
  // 1, or 0 with *out null when the source cannot be read (its getInfo
  // fails, say) or the file cannot be written.
  static int newObject(IUnknown* source, IPixmap** out);

  // ExternalQueryInterface, refusing IICCPixmap for a plain source.
  tResultCode query(const _GUID& iid, void** out);

  // IPixmap's operations; each answers 1, or 0 for a rectangle outside the
  // picture, a buffer too small for it or a failed read of the file.
  int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                      void* buffer);
  int getQuality(int* quality);
  int setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

  ORVAN_BEGIN_INTERFACE_PART(IICCPixmap, IICCPixmap)
  tResultCode getProfileSize(unsigned* size) override;
  tResultCode getProfileData(void* buffer, unsigned size) override;
  tResultCode getProfileDataPtr(const unsigned char** data) override;
  tResultCode releaseProfileDataPtr() override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                      tICCColorSpace* colorSpace) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IICCPixmap)

 private:
  CTempFilePixmap();
  ~CTempFilePixmap() override;
  void OnFinalRelease() override;

  // Reads the source's description and profile, then its rows into a new
  // temporary file. 1 or 0.
  int copyFrom(IPixmap* plain, IICCPixmap* managed);
  int copyRows(IPixmap* plain, IICCPixmap* managed);
  std::mutex m_lock;  // the file's position
  CInterfacePtr<IFileRef> m_file;
  CInterfacePtr<IDataStream> m_rows;
  bool m_managed = false;
  unsigned m_bitsPerPixel = 0;
  unsigned m_width = 0;
  unsigned m_height = 0;
  tICCColorSpace m_colorSpace = 0;
  std::vector<unsigned char> m_profile;
  int m_quality = 1;
};

#endif  // C_TEMP_FILE_PIXMAP_H
