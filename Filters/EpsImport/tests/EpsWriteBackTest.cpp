// The EPS filter plug-in's write-back as the application runs it: loaded by
// class ID, initialised with the filter tests' host, whose IPTC and XMP
// sub-filter doubles answer with the bytes a test gives them, over files
// on disk. exiftool reads the values back, Ghostscript renders the pages
// before and after, and epstool makes the DOS EPS files with a TIFF
// preview behind their PostScript section.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "DatedAsset.h"
#include "EpsHeaderBuilder.h"
#include "EpsPreviewSupport.h"
#include "FailingStream.h"
#include "FilterPlugInTest.h"
#include "FilterTestHost.h"
#include "IPixmap.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "SubFilterClassIDs.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"

// Named: the program's files are compiled together.
namespace eps_write_back {

// {098021E9-8F63-11D2-8E16-008048FDADA5}
constexpr _GUID kEpsImportClass = {0x098021E9, 0x8F63, 0x11D2, {0x8E, 0x16, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// Long past, so a file whose date was renewed can't be confused with one that kept it.
constexpr time_t kOldDate = 1000000000;

// The length is spelled out because the last byte is zero: built from the bare literal, the string
// would end after three bytes.
const std::string kEnvelope("\x1C\x01\x3C\x00", 4);
// Red fills the left half of the 40 x 30 page and blue the right half, so a drawing that is
// damaged or no longer run shows in the rendered page. Tests also search for this text to find
// where the metadata end.
const std::string kDrawing = "1 0 0 setrgbcolor 0 0 20 30 rectfill 0 0 1 setrgbcolor 20 0 20 30 rectfill\r\n%%EOF\r\n";
// PostScript that passes over the packet that follows it.
const std::string kSkipPacket = "currentfile 0 (%end_xml_packet) /SubFileDecode filter flushfile\r\n";
// For packets without an end line: the filter reads up to the packet's own closing instruction, so
// Ghostscript doesn't run the XML as PostScript. That closing text thus occurs in this line too,
// ahead of the packet.
const std::string kSkipBarePacket = "currentfile 0 (<?xpacket end=\"w\"?>) /SubFileDecode filter flushfile\r\n";

// A caption is three tag bytes, a 16-bit big-endian length and the text: "New" becomes 1C 02 78 00
// 03 and three letters, 8 bytes in all.
std::string iptcCaption(const std::string& caption) {
  return std::string("\x1C\x02\x78", 3) + eps_builder::be16(u16(caption.size())) + caption;
}

// Image resources with the IPTC record of `caption` and 60 filler bytes.
std::string resources(const std::string& caption) {
  // The second resource gives the block something besides the IPTC record, so a rewrite has to
  // deal with a block of more than one resource.
  return eps_builder::photoshopResource(1028, iptcCaption(caption)) +
         eps_builder::photoshopResource(1024, std::string(60, 'Z'));
}

// A packet with `title`, padded with blanks to `size` bytes when given.
std::string packet(const std::string& title, size_t size = 0) {
  const std::string head =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
      title + "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>\n";
  const std::string tail = "<?xpacket end=\"w\"?>";
  // The size is a minimum: when the packet is already as long, no blanks are added, and the
  // comparison keeps the unsigned subtraction from wrapping. The blanks stand before the closing
  // instruction, inside the packet.
  const size_t padding = size > head.size() + tail.size() ? size - head.size() - tail.size() : 0;
  return head + std::string(padding, ' ') + tail;
}

// The count covers the packet alone, not the line end behind it. The end line is left to the
// caller, so that tests can leave it out.
std::string packetRegion(const std::string& bytes) {
  return "%begin_xml_packet: " + std::to_string(bytes.size()) + "\r\n" + bytes + "\r\n";
}

// A page of 40 x 30 points: the header, then `middle`, then the drawing.
std::string eps(const std::string& middle, const std::string& comments = "") {
  return "%!PS-Adobe-3.0 EPSF-3.0\r\n" + comments + "%%BoundingBox: 0 0 40 30\r\n%%EndComments\r\n" + middle + kDrawing;
}

// Each byte goes through u8 first, since a signed char of 0x80 or more would be extended with ones
// and spoil the higher bytes. The caller makes sure that four bytes are there.
u32 le32(const std::string& bytes, size_t at) {
  return u32(u8(bytes[at])) | u32(u8(bytes[at + 1])) << 8 | u32(u8(bytes[at + 2])) << 16 | u32(u8(bytes[at + 3])) << 24;
}

time_t modifiedOf(const std::string& path) {
  struct stat status;
  // A file that can't be read gives 0, which differs from kOldDate and lies before any date taken
  // during the test.
  return stat(path.c_str(), &status) == 0 ? status.st_mtime : 0;
}

std::string metadataOf(const std::string& path) {
  // Error output is caught as well, so a complaint from exiftool spoils the comparison and shows
  // in its message.
  return commandOutput(std::string(EXIFTOOL_PROGRAM) + " -j -IPTC:all -XMP:all '" + path + "' 2>&1");
}

// The exiftool answer holds exactly these values of IPTC and XMP.
void expectMetadata(const std::string& path, const std::string& caption, const std::string& title) {
  // The whole JSON answer is compared, so an extra IPTC or XMP value fails as much as a wrong one.
  // An empty caption or title means that the value must be absent.
  std::string expected = "[{\n  \"SourceFile\": \"" + path + "\"";
  if (!caption.empty()) expected += ",\n  \"Caption-Abstract\": \"" + caption + "\"";
  if (!title.empty()) expected += ",\n  \"Title\": \"" + title + "\"";
  EXPECT_EQ(expected + "\n}]\n", metadataOf(path));
}

// The length of the image resources in a block of the written form, whose
// lines it checks; 0 when the begin line is not one.
size_t checkedBlockSize(const std::string& block) {
  size_t size = 0;
  if (std::sscanf(block.c_str(), "%%BeginPhotoshop: %zu\r\n", &size) != 1) return 0;
  std::string expected = "%BeginPhotoshop: " + std::to_string(size) + "\r\n";
  // The scanf format accepts any white space at the line's end, so the position of the first data
  // line is taken from the exact form instead: a count of 200 makes a begin line of 17 + 3 + 2 =
  // 22 characters.
  size_t at = expected.size();
  // A full line holds 32 bytes as 64 digits, and the last one the rest: 70 bytes make lines of 64,
  // 64 and 12 digits.
  for (size_t left = size; left > 0; left -= std::min<size_t>(32, left)) {
    const size_t digits = 2 * std::min<size_t>(32, left);
    std::string line = block.substr(at, 2 + digits + 2);
    EXPECT_EQ(0u, line.find("% ")) << line;
    // The first character that is no upper-case hex digit must be the one right behind the
    // expected digits, so lower case and short lines are both caught.
    EXPECT_EQ(2 + digits, line.find_first_not_of("0123456789ABCDEF", 2)) << line;
    EXPECT_EQ("\r\n", line.substr(2 + digits)) << line;
    at += line.size();
  }
  // Nothing may follow the end line, so callers cut the block out exactly.
  EXPECT_EQ("%EndPhotoshop\r\n", block.substr(at));
  return size;
}

// A test sets the answers of the host's sub-filter doubles, puts a file on disk and calls
// writeBack, then compares the bytes, the metadata, the rendered page and the date. TearDown adds
// checks that hold for every test: the host's references are given back and its temporary files
// are gone.
class EpsWriteBack : public FilterPlugInTest {
 protected:
  EpsWriteBack() : FilterPlugInTest(EPS_IMPORT_MODULE, kEpsImportClass) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    ASSERT_TRUE(folder.ok());
    testHost.opensNativeFiles = true;
  }
  void TearDown() override {
    // The base class comes first, because the host's references can only be counted once the
    // filter has been let go.
    FilterPlugInTest::TearDown();
    EXPECT_EQ(0u, testHost.held()) << "the filter gives its host back";
    for (const std::string& path : testHost.nativeFilePaths()) {
      EXPECT_FALSE(std::filesystem::exists(path)) << "the packet's temporary copy is deleted: " << path;
    }
  }

  // Writes the doubles' answers into the file at `path`, dated back
  // first, under the date option `updateDate`.
  tResultCode writeBack(const std::string& path, unsigned format = 0, int updateDate = 0) {
    // The option is set and the host handed over before the write, and the file is dated back
    // last, just before it is opened. A date that is still kOldDate afterwards therefore means it
    // was kept or put back.
    options.setInteger(oidUpdateDate, updateDate);
    useThumbnails(0, 64, testHost.unknown());
    const timespec times[2] = {{kOldDate, 0}, {kOldDate, 0}};
    EXPECT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
    CTestFileAsset asset(path);
    const tResultCode result = write(&asset, format);
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return result;
  }
  tResultCode write(IAssetAccess* asset, unsigned format = 0) {
    CInterfacePtr<IFilter3> writer;
    EXPECT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter3, reinterpret_cast<void**>(&writer)));
    CRecordingAssetInformation information(CRecordingAssetInformation::fieldsOf(filter));
    // Without the interface the write counts as failed instead of calling through a null pointer.
    return writer ? writer->writeAssetInformation(&information, format, asset) : kcomFailure;
  }

