#include "OpenXMLWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "OpenXMLWorkerTestSupport.h"
#include "OpenXMLPackagePaths.h"
#include "OpenXMLRelationWalks.h"

namespace {

TEST_F(OpenXMLWorkerTest, BrokenPackagesDoNotOpenAndLeaveEveryOperationFailing) {
  const PackageLayout good = presentationPackage();
  auto without = [&](const char* member) {
    PackageLayout layout = good;
    layout.members.erase(member);
    return layout;
  };
  auto with = [&](const char* member, const std::string& bytes) {
    PackageLayout layout = good;
    layout.members[member] = bytes;
    return layout;
  };
  auto presentation = [&](const std::string& from, const std::string& to) {
    PackageLayout layout = good;
    std::string& text = layout.members["ppt/presentation.xml"];
    text.replace(text.find(from), from.size(), to);
    return layout;
  };
  const struct {
    const char* what;
    PackageLayout layout;
  } cases[] = {
      {"no package relationships", without("_rels/.rels")},
      {"no main document", with("_rels/.rels", relationships(relationship("rId2", "metadata/core-properties",
                                                                             "docProps/core.xml")))},
      {"no content types", without("[Content_Types].xml")},
      {"relationships that are no XML", with("ppt/_rels/presentation.xml.rels", "not <xml")},
      {"no presentation part", without("ppt/presentation.xml")},
      {"a slide id twice", presentation("id=\"257\"", "id=\"256\"")},
      {"a slide without id", presentation("id=\"258\" ", "")},
      {"a slide id below 256", presentation("id=\"256\"", "id=\"12\"")},
      {"a slide id that is no number", presentation("id=\"256\"", "id=\"x\"")},
      {"a slide listed twice", presentation("r:id=\"rId12\"", "r:id=\"rId11\"")},
      {"a slide part missing", without("ppt/slides/slide4.xml")},
      {"a slide relationship missing", presentation("r:id=\"rId13\"", "r:id=\"rId99\"")},
      {"a master part missing", without("ppt/slideMasters/slideMaster2.xml")},
      {"a layout id equal to a master id", with("ppt/slideMasters/slideMaster2.xml",
                                                 xmlPart("<p:sldMaster " + std::string(kPresentationNamespaces) +
                                                         "><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483648\" "
                                                         "r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>"))},
      {"a notes master without relationship id", presentation("<p:notesMasterId r:id=\"rId4\"/>", "<p:notesMasterId/>")},
      {"a notes master part missing", without("ppt/notesMasters/notesMaster1.xml")},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "broken" + std::to_string(n++);
    const std::string file = zipped(c.layout, name);
    const std::string before = fileBytes(file);
    COpenXMLWorker worker;
    EXPECT_EQ(0, worker.init(host(file), CXString("Users/x"))) << c.what;
    EXPECT_EQ(0, worker.loaded) << c.what;
    EXPECT_EQ("", utf8(worker.documentFolder)) << c.what;
    CInterfacePtr<IDataStream> stream;
    unsigned count = 0;
    EXPECT_EQ(0, worker.exists(CXString("ppt/slides/slide1.xml"))) << c.what;
    EXPECT_EQ(0, worker.getStream(CXString("ppt/slides/slide1.xml"), &stream)) << c.what;
    EXPECT_EQ(0, worker.addStream(memoryStream("x"), CXString("ppt/x.xml"))) << c.what;
    EXPECT_EQ(0, worker.getNumberOfSlides(&count)) << c.what;
    EXPECT_EQ(0, worker.presDeleteSlides(0, -1)) << c.what;
    EXPECT_EQ(0, worker.writeToStream(memoryStream(""), 0)) << c.what;
    EXPECT_EQ(before, fileBytes(file)) << c.what;
  }
  folder.writeFile("plain.txt", "not a package at all");
  COpenXMLWorker worker;
  EXPECT_EQ(0, worker.init(host("plain.txt"), CXString()));
  EXPECT_EQ(0, worker.init(static_cast<IAssetAccess*>(nullptr), CXString()));
  EXPECT_EQ(0, worker.init(static_cast<IDataStream*>(nullptr)));
}

TEST_F(OpenXMLWorkerTest, OpeningRecordsPathsFolderAndFreeIds) {
  const std::string file = zipped(presentationPackage());
  const std::string before = fileBytes(file);
  COpenXMLWorker worker;
  EXPECT_EQ(kFirstSlideId, worker.nextSlideId);
  EXPECT_EQ(kFirstMasterId, worker.nextMasterId);
  ASSERT_EQ(1, worker.init(host(file), CXString("Users/x")));
  EXPECT_EQ("/Users/x/", utf8(worker.documentFolder));
  EXPECT_EQ("ppt/presentation.xml", utf8(worker.presentationPath));
  EXPECT_EQ("docProps/core.xml", utf8(worker.corePropertiesPath));
  EXPECT_EQ("docProps/app.xml", utf8(worker.extendedPropertiesPath));
  EXPECT_EQ("ppt/notesMasters/notesMaster1.xml", utf8(worker.notesMasterPath));
  EXPECT_EQ(261u, worker.nextSlideId);
  EXPECT_EQ(2147483653u, worker.nextMasterId);
  unsigned slides = 0;
  ASSERT_EQ(1, worker.getNumberOfSlides(&slides));
  EXPECT_EQ(5u, slides);
  int width = 0;
  int height = 0;
  ASSERT_EQ(1, worker.presGetDimensions(&width, &height));
  EXPECT_EQ(9144000, width);
  EXPECT_EQ(6858000, height);
  EXPECT_EQ(1, worker.exists(CXString("ppt/media/only3.png")));
  EXPECT_EQ(0, worker.exists(CXString("ppt/media/none.png")));
  CInterfacePtr<IDataStream> relations;
  ASSERT_EQ(1, worker.getRelationsStream(CXString("ppt/slides/slide3.xml"), &relations));
  EXPECT_NE(std::string::npos, streamBytes(relations).find("only3.png"));

  // The worker reads a copy: changing and writing leave the file as it was.
  ASSERT_EQ(1, worker.addStream(memoryStream("changed"), CXString("ppt/slides/slide1.xml")));
  ASSERT_EQ(1, worker.write(newFile("written.pptx"), 0));
  EXPECT_EQ(before, fileBytes(file));

  const struct {
    const char* folder;
    const char* recorded;
  } folders[] = {{"/a/", "/a/"}, {"a", "/a/"}, {"/a/b", "/a/b/"}, {"", ""}};
  for (const auto& f : folders) {
    COpenXMLWorker again;
    ASSERT_EQ(1, again.init(host(file), CXString(f.folder))) << f.folder;
    EXPECT_EQ(f.recorded, utf8(again.documentFolder)) << f.folder;
  }
  COpenXMLWorker fromStream;
  ASSERT_EQ(1, fromStream.init(fileStream(folder.path(file))));
  EXPECT_EQ("", utf8(fromStream.documentFolder));
}

TEST_F(OpenXMLWorkerTest, IdCountersRiseAboveEveryIdAndKeepTheLargerOnASecondOpening) {
  PresentationOptions three;
  three.slides = 3;
  three.secondMaster = false;
  PackageLayout layout = presentationPackage(three);
  std::string& text = layout.members["ppt/presentation.xml"];
  text.replace(text.find("id=\"258\""), 8, "id=\"300\"");
  std::string& master = layout.members["ppt/slideMasters/slideMaster1.xml"];
  master.replace(master.find("2147483650"), 10, "2147483660");
  COpenXMLWorker worker;
  ASSERT_EQ(1, open(&worker, layout, "high"));
  EXPECT_EQ(301u, worker.nextSlideId);
  EXPECT_EQ(2147483661u, worker.nextMasterId);
  ASSERT_EQ(1, open(&worker, presentationPackage(), "low"));
  EXPECT_EQ(301u, worker.nextSlideId);
  EXPECT_EQ(2147483661u, worker.nextMasterId);

  PresentationOptions none;
  none.slides = 0;
  none.notesMaster = false;
  COpenXMLWorker empty;
  ASSERT_EQ(1, open(&empty, presentationPackage(none), "none"));
  EXPECT_EQ(kFirstSlideId, empty.nextSlideId);
  EXPECT_EQ("", utf8(empty.notesMasterPath));
}

TEST_F(OpenXMLWorkerTest, AddedPartsReplaceTheirEntryAndWritingCopiesTheRestCompressed) {
  const std::string file = zipped(presentationPackage());
  COpenXMLWorker worker;
  ASSERT_EQ(1, worker.init(host(file), CXString()));
  const u64 entries = worker.zipEntries.count();
  ASSERT_EQ(1, worker.addStream(memoryStream(xmlPart("<p:sld " + std::string(kPresentationNamespaces) + "/>")),
                                CXString("ppt/slides/slide2.xml")));
  ASSERT_EQ(1, worker.addStream(memoryStream(xmlPart("<p:sld " + std::string(kPresentationNamespaces) + "><p:cSld/></p:sld>")),
                                CXString("ppt/slides/slide2.xml")));
  EXPECT_EQ(entries + 2, worker.zipEntries.count());
  tZipEntry last;
  ASSERT_EQ(1, worker.zipEntries.get(worker.zipEntries.count() - 1, &last));
  EXPECT_EQ("ppt/slides/slide2.xml", utf8(last.getName()));
  EXPECT_NE(std::string::npos, part(&worker, "ppt/slides/slide2.xml").find("cSld"));
  ASSERT_EQ(1, worker.zipEntries.deleteEntryByName(CXString("ppt/media/master.png")));
  CInterfacePtr<IDataStream> gone;
  EXPECT_EQ(0, worker.getStream(CXString("ppt/media/master.png"), &gone));
  EXPECT_EQ(0, worker.exists(CXString("ppt/media/master.png")));
  ASSERT_EQ(1, worker.addStream(memoryStream("picture of the master"), CXString("ppt/media/master.png")));

  ASSERT_EQ(1, writeTo(&worker, "first.pptx"));
  ASSERT_EQ(1, writeTo(&worker, "second.pptx"));
  EXPECT_EQ(fileBytes("first.pptx").size(), fileBytes("second.pptx").size());
  EXPECT_TRUE(sound("first.pptx"));
  EXPECT_TRUE(sound("second.pptx"));
  // Untouched entries keep their CRC and compressed bytes; the types are
  // made again from the part list.
  EXPECT_TRUE(holds("first.pptx",
                    "src = zipfile.ZipFile('" + file + "')\n"
                    "def raw(archive, info):\n"
                    "  f = open(archive.filename, 'rb'); f.seek(info.header_offset + 26)\n"
                    "  n, e = struct.unpack('<HH', f.read(4)); f.seek(info.header_offset + 30 + n + e)\n"
                    "  return f.read(info.compress_size)\n"
                    "changed = {'ppt/slides/slide2.xml', 'ppt/media/master.png', '[Content_Types].xml'}\n"
                    "for info in src.infolist():\n"
                    "  if info.filename in changed: continue\n"
                    "  out = z.getinfo(info.filename)\n"
                    "  assert out.CRC == info.CRC and out.compress_type == info.compress_type, info.filename\n"
                    "  assert raw(z, out) == raw(src, info), info.filename\n"
                    "assert z.read('ppt/media/master.png') == b'picture of the master'\n"
                    "types = ET.fromstring(z.read('[Content_Types].xml'))\n"
                    "assert len(types) == len(ET.fromstring(src.read('[Content_Types].xml')))\n"));
  // Written through the asset's data stream.
  ASSERT_EQ(1, worker.write(newFile("asset.pptx"), 0));
  EXPECT_TRUE(sound("asset.pptx"));
  EXPECT_EQ(0, worker.writeToStream(nullptr, 0));
  EXPECT_EQ(0, worker.write(nullptr, 0));
}

TEST_F(OpenXMLWorkerTest, WritingAddsTheAddedSlidesToTheSlidesValue) {
  const struct {
    const char* value;
    int added;
    const char* written;
  } cases[] = {{"7", 3, "<Slides>10</Slides>"}, {"7", -3, "<Slides>4</Slides>"}, {"2", -5, "<Slides>0</Slides>"},
               {"6.6", 1, "<Slides>8</Slides>"}, {"", 2, "<Slides></Slides>"}, {"many", 2, "<Slides>many</Slides>"}};
  int n = 0;
  for (const auto& c : cases) {
    PresentationOptions options;
    options.slidesValue = c.value;
    COpenXMLWorker worker;
    const std::string name = "count" + std::to_string(n++);
    ASSERT_EQ(1, open(&worker, presentationPackage(options), name)) << c.value;
    worker.addedSlides = c.added;
    ASSERT_EQ(1, writeTo(&worker, name + "-out.pptx")) << c.value;
    EXPECT_EQ(0, worker.addedSlides);
    EXPECT_NE(std::string::npos, part(&worker, "docProps/app.xml").find(c.written)) << c.value;
    EXPECT_TRUE(holds(name + "-out.pptx", "assert b'" + std::string(c.written) + "' in z.read('docProps/app.xml')\n"))
        << c.value;
  }

  // Without added slides the part's entry is not touched.
  COpenXMLWorker untouched;
  ASSERT_EQ(1, open(&untouched, presentationPackage(), "untouched"));
  const u64 entries = untouched.zipEntries.count();
  ASSERT_EQ(1, untouched.updateProperties());
  EXPECT_EQ(entries, untouched.zipEntries.count());

  // Added slides and no extended properties: nothing is written.
  PresentationOptions bare;
  bare.extendedProperties = false;
  COpenXMLWorker worker;
  ASSERT_EQ(1, open(&worker, presentationPackage(bare), "bare"));
  ASSERT_EQ(1, writeTo(&worker, "bare-plain.pptx"));
  worker.addedSlides = 1;
  CInterfacePtr<IDataStream> out = memoryStream("");
  EXPECT_EQ(0, worker.writeToStream(out, 0));
  u64 size = 1;
  ASSERT_EQ(kcomSuccess, out->getSize(&size));
  EXPECT_EQ(0u, size);
}

TEST_F(OpenXMLWorkerTest, IdListsOfThePresentationAndMasters) {
  COpenXMLWorker worker;
  ASSERT_EQ(1, open(&worker, presentationPackage()));
  CInterfacePtr<IDataStream> presentation;
  ASSERT_EQ(1, worker.getStream(worker.presentationPath, &presentation));
  const struct {
    unsigned first;
    unsigned last;
    const char* slides;
  } ranges[] = {{0, 0xFFFFFFFF, "rId11 rId12 rId13 rId14 rId15"}, {1, 2, "rId12 rId13"}, {4, 9, "rId15"},
                {3, 1, ""}, {7, 9, ""}};
  for (const auto& r : ranges) {
    CListOf<CXString> slides;
    CListOf<CXString> masters;
    ASSERT_EQ(1, worker.presentationGetSlidesRelIds(presentation, r.first, r.last, &slides, &masters));
    EXPECT_EQ(r.slides, joined(slides)) << r.first << ".." << r.last;
    EXPECT_EQ("rId1 rId3", joined(masters));
  }
  CInterfacePtr<IDataStream> master;
  ASSERT_EQ(1, worker.getStream(CXString("ppt/slideMasters/slideMaster1.xml"), &master));
  CListOf<CXString> layouts;
  ASSERT_EQ(1, worker.masterGetLayoutsRelIds(master, &layouts));
  EXPECT_EQ("rId1 rId2", joined(layouts));
  CListOf<CXString> none;
  EXPECT_EQ(0, worker.masterGetLayoutsRelIds(presentation, &none));
  EXPECT_EQ(0, worker.presentationGetSlidesRelIds(master, 0, 1, &none, nullptr));
}

TEST_F(OpenXMLWorkerTest, RelationshipsAreAddedUnderTheLowestFreeIdsAndRemoved) {
  PackageLayout layout = presentationPackage();
  layout.members["ppt/slides/_rels/slide2.xml.rels"] =
      relationships(relationship("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml") +
                    relationship("rId2", "image", "../media/shared.png") +
                    relationship("rId4", "hyperlink", "https://example.com/", true));
  COpenXMLWorker worker;
  ASSERT_EQ(1, open(&worker, layout));
  CListOf<CXString> targets;
  CListOf<CXString> ids;
  const CXString slide("ppt/slides/slide2.xml");
  ASSERT_EQ(1, worker.relsAddTargets(slide, *list(&targets, {"ppt/media/a.png", "ppt/charts/b.xml"}),
                                     officeRelationType("image"), &ids));
  EXPECT_EQ("rId3 rId5", joined(ids));
  CInterfacePtr<IDataStream> relations;
  ASSERT_EQ(1, worker.getRelationsStream(slide, &relations));
  CListOf<CXString> found;
  ASSERT_EQ(1, relationsGetTargetsByIdInOrder(relations, slide, ids, &found));
  EXPECT_EQ("ppt/media/a.png ppt/charts/b.xml", joined(found));
  CListOf<CXString> empty;
  EXPECT_EQ(1, worker.relsAddTargets(CXString("ppt/none.xml"), empty, officeRelationType("image"), nullptr));
  EXPECT_EQ(0, worker.relsAddTargets(CXString("ppt/none.xml"), targets, officeRelationType("image"), nullptr));

  CListOf<CXString> removeIds;
  CListOf<CXString> removed;
  ASSERT_EQ(1, worker.relsDeleteIds(slide, *list(&removeIds, {"rId2", "rId4", "rId5", "rId7"}), &removed));
  EXPECT_EQ("ppt/media/shared.png ppt/charts/b.xml", joined(removed));
  relations = nullptr;
  ASSERT_EQ(1, worker.getRelationsStream(slide, &relations));
  CListOf<CXString> left;
  ASSERT_EQ(1, relationsGetAllTargets(relations, slide, &left));
  EXPECT_EQ("ppt/slideLayouts/slideLayout2.xml ppt/media/a.png", joined(left));
}

TEST_F(OpenXMLWorkerTest, DeletingSlidesTakesThePartsOnlyTheyUsed) {
  COpenXMLWorker worker;
  ASSERT_EQ(1, open(&worker, presentationPackage()));
  ASSERT_EQ(1, worker.presDeleteSlides(1, -1));
  unsigned slides = 0;
  ASSERT_EQ(1, worker.getNumberOfSlides(&slides));
  EXPECT_EQ(1u, slides);
  const struct {
    const char* path;
    int kept;
  } parts[] = {
      {"ppt/slides/slide1.xml", 1},           {"ppt/slides/_rels/slide1.xml.rels", 1},
      {"ppt/notesSlides/notesSlide1.xml", 1}, {"ppt/media/shared.png", 1},
      {"ppt/slideLayouts/slideLayout2.xml", 1}, {"ppt/slideMasters/slideMaster2.xml", 1},
      {"ppt/notesMasters/notesMaster1.xml", 1}, {"ppt/theme/theme1.xml", 1},
      {"ppt/slides/slide2.xml", 0},           {"ppt/slides/_rels/slide3.xml.rels", 0},
      {"ppt/slides/slide5.xml", 0},           {"ppt/notesSlides/notesSlide3.xml", 0},
      {"ppt/notesSlides/_rels/notesSlide3.xml.rels", 0}, {"ppt/media/only3.png", 0},
  };
  for (const auto& p : parts) EXPECT_EQ(p.kept, worker.exists(CXString(p.path))) << p.path;
  const std::string presentation = part(&worker, "ppt/presentation.xml");
  EXPECT_EQ(std::string::npos, presentation.find("Ignorable")) << presentation;
  EXPECT_EQ(std::string::npos, presentation.find("PreserveAttributes")) << presentation;
  ASSERT_EQ(1, writeTo(&worker, "one.pptx"));
  EXPECT_TRUE(sound("one.pptx"));
  EXPECT_TRUE(holds("one.pptx",
                    "t = z.read('[Content_Types].xml').decode()\n"
                    "assert 'only3.png' not in t and 'Extension=\"png\"' in t, t\n"
                    "assert 'slide2.xml' not in z.read('ppt/_rels/presentation.xml.rels').decode()\n"));
  // Deleting again past the end changes nothing but still succeeds.
  ASSERT_EQ(1, worker.presDeleteSlides(3, -1));
  ASSERT_EQ(1, worker.getNumberOfSlides(&slides));
  EXPECT_EQ(1u, slides);
}

TEST_F(OpenXMLWorkerTest, OneSlideCutFromFiveKeepsWhatItUses) {
  COpenXMLWorker worker;
  ASSERT_EQ(1, open(&worker, presentationPackage()));
  CListOf<CXString> ids;
  ASSERT_EQ(1, worker.presDeleteSlides(3, -1));
  ASSERT_EQ(1, worker.presDeleteSlides(0, 1));
  ASSERT_EQ(1, writeTo(&worker, "cut.pptx"));
  EXPECT_TRUE(sound("cut.pptx"));
  EXPECT_TRUE(holds("cut.pptx",
                    "names = set(z.namelist())\n"
                    "for n in ['ppt/slides/slide3.xml', 'ppt/slideLayouts/slideLayout1.xml', "
                    "'ppt/slideMasters/slideMaster1.xml', 'ppt/theme/theme1.xml', 'ppt/media/only3.png', "
                    "'ppt/media/shared.png', 'ppt/media/master.png', 'ppt/notesSlides/notesSlide3.xml']:\n"
                    "  assert n in names, n\n"
                    "assert not [n for n in names if n.startswith('ppt/slides/slide') and n != 'ppt/slides/slide3.xml']\n"
                    "assert z.read('ppt/media/only3.png') == b'picture of slide three'\n"));
}

// A new part stored in the package with its relationships and record.
void addPart(COpenXMLWorker* worker, const std::string& path, const std::string& body, const std::string& relations,
             const std::string& type) {
  CXString relationsPath(path.c_str());
  ASSERT_EQ(1, buildRelationsPath(&relationsPath));
  ASSERT_EQ(1, worker->addStream(memoryStream(xmlPart(body)), CXString(path.c_str())));
  ASSERT_EQ(1, worker->addStream(memoryStream(relationships(relations)), relationsPath));
  ASSERT_EQ(1, worker->content.append(COpenXMLPart(nullptr, nullptr, CXString(path.c_str()),
                                                   CXString((kPresentationTypes + type).c_str()), 0)));
}

bool matches(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex(pattern));
}

