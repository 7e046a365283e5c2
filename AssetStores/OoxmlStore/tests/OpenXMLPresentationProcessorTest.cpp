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
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CAssetAccessCollections.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IParametersDialog.h"
#include "IProgressSDK.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IPlugInModule.h"
#include "OfficeOpenXMLAssetStore.h"
#include "OpenXMLPresentationLayout.h"
#include "OpenXMLPresentationProcessor.h"
#include "OpenXMLWorker.h"
#include "SolidJPEG.h"
#include "StepProgress.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "OpenXMLZipEntries.h"
#include "ZipUtils.h"
#include "ZippedPackageLayout.h"
#include "session/StoreManagerWorld.h"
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

// A PNG of 3 x 2 red pixels.
const std::string kRedPNG(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02"
    "\x00\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x41\x0c\x70"
    "\x16\x00\x41\xd2\x05\xfb\x87\xf0\xb9\x48\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73);

std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (asset) asset->getNameInContainer(&units);
  const std::string name = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return name;
}

// The class library over the test's modules, with the processor as the
// default set's manager hands it out; sources in `sources/` and the
// destination container `out/` of a private folder.
struct ProcessorWorld : StoreManagerWorld {
  ProcessorWorld()
      : StoreManagerWorld(tStorageSets{}, {POSIX_FILE_STORE_MODULE, ZIP_STORE_MODULE, OOXML_STORE_MODULE,
                                           JPEG_IMPORT_MODULE, PIXEL_RECAST_MODULE}),
        root(folder.resolvedRoot()),
        env(defaultEnv()),
        module(moduleOf(env, CLSID_OpenXMLPresentationProcessor)) {
    fs::create_directories(root + "/sources");
    fs::create_directories(root + "/out");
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
    return StoreManagerWorld::access(env->assetStoreMgr, path);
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
  // A Python assertion over the ZipFile `z` of a written package, with
  // `masters`, the number of slide masters it lists.
  bool holds(const std::string& path, const std::string& assertions) const {
    const std::string script = root + "/holds.py";
    std::ofstream(script) << "import zipfile, xml.etree.ElementTree as ET\nz = zipfile.ZipFile('" + path +
                                 "')\nP = '{http://schemas.openxmlformats.org/presentationml/2006/main}'\n"
                                 "masters = len(list(ET.fromstring(z.read('ppt/presentation.xml')).iter(P + "
                                 "'sldMasterId')))\n" +
                                 assertions;
    const bool ok = std::system(("/usr/bin/python3 '" + script + "'").c_str()) == 0;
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

  const std::string root;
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
        {"a file that is neither picture nor presentation", text, "FileName=Deck", tResultCode(0x80000008)},
        {"a broken package", broken, "FileName=Deck PPT", tResultCode(0x80000008)},
        {"a master that does not open", deck, "FileName=Deck PPT Layout=16 SldMaster=/nowhere/x.pptx",
         tResultCode(0x80000008)},
        {"a picture master that does not open", world.source("p.jpg", solidJPEG(8, 8, 1, 2, 3)),
         "FileName=Deck Layout=1 ImgMaster=/nowhere/x.pptx", tResultCode(0x80000008)},
        {"a linked file that is no picture leaves no copy", text, "FileName=Deck InsMode=1 RelPaths",
         tResultCode(0x80000008)},
        {"nor a media folder", text, "FileName=Deck InsMode=2 MediaDir=media RelPaths", tResultCode(0x80000008)},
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

// Masters and layouts the parameters choose: copied slides on the first
// master of SldMaster or on the layout of the last slide, a picture on the
// first master of ImgMaster; PNG pictures are used as they are.
TEST(OpenXMLPresentationProcessor, MastersAndLayoutsTheParametersChoose) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string deck = world.deck("talk.pptx");
    PackageLayout otherLayout = presentationPackage(PresentationOptions{2, false, false, true, "2"});
    std::string& master = otherLayout.members["ppt/slideMasters/slideMaster1.xml"];
    master.replace(master.find("<p:cSld/>"), 9, "<p:cSld name=\"Other\"/>");
    const std::string other = world.root + "/sources/other.pptx";
    ASSERT_TRUE(writeZippedLayout(otherLayout, other));
    const std::string picture = world.source("red.png", kRedPNG);
    const struct {
      const char* what;
      std::string source;
      std::string parameters;
      int slides;
      const char* assertions;
    } steps[] = {
        {"a presentation", deck, "FileName=Deck PPT", 5, "assert masters == 2, masters\n"},
        {"slides on the last slide's layout", other, "FileName=Deck PPT Layout=8", 7,
         "assert masters == 2, masters\n"},
        {"slides on another master", deck, "FileName=Deck PPT FirstPage Layout=16 SldMaster=\"" + other + "\"", 8,
         "assert masters == 3, masters\n"},
        {"the same master again", deck, "FileName=Deck PPT FirstPage Layout=16 SldMaster=\"" + other + "\"", 9,
         "assert masters == 3, masters\n"},
        {"a PNG picture on the first master of ImgMaster", picture,
         "FileName=Deck Layout=1 ImgMaster=\"" + other + "\"", 10,
         "assert masters == 3, masters\n"
         "assert [n for n in z.namelist() if n.startswith('ppt/media/image')] == ['ppt/media/image1.png']\n"
         "assert 'Extension=\"png\" ContentType=\"image/png\"' in z.read('[Content_Types].xml').decode()\n"},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      CInterfacePtr<IAssetAccess> result;
      ASSERT_EQ(kcomSuccess, world.process(step.source, step.parameters, &result)) << takeError();
      EXPECT_TRUE(world.sound(world.out("Deck.pptx")));
      EXPECT_EQ(step.slides, world.slideCount(world.out("Deck.pptx")));
      EXPECT_TRUE(world.holds(world.out("Deck.pptx"), step.assertions));
    }
  });
}

