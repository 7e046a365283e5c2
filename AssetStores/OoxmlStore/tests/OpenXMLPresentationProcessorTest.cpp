// The presentation processor as the real asset-store manager of the built
// components hands it out from the built OoxmlStore plug-in, in child
// processes that start the class library over the POSIX file store and
// the built ZIP store. Sources and destinations are files of a private
// folder; presentations are the presentation builder's test layouts zipped
// by zip, JPEG pictures come from the base library's encoder. Every
// written presentation is checked as a package (kPackageCheckScript) and
// read again by our own presentation builder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CAssetAccessCollections.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IPlugInModule.h"
#include "OfficeOpenXMLAssetStore.h"
#include "OpenXMLPresentationLayout.h"
#include "OpenXMLPresentationProcessor.h"
#include "OpenXMLWorker.h"
#include "SolidJPEG.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "ZippedPackageLayout.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "session/SessionTestSupport.h"
#include "uStringUtils.h"

namespace {

namespace fs = std::filesystem;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> tree(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

CInterfacePtr<IPack> preferencesTree() {
  CInterfacePtr<IPack> sets, root;
  EXPECT_EQ(kcomSuccess, createPackInstance(&sets));
  EXPECT_EQ(kcomSuccess, sets->initList());
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&root));
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"), sets));
  return root;
}

std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (asset) asset->getNameInContainer(&units);
  const std::string name = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return name;
}

// The class library over the test's modules, sources in `sources/` and
// the destination container `out/` of a private folder.
struct ProcessorWorld {
  ProcessorWorld() : root(folder.resolvedRoot()) {
    library.localOptions.tree = preferencesTree();
    const osFileSpec components(VELMORACOMPONENTS_MODULE_PATH);
    EXPECT_EQ(1, comregRegisterModule(&components));
    EXPECT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
    EXPECT_EQ(1, comregRegister(&components, &CLSID_CAssetStoreMgr, nullptr, nullptr, 0, nullptr));
    for (const char* path : {POSIX_FILE_STORE_MODULE, ZIP_STORE_MODULE, OOXML_STORE_MODULE}) {
      const osFileSpec module(path);
      EXPECT_EQ(1, comregRegisterModule(&module)) << path;
    }
    EXPECT_EQ(1, xStringInit());
    EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
    if (session) {
      EXPECT_EQ(1, session->getDefaultDefaultAppEnv(&env)) << takeError();
    }
    if (env) {
      EXPECT_EQ(kcomSuccess, env->assetStoreMgr->getModule(CLSID_OpenXMLPresentationProcessor, &module))
          << takeError();
    }
    fs::create_directories(root + "/sources");
    fs::create_directories(root + "/out");
  }
  ~ProcessorWorld() {
    module = nullptr;
    env = nullptr;
    if (session) session->clearAllAppEnvs();
    session = nullptr;
    CVelmoraSession::releaseLocalVelmoraSession();
    xStringExit();
  }

