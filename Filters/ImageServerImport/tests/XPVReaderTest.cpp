// The XPV preview reader (XPVReader.h) over files the tests build block by
// block (XPVFileBuilder.h), with JPEG pictures made by cjpeg and text
// boxes coded by the zlib codec component of the built OrvanComponents;
// then the OPI-server filter plug-in describing QuarkXPress and InDesign
// documents from those files (ImageServerFilterTest.h).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "ICodec.h"
#include "IPixmap.h"
#include "ImageServerFilterTest.h"
#include "RecordingReferencedAssets.h"
#include "TestErrors.h"
#include "XPVFileBuilder.h"
#include "XPVReader.h"

namespace {

using namespace xpv_file;

class XPVReader : public ImageServerImport {
 protected:
  // A 2 x 2 JPEG picture made by cjpeg.
  std::string jpegPicture() {
    folder.writeFile("pic.ppm", std::string("P6\n2 2\n255\n") + std::string(12, '\x80'));
    const std::string command =
        std::string(CJPEG_PROGRAM) + " -outfile " + folder.path("pic.jpg") + " " + folder.path("pic.ppm");
    EXPECT_EQ(0, std::system(command.c_str()));
    std::ifstream file(folder.path("pic.jpg"), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // `text` zlib-coded by the codec component, as a "CTXT" sub-block.
  std::string codedText(const std::string& text) {
    CInterfacePtr<ICodec> codec;
    EXPECT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(&codec)));
    std::string coded(text.size() + 64, '\0');
    unsigned consumed = unsigned(text.size());
    unsigned produced = unsigned(coded.size());
    EXPECT_EQ(kcomSuccess, codec->encode(reinterpret_cast<const unsigned char*>(text.data()), &consumed,
                                         reinterpret_cast<unsigned char*>(coded.data()), &produced));
    coded.resize(produced);
    return block("CTXT", coded);
  }
  // A two-page preview: page 1 with a picture, links, fonts and two text
  // boxes, page 2 with its size, more fonts and an empty box.
  std::string preview(const std::string& picture) {
    return file({
        nested("CREA", {block("APPL", "QuarkXPress"), block("APVE", "8.0"), block("XTRA", "x")}),
        block("SKIP", "unknown top-level block"),
        nested("PAGE",
               {block("PAG#", be32(1)), block("PGSZ", be32(11000) + be32(8500)), block("JPEG", picture),
                block("ILST", entries({"1,image," + folder.path("one.tif"), "no comma", "2,x,",
                                       "3,y," + folder.path("two.tif")}) +
                                  std::string(1, '\0') + "after"),
                block("FLST", entries({"Helvetica", "Times"})),
                block("TBOX", textBox("box 1", {codedText("Hello"), block("XXXX", "skip"), codedText(" world")})),
                block("TBOX", textBox("box 2", {codedText("Second box")})), block("PAG#", "odd")}),
        nested("PAGE", {block("PGSZ", be32(5000) + be32(4000)), block("FLST", entries({"Times", "Times Bold"})),
                        block("TBOX", textBox("empty", {}))}),
    });
  }

  CInterfacePtr<IAssetAccess> access(const std::string& name) {
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, folder.path(name).c_str(), nullptr, &made));
    return made;
  }

  const std::string kQuark = std::string("\0\0MMXPR3", 8) + std::string(40, '\0');
  const std::string kInDesign =
      std::string("\x06\x06\xED\xF5", 4) + std::string(12, '\0') + "DOCUMENT" + std::string(120, '\0');
};