// A presentation of two slides that each link three files: "a b.jpg" of
// the sources folder by file URL, "pics/c.jpg" by a path relative to the
// presentation, and a file that is missing.
std::string linkingDeck(const ProcessorWorld& world) {
  const std::string absolute = world.source("a b.jpg", "picture a");
  fs::create_directories(world.root + "/sources/pics");
  world.source("pics/c.jpg", "picture c");
  PackageLayout layout = presentationPackage(PresentationOptions{2, false, false, true, "2"});
  std::string url = "file://" + absolute;
  url.replace(url.find(" "), 1, "%20");
  for (const int k : {1, 2}) {
    std::string& relations = layout.members["ppt/slides/_rels/slide" + std::to_string(k) + ".xml.rels"];
    relations.insert(relations.find("</Relationships>"),
                     relationship("rIdL", "image", url, true) + relationship("rIdM", "image", "pics/c.jpg", true) +
                         relationship("rIdN", "image", "pics/missing.jpg", true));
    layout.members["ppt/slides/slide" + std::to_string(k) + ".xml"] =
        xmlPart("<p:sld " + std::string(kPresentationNamespaces) +
                "><p:cSld/><a:blip r:link=\"rIdL\"/><a:blip r:link=\"rIdM\"/><a:blip r:link=\"rIdN\"/></p:sld>");
  }
  const std::string deck = world.root + "/sources/linking.pptx";
  EXPECT_TRUE(writeZippedLayout(layout, deck));
  return deck;
}

// Files that slides link are embedded: those of a presentation copied
// whole and of copied slides from the source's folder (relative links) or
// wherever a file URL points, those of the destination itself when a
// picture is added; a link whose file is missing stays a link.
TEST(OpenXMLPresentationProcessor, LinkedFilesAreEmbedded) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string deck = linkingDeck(world);
    const std::string absolute = world.root + "/sources/a b.jpg";
    const auto slides = world.slidesOf(deck);
    ASSERT_EQ(2u, slides.size());
    const std::string embedded =
        "def check(k):\n"
        "    rels = {e.get('Id'): e for e in ET.fromstring(z.read('ppt/slides/_rels/slide%d.xml.rels' % k))}\n"
        "    for id, data in (('rIdL', b'picture a'), ('rIdM', b'picture c')):\n"
        "        assert rels[id].get('TargetMode') is None, rels[id].attrib\n"
        "        assert z.read('ppt/' + rels[id].get('Target')[3:]) == data, rels[id].attrib\n"
        "    assert rels['rIdN'].get('TargetMode') == 'External', rels['rIdN'].attrib\n"
        "    text = z.read('ppt/slides/slide%d.xml' % k).decode()\n"
        "    assert text.count(':embed=') == 2 and text.count(':link=') == 1, text\n";
    const struct {
      const char* what;
      CInterfacePtr<IAssetAccess> source;
      const char* parameters;
      const char* assertions;
    } steps[] = {
        {"a presentation into a new destination", world.access(deck), "FileName=Deck PPT",
         "check(1)\ncheck(2)\n"},
        {"a slide into it", slides[1], "FileName=Deck", "check(3)\n"},
        {"a picture into it", world.access(world.source("p.jpg", solidJPEG(8, 8, 9, 9, 9))), "FileName=Deck",
         "check(1)\ncheck(3)\nassert 'ppt/slides/slide4.xml' in z.namelist()\n"},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      CInterfacePtr<IAssetAccess> result;
      ASSERT_EQ(kcomSuccess, world.process(step.source, step.parameters, &result)) << takeError();
      EXPECT_TRUE(world.sound(world.out("Deck.pptx")));
      EXPECT_TRUE(world.holds(world.out("Deck.pptx"), embedded + step.assertions));
    }
    EXPECT_EQ("picture a", fileBytes(absolute)) << "the linked file stays";
  });
}