  std::string source(const std::string& name, const std::string& bytes) const {
    const std::string path = root + "/sources/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string deck(const std::string& name, const PresentationOptions& options = PresentationOptions()) const {
    const std::string path = root + "/sources/" + name;
    EXPECT_TRUE(writeZippedLayout(presentationPackage(options), path));
    return path;
  }
  std::string out(const std::string& name = "") const { return root + "/out" + (name.empty() ? "" : "/" + name); }
  CInterfacePtr<IAssetAccess> access(const std::string& path) const {
    osFileSpec file(CXString(path.c_str()));
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(kcomSuccess, env->assetStoreMgr->createNativeFileAssetAccess(&file, &made)) << path << takeError();
    return made;
  }
  template <class T>
  CInterfacePtr<T> as(const _GUID& iid) const {
    CInterfacePtr<T> part;
    if (module) module->QueryInterface(iid, reinterpret_cast<void**>(&part));
    return part;
  }
  static CInterfacePtr<IPackSDK> parameters(const std::string& text) {
    CInterfacePtr<IPack> pack;
    CInterfacePtr<IPackSDK> sdk;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
    EXPECT_EQ(kcomSuccess, pack->putString("Parm"_4cc, CXString(text.c_str())));
    EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
    return sdk;
  }
  // One asset through IAssetProcessor with a 'Parm' pack of `text`.
  // Into `out/`, or into the container at `container`.
  tResultCode process(IAssetAccess* source, const std::string& text, IAssetAccess** result,
                      const std::string& container = "") const {
    const CInterfacePtr<IAssetProcessor> processor = as<IAssetProcessor>(IID_IAssetProcessor);
    int done = 0;
    return processor->processAsset(source, nullptr, parameters(text), 0, access(container.empty() ? out() : container),
                                   0, &done, result);
  }
  tResultCode process(const std::string& path, const std::string& text, IAssetAccess** result) const {
    return process(access(path), text, result);
  }
  // The slide pages the built page store lists in a presentation file.
  std::vector<CInterfacePtr<IAssetAccess>> slidesOf(const std::string& path) const {
    CInterfacePtr<IPlugInModule> store;
    EXPECT_EQ(kcomSuccess, env->assetStoreMgr->getModule(CLSID_OfficeOpenXMLPageAssetStore, &store));
    CInterfacePtr<IAssetStoreInAsset> pages;
    if (store) store->QueryInterface(IID_IAssetStoreInAsset, reinterpret_cast<void**>(&pages));
    CInterfacePtr<IAssetParser> parser;
    std::vector<CInterfacePtr<IAssetAccess>> found;
    if (!pages || pages->openAssetParser(access(path), &parser) != kcomSuccess) return found;
    for (;;) {
      CInterfacePtr<IAssetAccess> page;
      _GUID relation = {};
      if (parser->getNextRelatedAsset(&page, &relation) != kcomSuccess) break;
      found.push_back(page);
    }
    return found;
  }
  // The package check over a written presentation.
  bool sound(const std::string& path) const {
    const std::string script = root + "/check.py";
    std::ofstream(script) << kPackageCheckScript;
    const bool ok = std::system(("/usr/bin/python3 '" + script + "' '" + path + "' && unzip -tq '" + path +
                                 "' > /dev/null")
                                    .c_str()) == 0;
    fs::remove(script);
    return ok;
  }
  // Slides of a written presentation as our own builder reads it: the
  // count, and -1 when it does not open.
  int slideCount(const std::string& path) const {
    COpenXMLWorker worker;
    unsigned count = 0;
    return worker.init(access(path), CXString()) && worker.getNumberOfSlides(&count) ? int(count) : -1;
  }

  StartedLibrary library;
  TestFolder folder;
  const std::string root;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<IPlugInModule> module;
};

void inProcessorWorld(const std::function<void(ProcessorWorld&)>& body) {
  inChildProcess([&] {
    ProcessorWorld world;
    ASSERT_TRUE(world.env && world.env->assetStoreMgr && world.module);
    body(world);
  });
}

// Presentations, slide pages and pictures accumulate in one destination:
// each run reopens it, adds its slides and writes a sound package that
// our reader opens again.
TEST(OpenXMLPresentationProcessor, SourcesAccumulateInOneSoundDestination) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string deck = world.deck("talk.pptx");
    const std::string other = world.deck("other.pptx", PresentationOptions{3, false, false, true, "3"});
    const std::string picture = world.source("photo.jpg", solidJPEG(144, 72, 200, 40, 40));
    const auto slides = world.slidesOf(deck);
    ASSERT_EQ(5u, slides.size());
    const struct {
      const char* what;
      CInterfacePtr<IAssetAccess> source;
      const char* parameters;
      int slides;
    } steps[] = {
        {"a presentation into a new destination", world.access(deck), "FileName=Deck PPT", 5},
        {"its second slide again", slides[1], "FileName=Deck", 6},
        {"another presentation's first slide", world.access(other), "FileName=Deck PPT FirstPage", 7},
        {"a picture", world.access(picture), "FileName=Deck", 8},
        {"a presentation without PPT adds nothing", world.access(other), "FileName=Deck", 8},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      CInterfacePtr<IAssetAccess> result;
      ASSERT_EQ(kcomSuccess, world.process(step.source, step.parameters, &result)) << takeError();
      EXPECT_EQ("Deck.pptx", nameOf(result));
      EXPECT_EQ(std::set<std::string>{"Deck.pptx"}, tree(world.out()));
      EXPECT_TRUE(world.sound(world.out("Deck.pptx")));
      EXPECT_EQ(step.slides, world.slideCount(world.out("Deck.pptx")));
    }
    EXPECT_EQ(solidJPEG(144, 72, 200, 40, 40), fileBytes(picture)) << "the source stays as it was";
  });
}

