// Which preview the converter reads: the colour-managed one where UseICM
// asks for it and its colour space and depth are of those it takes, else
// the plain one. The previews come from the imaging plug-ins' filter of
// prepared previews (Core/VelmoraClasses/tests/fixtures/ImagingPlugIns.h),
// which answers a preview file only as its kind's interface: a conversion
// of a colour-managed file that asks for the plain preview fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IAssetConvert.h"
#include "ImagingPlugIns.h"
#include "PixelRecastWorld.h"
#include "PixmapAccess.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace {

// The preview file of a picture of 3 x 2 pixels.
std::string preparedFile(tPreviewKind kind, unsigned bits, tICCColorSpace colorSpace) {
  std::vector<uint8_t> pixels(pixmapRowBytes(3, bits) * 2);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 29);
  return previewFile({kind, bits, 3, 2, colorSpace, {}, pixels});
}

tResultCode convertFile(PixelRecastWorld& world, const std::string& name, const char* parameters) {
  const CInterfacePtr<IAssetConvert2> converter = world.as<IAssetConvert2>(IID_IAssetConvert2);
  CXString text(parameters);
  CInterfacePtr<IAssetAccess> made;
  const tResultCode result = converter->convertAssetInContainer(
      world.access(name), nullptr, const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()),
      world.access("out"), &made);
  if (made) made->deleteAsset();
  takeError();
  return result;
}

// The imaging plug-ins registered after the converter: the registry keeps
// the converter's class ID with the built module.
void withPreviews(const std::function<void(PixelRecastWorld&)>& body) {
  inPixelRecastWorld([&](PixelRecastWorld& world) {
    const osFileSpec plugIns(IMAGING_PLUG_INS_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIns));
    world.converter = nullptr;
    world.env = nullptr;
    world.session->clearAllAppEnvs();
    ASSERT_EQ(1, world.session->getDefaultDefaultAppEnv(&world.env)) << takeError();
    ASSERT_EQ(kcomSuccess, world.env->assetStoreMgr->getModule(CLSID_PixelRecast, &world.converter));
    world.folder.makeFolder("out");
    body(world);
  });
}

}  // namespace

TEST(PixelRecastPreview, UseICMTakesTheColourManagedPreviewsOfTheAcceptedKinds) {
  withPreviews([](PixelRecastWorld& world) {
    const struct {
      tICCColorSpace colorSpace;
      unsigned bits;
      bool accepted;
    } cases[] = {
        {kColorSpaceRGB, 24, true},        {kColorSpaceRGB, 48, true},        {kColorSpaceGray, 8, true},
        {kColorSpaceGray, 16, true},       {kColorSpaceCMYK, 32, true},       {kColorSpaceCMYK, 64, true},
        {kColorSpaceRGBAlpha, 32, true},   {kColorSpaceRGBAlpha, 64, true},   {kColorSpaceGrayAlpha, 16, true},
        {kColorSpaceGrayAlpha, 32, true},  {kColorSpaceLABAlpha, 32, true},   {kColorSpaceCMYKAlpha, 40, true},
        {kColorSpaceGray, 24, false},      {kColorSpaceLAB, 24, false},       {kColorSpaceRGB, 32, false},
        {kColorSpaceCMYKAlpha, 80, false},
    };
    for (const auto& c : cases) {
      const std::string name = "picture" + std::to_string(c.colorSpace) + "-" + std::to_string(c.bits) + ".ipv";
      world.folder.writeFile(name, preparedFile(kColorManaged, c.bits, c.colorSpace));
      EXPECT_EQ(c.accepted ? kcomSuccess : kcomFailure, convertFile(world, name, "Format=TIFF UseICM=1"))
          << c.colorSpace << " at " << c.bits;
      // Without UseICM only the plain preview is asked for.
      EXPECT_EQ(kcomFailure, convertFile(world, name, "Format=TIFF UseICM=0")) << c.colorSpace << " at " << c.bits;
    }
    // A source without a colour-managed preview gives its plain one.
    world.folder.writeFile("plain.ipv", preparedFile(kPlain, 24, 0));
    EXPECT_EQ(kcomSuccess, convertFile(world, "plain.ipv", "Format=TIFF UseICM=1"));
    EXPECT_EQ(kcomSuccess, convertFile(world, "plain.ipv", "Format=TIFF UseICM=0"));
  });
}