// Pictures through the pixel converter: as a processor with its own pack
// (here asking for PNG, which the slide then holds as PNG), or from the
// source's preview, which the JPEG filter gives in no colour-managed form
// the converter's writer takes: no picture (error 17), the destination as
// it was.
TEST(OpenXMLPresentationProcessor, PicturesThroughThePixelConverter) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string picture = world.source("photo.jpg", solidJPEG(144, 72, 200, 40, 40));
    CInterfacePtr<IAssetAccess> result;
    ASSERT_EQ(kcomSuccess, world.process(world.deck("talk.pptx"), "FileName=Deck PPT", &result)) << takeError();
    const auto withConverterPack = [](const char* text) {
      CInterfacePtr<IPackSDK> pack = ProcessorWorld::parameters(text);
      CInterfacePtr<IPack> converter, readable;
      EXPECT_EQ(kcomSuccess, createRecPackInstance(&converter));
      EXPECT_EQ(kcomSuccess, converter->putString("Parm"_4cc, CXString("Format=PNG")));
      EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&readable)));
      EXPECT_EQ(kcomSuccess, readable->putPack("PixC"_4cc, converter));
      return pack;
    };
    const CInterfacePtr<IAssetProcessor> processor = world.as<IAssetProcessor>(IID_IAssetProcessor);
    int done = 0;
    ASSERT_EQ(kcomSuccess, processor->processAsset(world.access(picture), nullptr,
                                                   withConverterPack("FileName=Deck ImgPreProc"), 0,
                                                   world.access(world.out()), 0, &done, &result))
        << takeError();
    EXPECT_EQ(6, world.slideCount(world.out("Deck.pptx")));
    EXPECT_TRUE(world.sound(world.out("Deck.pptx")));
    EXPECT_TRUE(world.holds(world.out("Deck.pptx"),
                            "media = [n for n in z.namelist() if n.startswith('ppt/media/image')]\n"
                            "assert media == ['ppt/media/image1.png'], media\n"
                            "assert z.read(media[0])[:8] == b'\\x89PNG\\r\\n\\x1a\\n'\n"));
    EXPECT_EQ(std::set<std::string>{"Deck.pptx"}, tree(world.out())) << "the made picture is gone";

    const std::string before = fileBytes(world.out("Deck.pptx"));
    uerResetError();
    EXPECT_EQ(tResultCode(0x80000008), processor->processAsset(world.access(picture), nullptr,
                                                               withConverterPack("FileName=Deck PixConv={Format=PNG}"),
                                                               0, world.access(world.out()), 0, &done, &result));
    EXPECT_EQ(17u, takeError());
    EXPECT_EQ(before, fileBytes(world.out("Deck.pptx")));
    EXPECT_EQ(solidJPEG(144, 72, 200, 40, 40), fileBytes(picture));
  });
}

// A file of the destination's name that is no presentation is left alone.
TEST(OpenXMLPresentationProcessor, AFileOfTheNameThatIsNoPresentationIsNotReused) {
  inProcessorWorld([](ProcessorWorld& world) {
    std::ofstream(world.out("Deck.pptx"), std::ios::binary) << "notes, not slides";
    CInterfacePtr<IAssetAccess> result;
    ASSERT_EQ(kcomSuccess, world.process(world.deck("talk.pptx"), "FileName=Deck PPT", &result)) << takeError();
    EXPECT_EQ("notes, not slides", fileBytes(world.out("Deck.pptx")));
    ASSERT_TRUE(result);
    EXPECT_NE("Deck.pptx", nameOf(result));
    EXPECT_EQ(5, world.slideCount(world.out(nameOf(result))));
  });
}

