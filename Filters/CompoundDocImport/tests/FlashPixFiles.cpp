// The parts of test-only FlashPix files (FlashPixFiles.h).

#include "FlashPixFiles.h"

#include "PropertySetBuilder.h"
#include "PropertySets.h"

namespace {

constexpr u32 kFpxUnsigned32 = 19;

}  // namespace

std::string fpxUnsigned(u32 value) { return propertyset::typed(kFpxUnsigned32, propertyset::le32(value)); }

CompoundNode fpxPropertySet(const char16_t* name, const _GUID& fmtid,
                            std::vector<std::pair<u32, std::string>> properties) {
  properties.insert(properties.begin(), {1, propertyset::codePage(1252)});
  return compoundStream(name, propertyset::stream({{fmtid, properties}}));
}

CompoundNode fpxGlobalInfo(std::vector<std::pair<u32, std::string>> properties) {
  return fpxPropertySet(u"\x0005Global Info", SST_FMTID_GlobalInfoProperties, std::move(properties));
}

CompoundNode fpxMaxImageIndex(u32 index) { return fpxGlobalInfo({{0x00010101, fpxUnsigned(index)}}); }

CompoundNode fpxImageObject(const char16_t* name, u32 width, u32 height, u32 resolutions) {
  return compoundStorage(name, {fpxPropertySet(u"\x0005Image Contents", SST_FMTID_ImageContentsProperties,
                                               {{0x01000000, fpxUnsigned(resolutions)},
                                                {0x01000002, fpxUnsigned(width)},
                                                {0x01000003, fpxUnsigned(height)}})});
}
