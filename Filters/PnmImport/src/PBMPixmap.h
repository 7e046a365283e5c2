// CPBMPixmap: a portable-anymap image (PBMUtils.h) as IPixmap. The whole
// raster is decoded once, at initialisation, into a spool of output rows,
// top row first: a memory stream, or a temporary file when memory cannot
// hold it (the file goes with the pixmap's last release). Rectangles are
// then served from the spool alone.
//
// Failures raise error 8000 of the plug-in (1000 when memory for the
// pixmap runs out) and answer kcomFailure. One thread uses a pixmap at a
// time.

#ifndef PNM_IMPORT_PBM_PIXMAP_H
#define PNM_IMPORT_PBM_PIXMAP_H

#include <string>

#include "CInterfacePtr.h"
#include "CRasterPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IFileRef.h"

class CPBMUtils;

class CPBMPixmap final : public CRasterPixmap {
 public:
  // A new pixmap with one reference; null, with error 1000, when memory
  // runs out.
  static CPBMPixmap* newPixmap();

  // The largest spool kept in memory; a larger one goes to a temporary
  // file. Unlimited (what a memory stream takes) unless a test sets it.
  static void setLargestMemorySpool(u64 bytes);

  CPBMPixmap(const CPBMPixmap&) = delete;
  CPBMPixmap& operator=(const CPBMPixmap&) = delete;

  // Decodes the image of `parser` (initialised) or of the asset: kcomSuccess,
  // or kcomFailure with error 8000 when the raster cannot be read whole.
  tResultCode initialize(CPBMUtils* parser);
  tResultCode initialize(IAssetAccess* access);
  // The path of the spool's temporary file; empty for a spool in memory.
  std::string spoolPath() const;

  // Drops the spool, and so its file.
  void OnFinalRelease() override;

 private:
  CPBMPixmap() = default;
  bool createSpool(u64 size);
  void dropSpool();
  bool spoolRows(CPBMUtils* parser);
  tResultCode readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) override;

  unsigned m_bits = 0;
  u64 m_rowBytes = 0;
  CInterfacePtr<IDataStream> m_spool;
  CInterfacePtr<IFileRef> m_spoolFile;  // its file's reference; null in memory
};

#endif  // PNM_IMPORT_PBM_PIXMAP_H