// A collection: the count goes to the progress and every asset is one
// step into one destination; a cancel stops after the asset before it.
TEST(OpenXMLPresentationProcessor, CollectionsAndTheirProgress) {
  inProcessorWorld([](ProcessorWorld& world) {
    const CInterfacePtr<IAssetPackaging> packer = world.as<IAssetPackaging>(IID_IAssetPackaging);
    ASSERT_TRUE(packer);
    CInterfacePtr<IAssetAccessCollection2> empty, two;
    ASSERT_EQ(1, CAssetCollection2::newObject(&empty));
    ASSERT_EQ(1, CAssetCollection2::newObject(&two));
    ASSERT_EQ(kcomSuccess, two->append(world.access(world.deck("first.pptx"))));
    ASSERT_EQ(kcomSuccess, two->append(world.access(world.deck("second.pptx", PresentationOptions{3}))));
    const auto run = [&](IAssetAccessCollection2* assets, StepProgress* progress, IAssetAccess** result) {
      int done = 7;
      return packer->packageAssets(assets, ProcessorWorld::parameters("FileName=Deck PPT"), world.access(world.out()),
                                   0, progress, &done, result);
    };
    StepProgress progress;
    CInterfacePtr<IAssetAccess> result;
    EXPECT_EQ(tResultCode(0x80000008), run(empty, &progress, &result));
    EXPECT_EQ(0u, progress.maximum);
    EXPECT_EQ(std::set<std::string>{}, tree(world.out()));

    ASSERT_EQ(kcomSuccess, run(two, &progress, &result)) << takeError();
    EXPECT_EQ(2u, progress.maximum);
    EXPECT_EQ((std::vector<unsigned>{1, 1}), progress.steps);
    EXPECT_EQ("Deck.pptx", nameOf(result));
    EXPECT_EQ(8, world.slideCount(world.out("Deck.pptx")));
    EXPECT_TRUE(world.sound(world.out("Deck.pptx")));

    fs::remove(world.out("Deck.pptx"));
    StepProgress cancelAtOnce;
    cancelAtOnce.failAfter = 0;
    EXPECT_EQ(tResultCode(0x80000008), run(two, &cancelAtOnce, &result));
    EXPECT_EQ(std::set<std::string>{}, tree(world.out()));
    StepProgress cancelSecond;
    cancelSecond.failAfter = 1;
    EXPECT_EQ(tResultCode(0x80000008), run(two, &cancelSecond, &result));
    EXPECT_EQ(5, world.slideCount(world.out("Deck.pptx"))) << "what was written stays";
  });
}

// Names of the destination and the answers that need no run.
TEST(OpenXMLPresentationProcessor, DestinationNamesAndOtherAnswers) {
  inProcessorWorld([](ProcessorWorld& world) {
    const CInterfacePtr<IAssetConvert4> info = world.as<IAssetConvert4>(IID_IAssetConvert4);
    ASSERT_TRUE(info);
    const struct {
      const char* assetName;
      const char* parameters;
      const char* name;
      const char* extension;
    } cases[] = {
        {"Talk.ppsx", "", "Talk.ppsx", "ppsx"},
        {"Talk.PPSX", "", "Talk.pptx", "pptx"},
        {"Talk.zip", "", "Talk.zip", "zip"},
        {"Deck", "", "Deck.pptx", "pptx"},
        {"x.jpg", "FileName=Deck PPSX", "Deck.ppsx", "ppsx"},
        {"x.jpg", "FileName=Deck ZIP RelPaths InsMode=1", "Deck.zip", "zip"},
        {"x.jpg", "FileName=Deck ZIP", "Deck.pptx", "pptx"},
        {"x.jpg", "PPT", "From Velmora.pptx", "pptx"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.assetName) + " " + c.parameters);
      unsigned short *assetName = nullptr, *parameters = nullptr;
      ASSERT_EQ(1, CXString(c.assetName).getNewUString(&assetName));
      if (*c.parameters) {
        ASSERT_EQ(1, CXString(c.parameters).getNewUString(&parameters));
      }
      unsigned short *name = nullptr, *extension = nullptr, *type = nullptr, *creator = nullptr;
      ASSERT_EQ(kcomSuccess, info->getDestinationInfoByName(assetName, parameters, &name, &extension, &type, &creator));
      EXPECT_EQ(c.name, CXString(name).getUTF8String());
      EXPECT_EQ(c.extension, CXString(extension).getUTF8String());
      EXPECT_EQ("", CXString(type).getUTF8String());
      EXPECT_EQ("", CXString(creator).getUTF8String());
      for (unsigned short* text : {name, extension, type, creator}) uStringDispose(text);
      EXPECT_EQ(tResultCode(0x80000008),
                info->getDestinationInfoByName(assetName, parameters, &name, &extension, &type, nullptr));
      uStringDispose(assetName);
      uStringDispose(parameters);
    }
    unsigned short *name = nullptr, *extension = nullptr, *type = nullptr, *creator = nullptr;
    ASSERT_EQ(kcomSuccess, info->getDestinationInfo(world.access(world.deck("Quarterly.final.report")), nullptr,
                                                    &name, &extension, &type, &creator));
    EXPECT_EQ("Quarterly.final.report.pptx", CXString(name).getUTF8String());
    for (unsigned short* text : {name, extension, type, creator}) uStringDispose(text);

    EXPECT_EQ(tResultCode(0x80000008), world.module->initialize(nullptr, nullptr));
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, world.module->getUIName(0, &text));
    EXPECT_EQ("Office Open XML Presentation Processor", CXString(text).getUTF8String());
    uStringDispose(text);
    text = nullptr;
    EXPECT_EQ(tResultCode(0x80000008), world.as<IAssetConvert3>(IID_IAssetConvert3)->getParameters(&text));
    const CInterfacePtr<IParametersDialog> dialog = world.as<IParametersDialog>(IID_IParametersDialog);
    int has = 1;
    EXPECT_EQ(kcomSuccess, dialog->hasParametersDialog(&has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(tResultCode(0x80000008), dialog->showParametersDialog(nullptr, nullptr));
    int needs = 0;
    EXPECT_EQ(kcomSuccess, world.as<IAssetProcessor>(IID_IAssetProcessor)->needsAssetAccess(&needs));
    EXPECT_EQ(1, needs);
  });
}