TEST_F(XPVReader, PagesTextsLinksAndFonts) {
  folder.writeFile("doc.xpv", preview(jpegPicture()));
  CXPVReader reader;
  ASSERT_TRUE(reader.initialize(access("doc.xpv")));
  EXPECT_EQ("QuarkXPress", reader.creatorName().getUTF8String());
  EXPECT_EQ("8.0", reader.creatorVersion().getUTF8String());
  ASSERT_EQ(2u, reader.getPageCount());
  double width = 0, height = 0, resolution = 0;
  ASSERT_TRUE(reader.getImageSize(0, &width, &height, &resolution));
  EXPECT_DOUBLE_EQ(8.5, width);
  EXPECT_DOUBLE_EQ(11, height);
  EXPECT_DOUBLE_EQ(144, resolution);
  EXPECT_FALSE(reader.getImageSize(2, &width, &height, &resolution));
  CXString text;
  ASSERT_TRUE(reader.getPageText(0, &text));
  EXPECT_EQ("Hello world\rSecond box", text.getUTF8String());
  ASSERT_TRUE(reader.getDocumentText(&text));
  EXPECT_EQ("Hello world\rSecond box", text.getUTF8String());
  ASSERT_TRUE(reader.getImageLinks(&text));
  EXPECT_EQ(folder.path("one.tif") + "\r" + folder.path("two.tif"), text.getUTF8String());
  ASSERT_TRUE(reader.getFontNames(&text));
  EXPECT_EQ("Helvetica\rTimes\rTimes Bold", text.getUTF8String());
  CInterfacePtr<IPixmap> page;
  ASSERT_TRUE(reader.getPagePixmap(0, &page));
  unsigned bits = 0, pixelsWide = 0, pixelsHigh = 0;
  ASSERT_EQ(kcomSuccess, page->getInfo(&bits, &pixelsWide, &pixelsHigh));
  EXPECT_EQ(2u, pixelsWide);
  EXPECT_EQ(2u, pixelsHigh);
  EXPECT_FALSE(reader.getPagePixmap(1, &page));
  EXPECT_FALSE(reader.getPagePixmap(2, &page));
  EXPECT_EQ(8000u, takeError());
}

TEST_F(XPVReader, RefusedFilesAndPictures) {
  const struct {
    const char* what;
    std::string bytes;
    bool read;
  } kCases[] = {
      {"no pages", file({nested("CREA", {})}), true},
      {"version 2", file({}, 2), false},
      {"no end marker", file({nested("PAGE", {})}, 1, false), false},
      {"page without its end", file({}, 1, false) + be32(8) + "PAGE" + block("PAG#", be32(1)), false},
      {"block past the end", file({}, 1, false) + be32(4000) + "JUNK", false},
      {"creator text past the end", file({}, 1, false) + be32(8) + "CREA" + be32(0x7FFFFFF0) + "APPL", false},
      {"header past the end", "XPSPREVIEW" + be16(1) + be32(99) + "short", false},
      {"not XPV", "XPSPREVIEX" + std::string(20, '\0'), false},
  };
  for (const auto& c : kCases) {
    folder.writeFile("bad.xpv", c.bytes);
    CXPVReader reader;
    EXPECT_EQ(c.read, reader.initialize(access("bad.xpv"))) << c.what;
    EXPECT_EQ(0u, reader.getPageCount()) << c.what;
  }
  // A picture neither JPEG nor PNG; a damaged JPEG falls back to PNG, of
  // which there is none.
  folder.writeFile("gif.xpv", file({nested("PAGE", {block("JPEG", "GIF89a....")})}));
  CXPVReader reader;
  ASSERT_TRUE(reader.initialize(access("gif.xpv")));
  CInterfacePtr<IPixmap> page;
  EXPECT_FALSE(reader.getPagePixmap(0, &page));
  EXPECT_EQ(8000u, takeError());
  // A text box whose code is broken fails its page's text.
  folder.writeFile("text.xpv", file({nested("PAGE", {block("TBOX", textBox("b", {block("CTXT", "not zlib")}))})}));
  CXPVReader broken;
  ASSERT_TRUE(broken.initialize(access("text.xpv")));
  CXString text;
  EXPECT_FALSE(broken.getPageText(0, &text));
}

