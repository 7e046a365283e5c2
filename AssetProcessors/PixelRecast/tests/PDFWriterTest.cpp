// The PDF writer, its files checked by qpdf and listed by pdfimages: the
// header, the opening view, the thumbnail, the metadata stream, the colour
// spaces and the cross-reference offsets; and through the pipeline, a page
// that is never resampled upward.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ConversionPipeline.h"
#include "PDFWriter.h"
#include "Parameters.h"
#include "PixelRecastTestSupport.h"
#include "PixmapAccess.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

// Writes pixmaps as PDF into a memory stream and examines the result in two ways. Searches for
// literal text pin down object numbers, line ends and drawing operators, while checkedImages hands
// the file to qpdf and pdfimages through runOn and returns the images listed. Because object
// numbers are part of the expected text, a change in the order in which the writer numbers its
// objects breaks these tests. The last test enters through the conversion pipeline instead, to see
// which image size reaches the writer.
std::string writtenPDF(IPixmap* pixmap, tICCColorSpace colorSpace, const char* parameters,
                       unsigned char** xmp = nullptr) {
  const tStreamRef stream = memoryStream();
  uerResetError();
  EXPECT_EQ(1, writePixmapToPDF(pixmap, colorSpace, colorSpace == kColorSpaceCMYK, parametersOf(parameters), xmp,
                                stream));
  return streamBytes(stream);
}