  // The page as Ghostscript renders it at 72 dpi, as PNG bytes.
  std::string rendered(const std::string& path) {
    const std::string png = folder.path("page.png");
    commandOutput(std::string(GS_PROGRAM) + " -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile='" + png +
        "' '" + path + "' 2>&1");
    const std::string bytes = readWholeFile(png);
    // The page is removed after reading because the name is reused: if the next rendering fails,
    // the result is empty and not the former page.
    std::filesystem::remove(png);
    return bytes;
  }

  // Lets the filter's previews of DOS EPS files reach the built TIFF
  // filter through the host.
  void offerTiffFilter() {
    const osFileSpec plugIn(TIFF_IMPORT_MODULE);
    // A failed assertion leaves only this helper, and the calling test goes on, then without a
    // TIFF filter to offer.
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    CInterfacePtr<IPlugInModule> tiff;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_TiffImport, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&tiff)));
    testHost.offerModule(CLSID_TiffImport, tiff);
  }
  // The filter's preview of the file, 40 x 30 pixels at the most.
  tPixels previewOf(const std::string& path) {
    CTestFileAsset asset(path);
    void* pixmap = nullptr;
    EXPECT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 40, 30, &pixmap));
    const tPixels pixels = pixelsOf(static_cast<IPixmap*>(pixmap));
    // The preview comes back as a plain pointer with a reference of its own, so it is released by
    // hand, after its pixels were copied.
    if (pixmap) static_cast<IPixmap*>(pixmap)->Release();
    return pixels;
  }

  // epstool's DOS EPS of `postScript`, with a TIFF preview behind it.
  std::string withTiffPreview(const std::string& postScript) {
    const std::string in = folder.writeFile("plain.eps", postScript);
    const std::string out = folder.path("dos.eps");
    // epstool puts the TIFF section behind the PostScript, so a change of the PostScript's length
    // has to move it.
    EXPECT_EQ(0, std::system((std::string(EPSTOOL_PROGRAM) + " --quiet --add-tiff-preview --device tiff24nc '" + in +
                              "' '" + out + "' >/dev/null 2>&1")
                                 .c_str()));
    return readWholeFile(out);
  }

  TestFolder folder;
  // Destroyed before the base class's members, so the filter has to release the host in TearDown
  // and not later.
  CFilterTestHost testHost;
};

