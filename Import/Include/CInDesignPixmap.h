// CInDesignPixmap: the JPEG previews of an InDesign information pack
// (CInDesignUtils.h) as one pixmap: the document picture ('SJPG'), the
// single preview ('JPGP'), or one page after the other of its page list
// ('PagL', each page's 'JPGP'), then with IMultiPage (CPagePicturePixmap.h).
//
// Operations answer 0 or 0x80000008 (getMaxSizes 0x80000001). One thread
// at a time.

#ifndef C_IN_DESIGN_PIXMAP_H
#define C_IN_DESIGN_PIXMAP_H

#include "CInterfacePtr.h"
#include "CPagePicturePixmap.h"
#include "IPack.h"
#include "IPixmap.h"

class CInDesignPixmap : public CPagePicturePixmap {
 public:
  CInDesignPixmap();
  ~CInDesignPixmap() override;

  // A pixmap over `pack` handed out with one reference: with
  // `documentPicture` the pack's 'SJPG' picture; otherwise page 0 of its
  // page list, or without one its 'JPGP' picture. 1, or 0 when that
  // picture does not decode (error 1000 when memory runs out).
  static int createPixmap(IPack* pack, int documentPicture, IPixmap** out);
  // The first item of `pack` under `key` of type 'Byte' that decodes as
  // JPEG, as a new memory pixmap: 1, or 0.
  static int getPixmapFromPack(IPack* pack, unsigned key, IPixmap** out);

  void OnFinalRelease() override;
  tResultCode getPageCount(unsigned* count) override;
  // 0x80000001.
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;

 private:
  int initialize(IPack* pack, int documentPicture);
  bool hasPages() const override { return m_pageList != nullptr; }
  // The page's 'JPGP' preview; once the page is found the current picture
  // is let go, so a preview that does not decode leaves the pixmap without
  // one (the current page stays what it was).
  int pictureOfPage(unsigned index, IPixmap** out) override;

  CInterfacePtr<IPack> m_pageList;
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