// The output of `program` run on the file of `bytes`, and its exit status.
std::string runOn(const char* program, const std::string& arguments, const std::string& bytes, int* status) {
  TestFolder folder;
  const std::string path = folder.writeFile("file.pdf", bytes);
  // Error output is joined to the normal output, so that a complaint from qpdf shows up in the
  // message of the failed check.
  FILE* pipe = popen((std::string(program) + " " + arguments + " '" + path + "' 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  // Reads to the end of the output before the pipe is closed for the exit status. If the program
  // could not be started, the loop is skipped and the status becomes -1, which callers see as a
  // failure.
  for (size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  *status = pipe ? pclose(pipe) : -1;
  return output;
}

struct tListedImage {
  unsigned width, height;
  std::string color;
};

// The images pdfimages lists, after qpdf has found the file sound.
std::vector<tListedImage> checkedImages(const std::string& bytes) {
  int status = 0;
  const std::string check = runOn(QPDF_PROGRAM, "--check", bytes, &status);
  // qpdf exits with 0 only when it has neither errors nor warnings to report.
  EXPECT_EQ(0, status) << check;
  std::istringstream lines(runOn(PDFIMAGES_PROGRAM, "-list", bytes, &status));
  EXPECT_EQ(0, status);
  std::vector<tListedImage> images;
  std::string line;
  // The list starts with two lines that are not images: the column names and a rule of dashes.
  for (int skipped = 0; skipped < 2 && std::getline(lines, line); ++skipped) {
  }
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, number, type;
    tListedImage image = {};
    // A line counts only when all six fields can be read, with numbers for width and height; the
    // columns after the colour are ignored.
    if (fields >> page >> number >> type >> image.width >> image.height >> image.color) images.push_back(image);
  }
  return images;
}

bool contains(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

TEST(PDFWriter, ALargePageOpensFittedWithAThumbnail) {
  const tPixmapRef pixmap = memoryPixmap(24, 1000, 800, gradientPixels(3, 1000, 800));
  const std::string bytes = writtenPDF(pixmap, kColorSpaceRGB, "Width=1000 Height=800 Resolution=72");
  // The header is 15 bytes: 9 for the version line and 6 for a comment whose four high bytes mark
  // the file as binary.
  EXPECT_EQ("%PDF-1.3\r%\xE2\xE3\xCF\xD3\r", bytes.substr(0, 15));
  EXPECT_TRUE(contains(bytes, "/OpenAction [3 0 R /Fit]"));
  EXPECT_TRUE(contains(bytes, "/Thumb 6 0 R"));
  EXPECT_TRUE(contains(bytes, "/ProcSet [/PDF /ImageC]"));
  // An image is drawn into a unit square, so the matrix carries the page size in points. At 72
  // pixels per inch, 1000 by 800 pixels are 1000 by 800 points.
  EXPECT_TRUE(contains(bytes, "q\r1000 0 0 800 0 0 cm\r/Img1 Do\rQ"));
  const std::vector<tListedImage> images = checkedImages(bytes);
  // The thumbnail is a second image object in the file, yet the list is expected to hold the page
  // image alone.
  ASSERT_EQ(1u, images.size());
  EXPECT_EQ(1000u, images[0].width);
  EXPECT_EQ(800u, images[0].height);
  EXPECT_EQ("rgb", images[0].color);
  // The longer side is brought to 256 and the other follows: 800 * 256 / 1000 = 204.8, rounded to
  // 205.
  EXPECT_TRUE(contains(bytes, "6 0 obj\r<<\r/Type /XObject\r/Subtype /Image\r/Name /Img1\r/Width 256\r/Height 205\r"));
}

TEST(PDFWriter, ASmallPageOpensAtItsSizeAndIsItsOwnThumbnail) {
  const tPixmapRef pixmap = memoryPixmap(24, 300, 200, gradientPixels(3, 300, 200));
  const std::string bytes = writtenPDF(pixmap, kColorSpaceRGB, "Width=300 Height=200 Resolution=72");
  // The view starts at left 0 and top 200, the height of the page, as PDF counts upward from the
  // bottom edge; the final 1 is a zoom of 100 percent.
  EXPECT_TRUE(contains(bytes, "/OpenAction [3 0 R /XYZ 0 200 1]"));
  // The thumbnail and the page's image resource name the same object, 4, so no second image is
  // stored.
  EXPECT_TRUE(contains(bytes, "/Thumb 4 0 R"));
  EXPECT_TRUE(contains(bytes, "/XObject << /Img1 4 0 R >>"));
  const std::vector<tListedImage> images = checkedImages(bytes);
  ASSERT_EQ(1u, images.size());
  EXPECT_EQ(300u, images[0].width);
  EXPECT_EQ(200u, images[0].height);
}

TEST(PDFWriter, AnXMPPacketBecomesTheMetadataStreamOfAVersion14File) {
  const std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>";
  const CTestHandle xmp(packet);
  const tPixmapRef pixmap = memoryPixmap(24, 30, 20, gradientPixels(3, 30, 20));
  const std::string bytes = writtenPDF(pixmap, kColorSpaceRGB, "", xmp.get());
  // Metadata streams came with PDF 1.4, so a packet raises the version from the 1.3 written
  // without one.
  EXPECT_EQ("%PDF-1.4", bytes.substr(0, 8));
  EXPECT_TRUE(contains(bytes, "/Metadata 1 0 R"));
  // The length is a reference to the next object, 2. Lines end in a lone carriage return except
  // after the stream keyword, where PDF requires a line feed as well.
  EXPECT_TRUE(contains(bytes, "1 0 obj\r<<\r/Type /Metadata\r/Subtype /XML\r/Length 2 0 R\r>>\rstream\r\n" + packet +
                                  "\rendstream"));
  EXPECT_EQ(1u, checkedImages(bytes).size());
}

TEST(PDFWriter, TheColourSpaceNamesTheDeviceSpaceAndProcSet) {
  const tPixmapRef gray = memoryPixmap(8, 30, 20, gradientPixels(1, 30, 20));
  const tPixmapRef cmyk = memoryPixmap(32, 30, 20, gradientPixels(4, 30, 20));
  const struct {
    IPixmap* pixmap;
    tICCColorSpace colorSpace;
    const char* parameters;
    const char* device;
    const char* procSet;
    const char* listed;
  } cases[] = {{gray, kColorSpaceGray, "ColorSpace=GRAY", "/DeviceGray", "/ImageB", "gray"},
               {cmyk, kColorSpaceCMYK, "ColorSpace=CMYK", "/DeviceCMYK", "/ImageC", "cmyk"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const std::string bytes = writtenPDF(c.pixmap, c.colorSpace, c.parameters);
    EXPECT_TRUE(contains(bytes, std::string("/ColorSpace ") + c.device));
    EXPECT_TRUE(contains(bytes, std::string("/ProcSet [/PDF ") + c.procSet + "]"));
    const std::vector<tListedImage> images = checkedImages(bytes);
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(c.listed, images[0].color);
  }
}

TEST(PDFWriter, CrossReferenceOffsetsPointAtTheirObjects) {
  const CTestHandle xmp("<x/>");
  const tPixmapRef pixmap = memoryPixmap(24, 700, 500, gradientPixels(3, 700, 500));
  const std::string bytes = writtenPDF(pixmap, kColorSpaceRGB, "", xmp.get());
  const size_t startxref = bytes.rfind("startxref\r");
  ASSERT_NE(std::string::npos, startxref);
  // The number after the 10 characters of the keyword line is the byte offset of the table; stoul
  // stops at the line end.
  const size_t xref = std::stoul(bytes.substr(startxref + 10));
  ASSERT_EQ("xref\r0 ", bytes.substr(xref, 7));
  const size_t count = std::stoul(bytes.substr(xref + 7));
  // The entries begin after the carriage return that ends the line with the count.
  const size_t entries = bytes.find('\r', xref + 7) + 1;
  // Twelve objects and entry 0: two for the metadata, three for catalog, pages and page, two for
  // each of the images, two for the contents and one for the information.
  EXPECT_EQ(13u, count) << "entry 0, metadata, catalog, pages, page, two images and contents with lengths, information";
  // Entry 0 is the head of the list of free objects and points at no object, so the check starts
  // at 1.
  for (size_t i = 1; i < count; ++i) {
    // An entry is exactly 20 bytes: ten digits of offset, a space, five digits of generation, a
    // space, the letter at index 17 and a two-byte line end. The fixed size lets entry i be found
    // by multiplication.
    const std::string entry = bytes.substr(entries + 20 * i, 20);
    ASSERT_EQ('n', entry[17]) << i;
    const std::string heading = std::to_string(i) + " 0 obj";
    EXPECT_EQ(heading, bytes.substr(std::stoul(entry.substr(0, 10)), heading.size()));
  }
}

TEST(PDFWriter, ThePipelineNeverResamplesThePageImageUpward) {
  const tPixmapRef source = memoryPixmap(24, 500, 250, gradientPixels(3, 500, 250));
  const tStreamRef stream = memoryStream();
  ASSERT_EQ(1, bProcessPixmapToFormat(source, parametersOf("Format=PDF Width=2000 Height=1000 Resolution=72"), nullptr, nullptr,
                                      stream, 72, 72));
  const std::string bytes = streamBytes(stream);
  // The page has the requested 2000 by 1000 points, while the image below keeps its 500 by 250
  // pixels: the matrix does the enlarging by 4, not the resampler.
  EXPECT_TRUE(contains(bytes, "2000 0 0 1000 0 0 cm"));
  const std::vector<tListedImage> images = checkedImages(bytes);
  ASSERT_EQ(1u, images.size());
  EXPECT_EQ(500u, images[0].width);
  EXPECT_EQ(250u, images[0].height);
}

}  // namespace
