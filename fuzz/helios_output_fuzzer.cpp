// Feeds arbitrary bytes as the output of the OPI server's tools to their
// readers (Import/src/prepress HELIOSUtils.h): the image-information
// tool's and the server-information tool's. Besides running clean, it
// checks that every value read indexes its table or is the unknown value.

#include <cstddef>
#include <cstdint>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "HELIOSUtils.h"

namespace {

void checkImage(u32 colorSpace, u32 compression, u32 imageType) {
  fuzzCheck(colorSpace <= kheliosYCC);
  fuzzCheck(compression < kheliosCompressionCount);
  fuzzCheck(imageType < kheliosImageTypeCount - 1 || imageType == kheliosUnknownImageType);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBytesStream stream(data, size);
  tImageInfo info;
  CDocInfo doc;
  fuzzCheck(parseImageInfo(&stream, &info, &doc) == (size > 0));
  checkImage(info.colorSpace, info.compression, info.imageType);
  for (unsigned index = 0; index < doc.countObjects(); ++index) {
    CObjectInfo* object = nullptr;
    fuzzCheck(doc.getIndObject(index, &object) && object);
    checkImage(object->colorSpace, object->compression, object->imageType);
    fuzzCheck(object->objectType <= 4);
  }
  CBytesStream again(data, size);
  CHeliosInfo server;
  fuzzCheck(parseHeliosInfo(&again, &server) == (size > 0));
  for (unsigned index = 0; index < server.countMgrs(); ++index) {
    CMgr* manager = nullptr;
    fuzzCheck(server.getIndMgr(index, &manager) && manager && manager->mgrType <= 7);
  }
  return 0;
}