TEST_F(EpsWriteBack, ACaptionRewritesThePhotoshopBlockAloneAndTheDosHeaderFollows) {
  const std::string block = eps_builder::photoshopBlock(u32(resources("Old").size()), resources("Old"));
  const std::string postScript = eps(block + kSkipPacket + packetRegion(packet("Kept")) + "%end_xml_packet\r\n");
  const struct {
    const char* what;
    std::string file;
    bool dos;
  } kCases[] = {{"plain EPS", postScript, false}, {"DOS EPS", withTiffPreview(postScript), true}};
  testHost.iptc().replacement =
      kEnvelope + iptcCaption("A caption that is longer than the old one, " + std::string(120, 'x'));
  offerTiffFilter();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.file.empty());
    const std::string path = folder.writeFile(std::string(c.what) + ".eps", c.file);
    const std::string page = rendered(path);
    ASSERT_FALSE(page.empty());
    // writeBack would hand over the host, but the preview of the untouched file is needed before
    // that.
    useThumbnails(0, 64, testHost.unknown());
    const tPixels preview = c.dos ? previewOf(path) : tPixels();
    ASSERT_EQ(kcomSuccess, writeBack(path));
    const std::string after = readWholeFile(path);

    const size_t start = c.file.find("%BeginPhotoshop:");
    // The built block ends its last line with a line feed (14 characters), the written one with a
    // carriage return and line feed (15). Both ends are positions just behind the block.
    const size_t oldEnd = c.file.find("%EndPhotoshop\n") + 14;
    const size_t newEnd = after.find("%EndPhotoshop\r\n") + 15;
    ASSERT_NE(std::string::npos, start);
    const std::string written = after.substr(start, newEnd - start);
    EXPECT_GT(checkedBlockSize(written), resources("Old").size());
    // The first 28 bytes of a DOS header hold offsets and lengths that may change, so they are
    // left out here and compared field by field below.
    const size_t headerEnd = c.dos ? 28 : 0;
    EXPECT_EQ(c.file.substr(headerEnd, start - headerEnd), after.substr(headerEnd, start - headerEnd));
    EXPECT_EQ(c.file.substr(oldEnd), after.substr(newEnd)) << "the packet, the drawing and the preview stay";
    // Signed, so that a block that shrank would be followed correctly too. In a DOS file the
    // PostScript length and the TIFF offset must both differ by exactly this amount.
    const int64 growth = int64(newEnd) - int64(oldEnd);
    if (c.dos) {
      EXPECT_EQ(c.file.substr(0, 8), after.substr(0, 8)) << "magic and PostScript offset";
      EXPECT_EQ(int64(le32(c.file, 8)) + growth, int64(le32(after, 8))) << "PostScript length";
      EXPECT_EQ(0u, le32(after, 12)) << "the metafile offset of 0 stays";
      EXPECT_EQ(int64(le32(c.file, 20)) + growth, int64(le32(after, 20))) << "the TIFF behind the section moved";
      EXPECT_EQ(c.file.substr(24, 6), after.substr(24, 6)) << "TIFF length and checksum";
      // Each file's own offset and length cut out its TIFF section, so the bytes must be the same
      // although their place is not.
      EXPECT_EQ(c.file.substr(le32(c.file, 20), le32(c.file, 24)), after.substr(le32(after, 20), le32(after, 24)));
      // Makes sure there was a real preview to begin with; two empty ones would compare as equal.
      EXPECT_EQ(40u, preview.width);
      EXPECT_EQ(preview.bytes, previewOf(path).bytes) << "the TIFF preview still decodes, to the same pixels";
    }
    expectMetadata(path, "A caption that is longer than the old one, " + std::string(120, 'x'), "Kept");
    EXPECT_EQ(page, rendered(path));
    EXPECT_EQ(kOldDate, modifiedOf(path)) << "option 0 puts the former date back";
  }
}

