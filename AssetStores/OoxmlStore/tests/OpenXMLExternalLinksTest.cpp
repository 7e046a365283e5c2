// External links of presentation packages through the presentation
// builder: relationships parts written as text listed and rewritten, and
// test layouts zipped by zip whose slides link files that the builder then
// embeds, in the package and in slides carried to another package; written
// packages checked by the structural check and unzip -t and read again by
// Python's zipfile.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "OpenXMLContent.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLWorkerTestSupport.h"

namespace {

// The bytes as a Python bytes literal.
std::string pythonBytes(const std::string& bytes) {
  // Every byte is escaped, printable ones too, so quotes, backslashes and line ends in a stream
  // can't end the literal or the Python statement around it: "a\n" becomes b'\x61\x0a'.
  std::string literal = "b'";
  // The bytes are read as unsigned because a negative char would widen to an int such as ffffffe9
  // and no longer print as two digits.
  for (const unsigned char c : bytes) {
    // Room for the backslash, the x, two hex digits and the closing null.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
    literal += escaped;
  }
  return literal + "'";
}

// Joining with "|" lets one comparison check the texts, their order and their number together. An
// empty list gives an empty string.
std::string joinedLinks(const CListOf<CXString>& links) {
  std::string all;
  for (u32 i = 0; i < links.count; ++i) all += (i ? "|" : "") + utf8(links.elements[i]);
  return all;
}

// A list of texts for an argument.
struct Texts {
  // The list belongs to the Texts object. A call may be handed Texts({...}).list directly, since
  // the temporary lives until the whole call expression ends, but a reference to that list must
  // not be kept longer.
  explicit Texts(std::initializer_list<const char*> texts) {
    for (const char* text : texts) list.append(CXString(text));
  }
  CListOf<CXString> list;
};

// Slides 1 and 2 link one file, slide 2 another too, as pictures.
PackageLayout linkingDeck() {
  // Both slides use the id rIdL for the same file, and slide 2 uses rIdM in two blips. Slide 1
  // therefore has one link attribute and slide 2 has three on two relationships, which are the
  // counts of embed attributes the tests expect afterwards.
  PackageLayout layout = presentationPackage();
  const std::string ns = kPresentationNamespaces;
  for (const int k : {1, 2}) {
    const std::string name = "slide" + std::to_string(k) + ".xml";
    std::string& relations = layout.members["ppt/slides/_rels/" + name + ".rels"];
    std::string links = relationship("rIdL", "image", "file:///pics/a%20b.jpg", true);
    std::string blips = "<a:blip r:link=\"rIdL\"/>";
    if (k == 2) {
      links += relationship("rIdM", "image", "../pics/c.jpg", true);
      blips += "<a:blip r:link=\"rIdM\"/><a:blip r:link=\"rIdM\"/>";
    }
    // The links go in before the closing tag, so the relationships the slide already has stay,
    // among them the web link of slide 1 that a test looks for later. The layout must already hold
    // this part with its closing tag: in an empty text find gives npos and insert throws.
    relations.insert(relations.find("</Relationships>"), links);
    layout.members["ppt/slides/" + name] =
        xmlPart("<p:sld " + ns + "><p:cSld name=\"Slide " + std::to_string(k) + "\"/>" + blips + "</p:sld>");
  }
  return layout;
}

class OpenXMLExternalLinksTest : public OpenXMLWorkerTest {};

// One part mixes the kinds of target, and each case reads it with another mask. rId1 and rId4
// differ only in how the space is written, so they decode to one text and are listed once. rId6
// has no external target mode and is in no list.
TEST_F(OpenXMLExternalLinksTest, LinksAreListedDecodedAndOnce) {
  const std::string part =
      relationships(relationship("rId1", "image", "file:///Volumes/Pics/a%20b.jpg", true) +
                    relationship("rId2", "image", "../Pictures/c.jpg", true) +
                    relationship("rId3", "hyperlink", "http://example.com/a%20b", true) +
                    relationship("rId8", "hyperlink", "https://example.com/x", true) +
                    relationship("rId9", "hyperlink", "mailto:me@example.com", true) +
                    relationship("rId10", "image", "C:/Pictures/d.jpg", true) +
                    relationship("rId4", "image", "file:///Volumes/Pics/a b.jpg", true) +
                    relationship("rId5", "image", "file:////server/x.jpg", true) +
                    relationship("rId6", "image", "../media/inside.png") +
                    relationship("rId7", "image", "/Volumes/abs.jpg", true));
  // The expected links stand in the order of the part, also when two masks are combined. Paths are
  // resolved against the folder: "../Pictures/c.jpg" in /Users/me/Decks/ drops Decks and gives
  // /Users/me/Pictures/c.jpg. The folder may lack its outer slashes, an empty folder leaves
  // relative paths as written, and a drive path such as C:/Pictures/d.jpg counts as relative.
  const struct {
    unsigned char mask;
    const char* folder;
    const char* links;
  } cases[] = {
      {kLinkFileURL, "", "/Volumes/Pics/a b.jpg|/server/x.jpg"},
      {kLinkPath, "/Users/me/Decks/", "/Users/me/Pictures/c.jpg|/Users/me/Decks/C:/Pictures/d.jpg|/Volumes/abs.jpg"},
      {kLinkPath, "Users/me/Decks", "/Users/me/Pictures/c.jpg|/Users/me/Decks/C:/Pictures/d.jpg|/Volumes/abs.jpg"},
      {kLinkPath, "", "../Pictures/c.jpg|C:/Pictures/d.jpg|/Volumes/abs.jpg"},
      {kLinkWebURL, "", "http://example.com/a b|https://example.com/x|mailto:me@example.com"},
      {kLinkFileURL | kLinkPath, "/Users/me/Decks/",
       "/Volumes/Pics/a b.jpg|/Users/me/Pictures/c.jpg|/Users/me/Decks/C:/Pictures/d.jpg|/server/x.jpg|"
       "/Volumes/abs.jpg"},
  };
  for (const auto& c : cases) {
    CListOf<CXString> links;
    EXPECT_EQ(1, relationsGetExternalTargets(memoryStream(part), CXString(c.folder), c.mask, &links)) << c.links;
    EXPECT_EQ(c.links, joinedLinks(links));
  }
  // From /top/ the single climb of "../Pictures/c.jpg" leaves no folder, and this one path makes
  // the whole call return 0, although the other paths of the part could be resolved.
  CListOf<CXString> links;
  EXPECT_EQ(0, relationsGetExternalTargets(memoryStream(part), CXString("/top/"), kLinkPath, &links))
      << "a path that climbs out of the folder";
  EXPECT_EQ(0, relationsGetExternalTargets(memoryStream("not xml"), CXString(), kLinkPath, &links));
}

// rId1 and rId3 hold the same link, so one entry in the list of old texts has to rewrite both,
// while rId2 must keep its target and its mode.
TEST_F(OpenXMLExternalLinksTest, LinksAreRewrittenAfterTheLinkMode) {
  const std::string part = relationships(relationship("rId1", "image", "file:///Volumes/Pics/a%20b.jpg", true) +
                                         relationship("rId2", "image", "../pics/c.jpg", true) +
                                         relationship("rId3", "image", "file:///Volumes/Pics/a%20b.jpg", true));
  const struct {
    const char* old;
    const char* text;
    unsigned mode;
    const char* written;
  } cases[] = {
      {"/Volumes/Pics/a b.jpg", "/Server/Pics/a b.jpg", kLinkAsFileURL, "file:///Server/Pics/a%20b.jpg"},
      {"/Volumes/Pics/a b.jpg", "Pics/a.jpg", kLinkAsFileURL, "file://Pics/a.jpg"},
      {"/Volumes/Pics/a b.jpg", "C:\\Pics\\a b.jpg", kLinkAsPath, "C:/Pics/a b.jpg"},
      {"/Volumes/Pics/a b.jpg", "ppt/media/image1.jpeg", kLinkToPart, "../media/image1.jpeg"},
  };
  for (const auto& c : cases) {
    // The call rewrites the stream it reads, so each case starts from a fresh copy of the part.
    CInterfacePtr<IDataStream> stream = memoryStream(part);
    CListOf<CXString> ids;
    // This is a flag and not a count: it is 1 although two relationships are rewritten.
    int changed = 0;
    ASSERT_EQ(1, relationsReplaceExternalTargets(stream, CXString("ppt/slides/slide1.xml"), CXString(),
                                                 Texts({c.old}).list, Texts({c.text}).list, c.mode, &ids, &changed))
        << c.text;
    EXPECT_EQ(1, changed);
    EXPECT_EQ("rId1|rId3", joinedLinks(ids)) << "both relationships of the link";
    // Parsing the result keeps the check independent of attribute order and quoting. The expected
    // target is pasted between single quotes as it stands, so a new case must not contain a quote
    // or a backslash there. Only a link turned into a part loses its external mode.
    EXPECT_TRUE(pythonIn(folder, "import xml.etree.ElementTree as ET\n"
                                 "r = {e.get('Id'): e for e in ET.fromstring(" + pythonBytes(streamBytes(stream)) + ")}\n"
                                 "for id in ('rId1', 'rId3'):\n"
                                 "    assert r[id].get('Target') == '" + std::string(c.written) + "', r[id].attrib\n"
                                 "    assert (r[id].get('TargetMode') == 'External') == " +
                                 (c.mode == kLinkToPart ? "False" : "True") + ", r[id].attrib\n"
                                 "assert r['rId2'].get('Target') == '../pics/c.jpg'\n"
                                 "assert r['rId2'].get('TargetMode') == 'External'\n"))
        << c.text;
  }
  CInterfacePtr<IDataStream> stream = memoryStream(part);
  // Starting at 1 shows that the call itself sets the flag to 0.
  int changed = 1;
  EXPECT_EQ(1, relationsReplaceExternalTargets(stream, CXString("ppt/slides/slide1.xml"), CXString(),
                                               Texts({"/elsewhere.jpg"}).list, Texts({"x"}).list, kLinkAsPath, nullptr,
                                               &changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(part, streamBytes(stream)) << "an unlisted link changes nothing";
  // The link is in the part and an unlisted one would still give 1, so the 0 here comes from the
  // mode 3.
  EXPECT_EQ(0, relationsReplaceExternalTargets(stream, CXString("ppt/slides/slide1.xml"), CXString(),
                                               Texts({"/Volumes/Pics/a b.jpg"}).list, Texts({"x"}).list, 3, nullptr,
                                               nullptr));
}

// The order is the one a caller needs: list the links, collect one file for each in the same
// order, resolve, then write. Files are matched to links by position, not by name.
TEST_F(OpenXMLExternalLinksTest, LinkedFilesAreEmbeddedInThePackage) {
  folder.writeFile("a b.jpg", "picture a");
  folder.writeFile("c.jpg", "picture c");
  COpenXMLWorker worker;
  ASSERT_TRUE(open(&worker, linkingDeck()));
  CListOf<CXString> links;
  ASSERT_EQ(1, worker.getExternalLinks(kLinkFileURL | kLinkPath, &links));
  // The link shared by both slides is listed once, and the relative path of slide 2 comes back
  // resolved against a folder.
  EXPECT_EQ("/pics/a b.jpg|/Users/pics/c.jpg", joinedLinks(links));
  CInterfaceList accesses;
  accesses.append(host("a b.jpg"));
  // With one file for two links the call fails before it adds any media. The same worker and list
  // are then used again once the second file is appended, so a failed call must leave the package
  // as it was.
  EXPECT_EQ(0, worker.resolveExternalLinks(links, accesses)) << "fewer files than links";
  EXPECT_EQ(0, worker.exists(CXString("ppt/media/image1.jpeg")));
  accesses.append(host("c.jpg"));
  ASSERT_EQ(1, worker.resolveExternalLinks(links, accesses));
  ASSERT_TRUE(writeTo(&worker, "out.pptx"));
  EXPECT_TRUE(sound("out.pptx"));
  // Both slides point at image1, so a shared link is stored once. Slide 2 has three embed
  // attributes: one for rIdL and two for rIdM. The web link stays because the mask did not ask for
  // web links.
  EXPECT_TRUE(holds("out.pptx",
                    "assert z.read('ppt/media/image1.jpeg') == b'picture a'\n"
                    "assert z.read('ppt/media/image2.jpeg') == b'picture c'\n"
                    "for k, ids in ((1, {'rIdL': 'image1'}), (2, {'rIdL': 'image1', 'rIdM': 'image2'})):\n"
                    "    rels = {e.get('Id'): e for e in ET.fromstring(z.read('ppt/slides/_rels/slide%d.xml.rels' % k))}\n"
                    "    for id, name in ids.items():\n"
                    "        assert rels[id].get('Target') == '../media/%s.jpeg' % name, rels[id].attrib\n"
                    "        assert rels[id].get('TargetMode') is None\n"
                    "    text = z.read('ppt/slides/slide%d.xml' % k).decode()\n"
                    "    assert ':link=' not in text and text.count(':embed=') == (1 if k == 1 else 3), text\n"
                    "assert 'https://example.com/' in z.read('ppt/slides/_rels/slide1.xml.rels').decode()\n"));
}

// A single slide part with 300 relationships, each with a link of its own, so the rewriting of ids
// can't depend on a small number of them.
TEST_F(OpenXMLExternalLinksTest, ManyLinksOfOnePartAreAllEmbedded) {
  PackageLayout layout = presentationPackage();
  std::string relations;
  std::string blips;
  for (int k = 0; k < 300; ++k) {
    const std::string id = "rIdX" + std::to_string(k);
    relations += relationship(id, "image", "file:///pics/p" + std::to_string(k) + ".png", true);
    blips += "<a:blip r:link=\"" + id + "\"/>";
  }
  std::string& slideRelations = layout.members["ppt/slides/_rels/slide1.xml.rels"];
  slideRelations.insert(slideRelations.find("</Relationships>"), relations);
  layout.members["ppt/slides/slide1.xml"] =
      xmlPart("<p:sld " + std::string(kPresentationNamespaces) + "><p:cSld/>" + blips + "</p:sld>");
  // One file serves all 300 links, which works because the files are matched by position and their
  // names are not compared with the links.
  folder.writeFile("p.png", "png");
  COpenXMLWorker worker;
  ASSERT_TRUE(open(&worker, layout));
  CListOf<CXString> links;
  ASSERT_EQ(1, worker.getExternalLinks(kLinkFileURL, &links));
  ASSERT_EQ(300u, links.count);
  CInterfaceList accesses;
  for (int k = 0; k < 300; ++k) accesses.append(host("p.png"));
  ASSERT_EQ(1, worker.resolveExternalLinks(links, accesses));
  const std::string text = part(&worker, "ppt/slides/slide1.xml");
  // No link attribute may be left, which covers all 300 ids at once. Media numbers start at 1, so
  // the last picture is image300 although the last id is rIdX299; equal bytes under different
  // links are not merged into one part.
  EXPECT_EQ(std::string::npos, text.find(":link="));
  EXPECT_NE(std::string::npos, text.find("r:embed=\"rIdX299\""));
  EXPECT_EQ(1, worker.exists(CXString("ppt/media/image300.png")));
}

// Links of slides carried to another package are embedded in the held
// parts and come in as media of the target.
TEST_F(OpenXMLExternalLinksTest, LinksOfCarriedSlidesAreEmbedded) {
  folder.writeFile("a b.jpg", "picture a");
  folder.writeFile("c.jpg", "picture c");
  COpenXMLWorker from;
  COpenXMLWorker to;
  COpenXMLContent incoming;
  ASSERT_TRUE(open(&from, linkingDeck(), "source"));
  ASSERT_TRUE(open(&to, presentationPackage(), "target"));
  // The content holds slide 2 of the deck, the only one that links c.jpg, so slides are counted
  // from zero here.
  ASSERT_EQ(1, from.getSlidesContent(1, 1, 1, &incoming));
  CListOf<CXString> links;
  ASSERT_EQ(1, incoming.getExternalLinks(kLinkFileURL | kLinkPath, &links));
  EXPECT_EQ("/pics/a b.jpg|../pics/c.jpg", joinedLinks(links)) << "paths as written";
  CInterfaceList accesses;
  accesses.append(host("a b.jpg"));
  accesses.append(host("c.jpg"));
  // The links are resolved on the held content, before it is merged and added, so the target
  // package never sees them as links.
  ASSERT_EQ(1, incoming.resolveExternalLinks(links, accesses));
  ASSERT_EQ(1, to.mergeExternalContent(&incoming, CXString(), CXString()));
  ASSERT_EQ(1, to.addNewContent(incoming));
  ASSERT_TRUE(writeTo(&to, "out.pptx"));
  EXPECT_TRUE(sound("out.pptx"));
  // The carried slide follows the slides of the target as slide6. The media numbers are not fixed
  // by the test: cutting the three characters of "../" from the target and putting "ppt/" in front
  // gives the part name to read.
  EXPECT_TRUE(holds("out.pptx",
                    "rels = {e.get('Id'): e for e in ET.fromstring(z.read('ppt/slides/_rels/slide6.xml.rels'))}\n"
                    "assert z.read('ppt/' + rels['rIdL'].get('Target')[3:]) == b'picture a', rels['rIdL'].attrib\n"
                    "assert z.read('ppt/' + rels['rIdM'].get('Target')[3:]) == b'picture c', rels['rIdM'].attrib\n"
                    "text = z.read('ppt/slides/slide6.xml').decode()\n"
                    "assert ':link=' not in text and text.count(':embed=') == 3, text\n"));
  // Rewritten as links again, a held part keeps them external.
  COpenXMLContent again;
  // The slide is taken again from the source, which still has its links: embedding them in the
  // first content did not change the source package.
  ASSERT_EQ(1, from.getSlidesContent(1, 1, 1, &again));
  ASSERT_EQ(1, again.resetExternalLinks(Texts({"/pics/a b.jpg"}).list, Texts({"/Server/a b.jpg"}).list, kLinkAsFileURL));
  CListOf<CXString> moved;
  // The mask leaves out the link to c.jpg, which is a path and was not rewritten, so only the
  // moved link is listed.
  ASSERT_EQ(1, again.getExternalLinks(kLinkFileURL, &moved));
  EXPECT_EQ("/Server/a b.jpg", joinedLinks(moved));
}

}  // namespace
