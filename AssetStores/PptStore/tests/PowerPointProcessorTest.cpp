// The PowerPoint processor as the real asset-store manager of the built
// components hands it out from the built plug-in, in child processes that
// start the class library over the POSIX file store and the built pixel
// converter. Sources and destinations are files of a private folder;
// presentations come from the tests' presentation builder (with the
// presentation class on the root), JPEG pictures from the system library.
// Without a presentation application (the office service turned off, as
// where the suite is not installed) only the runs that need none succeed;
// every other run must fail and leave the folder as it was.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CAssetAccessCollections.h"
#include "ChildProcess.h"
#include "CompoundFileBuilder.h"
#include "FourCharCode.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "IProgressSDK.h"
#include "ImageTestSupport.h"
#include "PowerPointProcessor.h"
#include "PresentationBuilder.h"
#include "SessionFakes.h"
#include "StepProgress.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "session/StoreManagerWorld.h"
#include "uStringUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr _GUID kPresentationClass = {0x64818D10, 0x4F9B, 0x11CF, {0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8}};

// Three slides of the builder in a compound file whose root has the
// presentation class, as the processor recognises presentations.
std::string presentationBytes() {
  PptPresentation presentation;
  for (u32 id : {300u, 256u, 257u}) presentation.slides.push_back({id, slideContainer(0x80000000, {}), {}});
  presentation.masters = {{0x80000000, mainMasterContainer({}), {}}};
  const PptStreams streams = presentationStreams(presentation);
  CompoundFileBuilder builder;
  std::string file = builder.build({compoundStream(u"Current User", streams.currentUser),
                                    compoundStream(u"PowerPoint Document", streams.document),
                                    compoundStream(u"Pictures", streams.pictures)});
  file.replace(builder.entryOffset(0) + 80, sizeof kPresentationClass,
               reinterpret_cast<const char*>(&kPresentationClass), sizeof kPresentationClass);
  return file;
}

std::string jpegBytes() { return libraryEncode(std::string(8 * 6 * 3, '\x60'), 8, 6, TJPF_RGB); }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every path below `folder`, relative to it.
std::set<std::string> tree(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

// The class library over the test's modules, with the processor as the
// default set's manager hands it out; sources in `sources/` and the
// destination container `out/` of a private folder.
struct ProcessorWorld : StoreManagerWorld {
  ProcessorWorld()
      : StoreManagerWorld(tStorageSets{},
                          {POSIX_FILE_STORE_MODULE, JPEG_IMPORT_MODULE, PIXEL_RECAST_MODULE, PPT_STORE_MODULE}),
        root(folder.resolvedRoot()),
        env(defaultEnv()),
        module(moduleOf(env, CLSID_PowerPointProcessor)) {
    fs::create_directories(root + "/sources");
    fs::create_directories(root + "/out");
  }

  std::string source(const std::string& name, const std::string& bytes) const {
    const std::string path = root + "/sources/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string out(const std::string& name = "") const { return root + "/out" + (name.empty() ? "" : "/" + name); }
  CInterfacePtr<IAssetAccess> access(const std::string& path) const {
    return StoreManagerWorld::access(env->assetStoreMgr, path);
  }
  template <class T>
  CInterfacePtr<T> as(const _GUID& iid) const {
    CInterfacePtr<T> part;
    if (module) module->QueryInterface(iid, reinterpret_cast<void**>(&part));
    return part;
  }
  // One asset through IAssetProcessor with a 'Parm' pack of `text`.
  tResultCode process(const std::string& path, const std::string& text, IAssetAccess** result) const {
    CInterfacePtr<IAssetProcessor> processor = as<IAssetProcessor>(IID_IAssetProcessor);
    int done = 0;
    return processor->processAsset(access(path), nullptr, parameters(text), 0, access(out()), 0, &done, result);
  }
  static CInterfacePtr<IPackSDK> parameters(const std::string& text) {
    CInterfacePtr<IPack> pack;
    CInterfacePtr<IPackSDK> sdk;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
    EXPECT_EQ(kcomSuccess, pack->putString("Parm"_4cc, CXString(text.c_str())));
    EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
    return sdk;
  }

  const std::string root;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<IPlugInModule> module;
};

void inProcessorWorld(const std::function<void(ProcessorWorld&)>& body) {
  inChildProcess([&] {
    setenv("VELMORA_OFFICE_SERVICE", "off", 1);
    ProcessorWorld world;
    ASSERT_TRUE(world.env && world.env->assetStoreMgr && world.module);
    body(world);
  });
}

std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  EXPECT_EQ(kcomSuccess, asset->getNameInContainer(&units));
  const std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  return name;
}

// The runs of one source into an empty container, without an
// application: what succeeds, the error of what fails, and what the
// container holds afterwards.
TEST(PowerPointProcessor, SingleAssetRuns) {
  inProcessorWorld([](ProcessorWorld& world) {
    const struct {
      const char* name;
      std::string bytes;
      const char* parameters;
      bool succeeds;
      unsigned error;
    } cases[] = {
        {"Talk.ppt", presentationBytes(), "FileName=Deck PPT", true, 0},
        {"Talk.ppt", presentationBytes(), "FileName=Deck", false, 38},
        {"Talk.ppt", presentationBytes(), "FileName=Deck PPT FirstPage", false, 0},
        {"picture.jpg", jpegBytes(), "FileName=Deck", false, 0},
        {"picture.jpg", jpegBytes(), "FileName=Deck InsMode=1", false, 0},
        {"picture.jpg", jpegBytes(), "FileName=Deck InsMode=2 MediaDir=../escape", false, 51012},
        {"picture.jpg", jpegBytes(), "FileName=Deck InsMode=2 MediaDir=\"a/b\"", false, 51012},
        {"picture.jpg", jpegBytes(), "FileName=.. InsMode=2 MDirAndName", false, 51012},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.parameters);
      fs::remove_all(world.out());
      fs::create_directories(world.out());
      const std::string source = world.source(c.name, c.bytes);
      uerResetError();
      CInterfacePtr<IAssetAccess> result;
      const tResultCode outcome = world.process(source, c.parameters, &result);
      EXPECT_EQ(c.succeeds ? kcomSuccess : kcomFailure, outcome);
      if (c.error) {
        EXPECT_EQ(c.error, takeError());
      }
      EXPECT_EQ(c.bytes, fileBytes(source)) << "the source stays as it was";
      if (c.succeeds) {
        ASSERT_TRUE(result);
        EXPECT_EQ("Deck.ppt", nameOf(result));
        EXPECT_EQ(std::set<std::string>{"Deck.ppt"}, tree(world.out()));
        EXPECT_EQ(c.bytes, fileBytes(world.out("Deck.ppt")));
      } else {
        EXPECT_FALSE(result);
        EXPECT_EQ(std::set<std::string>{}, tree(world.out()));
        EXPECT_FALSE(fs::exists(world.root + "/escape"));
      }
    }
  });
}