TEST_F(EpsWriteBack, TheSameIPTCWrittenTwiceChangesNothingTheSecondTime) {
  const std::string path =
      folder.writeFile("twice.eps", eps(eps_builder::photoshopBlock(u32(resources("Old").size()), resources("Old"))));
  testHost.iptc().replacement = kEnvelope + iptcCaption("New");
  ASSERT_EQ(kcomSuccess, writeBack(path, 0, 1));
  const std::string first = readWholeFile(path);
  // Confirms that the first write left a block in place, so the second has something to compare
  // its answer with.
  ASSERT_NE(std::string::npos, first.find("%BeginPhotoshop:"));
  EXPECT_NE(kOldDate, modifiedOf(path));
  ASSERT_EQ(kcomSuccess, writeBack(path, 0, 1));
  EXPECT_EQ(first, readWholeFile(path));
  // writeBack dates the file back before each write, so with option 1 a change would show here as
  // a new date.
  EXPECT_EQ(kOldDate, modifiedOf(path)) << "nothing was written, even with option 1";
  ASSERT_EQ(2u, testHost.iptc().calls().size());
  EXPECT_EQ(kEnvelope + iptcCaption("New"), testHost.iptc().calls()[1].data) << "the record as written first";
}

TEST_F(EpsWriteBack, OnlyTheBlockAndPacketAFileHasAreWritten) {
  const std::string block = eps_builder::photoshopBlock(u32(resources("Old").size()), resources("Old"));
  const std::string region = kSkipPacket + packetRegion(packet("Old title")) + "%end_xml_packet\r\n";
  const std::string illustrator = "%%Creator: Adobe Illustrator(R) 11\r\n";
  const struct {
    const char* what;
    std::string file;
    unsigned format;
    bool packetChanges;
  } kCases[] = {
      {"EPS without a Photoshop block", eps(region), 0, true},
      {"EPS without a packet", eps(block), 0, false},
      {"Illustrator file", eps(block + region, illustrator), 1, true},
  };
  testHost.xmp().replacement = packet("New title");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The file without a packet keeps its IPTC, so that any change would
    // be a packet made.
    testHost.iptc().replacement = kEnvelope + iptcCaption(c.packetChanges ? "New caption" : "Old");
    const std::string path = folder.writeFile("only.eps", c.file);
    ASSERT_EQ(kcomSuccess, writeBack(path, c.format));
    // The expected file is built from the old one by exchanging the begin line and the packet
    // only, up to the end line. The first case also offers a new caption, so this shows that no
    // Photoshop block is made for it.
    std::string expected = c.file;
    if (c.packetChanges) {
      const size_t line = expected.find("%begin_xml_packet:");
      const size_t end = expected.find("%end_xml_packet\r\n");
      expected.replace(line, end - line, packetRegion(packet("New title")));
    }
    EXPECT_EQ(expected, readWholeFile(path));
  }
  EXPECT_EQ(2u, testHost.xmp().calls().size()) << "the file without a packet gives the sub-filter none";
  // The two calls are those of the first two files: the sub-filter is asked even where there is no
  // block to hold its answer.
  EXPECT_EQ(2u, testHost.iptc().calls().size()) << "an Illustrator file gets no IPTC";
}

