// Reads arbitrary bytes as an MPEG-1 or MPEG-2 elementary video stream
// through the MPEG reader, asking for the key frame at 0 s and at 5 s, each
// with a reader of its own: classification, sequence and picture headers,
// extensions and user data, the key-frame search and the decode of the
// chosen intra picture. Besides running clean it checks that a decoded
// picture gives a preview of its display size.

#include <cstddef>
#include <cstdint>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IPixmap.h"
#include "MPEGReader.h"
#include "MetadataStrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const unsigned seconds : {0u, 5u}) {
    CBytesStream stream(data, size);
    CMPEGReader reader(&stream);
    CUserData userData;
    if (!reader.readMPEGStream(0, 0, seconds, &userData, 0)) continue;
    tMPEGInfo info{};
    reader.getMPEGInfo(&info);
    fuzzCheck(info.pictureDecoded == 1);
    IPixmap* pixmap = nullptr;
    const int made = reader.getMPEGPreview(&pixmap);
    fuzzCheck(made == (pixmap != nullptr));
    if (!pixmap) continue;
    unsigned bits = 0, width = 0, height = 0;
    pixmap->getInfo(&bits, &width, &height);
    fuzzCheck(width == info.width && height == info.height);
    pixmap->Release();
  }
  return 0;
}
