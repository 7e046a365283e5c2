// The shared rules of the remote pixmaps (PixmapRemote.h).

#include "assetstoremgr/PixmapRemote.h"

bool pxIsPixelMapDepth(unsigned bits) {
  switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 40:
      return true;
    default:
      return false;
  }
}

bool pxTravelsAsJPEG(unsigned bits) { return bits == 8 || bits == 24; }

bool pxRefusesInterface(const _GUID& iid, tICCColorSpace colorSpace) {
  return colorSpace ? iid == IID_IPixmap : iid == IID_IICCPixmap;
}
