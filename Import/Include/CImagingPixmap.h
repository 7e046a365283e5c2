// CImagingPixmap: the full-size preview of an item's asset as an editable
// picture for the Java bridge's image viewer and editor. The preview comes
// through the filters of an asset-handling set; the picture keeps its
// colour space and ICC profile (24-bit RGB is turned into sRGB as it is
// loaded), is scaled, flipped, rotated, cropped, adjusted and filtered in
// place, and is copied into 32-bit display buffers. Other components read
// it as an IICCPixmap (CImagingPixmapImpl).
//
// Every operation answers 1 or 0. Without a picture (never loaded, or
// closed) getPixelsInRect raises error 25 and the other picture
// operations just fail. Every operation holds the object's recursive lock.
// Counted through the object heap (type "ImagingPixmap").

#ifndef C_IMAGING_PIXMAP_H
#define C_IMAGING_PIXMAP_H

#include <memory>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CPixelMap.h"
#include "CXString.h"
#include "IPixmap.h"

class CAsset;
class CCatalog;
class IAssetAccess;
class IAssetStoreMgr;
struct tImagingExportChoices;
class CImagingPicture;
class CItem;
class CVelmoraSession;

class CImagingPixmap : public virtual CObjectHeap {
 public:
  // The preview of the asset of `item`'s asset reference, in the set
  // `assetHandlingSet`, at `version` (0: the asset as it is), with a
  // reference for the caller. Fails with the error of the reference,
  // asset or filter layer when no preview can be read; error 1000 when
  // memory runs out. A picture whose pixel map cannot be allocated while
  // the preview holds its pixels goes through a temporary file and is read
  // back once the preview is released.
  static int newObject(CItem* item, const CXString& assetHandlingSet, unsigned version, CImagingPixmap** out);

  ~CImagingPixmap() override;

  int initialize(CItem* item, const CXString& assetHandlingSet, unsigned version);
  // Frees the picture and drops the session and item.
  void reset() override;
  // The same as reset.
  int close();

  // The held session and item, each with a reference (either pointer may be
  // null); error 54 for a missing one that is asked for.
  int checkConsistency(CVelmoraSession** session, CItem** item);

  int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace);
  // Columns left to right - 1, rows top to bottom - 1, as packed rows of
  // (bitsPerPixel x (right - left) + 7) / 8 bytes in the picture's layout.
  // Error 28 for a rectangle outside the picture or a buffer below its
  // bytes.
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                      void* buffer);
  // The profile's byte count, 0 without one.
  int getProfileSize(unsigned* size);
  // The first min(profile size, size) bytes; fails without a profile.
  int getProfileData(void* buffer, unsigned size);

  // The display copy: width x height pixels, rows of width x 4 bytes, each
  // pixel blue, green, red, alpha (0xAARRGGBB little-endian). A buffer
  // below width x height x 4 bytes is refused and left unwritten.
  int copyTo(void* buffer, unsigned bufferSize);
  // REQUIRES: the caller holds the lock.
  int copyPixelMapToJavaBuffer_alreadyLocked(void* buffer, unsigned bufferSize);

  // The pixel-map resampling to the new size; `type` is not used.
  int scale(unsigned width, unsigned height, int type);
  // 0 mirrors left and right, 1 top and bottom; any other value succeeds
  // and changes nothing.
  int flip(int direction);
  int rotate(int quarterTurns);
  // CPixelMap::cropPixelMap with the four values as given.
  int crop(unsigned left, unsigned top, unsigned right, unsigned bottom);

  // The adjustments of CPixelMap. With a buffer and a size (at least
  // width x height x 4 bytes) the result goes to the buffer in the display
  // layout and the picture is unchanged; otherwise the picture changes. A
  // picture below 8 bits first becomes 8-bit gray (colour space 7).
  int adjustColors(double* adjustments, void* buffer, unsigned bufferSize);
  int adjustGamma(double gamma, int option, void* buffer, unsigned bufferSize);
  int adjustBrightnessContrast(double brightness, double contrast, int option, void* buffer, unsigned bufferSize);
  int filter(upmFilterType type, double first, double second, void* buffer, unsigned bufferSize);

  // Edits cannot be undone: these succeed and change nothing.
  int createSavepoint(unsigned* savepoint);
  int rollbackSavepoint(unsigned* savepoint);
  int commitSavepoint();

  // Writes the picture as it stands to the file at `path` through the
  // pixel converter of the pixmap's asset-handling set, with the item's
  // values (read, never written) for the metadata: format 0 JPEG, 1 TIFF
  // (`tiffCompression` 0 none, 1 Flate), 2 BMP, 3 PDF, 4 SCT, 5 PNG, 6 PCX,
  // 7 GIF, `quality` the JPEG quality or compression rate, `colorSpace` a
  // picture colour-space code to convert to (others keep the picture's),
  // `scale` above 0 the percentage to enlarge to. Error 54 without session
  // or item. A failed save removes a file that it created and leaves one
  // that existed as the converter left it.
  int save(const CXString& path, int format, int colorSpace, int tiffCompression, int quality,
           int showTransparencyGrid, int scale, int storeIPTC, int storeXMP);

  u32 hashCode();
  // Identity.
  int equals(CImagingPixmap* other);

  CCthRecursiveLock& lock() { return m_lock; }

 private:
  CImagingPixmap();

  // The conversion of save, into `destination`.
  int write(IAssetStoreMgr* manager, CCatalog* catalog, CItem* item, IAssetAccess* destination,
            const tImagingExportChoices& choices);
  // Reads the asset's preview into the picture.
  int loadPreview(CAsset* asset);
  // Runs `edit` on the picture under the lock.
  template <class Edit>
  int edit(Edit edit);

  CCthRecursiveLock m_lock;
  CInterfacePtr<CVelmoraSession> m_session;
  CInterfacePtr<CItem> m_item;
  CXString m_assetHandlingSet;
  std::unique_ptr<CImagingPicture> m_picture;
};

#endif  // C_IMAGING_PIXMAP_H