TEST_F(EpsWriteBack, APacketAndABlockGrowingInOneCallKeepTheirLinesAndTheDosHeaderRight) {
  const std::string block = eps_builder::photoshopBlock(u32(resources("Old").size()), resources("Old"));
  // The sizes 9999 and 10000 are chosen for the begin line: the packet grows by one byte and its
  // count by one digit, so the region grows by two.
  const std::string old = packet("Old title", 9999);
  ASSERT_EQ(9999u, old.size());
  const std::string file = withTiffPreview(eps(block + kSkipPacket + packetRegion(old) + "%end_xml_packet\r\n"));
  ASSERT_FALSE(file.empty());
  const std::string path = folder.writeFile("both.eps", file);
  const std::string page = rendered(path);
  testHost.iptc().replacement = kEnvelope + iptcCaption(std::string(90, 'c'));
  testHost.xmp().replacement = packet("New title", 10000);
  ASSERT_EQ(kcomSuccess, writeBack(path));
  const std::string after = readWholeFile(path);

  ASSERT_EQ(1u, testHost.xmp().calls().size());
  EXPECT_EQ(old, testHost.xmp().calls()[0].data) << "the sub-filter gets the file's packet";
  const size_t oldEnd = file.find("%EndPhotoshop\n") + 14;
  const size_t newEnd = after.find("%EndPhotoshop\r\n") + 15;
  const int64 blockGrowth = int64(newEnd) - int64(oldEnd);
  EXPECT_GT(blockGrowth, 0);
  const size_t line = after.find("%begin_xml_packet:");
  // The begin line lies behind the block, so it moves by the block's growth alone.
  ASSERT_EQ(size_t(int64(file.find("%begin_xml_packet:")) + blockGrowth), line);
  // The piece compared is the begin line of 26 characters, the packet of 10000, its line end of 2
  // and the end line of 17.
  EXPECT_EQ("%begin_xml_packet: 10000\r\n" + packet("New title", 10000) + "\r\n%end_xml_packet\r\n",
            after.substr(line, 26 + 10000 + 2 + 17));
  // A header adjusted for only one of the two steps would be off by the block's growth or by 2.
  EXPECT_EQ(int64(le32(file, 8)) + blockGrowth + 2, int64(le32(after, 8))) << "PostScript length: both growths";
  EXPECT_EQ(int64(le32(file, 20)) + blockGrowth + 2, int64(le32(after, 20)));
  // From the drawing to the end of the file, which takes in the TIFF preview.
  EXPECT_EQ(file.substr(file.find(kDrawing)), after.substr(after.find(kDrawing)));
  expectMetadata(path, std::string(90, 'c'), "New title");
  EXPECT_EQ(page, rendered(path));
  EXPECT_FALSE(testHost.nativeFilePaths().empty()) << "the packet went through a temporary file";
}