// A new destination without sources of its own holds the built-in empty
// presentation: a package our reader opens, without slides, one master.
TEST(OpenXMLPresentationProcessor, NamesAndTheEmptyDestination) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string other = world.deck("other.pptx", PresentationOptions{2, false, false, true, "2"});
    const struct {
      const char* parameters;
      const char* name;
    } cases[] = {
        {"", "From Velmora.pptx"},
        {"FileName=Report.old", "Report.pptx"},
        {"FileName=Quarterly.final.report", "Quarterly.final.report.pptx"},
        {"FileName=Deck PPSX", "Deck.ppsx"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.parameters);
      fs::remove_all(world.out());
      fs::create_directories(world.out());
      CInterfacePtr<IAssetAccess> result;
      ASSERT_EQ(kcomSuccess, world.process(other, c.parameters, &result)) << takeError();
      EXPECT_EQ(c.name, nameOf(result));
      EXPECT_TRUE(world.sound(world.out(c.name)));
      EXPECT_EQ(0, world.slideCount(world.out(c.name)));
    }
  });
}

// Bad sources and destinations fail clearly and leave the folder as it
// was: no new file, an existing destination byte for byte unchanged.
TEST(OpenXMLPresentationProcessor, FailuresLeaveTheDestinationAsItWas) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string deck = world.deck("talk.pptx");
    const std::string text = world.source("notes.txt", "not a picture and not a presentation");
    const std::string broken = world.source("broken.pptx", "PK\x03\x04 but nothing of a package");
    CInterfacePtr<IAssetAccess> result;
    ASSERT_EQ(kcomSuccess, world.process(deck, "FileName=Deck PPT", &result)) << takeError();
    const std::string before = fileBytes(world.out("Deck.pptx"));
    const struct {
      const char* what;
      std::string source;
      const char* parameters;
      tResultCode expected;
    } cases[] = {
        {"a file that is neither picture nor presentation", text, "FileName=Deck", kcomNotImplemented},
        {"a broken package", broken, "FileName=Deck PPT", kcomNotImplemented},
        {"a master that does not open", deck, "FileName=Deck PPT Layout=16 SldMaster=/nowhere/x.pptx",
         tResultCode(0x80000008)},
        {"a picture master that does not open", world.source("p.jpg", solidJPEG(8, 8, 1, 2, 3)),
         "FileName=Deck Layout=1 ImgMaster=/nowhere/x.pptx", tResultCode(0x80000008)},
        {"ZIP output, not offered yet", deck, "FileName=Deck PPT InsMode=1 RelPaths ZIP", kcomNotImplemented},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.expected, world.process(c.source, c.parameters, &result));
      EXPECT_FALSE(result);
      EXPECT_EQ(std::set<std::string>{"Deck.pptx"}, tree(world.out()));
      EXPECT_EQ(before, fileBytes(world.out("Deck.pptx")));
    }
    // A container that cannot take a destination (a plain file) gets none,
    // and the file stays as it was.
    const std::string plain = world.source("plain", "a file, not a folder");
    EXPECT_EQ(tResultCode(0x80000008), world.process(world.access(deck), "FileName=Deck PPT", &result, plain));
    EXPECT_FALSE(result);
    EXPECT_EQ("a file, not a folder", fileBytes(plain));
  });
}

}  // namespace