// The positions of the texts in `text`, -1 for one that is missing.
std::vector<long> positions(const std::string& text, std::initializer_list<const char*> parts) {
  std::vector<long> at;
  for (const char* part : parts) {
    const size_t found = text.find(part);
    at.push_back(found == std::string::npos ? -1 : long(found));
  }
  return at;
}

TEST_F(OpenXMLWorkerTest, NewEntriesGoIntoTheirListsAndMissingListsAreCreatedInPlace) {
  const struct {
    const char* what;
    const char* lists;  // the presentation's lists before the slide size
    int slides, masters, notes;
    bool sized;
    const char* order;  // the lists in document order after the call, or "" for a failure
  } cases[] = {
      {"a slide into no lists", "", 1, 0, 0, true, "sldIdLst sldSz"},
      {"everything into no lists", "", 2, 1, 1, true, "sldMasterIdLst notesMasterIdLst sldIdLst sldSz"},
      {"a master before the slides", "<p:sldIdLst/>", 0, 1, 0, true, "sldMasterIdLst sldIdLst sldSz"},
      {"a master before the notes master", "<p:notesMasterIdLst/>", 0, 1, 0, true,
       "sldMasterIdLst notesMasterIdLst sldSz"},
      {"a notes master before the slides", "<p:sldMasterIdLst/><p:sldIdLst/>", 0, 0, 1, true,
       "sldMasterIdLst notesMasterIdLst sldIdLst sldSz"},
      {"a slide without a slide size", "", 1, 0, 0, false, ""},
      {"a master without any place", "", 0, 1, 0, false, ""},
      {"a notes master without any place", "<p:sldMasterIdLst/>", 0, 0, 1, false, ""},
      {"nothing to list without any place", "", 0, 0, 0, false, "-"},
  };
  PresentationOptions none;
  none.slides = 0;
  none.secondMaster = false;
  none.notesMaster = false;
  COpenXMLWorker worker;
  ASSERT_EQ(1, open(&worker, presentationPackage(none)));
  const char* const names[] = {"sldMasterIdLst", "notesMasterIdLst", "sldIdLst", "sldSz"};
  int n = 0;
  for (const auto& c : cases) {
    const CXString path(("ppt/test" + std::to_string(n++) + ".xml").c_str());
    std::string body = "<p:presentation " + std::string(kPresentationNamespaces) + ">" + c.lists +
                       (c.sized ? "<p:sldSz cx=\"1\" cy=\"2\"/>" : "") + "</p:presentation>";
    ASSERT_EQ(1, worker.addStream(memoryStream(xmlPart(body)), path));
    CListOf<CXString> slides, masters, notes;
    for (int i = 0; i < c.slides; ++i) slides.append(CXString(("rId" + std::to_string(20 + i)).c_str()));
    if (c.masters) masters.append(CXString("rId30"));
    if (c.notes) notes.append(CXString("rId40"));
    const u32 slideId = worker.nextSlideId;
    const u32 masterId = worker.nextMasterId;
    const int added = worker.presAddIds(path, slides, masters, notes);
    if (!*c.order) {
      EXPECT_EQ(0, added) << c.what;
      continue;
    }
    ASSERT_EQ(1, added) << c.what;
    EXPECT_EQ(slideId + c.slides, worker.nextSlideId) << c.what;
    EXPECT_EQ(masterId + c.masters, worker.nextMasterId) << c.what;
    if (std::string(c.order) == "-") continue;
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(1, worker.getStream(path, &stream));
    const std::string text = streamBytes(stream);
    std::string order;
    std::vector<std::pair<long, std::string>> found;
    for (const char* name : names) {
      const size_t at = text.find(std::string(":") + name + (std::string(name) == "sldSz" ? " " : ""));
      if (at != std::string::npos) found.push_back({long(at), name});
    }
    std::sort(found.begin(), found.end());
    for (const auto& f : found) order += (order.empty() ? "" : " ") + f.second;
    EXPECT_EQ(c.order, order) << c.what << "\n" << text;
    // id before r:id in slide and master entries (the writer chooses the
    // prefixes), r:id alone in a notes master entry.
    if (c.slides) {
      EXPECT_TRUE(matches(text, ":sldId id=\"" + std::to_string(slideId) + "\" [a-z0-9]+:id=\"rId20\"")) << text;
    }
    if (c.masters) {
      EXPECT_TRUE(matches(text, ":sldMasterId id=\"" + std::to_string(masterId) + "\" [a-z0-9]+:id=\"rId30\"")) << text;
    }
    if (c.notes) {
      EXPECT_TRUE(matches(text, ":notesMasterId [a-z0-9]+:id=\"rId40\">")) << text;
    }
  }
}