TEST_F(EpsWriteBack, APacketWithoutItsLineIsReplacedAloneAndOneWithoutItsEndIsLeft) {
  // There is no begin line with a count here, so the packet has to be found by its own opening and
  // closing instructions.
  const std::string bare = kSkipBarePacket + packet("Old title") + "\r\n";
  const std::string block = eps_builder::photoshopBlock(u32(resources("Old").size()), resources("Old"));
  testHost.iptc().replacement = kEnvelope + iptcCaption("New caption");
  testHost.xmp().replacement = packet("Shorter");

  const std::string announced = eps(bare, "%ADO_ContainsXMP: MainFirst\r\n");
  const std::string path = folder.writeFile("bare.eps", announced);
  const std::string page = rendered(path);
  ASSERT_EQ(kcomSuccess, writeBack(path));
  std::string expected = announced;
  // The search is for the opening instruction, since the closing one also stands in the line that
  // skips the packet. The new packet is shorter and isn't padded, so the file shrinks.
  expected.replace(expected.find("<?xpacket begin"), packet("Old title").size(), packet("Shorter"));
  EXPECT_EQ(expected, readWholeFile(path));
  // The file has no Photoshop block, so the caption on offer must not appear.
  expectMetadata(path, "", "Shorter");
  EXPECT_EQ(page, rendered(path));

  // The IPTC step still counts.
  const std::string unended = eps(block + "%begin_xml_packet: 40\r\n" + std::string(40, ' ') + "\r\n");
  const std::string other = folder.writeFile("unended.eps", unended);
  ASSERT_EQ(kcomSuccess, writeBack(other));
  const std::string after = readWholeFile(other);
  // The caption did go in, so the equal bytes from the begin line on don't come from a write that
  // gave up early.
  EXPECT_NE(unended, after);
  EXPECT_EQ(unended.substr(unended.find("%begin_xml_packet:")), after.substr(after.find("%begin_xml_packet:")));
  // The one call was for the first file.
  EXPECT_EQ(1u, testHost.xmp().calls().size()) << "the packet without an end line is never handed over";
}