TEST_F(XPVReader, FindingTheXPVFileOfADocument) {
  const std::string xpv = file({nested("PAGE", {})});
  const struct {
    const char* document;
    std::string bytes;
    const char* preview;  // "" when none is found
  } kCases[] = {
      {"a/Brochure.qxd", kQuark, "Brochure.qxd.xpv"}, {"b/Brochure.qxd", kQuark, "Brochure.xpv"},
      {"c/Brochure.qxd", kQuark, "Brochure.pv"},      {"d/Brochure.qxd", kQuark, "Brochure.v"},
      {"e/Brochure.qxd", kQuark, "Brochure_2.XPV"},   {"f/Brochure.indd", kInDesign, ""},
      {"g/Notes.txt", kQuark, "Notes.txt.xpv"},       {"h/Notes.txt", kQuark, ""},
  };
  const std::vector<std::vector<std::string>> previews = {{"Brochure.qxd.xpv", "Brochure.xpv"},
                                                          {"Brochure.xpv", "Brochure.pv"},
                                                          {"Brochure.pv", "Brochure.v"},
                                                          {"Brochure.v", "brochure_1.xpv"},
                                                          {"Brochure_2.XPV", "Brochure_3.txt"},
                                                          {"Brochure_1.xpv"},
                                                          {"Notes.txt.xpv"},
                                                          {"Notes.xpv"}};
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const std::string folderName(1, char('a' + i));
    folder.makeFolder(folderName);
    for (const std::string& name : previews[i]) folder.writeFile(folderName + "/" + name, xpv);
    folder.writeFile(kCases[i].document, kCases[i].bytes);
    SCOPED_TRACE(kCases[i].document);
    CInterfacePtr<IAssetAccess> found;
    const bool has = CXPVReader::getXPVAssetAccess(access(kCases[i].document), &found);
    EXPECT_EQ(*kCases[i].preview != 0, has);
    unsigned short* name = nullptr;
    if (has && found->getNameInContainer(&name) == kcomSuccess) {
      EXPECT_EQ(kCases[i].preview, takeText(name));
    }
  }
  // An XPV file has none of its own; a file that is no XPV is passed over.
  folder.makeFolder("i");
  folder.writeFile("i/x.qxd.xpv", xpv);
  CInterfacePtr<IAssetAccess> none;
  EXPECT_FALSE(CXPVReader::getXPVAssetAccess(access("i/x.qxd.xpv"), &none));
  folder.writeFile("i/y.qxd", kQuark);
  folder.writeFile("i/y.qxd.xpv", "not a preview at all");
  EXPECT_FALSE(CXPVReader::getXPVAssetAccess(access("i/y.qxd"), &none));
  EXPECT_EQ(0u, takeError());
}

TEST_F(XPVReader, TheFilterDescribesDocumentsFromTheirPreviews) {
  host.opensNativeFiles = true;
  folder.writeFile("one.tif", "1");
  folder.writeFile("two.tif", "2");
  folder.writeFile("doc.qxp", kQuark);
  folder.writeFile("doc.xpv", preview(jpegPicture()));
  CRecordingAssetInformation* const info = fresh();
  CRecordingReferencedAssets referenced;
  info->offerReferencedAssets(&referenced);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(access("doc.qxp"), 2, info));
  EXPECT_EQ("QuarkXPress (ImageServer)", info->text(g_fidFileFormat));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  EXPECT_DOUBLE_EQ(8.5, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(11, info->real(g_fidHeight));
  EXPECT_DOUBLE_EQ(144, info->real(g_fidHorizontalResolution));
  EXPECT_EQ("Hello world\rSecond box", info->text(g_fidDocumentText));
  EXPECT_EQ("Helvetica\rTimes\rTimes Bold", info->text(g_fidFontNames));
  EXPECT_EQ(2, info->integer(g_fidNumberOfPages));
  ASSERT_EQ(1u, referenced.collections.size());
  EXPECT_EQ(2u, referenced.collections[0].size());
  ASSERT_TRUE(info->pixmap(g_fidThumbnail));

  void* preview = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(access("doc.qxp"), 2, IID_IPixmap, 0, 0, &preview));
  static_cast<IPixmap*>(preview)->Release();

  // An InDesign document whose preview cannot be read: nothing is set.
  folder.writeFile("book.indd", kInDesign);
  folder.writeFile("book.xpv", file({}, 2));
  CRecordingAssetInformation* const unread = fresh();
  EXPECT_EQ(kcomSuccess, filter->readAssetInformation(access("book.indd"), 3, unread));
  EXPECT_EQ(0u, unread->count());
  EXPECT_EQ(kcomFailure, filter->getPreview(access("book.indd"), 3, IID_IPixmap, 0, 0, &preview));
}

}  // namespace
