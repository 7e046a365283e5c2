// Picture slides written by the presentation builder into test layouts
// zipped by zip: where a picture lands for each placement (read back from
// the slide part), the media and slide part names, embedded and linked
// pictures, texts written as attribute values, and the written package
// checked by the structural check and unzip -t.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "OpenXMLWorkerTestSupport.h"

namespace {

// Drawing positions and sizes are whole numbers of 1/914400 inch, so 4 inches are written as
// 3657600.
constexpr double kInch = 914400;
// Eight bytes without the closing null, so a test that builds a file from it passes the length 8.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Both helpers give four numbers separated by spaces, so a placement is checked by comparing two
// strings: one read from the slide part, one worked out from inches.
class OpenXMLPictureSlidesTest : public OpenXMLWorkerTest {
 protected:
  // x, y, cx and cy of the picture on the slide part.
  static std::string frame(const std::string& slide) {
    // The pattern needs the attributes in exactly this order and without white space between the
    // tags. If the writer's layout changes, the result is a text that no expected frame can equal,
    // and the test fails visibly.
    std::smatch m;
    const std::regex picture("<p:spPr><a:xfrm><a:off x=\"(-?\\d+)\" y=\"(-?\\d+)\"/><a:ext cx=\"(-?\\d+)\" "
                             "cy=\"(-?\\d+)\"/>");
    if (!std::regex_search(slide, m, picture)) return "<no frame>";
    return m[1].str() + " " + m[2].str() + " " + m[3].str() + " " + m[4].str();
  }
  static std::string emu(double x, double y, double cx, double cy) {
    // Adding 0.5 before the cut rounds to the nearest unit, which holds only for values that are
    // not negative, as in all the rows: 2.25 inches give 2057400.
    auto v = [](double inches) { return std::to_string(static_cast<long long>(inches * kInch + 0.5)); };
    return v(x) + " " + v(y) + " " + v(cx) + " " + v(cy);
  }
};

// A picture of 4 x 3 inches (20 x 10 for scaling down) on the layouts'
// slide of 10 x 7.5 inches.
TEST_F(OpenXMLPictureSlidesTest, PlacementInsideTheMargins) {
  // With no placement bits the picture is centred between the margins: (10 - 4) / 2 = 3 and (7.5 -
  // 3) / 2 = 2.25. 0x1 and 0x2 put it at the left and right, 0x100 and 0x200 at the top and
  // bottom, 0x10000 lets it shrink and 0x20000 lets it grow, keeping its proportions. 0x80000000
  // makes the margins fractions of the slide: 0.1 on the left is 1 inch, and centring in the 9
  // inches left gives 1 + 2.5 = 3.5. A picture without size has no factor to scale by and stays a
  // point in the centre.
  const struct {
    const char* what;
    double width, height;
    unsigned placement;
    double left, top, right, bottom;
    std::string frame;
  } cases[] = {
      {"centred", 4, 3, 0, 0, 0, 0, 0, emu(3, 2.25, 4, 3)},
      {"scaled up", 4, 3, 0x20000, 0, 0, 0, 0, emu(0, 0, 10, 7.5)},
      {"scaled down", 20, 10, 0x10000, 0, 0, 0, 0, emu(0, 1.25, 10, 5)},
      {"not scaled down when it fits", 4, 3, 0x10000, 0, 0, 0, 0, emu(3, 2.25, 4, 3)},
      {"bottom right inside the margins", 4, 3, 0x2 | 0x200, 1, 1, 1, 1, emu(5, 3.5, 4, 3)},
      {"top margin, centred across", 4, 3, 0x100, 0, 1, 0, 0, emu(3, 1, 4, 3)},
      {"left and top", 4, 3, 0x1 | 0x100, 0.5, 0.25, 0, 0, emu(0.5, 0.25, 4, 3)},
      {"fractions of the slide", 4, 3, 0x80000000u, 0.1, 0, 0, 0, emu(3.5, 2.25, 4, 3)},
      {"scaled up inside fractions", 4, 3, 0x80000000u | 0x20000, 0.1, 0.1, 0.1, 0.1, emu(1, 0.75, 8, 6)},
      {"no size is not scaled", 0, 0, 0x20000, 0, 0, 0, 0, emu(5, 3.75, 0, 0)},
  };
  folder.writeFile("photo.jpg", "jpeg bytes");
  for (const auto& c : cases) {
    // A new worker for each row keeps the added slide at slide6, after the slides of the layout.
    COpenXMLWorker worker;
    ASSERT_TRUE(open(&worker, presentationPackage()));
    ASSERT_EQ(1, worker.presAddPictureSlide(host("photo.jpg"), CXString("photo.jpg"), CXString(), c.width, c.height, 0,
                                            c.placement, c.left, c.top, c.right, c.bottom, nullptr))
        << c.what;
    EXPECT_EQ(c.frame, frame(part(&worker, "ppt/slides/slide6.xml"))) << c.what;
  }
}

TEST_F(OpenXMLPictureSlidesTest, EmbeddedPicturesMakeASoundPackage) {
  folder.writeFile("a&b.jpg", "jpeg bytes");
  folder.writeFile("c.png", std::string(kPngSignature, 8) + "png bytes");
  COpenXMLWorker worker;
  PresentationOptions none;
  // Without slides in the layout, the pictures added here become slide1 to slide3.
  none.slides = 0;
  ASSERT_TRUE(open(&worker, presentationPackage(none)));
  // The ampersand in the name and the quotes and angle brackets in the description must be escaped
  // in the slide part; the Python check reads them back unescaped.
  ASSERT_EQ(1, worker.presAddPictureSlide(host("a&b.jpg"), CXString("a&b.jpg"), CXString("\"quoted\" <text>"), 1, 1,
                                          0, 0, 0, 0, 0, 0, nullptr));
  // The same file added by a second call gets a media part of its own, image2.jpeg. The empty
  // description leaves the attribute out instead of writing it empty.
  ASSERT_EQ(1, worker.presAddPictureSlide(host("a&b.jpg"), CXString("a&b.jpg"), CXString(), 1, 1, 0, 0, 0, 0, 0, 0,
                                          nullptr));
  // Media are numbered for each extension, so the first PNG is image1.png beside image1.jpeg.
  ASSERT_EQ(1, worker.presAddPictureSlide(host("c.png"), CXString("c.png"), CXString(), 1, 1, 0, 0, 0, 0, 0, 0,
                                          nullptr));
  ASSERT_TRUE(writeTo(&worker, "out.pptx"));
  EXPECT_TRUE(sound("out.pptx"));
  // The ids are fixed in a new slide: rId1 is the layout and rId2 the picture. The media parts end
  // in "jpeg" although the files end in "jpg", and the content types must name that extension.
  EXPECT_TRUE(holds("out.pptx",
                    "names = z.namelist()\n"
                    "assert z.read('ppt/media/image1.jpeg') == b'jpeg bytes'\n"
                    "assert z.read('ppt/media/image2.jpeg') == b'jpeg bytes'\n"
                    "assert z.read('ppt/media/image1.png').endswith(b'png bytes')\n"
                    "types = z.read('[Content_Types].xml').decode()\n"
                    "assert 'Extension=\"jpeg\" ContentType=\"image/jpeg\"' in types, types\n"
                    "assert 'Extension=\"png\" ContentType=\"image/png\"' in types, types\n"
                    "P = '{http://schemas.openxmlformats.org/presentationml/2006/main}'\n"
                    "R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'\n"
                    "s = ET.fromstring(z.read('ppt/slides/slide1.xml'))\n"
                    "pr = [e for e in s.iter(P + 'cNvPr') if e.get('id') == '2'][0]\n"
                    "assert pr.get('name') == 'a&b.jpg' and pr.get('descr') == '\"quoted\" <text>', pr.attrib\n"
                    "blip = s.find('.//{http://schemas.openxmlformats.org/drawingml/2006/main}blip')\n"
                    "assert blip.get(R + 'embed') == 'rId2', blip.attrib\n"
                    "r = {e.get('Id'): e for e in ET.fromstring(z.read('ppt/slides/_rels/slide1.xml.rels'))}\n"
                    "assert r['rId2'].get('Target') == '../media/image1.jpeg' and r['rId2'].get('TargetMode') is None\n"
                    "assert r['rId1'].get('Target') == '../slideLayouts/slideLayout1.xml'\n"
                    "assert 'descr' not in ET.tostring(ET.fromstring(z.read('ppt/slides/slide2.xml'))).decode()\n"
                    "assert 'ppt/slides/slide3.xml' in names\n"
                    "assert b'<Slides>10</Slides>' in z.read('docProps/app.xml')\n"));
}

// Mode 1 writes a file URL and adds the leading slash when the link has none; mode 2 keeps the
// path relative. Spaces are encoded in both.
TEST_F(OpenXMLPictureSlidesTest, LinkedPicturesPointAtTheirFiles) {
  const struct {
    unsigned linkMode;
    const char* link;
    const char* target;
  } cases[] = {
      {1, "/Volumes/Pics/a b.jpg", "file:///Volumes/Pics/a%20b.jpg"},
      {1, "Pics/a.jpg", "file:///Pics/a.jpg"},
      {2, "../pics/a b.jpg", "../pics/a%20b.jpg"},
  };
  folder.writeFile("photo.jpg", "jpeg bytes");
  // Numbers the written packages so that no case overwrites the file of another.
  int n = 0;
  for (const auto& c : cases) {
    COpenXMLWorker worker;
    ASSERT_TRUE(open(&worker, presentationPackage()));
    ASSERT_EQ(1, worker.presAddPictureSlide(host("photo.jpg"), CXString(c.link), CXString(), 1, 1, c.linkMode, 0, 0,
                                            0, 0, 0, nullptr))
        << c.link;
    const std::string relations = part(&worker, "ppt/slides/_rels/slide6.xml.rels");
    // The search text spans both attributes, so it also fixes that the target mode follows
    // directly after the target.
    EXPECT_NE(std::string::npos, relations.find("Target=\"" + std::string(c.target) + "\" TargetMode=\"External\""))
        << relations;
    EXPECT_NE(std::string::npos, part(&worker, "ppt/slides/slide6.xml").find("r:link=\"rId2\""));
    // The picture file is still handed over for a linked picture, but its bytes must not be stored
    // in the package.
    EXPECT_EQ(0, worker.exists(CXString("ppt/media/image1.jpeg"))) << c.link;
    const std::string out = "linked" + std::to_string(n++) + ".pptx";
    ASSERT_TRUE(writeTo(&worker, out));
    EXPECT_TRUE(sound(out)) << c.link;
  }
}

TEST_F(OpenXMLPictureSlidesTest, PicturesThatCannotBePlacedFail) {
  folder.writeFile("photo.jpg", "jpeg bytes");
  // The worker is kept through the failing calls, and the last call of the test must still succeed
  // on it, so a failure may not leave it unusable.
  COpenXMLWorker worker;
  ASSERT_TRUE(open(&worker, presentationPackage()));
  CXString slide;
  EXPECT_EQ(0, worker.presAddPictureSlide(CXString(""), CXString("x"), CXString(), 0, 0, 0, 1, 1,
                                          CXString("ppt/slideLayouts/slideLayout1.xml"), &slide));
  EXPECT_EQ(0, worker.presAddPictureSlide(nullptr, CXString("x"), CXString(), 1, 1, 0, 0, 0, 0, 0, 0, nullptr));
  folder.writeFile("plain.txt", "no package");
  // The picture itself is good here, so the 0 comes from the last argument, which has to open as a
  // package.
  EXPECT_EQ(0, worker.presAddPictureSlide(host("photo.jpg"), CXString("x"), CXString(), 1, 1, 0, 0, 0, 0, 0, 0,
                                          host("plain.txt")))
      << "a master source that is no package";
  COpenXMLWorker withoutSize;
  // The slide size element is cut out up to the notes size element, which must follow it directly
  // or more would be lost. Without a slide size there is nothing to place the picture against, so
  // even a plain picture of 1 x 1 inch fails.
  ASSERT_TRUE(open(&withoutSize,
                   [] {
                     PackageLayout layout = presentationPackage();
                     std::string& text = layout.members["ppt/presentation.xml"];
                     text.erase(text.find("<p:sldSz"), text.find("<p:notesSz") - text.find("<p:sldSz"));
                     return layout;
                   }(),
                   "nosize"));
  EXPECT_EQ(0, withoutSize.presAddPictureSlide(host("photo.jpg"), CXString("x"), CXString(), 1, 1, 0, 0, 0, 0, 0, 0,
                                               nullptr));
  // Outsized margins and pictures stay inside 32 bits.
  ASSERT_EQ(1, worker.presAddPictureSlide(host("photo.jpg"), CXString("x"), CXString(), 1e12, 1e12, 0, 0x2 | 0x200,
                                          1e12, 1e12, 1e12, 1e12, nullptr));
}

}  // namespace
