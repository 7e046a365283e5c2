// IPixmapClient: the rectangle request of a pixmap whose pixels live in
// another process (the remote previews of the asset-store manager): the
// server scales, converts and rotates the rectangle before it travels, so
// only the requested size crosses the connection.
//
// Every operation returns 0, or kcomFailure (0x80000008) with the error
// recorded. The slot order below is the interface's contract.

#ifndef I_PIXMAP_CLIENT_H
#define I_PIXMAP_CLIENT_H

#include "IUnknown.h"

// {A3E85412-CDCC-466A-9194-35718A9F2DCB}: an identifier of this system's
// own, since none was handed down for the interface.
inline constexpr _GUID IID_IPixmapClient = {
    0xA3E85412, 0xCDCC, 0x466A, {0x91, 0x94, 0x35, 0x71, 0x8A, 0x9F, 0x2D, 0xCB}};

class IPixmapClient : public IUnknown {
 public:
  // The rectangle (left, top, right, bottom) of the remote pixmap, resized
  // to width x height pixels of `depth` bits and rotated by `rotation`
  // quarter turns clockwise, as packed rows of (depth x width + 7) / 8
  // bytes (the rotated size for an odd rotation) into `buffer`.
  virtual tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned depth,
                                      unsigned width, unsigned height, unsigned rotation, unsigned bufferSize,
                                      void* buffer) = 0;

 protected:
  ~IPixmapClient() = default;
};

#endif  // I_PIXMAP_CLIENT_H
