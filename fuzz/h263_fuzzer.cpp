// Reads arbitrary bytes as an H.263 picture through the MPEG reader twice,
// each time with a reader of its own: as the Sorenson key frame at
// position 0 (picture header, macroblocks until one fails, the pixmap)
// and as a plain H.263 stream through the intra-picture search for 0 s
// (the picture-start scan, PLUSPTYPE and its modes, GOBs or slices).
// Besides running clean it checks that a Sorenson frame's pixmap has the
// display size its header gave and that a decoded plain picture's planes
// hold its coded size.

#include <cstddef>
#include <cstdint>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IPixmap.h"
#include "MPEGReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    CBytesStream stream(data, size);
    CMPEGReader reader(&stream);
    IPixmap* pixmap = nullptr;
    const int made = reader.readSorensonH263Frame(0, &pixmap);
    fuzzCheck(made == (pixmap != nullptr));
    if (pixmap) {
      tH263Info info{};
      reader.getH263Info(&info);
      unsigned bits = 0, width = 0, height = 0;
      pixmap->getInfo(&bits, &width, &height);
      fuzzCheck(width == info.displayWidth && height == info.displayHeight);
      pixmap->Release();
    }
  }
  CBytesStream stream(data, size);
  CMPEGReader reader(&stream);
  if (reader.findH263IFrame(0, 0)) {
    tH263Info info{};
    reader.getH263Info(&info);
    const tMPEGPlanes planes = reader.planes();
    fuzzCheck(planes.stride == info.codedWidth && planes.lines == info.codedHeight);
  }
  return 0;
}