TEST_F(OpenXMLWorkerTest, EnabledSlidesAndLayoutsMakeASoundPackage) {
  PresentationOptions none;
  none.slides = 0;
  COpenXMLWorker worker;
  ASSERT_EQ(1, open(&worker, presentationPackage(none)));
  const std::string ns = kPresentationNamespaces;
  addPart(&worker, "ppt/slideLayouts/slideLayout9.xml", "<p:sldLayout " + ns + "/>",
          relationship("rId1", "slideMaster", "../slideMasters/slideMaster2.xml"), "slideLayout+xml");
  addPart(&worker, "ppt/slides/slide9.xml", "<p:sld " + ns + "/>",
          relationship("rId1", "slideLayout", "../slideLayouts/slideLayout9.xml"), "slide+xml");
  addPart(&worker, "ppt/slides/slide8.xml", "<p:sld " + ns + "/>",
          relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), "slide+xml");
  CListOf<CXString> layouts, slides, masters, notes;
  ASSERT_EQ(1, worker.presMasterAddLayouts(CXString("ppt/slideMasters/slideMaster2.xml"),
                                           *list(&layouts, {"ppt/slideLayouts/slideLayout9.xml"})));
  // r:id before id in a layout entry.
  EXPECT_TRUE(matches(part(&worker, "ppt/slideMasters/slideMaster2.xml"),
                      ":sldLayoutId [a-z0-9]+:id=\"rId2\" id=\"2147483653\""));
  CListOf<CXString> masterLayouts;
  ASSERT_EQ(1, worker.presMasterGetLayouts(CXString("ppt/slideMasters/slideMaster2.xml"), &masterLayouts));
  EXPECT_EQ("ppt/slideLayouts/slideLayout3.xml ppt/slideLayouts/slideLayout9.xml", joined(masterLayouts));

  ASSERT_EQ(1, worker.presEnableSlides(*list(&slides, {"ppt/slides/slide9.xml", "ppt/slides/slide8.xml"}), masters,
                                       notes));
  worker.addedSlides = 2;
  const std::string presentation = part(&worker, "ppt/presentation.xml");
  const auto at = positions(presentation, {"sldIdLst", "sldSz", "id=\"256\"", "id=\"257\""});
  EXPECT_TRUE(at[0] >= 0 && at[0] < at[1] && at[2] >= 0 && at[2] < at[3]) << presentation;
  EXPECT_EQ(std::string::npos, presentation.find("Ignorable")) << presentation;
  CXString master, layout;
  ASSERT_EQ(1, worker.presGetMasterLayout(0, &master, &layout));
  EXPECT_EQ("ppt/slideMasters/slideMaster2.xml", utf8(master));
  EXPECT_EQ("ppt/slideLayouts/slideLayout9.xml", utf8(layout));

  ASSERT_EQ(1, worker.slidesSetLayout(1, 0xFFFFFFFF, CXString("ppt/slideLayouts/slideLayout2.xml")));
  ASSERT_EQ(1, worker.presGetMasterLayout(1, &master, &layout));
  EXPECT_EQ("ppt/slideMasters/slideMaster1.xml", utf8(master));
  EXPECT_EQ("ppt/slideLayouts/slideLayout2.xml", utf8(layout));
  EXPECT_EQ(0, worker.slidesSetLayout(0, 0xFFFFFFFF, CXString()));
  CListOf<CXString> missing;
  EXPECT_EQ(0, worker.presSlidesSetLayout(*list(&missing, {"ppt/slides/none.xml"}),
                                          CXString("ppt/slideLayouts/slideLayout2.xml")));

  ASSERT_EQ(1, writeTo(&worker, "enabled.pptx"));
  EXPECT_TRUE(sound("enabled.pptx"));
  EXPECT_TRUE(holds("enabled.pptx", "assert b'<Slides>9</Slides>' in z.read('docProps/app.xml')\n"));
}

