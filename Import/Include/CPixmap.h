// CPixmap: the class library's counted object form of one IPixmap
// (IPixmap.h): a preview, thumbnail or page image that a filter, store or
// converter produced, with success-flag operations in place of the
// component interface. It reads pixels into byte arrays and reaches the
// pages of multi-page images through IMultiPage; it processes no pixels
// itself.
//
// Every operation returns 1 on success, else 0. After reset every
// operation fails with error 54; failures of the wrapped pixmap's own calls
// are passed on as failures without an error of the wrapper's own.
//
// The lock guards only the pixmap pointer: each operation takes a counted
// copy of it under the lock and calls the pixmap outside it. Counted
// through the object heap (type "Pixmap").

#ifndef C_PIXMAP_H
#define C_PIXMAP_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdArray.h"
#include "IPixmap.h"

class CPixmap : public virtual CObjectHeap {
 public:
  // Wraps `pixmap` (with a reference of its own) and hands the caller one
  // reference; error 1000 and 0 when the object cannot be allocated.
  static int newObject(IPixmap* pixmap, CPixmap** out);

  ~CPixmap() override;

  // Replaces the wrapped pixmap; always 1.
  int initialize(IPixmap* pixmap);
  // Drops the wrapped pixmap.
  void reset() override;

  // A counted reference to the wrapped pixmap in *out (out may be null);
  // error 54 without one.
  int checkConsistency(IPixmap** out);

  // IPixmap::getInfo; each output may be null.
  int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // Sizes `pixels` to the rectangle's rows, ((right - left) x bitsPerPixel
  // + 7) / 8 bytes each, without padding, and fills it; right and bottom
  // are exclusive. A rectangle with right below left or bottom above top
  // is refused before the pixmap is asked anything; one that reaches past
  // the picture or whose bytes do not fit in 32 bits, before its pixels are
  // read or an array is made for them.
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, CStdArray<unsigned char>* pixels);
  int getQuality(int* quality);
  int setQuality(int quality);

  // *result: 1 when the pixmap has pages (answers IMultiPage), else 0.
  int supportsMultiPage(int* result);
  // IMultiPage's operations; both fail for a pixmap without pages.
  int getPageCount(unsigned* count);
  int setPage(unsigned page);

 private:
  CPixmap();

  // The wrapped pixmap with a reference; null with error 54 after reset.
  CInterfacePtr<IPixmap> wrapped();
  // The IMultiPage of the wrapped pixmap, or null (error 54 after reset).
  CInterfacePtr<IMultiPage> pages();

  CCthRecursiveLock m_lock;
  CInterfacePtr<IPixmap> m_pixmap;
};

#endif  // C_PIXMAP_H