TEST_F(EpsWriteBack, TheModificationDateFollowsTheOption) {
  const std::string file = eps(eps_builder::photoshopBlock(u32(resources("Old").size()), resources("Old")));
  // The third case asks for a new date but offers the caption the file already has: nothing is
  // written, so the old date stays.
  const struct {
    int option;
    std::string caption;
    bool newDate;
  } kCases[] = {{0, "New", false}, {1, "New", true}, {1, "Old", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.option);
    SCOPED_TRACE(c.caption);
    const std::string path = folder.writeFile("dated.eps", file);
    testHost.iptc().replacement = kEnvelope + iptcCaption(c.caption);
    const time_t before = time(nullptr);
    ASSERT_EQ(kcomSuccess, writeBack(path, 0, c.option));
    EXPECT_EQ(c.caption != "Old", readWholeFile(path) != file);
    if (c.newDate) {
      // Both times are whole seconds, so a write within the second the test began still counts as
      // new.
      EXPECT_GE(modifiedOf(path), before);
    } else {
      EXPECT_EQ(kOldDate, modifiedOf(path));
    }
  }
}

TEST_F(EpsWriteBack, FilesThatCannotBeWrittenAreRefusedBeforeTheyAreTouched) {
  const std::string block = eps_builder::photoshopBlock(u32(resources("Old").size()), resources("Old"));
  const std::string region = kSkipPacket + packetRegion(packet("Old title")) + "%end_xml_packet\r\n";
  std::string overlapping = withTiffPreview(eps(block + region));
  // The header fields changed below must exist, which an epstool failure would not ensure.
  ASSERT_GT(overlapping.size(), 30u);
  // The TIFF section's offset inside the PostScript section.
  overlapping[20] = char(le32(overlapping, 4) + 10);
  // Clearing the upper three bytes leaves the offset to the low byte set above: with PostScript
  // starting at 30 it becomes 40, inside that section.
  overlapping[21] = overlapping[22] = overlapping[23] = 0;
  const struct {
    const char* what;
    std::string file;
    bool iptcFails;
  } kCases[] = {
      {"no PostScript", "GIF89a" + std::string(100, '\0'), false},
      {"a block with fewer bytes than its count",
       eps(eps_builder::photoshopBlock(u32(resources("Old").size() + 20), resources("Old")) + region), false},
      {"the IPTC sub-filter failing", eps(block + region), true},
      {"a packet length past the file",
       eps(block + kSkipPacket + "%begin_xml_packet: 99999\r\n" + packet("Old") + "\r\n%end_xml_packet\r\n"), false},
      {"a DOS header whose sections overlap", overlapping, false},
      {"a packet's lines around the Photoshop block",
       eps("%begin_xml_packet: 5\r\n12345\r\n" + block + "%end_xml_packet\r\n"), false},
  };
  // Both answers are usable, so apart from the case in which the sub-filter fails, the refusal has
  // to come from the file itself.
  testHost.iptc().replacement = kEnvelope + iptcCaption("New caption");
  testHost.xmp().replacement = packet("New title");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Set on each turn, because the host is shared and the failing case would otherwise spoil
    // those after it.
    testHost.iptc().answer = c.iptcFails ? kcomFailure : kcomSuccess;
    const std::string path = folder.writeFile("refused.eps", c.file);
    EXPECT_EQ(kcomFailure, writeBack(path));
    EXPECT_EQ(c.file, readWholeFile(path));
    EXPECT_EQ(kOldDate, modifiedOf(path));
  }
}

// An EPS file in a stream that fails one write.
class CFailingEpsAsset final : public CDatedAsset {
 public:
  explicit CFailingEpsAsset(const std::string& bytes) { stream.bytes = bytes; }

  tResultCode getDataStream(int, IDataStream** out) override {
    *out = &stream;
    // Rewound each time it is handed out, so that reading starts at the first byte wherever the
    // last user stopped.
    return stream.setPos(0);
  }
  tResultCode getRsrcStream(int, IDataStream** out) override {
    *out = nullptr;
    // There is no resource stream, and the null pointer goes with the failure.
    return kcomFailure;
  }