// Pictures into a presentation that is there already: each route makes
// its picture where the insert mode says, fails at the image slide with
// error 37 and removes what it made, never the source.
TEST(PowerPointProcessor, PictureRoutesIntoAnExistingPresentation) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string deck = presentationBytes();
    const std::string picture = world.source("picture.jpg", jpegBytes());
    // The last two run the converter: as a processor with its own pack,
    // and from the source's preview for a converter text. The JPEG filter's
    // preview is no colour-managed pixmap, which the converter's writer
    // takes: that route makes no picture (error 36).
    const struct {
      const char* parameters;
      unsigned error;
    } cases[] = {
        {"FileName=Deck", 37},
        {"FileName=Deck InsMode=1", 37},
        {"FileName=Deck InsMode=2 MediaDir=media", 37},
        {"FileName=Deck InsMode=2 MediaDir=media MDirAndName", 37},
        {"FileName=Deck InsMode=1 ImgPreProc", 37},
        {"FileName=Deck InsMode=1 PixConv={Format=PNG}", 36},
    };
    for (const auto& c : cases) {
      const char* const parameters = c.parameters;
      SCOPED_TRACE(parameters);
      fs::remove_all(world.out());
      fs::create_directories(world.out());
      std::ofstream(world.out("Deck.ppt"), std::ios::binary) << deck;
      uerResetError();
      CInterfacePtr<IAssetAccess> result;
      CInterfacePtr<IPackSDK> pack = ProcessorWorld::parameters(parameters);
      CInterfacePtr<IPack> converter, readable;
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&converter));
      ASSERT_EQ(kcomSuccess, converter->putString("Parm"_4cc, CXString("Format=PNG")));
      ASSERT_EQ(kcomSuccess, pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&readable)));
      ASSERT_EQ(kcomSuccess, readable->putPack("PixC"_4cc, converter));
      int done = 0;
      EXPECT_EQ(kcomFailure, world.as<IAssetProcessor>(IID_IAssetProcessor)
                                 ->processAsset(world.access(picture), nullptr, pack, 0, world.access(world.out()), 0,
                                                &done, &result));
      EXPECT_EQ(c.error, takeError());
      EXPECT_EQ(std::set<std::string>{"Deck.ppt"}, tree(world.out()));
      EXPECT_EQ(deck, fileBytes(world.out("Deck.ppt")));
      EXPECT_TRUE(fs::exists(picture));
    }
  });
}

// A file of the destination's name that is no presentation is left alone.
TEST(PowerPointProcessor, AFileOfTheNameThatIsNoPresentationIsNotReused) {
  inProcessorWorld([](ProcessorWorld& world) {
    std::ofstream(world.out("Deck.ppt"), std::ios::binary) << "notes, not slides";
    const std::string source = world.source("Talk.ppt", presentationBytes());
    CInterfacePtr<IAssetAccess> result;
    ASSERT_EQ(kcomSuccess, world.process(source, "FileName=Deck PPT", &result));
    EXPECT_EQ("notes, not slides", fileBytes(world.out("Deck.ppt")));
    ASSERT_TRUE(result);
    EXPECT_NE("Deck.ppt", nameOf(result));
  });
}