// In the container: the parameter string is required, and a presentation
// given without PPT is refused (error 19) rather than passed over.
TEST(OpenXMLPresentationProcessor, InContainerRuns) {
  inProcessorWorld([](ProcessorWorld& world) {
    const CInterfacePtr<IAssetConvert2> convert = world.as<IAssetConvert2>(IID_IAssetConvert2);
    const std::string deck = world.deck("talk.pptx");
    const auto run = [&](const char* text, IAssetAccess** result) {
      unsigned short* parameters = nullptr;
      if (text) {
        EXPECT_EQ(1, CXString(text).getNewUString(&parameters));
      }
      const tResultCode outcome =
          convert->convertAssetInContainer(world.access(deck), nullptr, parameters, world.access(world.out()), result);
      uStringDispose(parameters);
      return outcome;
    };
    CInterfacePtr<IAssetAccess> result;
    EXPECT_EQ(tResultCode(0x80000008), run(nullptr, &result));
    EXPECT_EQ(tResultCode(0x80000008), run("", &result));
    EXPECT_EQ(tResultCode(0x80000008), run("FileName=Deck InsMode=x PPT", &result));
    uerResetError();
    EXPECT_EQ(tResultCode(0x80000008), run("FileName=Deck", &result));
    EXPECT_EQ(19u, takeError());
    EXPECT_EQ(std::set<std::string>{}, tree(world.out()));
    ASSERT_EQ(kcomSuccess, run("FileName=Deck PPT", &result)) << takeError();
    EXPECT_EQ(5, world.slideCount(world.out("Deck.pptx")));
  });
}

// The names of the further assets a result lists, in order; none when the
// result is the destination alone.
std::vector<std::string> furtherAssets(IAssetAccess* result) {
  std::vector<std::string> names;
  CInterfacePtr<IAssetAccessCollection> listed;
  if (!result || result->QueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&listed)) != kcomSuccess) {
    return names;
  }
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, listed->getCount(&count));
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IAssetAccess> asset;
    EXPECT_EQ(kcomSuccess, listed->get(i, &asset));
    names.push_back(nameOf(asset));
  }
  return names;
}

// Python over the package `z`: every external image link of slide k
// begins with `prefix` and leads, from the folder `base` (or as a file
// URL), to a file of the bytes given per relationship id; the slide still
// links them.
constexpr char kLinksLead[] = R"PY(
import os, urllib.parse
def leads(k, base, prefix, expected):
    rels = {e.get('Id'): e for e in ET.fromstring(z.read('ppt/slides/_rels/slide%d.xml.rels' % k))}
    for id, data in expected.items():
        r = rels[id]
        t = r.get('Target')
        assert r.get('TargetMode') == 'External' and t.startswith(prefix), (k, r.attrib)
        path = urllib.parse.unquote(t[7:] if t.startswith('file://') else os.path.join(base, t))
        assert open(path, 'rb').read() == data, (k, t)
    text = z.read('ppt/slides/slide%d.xml' % k).decode()
    assert ':embed=' not in text and ':link=' in text, text
    assert not [n for n in z.namelist() if n.startswith('ppt/media/image')], z.namelist()
)PY";

