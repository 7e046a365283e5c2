// Memory pixmaps filled from a filter's buffer (MemoryPixmaps.h).

#include "MemoryPixmaps.h"

#include "CInterfacePtr.h"
#include "comsComponentsFactory.h"

tResultCode newMemoryPixmap(unsigned bits, u32 width, u32 height, std::vector<u8>& pixels, u32 bufferWidth,
                            u32 bufferHeight, IPixmap** out) {
  CInterfacePtr<IPixmap> pixmap;
  CInterfacePtr<IPixmapOperations> operations;
  if (createMemoryPixmapInstance(&pixmap) != kcomSuccess ||
      pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)) != kcomSuccess ||
      operations->setInfo(bits, width, height) != kcomSuccess ||
      operations->setPixelsInRect(bits, bufferWidth, bufferHeight, unsigned(pixels.size()), pixels.data(), 0, 0,
                                  width, height) != kcomSuccess) {
    return kcomFailure;
  }
  *out = pixmap.detach();
  return kcomSuccess;
}