  // Open to the test, which sets when it fails and afterwards compares its bytes with the
  // original.
  CFailingStream stream;
};

TEST_F(EpsWriteBack, AWriteFailingHalfWayLeavesTheFileAsItWas) {
  const std::string block = eps_builder::photoshopBlock(u32(resources("Old").size()), resources("Old"));
  const std::string file =
      withTiffPreview(eps(block + kSkipPacket + packetRegion(packet("Old title")) + "%end_xml_packet\r\n"));
  ASSERT_FALSE(file.empty());
  testHost.iptc().replacement = kEnvelope + iptcCaption(std::string(70, 'n'));
  useThumbnails(0, 64, testHost.unknown());

  // The results without a failure: both steps, and the IPTC step alone (a
  // failing XMP step leaves its change).
  const auto cleanResult = [&](bool withXMP) {
    if (withXMP)
      testHost.xmp().replacement = packet("New title");
    else
      testHost.xmp().replacement.reset();
    CFailingEpsAsset asset(file);
    EXPECT_EQ(kcomSuccess, write(&asset));
    return asset.stream.bytes;
  };
  const std::string iptcOnly = cleanResult(false);
  // Run second on purpose: it leaves the new packet set, and the loop below relies on both steps
  // having something to write.
  const std::string both = cleanResult(true);
  // If the two results were equal, the loop could not tell a finished XMP step from one that was
  // undone.
  ASSERT_NE(iptcOnly, both);
  unsigned failures = 0;
  // The write fails after 0, 61, 122 and so on bytes, up to three times the file's size, so that
  // the failure falls into different stages of both steps. For a file of 20000 bytes that is 984
  // runs.
  for (u64 budget = 0; budget < file.size() * 3; budget += 61) {
    SCOPED_TRACE(budget);
    CFailingEpsAsset asset(file);
    asset.stream.writableBytes = budget;
    if (write(&asset) == kcomFailure) {
      ++failures;
      EXPECT_EQ(file, asset.stream.bytes);
      // A failed write must not touch the dates either.
      EXPECT_TRUE(asset.datesSet.empty());
    } else {
      // A success may hold both changes or the caption alone, but no mixture of old and new bytes.
      EXPECT_TRUE(asset.stream.bytes == both || asset.stream.bytes == iptcOnly);
    }
  }
  // Shows that the budgets really did hit the write; a loop of successes alone would prove nothing
  // about undoing it.
  EXPECT_GT(failures, 3u);
  // A flush that fails after every byte was moved.
  CFailingEpsAsset asset(file);
  asset.stream.failFlush = true;
  // Here all bytes are already in place when the failure comes, so the whole change has to be
  // taken back.
  EXPECT_EQ(kcomFailure, write(&asset));
  EXPECT_EQ(file, asset.stream.bytes);
}

// The fuzz target's seeds written back into with both formats, by doubles
// that answer: a write either succeeds or leaves the file as it was.
TEST_F(EpsWriteBack, TheFuzzSeedsAreWrittenOrLeftAlone) {
  testHost.iptc().replacement = kEnvelope + iptcCaption("Seeded caption");
  testHost.xmp().replacement = packet("Seeded title");
  unsigned seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(EPS_FILTER_FUZZ_INPUTS_DIR)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = readWholeFile(entry.path().string());
    for (unsigned format = 0; format < 2; ++format) {
      // Written afresh for each format, so the second run doesn't start from the first one's
      // result.
      const std::string path = folder.writeFile("seed.eps", bytes);
      // Only a refused write is compared; what a successful one wrote is left to the tests above.
      if (writeBack(path, format) != kcomSuccess) {
        EXPECT_EQ(bytes, readWholeFile(path));
      }
    }
    ++seeds;
  }
  // Guards against a seed folder that is empty or nearly so, over which the loop would pass
  // unnoticed.
  EXPECT_GE(seeds, 10u);
}

}  // namespace eps_write_back