// Linked pictures are copied beside the destination, into its container
// or the media folder, named without blanks when linked by relative path;
// the links are file URLs or paths relative to the presentation, and the
// result lists what the run made beside it.
TEST(OpenXMLPresentationProcessor, LinkedPicturesAreCopiedBesideTheDestination) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string bytes = solidJPEG(144, 72, 20, 200, 40);
    const std::string picture = world.source("my photo.jpg", bytes);
    const std::string out = world.out();
    const struct {
      const char* parameters;
      std::set<std::string> tree;
      std::string target;
      std::vector<std::string> further;
    } cases[] = {
        {"FileName=Deck InsMode=1", {"Deck.pptx", "my photo.jpg"}, "file://" + out + "/my%20photo.jpg", {}},
        {"FileName=Deck InsMode=1 RelPaths", {"Deck.pptx", "my_photo.jpg"}, "my_photo.jpg", {"my_photo.jpg"}},
        {"FileName=Deck InsMode=2 MediaDir=media RelPaths",
         {"Deck.pptx", "media", "media/my_photo.jpg"},
         "media/my_photo.jpg",
         {"media"}},
        {"FileName=Deck InsMode=1 UseMD MediaDir=m_ MDirAndName RelPaths",
         {"Deck.pptx", "m_Deck", "m_Deck/my_photo.jpg"},
         "m_Deck/my_photo.jpg",
         {"m_Deck"}},
        // ZIP without RelPaths is no ZIP output.
        {"FileName=Deck InsMode=1 ZIP", {"Deck.pptx", "my photo.jpg"}, "file://" + out + "/my%20photo.jpg", {}},
        {"FileName=Deck InsMode=2 MediaDir=media", {"Deck.pptx", "media", "media/my photo.jpg"},
         "file://" + out + "/media/my%20photo.jpg", {}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.parameters);
      fs::remove_all(out);
      fs::create_directories(out);
      CInterfacePtr<IAssetAccess> result;
      ASSERT_EQ(kcomSuccess, world.process(picture, c.parameters, &result)) << takeError();
      EXPECT_EQ("Deck.pptx", nameOf(result));
      EXPECT_EQ(c.tree, tree(out));
      EXPECT_EQ(c.further, furtherAssets(result));
      EXPECT_TRUE(world.sound(world.out("Deck.pptx")));
      EXPECT_EQ(1, world.slideCount(world.out("Deck.pptx")));
      EXPECT_TRUE(world.holds(world.out("Deck.pptx"),
                              std::string(kLinksLead) + "leads(1, '" + out + "', '" + c.target + "', {'rId2': open('" +
                                  picture + "', 'rb').read()})\n"));
    }
    // A second picture into the last destination, now by relative path:
    // the media folder is there already and is no further asset of this
    // run; both links lead to their files.
    CInterfacePtr<IAssetAccess> result;
    ASSERT_EQ(kcomSuccess, world.process(picture, "FileName=Deck InsMode=2 MediaDir=media RelPaths", &result))
        << takeError();
    EXPECT_EQ(std::vector<std::string>{}, furtherAssets(result));
    EXPECT_EQ(2, world.slideCount(world.out("Deck.pptx")));
    EXPECT_EQ(4u, tree(out).size());
    EXPECT_TRUE(world.holds(world.out("Deck.pptx"), std::string(kLinksLead) + "p = open('" + picture +
                                                        "', 'rb').read()\nleads(1, '" + out + "', 'media/', {'rId2': p})\n"
                                                        "leads(2, '" + out + "', 'media/', {'rId2': p})\n"));
    EXPECT_EQ(bytes, fileBytes(picture)) << "the source stays";
  });
}

// A collection of linked pictures: the result lists every picture the
// run placed beside the presentation.
TEST(OpenXMLPresentationProcessor, ACollectionListsEveryPictureItPlaced) {
  inProcessorWorld([](ProcessorWorld& world) {
    const CInterfacePtr<IAssetPackaging> packer = world.as<IAssetPackaging>(IID_IAssetPackaging);
    CInterfacePtr<IAssetAccessCollection2> pictures;
    ASSERT_EQ(1, CAssetCollection2::newObject(&pictures));
    ASSERT_EQ(kcomSuccess, pictures->append(world.access(world.source("a.jpg", solidJPEG(8, 8, 1, 2, 3)))));
    ASSERT_EQ(kcomSuccess, pictures->append(world.access(world.source("b c.png", kRedPNG))));
    CInterfacePtr<IAssetAccess> result;
    int done = 7;
    ASSERT_EQ(kcomSuccess, packer->packageAssets(pictures, ProcessorWorld::parameters("FileName=Deck InsMode=1 RelPaths"),
                                                 world.access(world.out()), 0, nullptr, &done, &result))
        << takeError();
    EXPECT_EQ(0, done);
    EXPECT_EQ("Deck.pptx", nameOf(result));
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b_c.png"}), furtherAssets(result));
    EXPECT_EQ((std::set<std::string>{"Deck.pptx", "a.jpg", "b_c.png"}), tree(world.out()));
    EXPECT_EQ(2, world.slideCount(world.out("Deck.pptx")));
    EXPECT_TRUE(world.holds(world.out("Deck.pptx"), std::string(kLinksLead) + "leads(1, '" + world.out() +
                                                        "', 'a.jpg', {})\nleads(2, '" + world.out() +
                                                        "', 'b_c.png', {'rId2': open('" + world.out("b_c.png") +
                                                        "', 'rb').read()})\n"));
  });
}

