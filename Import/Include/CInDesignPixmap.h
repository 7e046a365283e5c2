// CInDesignPixmap: the JPEG previews of an InDesign information pack
// (CInDesignUtils.h) as one pixmap: the document picture ('SJPG'), the
// single preview ('JPGP'), or one page after the other of its page list
// ('PagL', each page's 'JPGP'), then with IMultiPage. Only the current
// picture is decoded and held; the pixel operations forward to it.
//
// Operations answer 0 or 0x80000008 (getMaxSizes 0x80000001); pixel calls
// without a picture record error 8000. One thread at a time.

#ifndef C_IN_DESIGN_PIXMAP_H
#define C_IN_DESIGN_PIXMAP_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPack.h"
#include "IPixmap.h"

class CInDesignPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CInDesignPixmap();
  ~CInDesignPixmap() override;
  CInDesignPixmap(const CInDesignPixmap&) = delete;
  CInDesignPixmap& operator=(const CInDesignPixmap&) = delete;

  // A pixmap over `pack` handed out with one reference: with
  // `documentPicture` the pack's 'SJPG' picture; otherwise page 0 of its
  // page list, or without one its 'JPGP' picture. 1, or 0 when that
  // picture does not decode (error 1000 when memory runs out).
  static int createPixmap(IPack* pack, int documentPicture, IPixmap** out);
  // The first item of `pack` under `key` of type 'Byte' that decodes as
  // JPEG, as a new memory pixmap: 1, or 0.
  static int getPixmapFromPack(IPack* pack, unsigned key, IPixmap** out);

  void OnFinalRelease() override;
  // IMultiPage is answered only over a page list: 0x80000004 otherwise.
  tResultCode query(const _GUID& iid, void** out);

  // ---- IPixmap: forwarded to the current picture.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer);
  tResultCode getQuality(int* quality);
  tResultCode setQuality(int quality);

  // ---- IMultiPage
  tResultCode getPageCount(unsigned* count);
  // Nothing to do for the current page. Otherwise the page's preview
  // replaces the picture; when it does not decode, the pixmap is left
  // without a picture and the current page stays what it was.
  tResultCode setPage(unsigned index);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

  ORVAN_BEGIN_INTERFACE_PART(IMultiPage, IMultiPage)
  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;
  ORVAN_END_INTERFACE_PART(IMultiPage)

 private:
  static constexpr unsigned kNoPage = 0xFFFFFFFF;

  int initialize(IPack* pack, int documentPicture);
  // The current picture, or error 8000.
  IPixmap* picture();

  CInterfacePtr<IPixmap> m_picture;
  CInterfacePtr<IPack> m_pageList;
  unsigned m_currentPage = kNoPage;
};

// Context of pixmapParseRecProc: the key wanted and the picture found (one
// reference), null until then.
struct CPixmapParseRefCon {
  unsigned key = 0;
  IPixmap* pixmap = nullptr;
};

// Record enumeration callback (IPack::enumerateRec) of getPixmapFromPack:
// an item under the wanted key of type 'Byte' that decodes as JPEG ends
// the walk with its picture; one that does not decode is passed over.
unsigned char pixmapParseRecProc(unsigned key, unsigned type, unsigned size, const unsigned char* data,
                                 void* context, unsigned char* more);

#endif  // C_IN_DESIGN_PIXMAP_H
