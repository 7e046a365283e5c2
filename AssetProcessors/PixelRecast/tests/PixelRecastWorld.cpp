// The converter component's test world (PixelRecastWorld.h).

#include "PixelRecastWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "CUtils.h"
#include "ComponentCategories.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPixelAssetConvert.h"
#include "PixelRecastTestSupport.h"
#include "PixmapAccess.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "scSessionContext.h"

namespace {

// The user's application preferences in the tree below `root`: the
// transparency grid of kGridSize, kGridLight and kGridDark.
void addTransparencyGrid(IPack* root) {
  // EXPECT rather than ASSERT: a failing step is recorded as a test failure, but the remaining
  // steps still run and the world is still built.
  CInterfacePtr<IPack> display, application;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&display));
  EXPECT_EQ(kcomSuccess, display->putLong("TGSz"_4cc, kGridSize));
  EXPECT_EQ(kcomSuccess, display->putLong("TGCL"_4cc, int(kGridLight)));
  EXPECT_EQ(kcomSuccess, display->putLong("TGCD"_4cc, int(kGridDark)));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&application));
  EXPECT_EQ(kcomSuccess, application->putString("UID "_4cc, CXString(kApplicationIdentifier)));
  EXPECT_EQ(kcomSuccess, application->putPack("SDis"_4cc, display));
  // The options path is worked out from the current user's UID, so the pack lands where a lookup
  // for that same user finds it. Both calls must come before setOptionsPackByPath, which stores
  // `application` in the tree at that path.
  CXString uid, path;
  EXPECT_EQ(1, scGetUserUID(nullptr, &uid));
  EXPECT_EQ(1, CUtils::getApplicationOptionsPath(uid, 0, &path));
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, path, application));
}

// The world's own modules, then `moreModules` (whose paths the list
// points into).
std::vector<const char*> modulesWith(const std::vector<std::string>& moreModules) {
  std::vector<const char*> modules = {POSIX_FILE_STORE_MODULE, JPEG_IMPORT_MODULE, PNG_IMPORT_MODULE,
                                      IPTC_IMPORT_MODULE, PIXEL_RECAST_MODULE};
  // Only the c_str() pointers are kept, so `moreModules` must stay alive and unchanged for as long
  // as the returned list is used. A temporary passed here would leave it dangling.
  for (const std::string& module : moreModules) modules.push_back(module.c_str());
  return modules;
}

}  // namespace

// The base is built first: it registers the modules and supplies `folder`, which `root` reads. The
// members then follow their order in the header, root, env, converter, whatever the order written
// here. `converter` is looked up through `env`, so moving its declaration above `env` would make
// it use an unset pointer.
PixelRecastWorld::PixelRecastWorld(const std::vector<std::string>& moreModules)
    : StoreManagerWorld(tStorageSets{}, modulesWith(moreModules), addTransparencyGrid),
      root(folder.resolvedRoot()),
      env(defaultEnv()),
      converter(moduleOf(env, CLSID_PixelRecast)) {}

CInterfacePtr<IAssetAccess> PixelRecastWorld::access(const std::string& name) {
  // The empty name is handled apart because path("") would give the root with a trailing slash.
  return StoreManagerWorld::access(env->assetStoreMgr, name.empty() ? root : path(name));
}

std::string PixelRecastWorld::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream bytes;
  // For a file that cannot be opened nothing is inserted, so the result is an empty string, the
  // same as for an empty file. A test that must tell the two apart has to check for the file
  // itself.
  bytes << in.rdbuf();
  return bytes.str();
}

void inPixelRecastWorld(const std::function<void(PixelRecastWorld&)>& body,
                        const std::vector<std::string>& moreModules) {
  inChildProcess([&] {
    PixelRecastWorld world(moreModules);
    // ASSERT_TRUE returns from this lambda only. A world without its manager or converter
    // therefore fails the test and `body` does not run, so bodies may use all three without
    // checking.
    ASSERT_TRUE(world.env && world.env->assetStoreMgr && world.converter);
    body(world);
  });
}

std::string jpegFile(PixelRecastWorld& world, unsigned width, unsigned height, unsigned dpi) {
  const CInterfacePtr<IPixelAssetConvert> converter = world.as<IPixelAssetConvert>(IID_IPixelAssetConvert);
  // 24 bits per pixel go with the 3 samples per pixel asked of gradientPixels; the two must change
  // together.
  CTestICCPixmap picture(24, width, height, kColorSpaceRGB, gradientPixels(3, width, height));
  const tStreamRef stream = memoryStream();
  const std::string parameters = "Format=JPEG Resolution=" + std::to_string(dpi);
  // A failed write is reported with the error taken, yet the function still returns whatever the
  // stream holds, so callers can get empty or partial bytes.
  EXPECT_EQ(kcomSuccess, converter->writePixmapToStream(&picture, nullptr, nullptr, nullptr,
                                                        CXString(parameters.c_str()), stream))
      << takeError();
  return streamBytes(stream);
}
