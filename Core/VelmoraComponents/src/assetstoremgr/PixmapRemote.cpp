// The shared rules of the remote pixmaps (PixmapRemote.h).

#include "assetstoremgr/PixmapRemote.h"

#include <algorithm>
#include <iterator>

// Stateless predicates over a bit depth or a colour space.
bool pxIsPixelMapDepth(unsigned bits) {
  static constexpr unsigned kDepths[] = {1, 2, 4, 8, 16, 24, 32, 40};
  return std::find(std::begin(kDepths), std::end(kDepths), bits) != std::end(kDepths);
}

bool pxTravelsAsJPEG(unsigned bits) { return bits == 8 || bits == 24; }

// Zero means no colour space. One of the two interfaces is refused either way, and every other id
// passes.
bool pxRefusesInterface(const _GUID& iid, tICCColorSpace colorSpace) {
  return colorSpace ? iid == IID_IPixmap : iid == IID_IICCPixmap;
}
