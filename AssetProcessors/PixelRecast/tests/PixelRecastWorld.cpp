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
#include "IAssetStoreMgr.h"
#include "IPixelAssetConvert.h"
#include "PixelRecastTestSupport.h"
#include "PixmapAccess.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "scSessionContext.h"

namespace {

// The preferences' tree: no asset-handling set of its own, so that the
// default set's modules are every registered one; the user's application
// preferences hold the transparency grid of kGridSize, kGridLight and
// kGridDark.
CInterfacePtr<IPack> preferencesTree() {
  CInterfacePtr<IPack> sets, root, display, application;
  EXPECT_EQ(kcomSuccess, createPackInstance(&sets));
  EXPECT_EQ(kcomSuccess, sets->initList());
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&root));
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"), sets));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&display));
  EXPECT_EQ(kcomSuccess, display->putLong("TGSz"_4cc, kGridSize));
  EXPECT_EQ(kcomSuccess, display->putLong("TGCL"_4cc, int(kGridLight)));
  EXPECT_EQ(kcomSuccess, display->putLong("TGCD"_4cc, int(kGridDark)));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&application));
  EXPECT_EQ(kcomSuccess, application->putString("UID "_4cc, CXString(kApplicationIdentifier)));
  EXPECT_EQ(kcomSuccess, application->putPack("SDis"_4cc, display));
  CXString uid, path;
  EXPECT_EQ(1, scGetUserUID(nullptr, &uid));
  EXPECT_EQ(1, CUtils::getApplicationOptionsPath(uid, 0, &path));
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, path, application));
  return root;
}

void registerModule(const char* path) {
  const osFileSpec module(path);
  EXPECT_EQ(1, comregRegisterModule(&module)) << path;
}

}  // namespace

PixelRecastWorld::PixelRecastWorld(const std::vector<std::string>& moreModules) : root(folder.resolvedRoot()) {
  library.localOptions.tree = preferencesTree();
  // The components module registered its manager at the start; the
  // registry keeps a class's first module, so it serves it again.
  const osFileSpec components(VELMORACOMPONENTS_MODULE_PATH);
  EXPECT_EQ(1, comregRegisterModule(&components));
  EXPECT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
  EXPECT_EQ(1, comregRegister(&components, &CLSID_CAssetStoreMgr, nullptr, nullptr, 0, nullptr));
  for (const char* module : {POSIX_FILE_STORE_MODULE, JPEG_IMPORT_MODULE, PNG_IMPORT_MODULE, IPTC_IMPORT_MODULE,
                             PIXEL_RECAST_MODULE})
    registerModule(module);
  for (const std::string& module : moreModules) registerModule(module.c_str());
  EXPECT_EQ(1, xStringInit());
  EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  if (session) {
    EXPECT_EQ(1, session->getDefaultDefaultAppEnv(&env)) << takeError();
  }
  if (env) {
    EXPECT_EQ(kcomSuccess, env->assetStoreMgr->getModule(CLSID_PixelRecast, &converter)) << takeError();
  }
}

PixelRecastWorld::~PixelRecastWorld() {
  converter = nullptr;
  env = nullptr;
  if (session) session->clearAllAppEnvs();
  session = nullptr;
  CVelmoraSession::releaseLocalVelmoraSession();
  xStringExit();
}

CInterfacePtr<IAssetAccess> PixelRecastWorld::access(const std::string& name) {
  osFileSpec file(CXString((name.empty() ? root : path(name)).c_str()));
  CInterfacePtr<IAssetAccess> made;
  EXPECT_EQ(kcomSuccess, env->assetStoreMgr->createNativeFileAssetAccess(&file, &made)) << name << takeError();
  return made;
}

std::string PixelRecastWorld::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void inPixelRecastWorld(const std::function<void(PixelRecastWorld&)>& body,
                        const std::vector<std::string>& moreModules) {
  inChildProcess([&] {
    PixelRecastWorld world(moreModules);
    ASSERT_TRUE(world.env && world.env->assetStoreMgr && world.converter);
    body(world);
  });
}

std::string jpegFile(PixelRecastWorld& world, unsigned width, unsigned height, unsigned dpi) {
  const CInterfacePtr<IPixelAssetConvert> converter = world.as<IPixelAssetConvert>(IID_IPixelAssetConvert);
  CTestICCPixmap picture(24, width, height, kColorSpaceRGB, gradientPixels(3, width, height));
  const tStreamRef stream = memoryStream();
  const std::string parameters = "Format=JPEG Resolution=" + std::to_string(dpi);
  EXPECT_EQ(kcomSuccess, converter->writePixmapToStream(&picture, nullptr, nullptr, nullptr,
                                                        CXString(parameters.c_str()), stream))
      << takeError();
  return streamBytes(stream);
}
