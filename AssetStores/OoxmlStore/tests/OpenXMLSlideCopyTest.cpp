// Slides and masters carried from one presentation package to another by
// the presentation builder: test layouts zipped by zip, a source worker's
// slides loaded, merged into and added to a target worker, the target
// written and checked as a package (the structural check, unzip -t) and
// read again by Python's zipfile.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "OpenXMLContent.h"
#include "OpenXMLWorkerTestSupport.h"

namespace {

// Every member name and text with `from` written `to`.
PackageLayout renamed(const PackageLayout& layout, const std::string& from, const std::string& to) {
  PackageLayout out;
  auto replaced = [&](std::string text) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  for (const auto& [name, bytes] : layout.members) out.members[replaced(name)] = replaced(bytes);
  return out;
}

PackageLayout changed(PackageLayout layout, const std::string& member, const std::string& from, const std::string& to) {
  std::string& text = layout.members[member];
  text.replace(text.find(from), from.size(), to);
  return layout;
}

class OpenXMLSlideCopyTest : public OpenXMLWorkerTest {
 protected:
  // Copies the source's slides first..last into the target and writes
  // the target to `out`.
  bool copy(const PackageLayout& source, const PackageLayout& target, unsigned first, unsigned last, int keepDesign,
            const char* layout, const std::string& out = "out.pptx") {
    COpenXMLWorker from;
    COpenXMLWorker to;
    COpenXMLContent incoming;
    return open(&from, source, "source") && open(&to, target, "target") &&
           from.getSlidesContent(first, last, keepDesign, &incoming) &&
           to.mergeExternalContent(&incoming, CXString(), CXString(layout)) && to.addNewContent(incoming) &&
           writeTo(&to, out);
  }
  // The Python names of a written package: `z`, `names`, `rels(part)`
  // (Id -> Target of the part's relationships), `xml(part)`.
  bool package(const std::string& assertions, const std::string& name = "out.pptx") {
    return holds(name,
                 "names = set(z.namelist())\n"
                 "import posixpath\n"
                 "def rels(part):\n"
                 "    r = posixpath.join(posixpath.dirname(part), '_rels', posixpath.basename(part) + '.rels')\n"
                 "    return {e.get('Id'): e.get('Target') for e in ET.fromstring(z.read(r))}\n"
                 "def xml(part):\n"
                 "    return ET.fromstring(z.read(part))\n"
                 "P = '{http://schemas.openxmlformats.org/presentationml/2006/main}'\n"
                 "R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'\n" +
                     assertions);
  }
};

// Slide 3 (two pictures, a notes slide) into a target of three slides whose
// shared picture sits under another name and whose masters, themes and
// layouts are the same: only the slide and its notes come in.
TEST_F(OpenXMLSlideCopyTest, ASlideComesInBesideWhatTheTargetHoldsAlready) {
  const PackageLayout source = presentationPackage();
  PresentationOptions three;
  three.slides = 3;
  const PackageLayout target = renamed(presentationPackage(three), "shared.png", "image5.png");
  ASSERT_TRUE(copy(source, target, 2, 2, 1, ""));
  EXPECT_TRUE(sound("out.pptx"));
  EXPECT_TRUE(package(
      "assert 'ppt/slides/slide4.xml' in names and 'ppt/slides/slide5.xml' not in names\n"
      "assert rels('ppt/slides/slide4.xml')['rId2'] == '../media/image5.png'\n"
      "assert rels('ppt/slides/slide4.xml')['rId3'] == '../media/only3.png'\n"
      "assert rels('ppt/slides/slide4.xml')['rId1'] == '../slideLayouts/slideLayout1.xml'\n"
      "assert 'ppt/media/shared.png' not in names and 'ppt/media/only4.png' not in names\n"
      "assert not any(n.startswith('ppt/slideMasters/slideMaster3') or n.startswith('ppt/theme/theme2') or\n"
      "               n.startswith('ppt/slideLayouts/slideLayout4') or n.startswith('ppt/notesMasters/notesMaster2')\n"
      "               for n in names), sorted(names)\n"
      "notes = rels('ppt/slides/slide4.xml')['rId4']\n"
      "assert notes == '../notesSlides/notesSlide4.xml', notes\n"
      "assert rels('ppt/notesSlides/notesSlide4.xml')['rId1'] == '../notesMasters/notesMaster1.xml'\n"
      "assert rels('ppt/notesSlides/notesSlide4.xml')['rId2'] == '../slides/slide4.xml'\n"
      "assert len(list(xml('ppt/presentation.xml').iter(P + 'sldId'))) == 4\n"
      "assert b'<Slides>8</Slides>' in z.read('docProps/app.xml')\n"));
}

// The design a copied slide comes with: its own (a master that differs is
// added with its used layout), a layout of the target, or a layout new to
// an equal master, listed there with a fresh id.
TEST_F(OpenXMLSlideCopyTest, TheDesignOfACopiedSlide) {
  const PackageLayout target = presentationPackage();
  const struct {
    const char* what;
    PackageLayout source;
    int keepDesign;
    const char* layout;
    const char* assertions;
  } cases[] = {
      {"another master", changed(presentationPackage(), "ppt/slideMasters/slideMaster1.xml", "<p:cSld/>",
                                 "<p:cSld name=\"Other\"/>"),
       1, "",
       "m = [e for e in xml('ppt/presentation.xml').iter(P + 'sldMasterId')]\n"
       "assert len(m) == 3, len(m)\n"
       "new = 'ppt/' + rels('ppt/presentation.xml')[m[2].get(R + 'id')]\n"
       "assert new == 'ppt/slideMasters/slideMaster3.xml', new\n"
       "lst = list(xml(new).iter(P + 'sldLayoutId'))\n"
       "assert len(lst) == 1 and int(lst[0].get('id')) > 2147483652, [e.attrib for e in lst]\n"
       "assert rels(new)[lst[0].get(R + 'id')] == '../slideLayouts/slideLayout4.xml'\n"
       "assert rels('ppt/slides/slide6.xml')['rId1'] == '../slideLayouts/slideLayout4.xml'\n"},
      {"a layout of the target", presentationPackage(), 0, "ppt/slideLayouts/slideLayout3.xml",
       "assert rels('ppt/slides/slide6.xml')['rId1'] == '../slideLayouts/slideLayout3.xml'\n"
       "assert not any(n.startswith('ppt/slideMasters/slideMaster3') or n.startswith('ppt/slideLayouts/slideLayout4')\n"
       "               for n in names), sorted(names)\n"},
      {"a layout new to an equal master",
       changed(presentationPackage(), "ppt/slideLayouts/slideLayout1.xml", "Layout 1", "Layout One"), 1, "",
       "lst = list(xml('ppt/slideMasters/slideMaster1.xml').iter(P + 'sldLayoutId'))\n"
       "assert len(lst) == 3 and lst[2].get('id') == '2147483653', [e.attrib for e in lst]\n"
       "assert rels('ppt/slideMasters/slideMaster1.xml')[lst[2].get(R + 'id')] == "
       "'../slideLayouts/slideLayout4.xml'\n"
       "assert rels('ppt/slides/slide6.xml')['rId1'] == '../slideLayouts/slideLayout4.xml'\n"
       "assert not any(n.startswith('ppt/slideMasters/slideMaster3') for n in names)\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string out = "out" + std::to_string(n++) + ".pptx";
    ASSERT_TRUE(copy(c.source, target, 0, 0, c.keepDesign, c.layout, out)) << c.what;
    EXPECT_TRUE(sound(out)) << c.what;
    EXPECT_TRUE(package(c.assertions, out)) << c.what;
  }
}

TEST_F(OpenXMLSlideCopyTest, RangesAndUnusedLayouts) {
  COpenXMLWorker from;
  ASSERT_TRUE(open(&from, presentationPackage(), "source"));
  const struct {
    unsigned first, last;
    int keepDesign;
    const char* parts;
  } cases[] = {
      {1, 1, 0, "ppt/slides/slide2.xml ppt/notesSlides/notesSlide2.xml ppt/notesMasters/notesMaster1.xml "
                "ppt/theme/theme1.xml"},
      {1, 1, 1, "ppt/slides/slide2.xml ppt/slideLayouts/slideLayout2.xml ppt/notesSlides/notesSlide2.xml "
                "ppt/slideMasters/slideMaster1.xml ppt/notesMasters/notesMaster1.xml ppt/theme/theme1.xml "
                "ppt/media/master.png"},
      {3, 0xFFFFFFFF, 0, "ppt/slides/slide4.xml ppt/slides/slide5.xml ppt/notesSlides/notesSlide4.xml "
                         "ppt/notesSlides/notesSlide5.xml ppt/notesMasters/notesMaster1.xml ppt/theme/theme1.xml"},
  };
  for (const auto& c : cases) {
    COpenXMLContent content;
    ASSERT_EQ(1, from.getSlidesContent(c.first, c.last, c.keepDesign, &content)) << c.parts;
    std::string names;
    for (u32 i = 0; i < content.count; ++i) names += (i ? " " : "") + utf8(content.elements[i].path);
    EXPECT_EQ(c.parts, names);
  }
  // The kept master lists only the layout its slide uses.
  COpenXMLContent content;
  ASSERT_EQ(1, from.getSlidesContent(1, 1, 1, &content));
  COpenXMLPart master;
  ASSERT_EQ(1, content.getByPath(CXString("ppt/slideMasters/slideMaster1.xml"), &master, nullptr));
  const std::string text = streamBytes(master.dataStream);
  EXPECT_EQ(std::string::npos, text.find("2147483649")) << text;
  EXPECT_NE(std::string::npos, text.find("2147483650")) << text;
  EXPECT_EQ(std::string::npos, streamBytes(master.relationsStream).find("slideLayout1.xml"));
}

TEST_F(OpenXMLSlideCopyTest, CopiesThatCannotBeMadeFail) {
  const PackageLayout target = presentationPackage();
  const struct {
    const char* what;
    PackageLayout source;
  } cases[] = {
      {"a master without layout list",
       changed(changed(presentationPackage(), "ppt/slideMasters/slideMaster1.xml", "<p:cSld/>", "<p:cSld name=\"x\"/>"),
               "ppt/slideMasters/slideMaster1.xml",
               "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/><p:sldLayoutId id=\"2147483650\" "
               "r:id=\"rId2\"/></p:sldLayoutIdLst>",
               "")},
      {"a relationship to a missing part",
       changed(presentationPackage(), "ppt/slides/_rels/slide1.xml.rels", "../media/shared.png", "../media/gone.png")},
      {"a part of no content type", changed(presentationPackage(), "ppt/slides/_rels/slide1.xml.rels",
                                            "../media/shared.png", "../media/master.gif")},
  };
  int n = 0;
  for (const auto& c : cases) {
    PackageLayout source = c.source;
    source.members["ppt/media/master.gif"] = "gif bytes";
    EXPECT_FALSE(copy(source, target, 0, 0, 1, "", "bad" + std::to_string(n++) + ".pptx")) << c.what;
  }
}

// The first master of another package: added with what it reaches, or,
// when an equal one is here, that one.
TEST_F(OpenXMLSlideCopyTest, TheFirstMasterOfAnotherPackage) {
  const struct {
    const char* what;
    PackageLayout source;
    const char* master;
  } cases[] = {
      {"an equal master", presentationPackage(), "ppt/slideMasters/slideMaster1.xml"},
      {"another master",
       changed(presentationPackage(), "ppt/slideMasters/slideMaster1.xml", "<p:cSld/>", "<p:cSld name=\"Other\"/>"),
       "ppt/slideMasters/slideMaster3.xml"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "master" + std::to_string(n) + ".pptx";
    const std::string out = "out" + std::to_string(n++) + ".pptx";
    COpenXMLWorker to;
    ASSERT_TRUE(open(&to, presentationPackage(), "target")) << c.what;
    CXString master;
    ASSERT_EQ(1, to.presAddMaster(host(zipped(c.source, name.substr(0, name.size() - 5))), &master)) << c.what;
    EXPECT_EQ(c.master, utf8(master)) << c.what;
    CListOf<CXString> layouts;
    EXPECT_EQ(1, to.presMasterGetLayouts(master, &layouts)) << c.what;
    EXPECT_EQ(2u, layouts.count) << c.what;
    ASSERT_TRUE(writeTo(&to, out));
    EXPECT_TRUE(sound(out)) << c.what;
  }
  COpenXMLWorker to;
  ASSERT_TRUE(open(&to, presentationPackage(), "target"));
  folder.writeFile("plain.txt", "no package");
  CXString master;
  EXPECT_EQ(0, to.presAddMaster(host("plain.txt"), &master));
  EXPECT_EQ(0, to.presAddMaster(nullptr, &master));
}

// A deck whose first slide links, beside its internal relationships, to
// files by relative and absolute paths and to URLs of every kind.
PackageLayout linkingSlideDeck() {
  PackageLayout layout = presentationPackage();
  std::string& relations = layout.members["ppt/slides/_rels/slide1.xml.rels"];
  relations.insert(relations.find("</Relationships>"),
                   relationship("rIdUp", "image", "../pics/a.jpg", true) +
                       relationship("rIdHere", "image", "a.jpg", true) +
                       relationship("rIdWeb", "hyperlink", "http://x/y.jpg", true) +
                       relationship("rIdTls", "hyperlink", "https://x/y.jpg", true) +
                       relationship("rIdMail", "hyperlink", "mailto:a@b", true) +
                       relationship("rIdFile", "image", "file:///pics/a.jpg", true) +
                       relationship("rIdRoot", "image", "/pics/a.jpg", true));
  return layout;
}

class OpenXMLLinkRebaseTest : public OpenXMLSlideCopyTest {
 protected:
  // The first slide of the linking deck carried into a target whose
  // document folder is `targetFolder` with `sourceFolder`; the merge's
  // answer, the carried slide's relationships (Id to Target) after it.
  int carry(const std::string& sourceFolder, const std::string& targetFolder, std::map<std::string, std::string>* rels,
            bool write = false) {
    COpenXMLWorker from, to;
    COpenXMLContent incoming;
    if (!open(&from, linkingSlideDeck(), "source") ||
        !to.init(host(zipped(presentationPackage(), "target")), CXString(targetFolder.c_str())) ||
        !from.getSlidesContent(0, 0, 1, &incoming)) {
      ADD_FAILURE() << "no packages";
      return -1;
    }
    const int merged = to.mergeExternalContent(&incoming, CXString(sourceFolder.c_str()), CXString());
    for (u32 i = 0; i < incoming.count; ++i) {
      if (incoming.elements[i].path != CXString("ppt/slides/slide6.xml")) continue;
      CInterfacePtr<IDataStream> stream = incoming.elements[i].relationsStream;
      stream->setPos(0);
      *rels = targetsOf(streamBytes(stream));
    }
    if (write && merged) {
      EXPECT_TRUE(to.addNewContent(incoming) && writeTo(&to, "out.pptx"));
    }
    return merged;
  }
  // The Id and Target of every relationship of a relationships part, as
  // the package writes it or as a rewritten part gives it (any prefix).
  static std::map<std::string, std::string> targetsOf(const std::string& part) {
    static const std::regex kRelationship("Relationship Id=\"([^\"]*)\"[^>]*? Target=\"([^\"]*)\"");
    std::map<std::string, std::string> targets;
    for (std::sregex_iterator at(part.begin(), part.end(), kRelationship), end; at != end; ++at) {
      targets[(*at)[1]] = (*at)[2];
    }
    return targets;
  }
};

// Relative paths name the same files from the target's folder; URLs of
// every kind and absolute paths are kept byte for byte, internal
// relationships too, whatever form the source folder is given in.
TEST_F(OpenXMLLinkRebaseTest, RelativeLinksNameTheSameFilesFromTheTargetsFolder) {
  const struct {
    const char* sourceFolder;
    const char* up;
    const char* here;
  } cases[] = {
      {"/projects/a/b/", "../a/pics/a.jpg", "../a/b/a.jpg"},
      {"/projects/a/b/c/d/", "../a/b/c/pics/a.jpg", "../a/b/c/d/a.jpg"},
      {"\\projects\\a\\b", "../a/pics/a.jpg", "../a/b/a.jpg"},
      {"projects/a/b", "../a/pics/a.jpg", "../a/b/a.jpg"},
  };
  std::map<std::string, std::string> before;
  ASSERT_EQ(1, carry("", "/projects/c/", &before)) << "no source folder: the merge of before";
  EXPECT_EQ("../pics/a.jpg", before["rIdUp"]);
  for (const auto& c : cases) {
    std::map<std::string, std::string> rels;
    ASSERT_EQ(1, carry(c.sourceFolder, "/projects/c/", &rels)) << c.sourceFolder;
    EXPECT_EQ(c.up, rels["rIdUp"]) << c.sourceFolder;
    EXPECT_EQ(c.here, rels["rIdHere"]) << c.sourceFolder;
    for (const char* kept : {"rIdWeb", "rIdTls", "rIdMail", "rIdFile", "rIdRoot", "rId1"}) {
      EXPECT_EQ(before[kept], rels[kept]) << c.sourceFolder << " " << kept;
    }
  }
}

// A link that climbs above the root fails the merge and changes no part;
// a source folder needs the target's document folder.
TEST_F(OpenXMLLinkRebaseTest, ALinkThatClimbsAboveTheRootChangesNothing) {
  std::map<std::string, std::string> rels;
  EXPECT_EQ(0, carry("/a/", "/projects/c/", &rels));
  EXPECT_EQ("../pics/a.jpg", rels["rIdUp"]);
  EXPECT_EQ("a.jpg", rels["rIdHere"]);
  COpenXMLWorker from, to;
  COpenXMLContent incoming;
  ASSERT_TRUE(open(&from, linkingSlideDeck(), "source"));
  ASSERT_TRUE(to.init(host(zipped(presentationPackage(), "target")), CXString()));
  ASSERT_TRUE(from.getSlidesContent(0, 0, 1, &incoming));
  EXPECT_EQ(0, to.mergeExternalContent(&incoming, CXString("/projects/a/b/"), CXString()))
      << "a target without a document folder";
}

// Carried, added and written, the package holds the re-based targets.
TEST_F(OpenXMLLinkRebaseTest, AWrittenPackageHoldsTheRebasedLinks) {
  std::map<std::string, std::string> rels;
  ASSERT_EQ(1, carry("/projects/a/b/", "/projects/c/", &rels, true));
  EXPECT_TRUE(sound("out.pptx"));
  EXPECT_TRUE(package(
      "r = rels('ppt/slides/slide6.xml')\n"
      "assert r['rIdUp'] == '../a/pics/a.jpg' and r['rIdHere'] == '../a/b/a.jpg', r\n"
      "assert r['rIdTls'] == 'https://x/y.jpg' and r['rIdRoot'] == '/pics/a.jpg', r\n"));
}

}  // namespace