// Files that copied presentations and slides link are copied beside the
// destination too and their links rewritten; relative links are followed
// from the source's folder; a link whose file is missing stays a link.
TEST(OpenXMLPresentationProcessor, LinkedFilesOfCopiedSlidesAreCopiedBeside) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string deck = linkingDeck(world);
    const auto slides = world.slidesOf(deck);
    ASSERT_EQ(2u, slides.size());
    const std::string out = world.out();
    const struct {
      const char* parameters;
      std::string prefix;
    } cases[] = {
        {"FileName=Deck PPT InsMode=2 MediaDir=media RelPaths", "media/"},
        {"FileName=Deck PPT InsMode=1", "file://" + out + "/"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.parameters);
      fs::remove_all(out);
      fs::create_directories(out);
      const std::string expected = std::string(kLinksLead) + "expected = {'rIdL': b'picture a', 'rIdM': b'picture c'}\n";
      const std::string lead = "', '" + out + "', '" + c.prefix + "', expected)\n";
      CInterfacePtr<IAssetAccess> result;
      ASSERT_EQ(kcomSuccess, world.process(world.access(deck), c.parameters, &result)) << takeError();
      EXPECT_TRUE(world.sound(world.out("Deck.pptx")));
      EXPECT_TRUE(world.holds(world.out("Deck.pptx"), expected + "leads(1" + lead.substr(1) + "leads(2" + lead.substr(1) +
                                                          "r = ET.fromstring(z.read('ppt/slides/_rels/slide1.xml.rels'))\n"
                                                          "t = [e.get('Target') for e in r if e.get('Id') == 'rIdN'][0]\n"
                                                          "assert t.endswith('sources/pics/missing.jpg'), t\n"));
      ASSERT_EQ(kcomSuccess, world.process(slides[1], c.parameters, &result)) << takeError();
      EXPECT_EQ(3, world.slideCount(world.out("Deck.pptx")));
      EXPECT_TRUE(world.sound(world.out("Deck.pptx")));
      EXPECT_TRUE(world.holds(world.out("Deck.pptx"), expected + "leads(1" + lead.substr(1) + "leads(3" + lead.substr(1)));
    }
    EXPECT_EQ("picture a", fileBytes(world.root + "/sources/a b.jpg"));
    EXPECT_EQ("picture c", fileBytes(world.root + "/sources/pics/c.jpg"));
  });
}

// Every member of a ZIP archive as the tree's ZIP reading finds it.
std::map<std::string, std::string> zipMembers(const ProcessorWorld& world, const std::string& path) {
  std::map<std::string, std::string> members;
  CInterfacePtr<IDataStream> stream;
  CZipEntryList entries;
  if (world.access(path)->getDataStream(0, &stream) != kcomSuccess ||
      !entries.initFromStream(stream, kPackageReadEncoding)) {
    ADD_FAILURE() << "no archive " << path;
    return members;
  }
  for (u64 i = 0; i < entries.count(); ++i) {
    tZipEntry entry;
    CInterfacePtr<IDataStream> data;
    u64 size = 0;
    EXPECT_EQ(1, entries.get(i, &entry));
    const std::string name = entry.getName().getUTF8String();
    EXPECT_EQ(1, zipGetStream(entry.getName(), &entries, &data)) << name;
    std::string bytes;
    if (data && data->getSize(&size) == kcomSuccess && data->setPos(0) == kcomSuccess) {
      bytes.resize(size_t(size));
      if (size) {
        EXPECT_EQ(kcomSuccess, data->read(bytes.data(), size));
      }
    }
    members[name] = bytes;
  }
  return members;
}

std::set<std::string> namesOf(const std::map<std::string, std::string>& members) {
  std::set<std::string> names;
  for (const auto& member : members) names.insert(member.first);
  return names;
}