TEST_F(OpenXMLWorkerTest, MasterAndLayoutOfASlideOrOfTheFirstMaster) {
  PresentationOptions none;
  none.slides = 0;
  PackageLayout empty = presentationPackage(none);
  // The first master lists its second layout first.
  std::string& master = empty.members["ppt/slideMasters/slideMaster1.xml"];
  master.replace(master.find("<p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"), 44, "");
  master.replace(master.find("</p:sldLayoutIdLst>"), 0, "<p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>");
  const struct {
    PackageLayout layout;
    unsigned position;
    const char* master;
    const char* slideLayout;
  } cases[] = {
      {presentationPackage(), 0xFFFFFFFF, "ppt/slideMasters/slideMaster1.xml", "ppt/slideLayouts/slideLayout1.xml"},
      {presentationPackage(), 1, "ppt/slideMasters/slideMaster1.xml", "ppt/slideLayouts/slideLayout2.xml"},
      {presentationPackage(), 0, "ppt/slideMasters/slideMaster1.xml", "ppt/slideLayouts/slideLayout1.xml"},
      {empty, 0xFFFFFFFF, "ppt/slideMasters/slideMaster1.xml", "ppt/slideLayouts/slideLayout2.xml"},
  };
  int n = 0;
  for (const auto& c : cases) {
    COpenXMLWorker worker;
    ASSERT_EQ(1, open(&worker, c.layout, "case" + std::to_string(n++)));
    CXString masterPath, layoutPath;
    ASSERT_EQ(1, worker.presGetMasterLayout(c.position, &masterPath, &layoutPath)) << c.position;
    EXPECT_EQ(c.master, utf8(masterPath)) << c.position;
    EXPECT_EQ(c.slideLayout, utf8(layoutPath)) << c.position;
  }
  // A layout without a master relationship: nothing is set.
  PackageLayout orphan = presentationPackage();
  orphan.members["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = relationships("");
  COpenXMLWorker worker;
  ASSERT_EQ(1, open(&worker, orphan, "orphan"));
  CXString masterPath("unset"), layoutPath("unset");
  EXPECT_EQ(0, worker.presGetMasterLayout(0, &masterPath, &layoutPath));
  EXPECT_EQ("unset", utf8(masterPath));
  EXPECT_EQ("unset", utf8(layoutPath));
}

TEST_F(OpenXMLWorkerTest, EditsOverBrokenPartsFailAndLeaveTheFileAlone) {
  const struct {
    const char* what;
    const char* member;
    std::string bytes;
    int (*edit)(COpenXMLWorker*);
  } cases[] = {
      {"deleting a slide whose relationships are no XML", "ppt/slides/_rels/slide3.xml.rels", "not <xml",
       [](COpenXMLWorker* w) { return w->presDeleteSlides(1, -1); }},
      {"deleting a slide whose notes' relationships are no XML", "ppt/notesSlides/_rels/notesSlide4.xml.rels",
       "<?xml version=\"1.0\"?><Relationships", [](COpenXMLWorker* w) { return w->presDeleteSlides(3, 3); }},
      {"the layout of a slide whose layout relationship dangles", "ppt/slides/_rels/slide1.xml.rels",
       relationships(relationship("rId1", "slideLayout", "../slideLayouts/none.xml")),
       [](COpenXMLWorker* w) { return w->presGetMasterLayout(0, nullptr, nullptr); }},
      {"a slide pointed at a layout through relationships that are no XML", "ppt/slides/_rels/slide2.xml.rels",
       "<Relationships", [](COpenXMLWorker* w) {
         return w->slidesSetLayout(0, 0xFFFFFFFF, CXString("ppt/slideLayouts/slideLayout1.xml"));
       }},
      {"layouts of a master whose list names a missing relationship", "ppt/slideMasters/_rels/slideMaster2.xml.rels",
       relationships(""), [](COpenXMLWorker* w) {
         CListOf<CXString> layouts;
         return w->presMasterGetLayouts(CXString("ppt/slideMasters/slideMaster2.xml"), &layouts);
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    PackageLayout layout = presentationPackage();
    layout.members[c.member] = c.bytes;
    const std::string name = "edit" + std::to_string(n++);
    const std::string file = zipped(layout, name);
    const std::string before = fileBytes(file);
    COpenXMLWorker worker;
    ASSERT_EQ(1, worker.init(host(file), CXString())) << c.what;
    EXPECT_EQ(0, c.edit(&worker)) << c.what;
    EXPECT_EQ(before, fileBytes(file)) << c.what;
  }
}

}  // namespace