// A collection: the count goes to the progress and every asset is one
// step; the first presentation creates the destination, the second finds
// it and needs the application to copy its slides.
TEST(PowerPointProcessor, CollectionsAndTheirProgress) {
  inProcessorWorld([](ProcessorWorld& world) {
    CInterfacePtr<IAssetPackaging> packer = world.as<IAssetPackaging>(IID_IAssetPackaging);
    ASSERT_TRUE(packer);
    CInterfacePtr<IAssetAccessCollection2> empty, two;
    ASSERT_EQ(1, CAssetCollection2::newObject(&empty));
    ASSERT_EQ(1, CAssetCollection2::newObject(&two));
    const std::string first = world.source("First.ppt", presentationBytes());
    ASSERT_EQ(kcomSuccess, two->append(world.access(first)));
    ASSERT_EQ(kcomSuccess, two->append(world.access(world.source("Second.ppt", presentationBytes()))));

    StepProgress progress;
    CInterfacePtr<IAssetAccess> result;
    int flag = 7;
    EXPECT_EQ(kcomFailure, packer->packageAssets(empty, ProcessorWorld::parameters("FileName=Deck PPT"),
                                                 world.access(world.out()), 0, &progress, &flag, &result));
    EXPECT_EQ(0u, progress.maximum);
    EXPECT_EQ(std::set<std::string>{}, tree(world.out()));

    EXPECT_EQ(kcomFailure, packer->packageAssets(two, ProcessorWorld::parameters("FileName=Deck PPT"),
                                                 world.access(world.out()), 0, &progress, &flag, &result));
    EXPECT_EQ(2u, progress.maximum);
    EXPECT_EQ((std::vector<unsigned>{1, 1}), progress.steps);
    EXPECT_EQ(fileBytes(first), fileBytes(world.out("Deck.ppt"))) << "the first asset's file stays";

    fs::remove(world.out("Deck.ppt"));
    StepProgress failing;
    failing.failAfter = 0;
    EXPECT_EQ(kcomFailure, packer->packageAssets(two, ProcessorWorld::parameters("FileName=Deck PPT"),
                                                 world.access(world.out()), 0, &failing, &flag, &result));
    EXPECT_EQ(std::set<std::string>{}, tree(world.out()));
  });
}

// Names of the destination and the answers that need no run.
TEST(PowerPointProcessor, DestinationNamesAndOtherAnswers) {
  inProcessorWorld([](ProcessorWorld& world) {
    CInterfacePtr<IAssetConvert4> info = world.as<IAssetConvert4>(IID_IAssetConvert4);
    ASSERT_TRUE(info);
    const struct {
      const char* parameters;
      const char* name;
    } cases[] = {
        {"PPT", "_noname.ppt"},           {"FileName=Talk.pptx", "Talk.ppt"}, {"FileName=Talk", "Talk.ppt"},
        {"FileName=Talk.backup", "Talk.backup.ppt"}, {"FileName=a.b.c", "a.b.ppt"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.parameters);
      unsigned short* parameters = nullptr;
      ASSERT_EQ(1, CXString(c.parameters).getNewUString(&parameters));
      unsigned short *name = nullptr, *extension = nullptr, *type = nullptr, *creator = nullptr;
      ASSERT_EQ(kcomSuccess, info->getDestinationInfoByName(nullptr, parameters, &name, &extension, &type, &creator));
      EXPECT_EQ(c.name, CXString(name).getUTF8String());
      EXPECT_EQ("ppt", CXString(extension).getUTF8String());
      EXPECT_EQ("SLD8", CXString(type).getUTF8String());
      EXPECT_EQ("PPT3", CXString(creator).getUTF8String());
      for (unsigned short* text : {name, extension, type, creator}) uStringDispose(text);
      EXPECT_EQ(kcomFailure, info->getDestinationInfoByName(nullptr, parameters, &name, &extension, &type, nullptr));
      uStringDispose(parameters);
    }

    EXPECT_EQ(kcomNotImplemented, world.module->initialize(nullptr, nullptr));
    CInterfacePtr<IAssetConvert3> parameters = world.as<IAssetConvert3>(IID_IAssetConvert3);
    unsigned short* text = nullptr;
    EXPECT_EQ(kcomFailure, parameters->getParameters(&text));
    CInterfacePtr<IParametersDialog> dialog = world.as<IParametersDialog>(IID_IParametersDialog);
    int has = 1;
    EXPECT_EQ(kcomSuccess, dialog->hasParametersDialog(&has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(kcomFailure, dialog->showParametersDialog(nullptr, nullptr));
    CInterfacePtr<IAssetConvert2> convert = world.as<IAssetConvert2>(IID_IAssetConvert2);
    CInterfacePtr<IAssetAccess> result;
    const std::string source = world.source("Talk.ppt", presentationBytes());
    EXPECT_EQ(kcomFailure, convert->convertAssetInContainer(world.access(source), nullptr, nullptr,
                                                            world.access(world.out()), &result));
    EXPECT_EQ(std::set<std::string>{}, tree(world.out()));
  });
}

}  // namespace