// ZIP output: the presentation is one entry of the archive, pictures and
// linked files entries beside it under the media folder's name, linked by
// those names; each run rewrites the archive whole.
TEST(OpenXMLPresentationProcessor, ZipOutputHoldsThePresentationAndItsMedia) {
  inProcessorWorld([](ProcessorWorld& world) {
    const std::string bytes = solidJPEG(144, 72, 20, 200, 40);
    const std::string picture = world.source("my photo.jpg", bytes);
    const std::string deck = linkingDeck(world);
    const std::string inside = world.root + "/inside.pptx";
    const std::string zip = world.out("Deck.zip");
    const char* const parameters = "FileName=Deck InsMode=2 MediaDir=media RelPaths ZIP PPT";
    const auto presentation = [&](const std::map<std::string, std::string>& members) {
      const auto found = members.find("Deck.pptx");
      std::ofstream(inside, std::ios::binary) << (found == members.end() ? "" : found->second);
      return world.sound(inside);
    };
    const std::string slideLinks =
        "def link(k, id):\n"
        "    r = ET.fromstring(z.read('ppt/slides/_rels/slide%d.xml.rels' % k))\n"
        "    e = [e for e in r if e.get('Id') == id][0]\n"
        "    assert e.get('TargetMode') == 'External', e.attrib\n"
        "    return e.get('Target')\n"
        "assert not [n for n in z.namelist() if n.startswith('ppt/media/image')]\n";
    const struct {
      const char* what;
      std::string source;
      std::set<std::string> members;
      int slides;
      const char* assertions;
    } steps[] = {
        {"a picture into a new archive", picture, {"Deck.pptx", "media/my_photo.jpg"}, 1,
         "assert link(1, 'rId2') == 'media/my_photo.jpg'\n"},
        {"the same picture again", picture, {"Deck.pptx", "media/my_photo.jpg", "media/my_photo1.jpg"}, 2,
         "assert link(2, 'rId2') == 'media/my_photo1.jpg'\n"},
        {"a presentation: its linked files come in once",
         deck,
         {"Deck.pptx", "media/my_photo.jpg", "media/my_photo1.jpg", "media/a_b.jpeg", "media/c.jpeg"},
         4,
         "for k in (3, 4):\n"
         "    assert link(k, 'rIdL') == 'media/a_b.jpeg' and link(k, 'rIdM') == 'media/c.jpeg'\n"
         "    assert link(k, 'rIdN') == 'pics/missing.jpg'\n"},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      CInterfacePtr<IAssetAccess> result;
      ASSERT_EQ(kcomSuccess, world.process(step.source, parameters, &result)) << takeError();
      EXPECT_EQ("Deck.zip", nameOf(result));
      EXPECT_EQ(std::set<std::string>{"Deck.zip"}, tree(world.out()));
      const auto members = zipMembers(world, zip);
      EXPECT_EQ(step.members, namesOf(members));
      EXPECT_TRUE(presentation(members));
      EXPECT_EQ(step.slides, world.slideCount(inside));
      EXPECT_TRUE(world.holds(inside, slideLinks + step.assertions));
      EXPECT_EQ(bytes, members.count("media/my_photo.jpg") ? members.at("media/my_photo.jpg") : "");
      if (members.count("media/c.jpeg")) {
        EXPECT_EQ("picture c", members.at("media/c.jpeg"));
        EXPECT_EQ("picture a", members.at("media/a_b.jpeg"));
      }
    }
    const std::string before = fileBytes(zip);
    CInterfacePtr<IAssetAccess> result;
    EXPECT_EQ(tResultCode(0x80000008),
              world.process(world.source("notes.txt", "no picture"), parameters, &result));
    EXPECT_EQ(before, fileBytes(zip)) << "a failed run leaves the archive as it was";

    // A presentation that starts the archive is the source cut to its
    // slides: its linked files, relative ones found from its folder, go
    // into the archive (here without a media folder); a slide show entry
    // is named so.
    fs::remove_all(world.out());
    fs::create_directories(world.out());
    ASSERT_EQ(kcomSuccess, world.process(deck, "FileName=Show.zip PPT FirstPage InsMode=1 RelPaths ZIP PPSX", &result))
        << takeError();
    EXPECT_EQ("Show.zip", nameOf(result));
    const auto members = zipMembers(world, world.out("Show.zip"));
    EXPECT_EQ((std::set<std::string>{"Show.ppsx", "a_b.jpeg", "c.jpeg"}), namesOf(members));
    std::ofstream(inside, std::ios::binary) << (members.count("Show.ppsx") ? members.at("Show.ppsx") : "");
    EXPECT_TRUE(world.sound(inside));
    EXPECT_EQ(1, world.slideCount(inside));
    EXPECT_TRUE(world.holds(inside, slideLinks +
                                        "assert link(1, 'rIdL') == 'a_b.jpeg' and link(1, 'rIdM') == 'c.jpeg'\n"
                                        "assert link(1, 'rIdN').endswith('sources/pics/missing.jpg')\n"
                                        "assert 'slideshow.main+xml' in z.read('[Content_Types].xml').decode()\n"));
  });
}

// A file of the archive's name that is no ZIP archive is left alone.
TEST(OpenXMLPresentationProcessor, AFileOfTheArchiveNameThatIsNoArchiveIsNotReused) {
  inProcessorWorld([](ProcessorWorld& world) {
    std::ofstream(world.out("Deck.zip"), std::ios::binary) << "not an archive";
    CInterfacePtr<IAssetAccess> result;
    ASSERT_EQ(kcomSuccess, world.process(world.source("p.jpg", solidJPEG(8, 8, 1, 2, 3)),
                                         "FileName=Deck InsMode=1 RelPaths ZIP", &result))
        << takeError();
    EXPECT_EQ("not an archive", fileBytes(world.out("Deck.zip")));
    ASSERT_TRUE(result);
    EXPECT_NE("Deck.zip", nameOf(result));
    EXPECT_EQ((std::set<std::string>{"Deck.pptx", "p.jpg"}), namesOf(zipMembers(world, world.out(nameOf(result)))));
  });
}

}  // namespace
