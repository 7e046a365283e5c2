// The picture of a rendered web page as a pixmap. The plug-in lays no page
// out itself: the process's headless browser (CHeadlessBrowser) draws the
// page at a URL as a JPEG, which is decoded into a memory pixmap and served
// through IPixmap.

#ifndef HTML_WEBKIT_PIXMAP_H
#define HTML_WEBKIT_PIXMAP_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IPixmap.h"

class CWebKitPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The rendered page at `location` (a URL, or a POSIX path made a file
  // URL) in *out with one reference, and 1; 0 with *out null when it
  // cannot be rendered (error 1000 when memory runs short; no other error
  // is recorded). With `side` from 1 to 1023 the picture is that many
  // pixels across (CHeadlessBrowser::capture), else the window's size.
  static int createInstance(const CXString& location, IPixmap** out, unsigned side = 0);

  // Renders the page into the inner pixmap, `side` pixels across as above.
  // With `isLocation` a location that does not start with "http" or
  // "file:" is made a file URL, its UTF-8 bytes other than letters, digits
  // and "/-.:_?~" escaped.
  int initialize(const CXString& location, int isLocation, unsigned side = 0);

  // IPixmap, from the rendered picture; the quality is only kept.
  int getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  int getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize, void* buffer);
  int getQuality(int* quality);
  int setQuality(int quality);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

 private:
  CWebKitPixmap();
  ~CWebKitPixmap() override;

  CInterfacePtr<IPixmap> m_pixmap;
  int m_quality = 1;
};

// `location` as the URL the renderer is given (see initialize).
CXString webKitURLOf(const CXString& location);

#endif  // HTML_WEBKIT_PIXMAP_H
