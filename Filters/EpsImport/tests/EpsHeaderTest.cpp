// The EPS header parse over headers the tests write: versions, DOS EPS
// headers, bounding boxes, name lists, colours, the Photoshop and ICC
// blocks, the XMP packet's place, DCS plates, the body-line limit and
// damaged headers.

#include "flt_EPS.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EpsHeaderBuilder.h"
#include "EpsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace {

using namespace eps_builder;

// The result code that failing parses below are compared with. CountingStream returns the same
// value when it is asked to go past its end.
constexpr tResultCode kFailed = tResultCode(0x80000008);

class EpsHeader : public ::testing::Test {
 protected:
  // Clears the recorded error before a test starts, so that a later takeError() sees what this
  // test's parse raised and nothing left over from an earlier one.
  void SetUp() override { uerResetError(); }
};

// The first line carries two versions. Without an EPSF part the parse still succeeds and the
// second version stays an empty string, so a plain PostScript file counts as readable input.
TEST_F(EpsHeader, VersionsOfTheFirstLine) {
  EpsParse both(kFirstLine);
  ASSERT_TRUE(both.ok());
  EXPECT_EQ("3.0", pascalText(both.info().postScriptVersion));
  EXPECT_EQ("3.0", pascalText(both.info().epsfVersion));
  EXPECT_EQ(u32(kepsNoDCS), both.info().dcsKind);

  EpsParse postScriptOnly("%!PS-Adobe-2.0\n%%Creator: me\n");
  ASSERT_TRUE(postScriptOnly.ok());
  EXPECT_EQ("2.0", pascalText(postScriptOnly.info().postScriptVersion));
  EXPECT_EQ("", pascalText(postScriptOnly.info().epsfVersion));
  EXPECT_EQ("me", pascalText(postScriptOnly.info().creator));
}

// Runs one header through LF and CR LF line ends and expects the same values. Several comments
// compete for a field here, so the expectations also fix which one wins: the HiRes box over the
// plain one (216.5 points, not 216), and the CMYK usage of the image data over the later, vaguer
// colour comments.
TEST_F(EpsHeader, EveryCommentOfOneHeaderWithEitherLineEnd) {
  for (const bool crlf : {false, true}) {
    const std::string bytes = everyComment(crlf);
    EpsParse parse(bytes);
    ASSERT_TRUE(parse.ok()) << crlf;
    const epsInfoRec& info = parse.info();
    EXPECT_EQ("Test (writer) 1.0", pascalText(info.creator));
    EXPECT_EQ("2026", pascalText(info.copyright));
    EXPECT_DOUBLE_EQ(216.5 / 72, info.width);
    EXPECT_DOUBLE_EQ(144.25 / 72, info.height);
    EXPECT_EQ(u32(kepsColor), info.colorClass);
    EXPECT_EQ(u32(kepsUsageCMYK), info.colorUsage);
    // The image data alone would give 300 columns / (216.5 / 72) inches, just under 100 dpi. The
    // resolution resource in the Photoshop block comes later and sets 300.
    EXPECT_DOUBLE_EQ(300, info.horizontalResolution);
    EXPECT_EQ((std::vector<std::string>{"Times-Roman", "Helvetica"}), namesIn(info.fonts));
    // Gold is named by two different comments in the header but is held once.
    EXPECT_EQ((std::vector<std::string>{"Gold"}), namesIn(info.customColors));
    // Three names from two kinds of comment end up in one list, in file order. The plate file
    // c.eps is not part of it.
    EXPECT_EQ((std::vector<std::string>{"a.tif", "b.tif", "c.tif"}), namesIn(info.requiredFiles));
    EXPECT_EQ(hundredBytesOfResources(), handleBytes(info.photoshopResources));
    EXPECT_EQ("sRGB", pascalText(info.iccProfileName));
    EXPECT_EQ(200u, handleBytes(info.iccProfile).size());
    EXPECT_EQ(u32(kepsDCS), info.dcsKind);
    // The offset is reported as the comment declares it, although 4000 lies past the end of this
    // short header.
    EXPECT_EQ(4000u, info.plateOffset[kepsCyanPlate]);
    // Offset and length are taken as positions in the bytes as written, so the CR LF round also
    // checks that line ends are counted with their real width.
    const std::string packet = bytes.substr(info.xmpOffset, info.xmpLength);
    EXPECT_EQ(0u, packet.find("<?xpacket begin"));
    // The packet must stop right behind the closing mark: the last "?>" starts two bytes before
    // its end, with no line end included.
    EXPECT_EQ(packet.size() - 2, packet.rfind("?>"));
  }
}

// The first line has to hold the full "%!PS-Adobe-" start. One case lacks the Adobe part, one has
// a letter too many, and one is another format altogether. After the failure the info must hold no
// font list.
TEST_F(EpsHeader, AFileThatIsNoPostScriptFailsWith37) {
  for (const char* bytes : {"%!PS 3.0\n", "%!PSX-Adobe-3.0\n", "GIF89a"}) {
    // Each round needs its own reset, otherwise an error left by the previous input could satisfy
    // the check for 37.
    uerResetError();
    EpsParse parse(bytes);
    EXPECT_EQ(kFailed, parse.result()) << bytes;
    EXPECT_EQ(37u, takeError()) << bytes;
    EXPECT_EQ(nullptr, parse.info().fonts) << bytes;
  }
  // For an empty file just the result code is fixed, not the error number.
  EpsParse empty("");
  EXPECT_EQ(kFailed, empty.result());
}

// The binary header is 30 bytes: four of signature, six 32-bit values and two closing bytes. The
// first of the six values, little-endian at byte 4, is where the PostScript starts, and dosEps()
// writes 30 there.
TEST_F(EpsHeader, ADosEpsHeaderNamesWhereThePostScriptStarts) {
  EpsParse parse(dosEps(std::string(kFirstLine) + "%%Creator: behind the header\n"));
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ("behind the header", pascalText(parse.info().creator));

  std::string header = dosEps("").substr(0, 28);

  // A start offset of 0 must fail even though a valid first line follows the header.
  header.replace(4, 4, std::string(4, '\0'));
  EpsParse noSection(header + "??" + kFirstLine);
  EXPECT_EQ(kFailed, noSection.result());
  EXPECT_EQ(37u, takeError());

  // Read as little-endian these bytes are 65535, while the whole input has 28 + 2 + 24 = 54 bytes.
  header.replace(4, 4, std::string("\xFF\xFF\0\0", 4));
  EpsParse pastTheEnd(header + "??" + kFirstLine);
  EXPECT_EQ(kFailed, pastTheEnd.result());
}

// Sizes are the box's extent divided by 72 points per inch: 612 / 72 = 8.5 and 792 / 72 = 11.
TEST_F(EpsHeader, BoundingBoxesGiveThePageInInches) {
  EpsParse letter(std::string(kFirstLine) + "%%BoundingBox: 0 0 612 792\n");
  EXPECT_DOUBLE_EQ(8.5, letter.info().width);
  EXPECT_DOUBLE_EQ(11, letter.info().height);

  // A box deferred to the end of the file leaves the size at 0.
  EpsParse deferred(std::string(kFirstLine) + "%%BoundingBox: (atend)\n");
  EXPECT_DOUBLE_EQ(0, deferred.info().width);
  // The origin is subtracted first: (180 - 36) / 72 = 2 and (108 - 36) / 72 = 1. The deferred
  // plain box does not keep the HiRes box from being used.
  EpsParse hiRes(std::string(kFirstLine) + "%%BoundingBox: (atend)\n%%HiResBoundingBox: 36 36 180 108\n");
  EXPECT_DOUBLE_EQ(2, hiRes.info().width);
  EXPECT_DOUBLE_EQ(1, hiRes.info().height);

  // Unreadable numbers do not fail the parse. The size stays 0 and the next comment is still read.
  EpsParse letters(std::string(kFirstLine) + "%%BoundingBox: a b c d\n%%Creator: after\n");
  ASSERT_TRUE(letters.ok());
  EXPECT_DOUBLE_EQ(0, letters.info().width);
  EXPECT_EQ("after", pascalText(letters.info().creator));
}

// A list takes one name from a line and goes on over the "%%+" lines that follow it.
TEST_F(EpsHeader, FontListsWithContinuationLines) {
  EpsParse parse(std::string(kFirstLine) +
                 "%%DocumentFonts: Times-Roman Helvetica\n%%+ Courier\n%%+ Courier\n%%+ Symbol\n"
                 "%%Creator: next\n");
  ASSERT_TRUE(parse.ok());
  // Blanks do not split a line, so "Times-Roman Helvetica" is one name. The second Courier is
  // dropped, and fontCount counts the names kept, not the lines read.
  EXPECT_EQ((std::vector<std::string>{"Times-Roman Helvetica", "Courier", "Symbol"}), namesIn(parse.info().fonts));
  EXPECT_EQ(3u, parse.info().fontCount);
  // The line that ended the list is processed too.
  EXPECT_EQ("next", pascalText(parse.info().creator));
}

// Both colour comments feed one list without duplicates: the colour repeated behind its four CMYK
// amounts adds nothing, while Sun is new and is appended. File names lose their parentheses or
// quotes but keep inner blanks, as in "plate one.eps".
TEST_F(EpsHeader, CustomColoursAndRequiredFiles) {
  EpsParse parse(std::string(kFirstLine) +
                 "%%DocumentCustomColors: (PANTONE 185 C)\n%%+ (Gold)\n"
                 "%%CMYKCustomColor: 0 0.91 0.76 0 (PANTONE 185 C)\n%%+ 0 0 1 0 (Sun)\n"
                 "%%DocumentFiles: (plate one.eps)\n%%+ \"two.tif\"\n%ALDImageFileName: three.tif\n");
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ((std::vector<std::string>{"PANTONE 185 C", "Gold", "Sun"}), namesIn(parse.info().customColors));
  EXPECT_EQ(3u, parse.info().customColorCount);
  EXPECT_EQ((std::vector<std::string>{"plate one.eps", "two.tif", "three.tif"}),
            namesIn(parse.info().requiredFiles));
}

// In an ImageData line the first four numbers are columns, rows, depth and mode, where modes 1 to
// 4 are grey, Lab, RGB and CMYK. Depth 1 turns grey into a bitmap. The last two cases belong
// together: a colour preview alone gives greyscale, but it does not lower a colour class that was
// already read.
TEST_F(EpsHeader, ColourClassesAndKinds) {
  const struct {
    const char* lines;
    u32 colorClass, usage;
    // Expected in both directions, as the boxes are 3 x 2 inches and the images keep that shape:
    // 300 / 3 = 200 / 2 = 100, and 30 / 3 = 20 / 2 = 10.
    double resolution;
  } kCases[] = {
      {"%%DocumentProcessColors: Cyan Magenta Yellow Black\n", kepsColor, kepsUsageCMYK, 0},
      {"%%DocumentProcessColors: Black\n", kepsBlackAndWhite, kepsUsageUnknown, 0},
      {"%%BoundingBox: 0 0 216 144\n%ImageData: 300 200 8 4 0 1 2 \"beginimage\"\n", kepsColor, kepsUsageCMYK, 100},
      {"%%BoundingBox: 0 0 216 144\n%ImageData: 300 200 1 1 0 1 2 \"beginimage\"\n", kepsBlackAndWhite,
       kepsUsageBitmap, 100},
      {"%%BoundingBox: 0 0 216 144\n%ImageData: 30 20 8 1 0 1 2 \"x\"\n", kepsGreyscale, kepsUsageGrey, 10},
      {"%%BoundingBox: 0 0 216 144\n%ImageData: 30 20 8 2 0 1 2 \"x\"\n", kepsColor, kepsUsageLab, 10},
      {"%%BoundingBox: 0 0 216 144\n%ImageData: 30 20 8 3 0 1 2 \"x\"\n", kepsColor, kepsUsageRGB, 10},
      // No bounding box first: no page size to divide by.
      {"%ImageData: 300 200 8 3 0 1 2 \"x\"\n", kepsColor, kepsUsageRGB, 0},
      {"%%ColorUsage: Color\n", kepsColor, kepsUsageUnknown, 0},
      {"%AI3_ColorUsage: Black&White\n", kepsBlackAndWhite, kepsUsageUnknown, 0},
      {"%%DocumentPreview: PC_ColorTIFF\n", kepsGreyscale, kepsUsageUnknown, 0},
      {"%%ColorUsage: Color\n%AI3_DocumentPreview: Macintosh_ColorPic\n", kepsColor, kepsUsageUnknown, 0},
  };
  for (const auto& c : kCases) {
    EpsParse parse(std::string(kFirstLine) + c.lines);
    ASSERT_TRUE(parse.ok()) << c.lines;
    EXPECT_EQ(c.colorClass, parse.info().colorClass) << c.lines;
    EXPECT_EQ(c.usage, parse.info().colorUsage) << c.lines;
    EXPECT_DOUBLE_EQ(c.resolution, parse.info().horizontalResolution) << c.lines;
    EXPECT_DOUBLE_EQ(c.resolution, parse.info().verticalResolution) << c.lines;
  }
}

TEST_F(EpsHeader, APhotoshopBlockOfTheDeclaredSize) {
  const std::string resources = hundredBytesOfResources();
  // Two resources with 12 bytes in front of their data: 12 + 16 for the resolution and 12 + 60 for
  // the filler make 100. Other tests declare this count as a literal, so a change to the builder
  // should stop here first.
  ASSERT_EQ(100u, resources.size());
  // Box and image data give 10 dpi before the block is reached, which makes the later change to
  // 300 visible.
  const std::string before = std::string(kFirstLine) + "%%BoundingBox: 0 0 216 144\n%ImageData: 30 20 8 3 0 1 2 \"x\"\n";
  const std::string block = photoshopBlock(100, resources);
  EpsParse parse(before + block + "%%Creator: behind\n");
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ(resources, handleBytes(parse.info().photoshopResources));
  // The block's place covers its begin and end lines with their line ends, not just the hex digits
  // between them.
  EXPECT_EQ(before.size(), parse.info().photoshopBlockOffset);
  EXPECT_EQ(block.size(), parse.info().photoshopBlockLength);
  // The resolution resource replaces what the image data said.
  EXPECT_DOUBLE_EQ(300, parse.info().horizontalResolution);
  EXPECT_DOUBLE_EQ(300, parse.info().verticalResolution);
  EXPECT_EQ("behind", pascalText(parse.info().creator));
}

// The declared count must match exactly, and the end line must be there. The cases hold 99 bytes,
// 101 bytes, 101 with the extra byte on a line of its own, an impossible count, and the right 100
// bytes without an end line.
TEST_F(EpsHeader, APhotoshopBlockOfAnotherSizeFailsTheParse) {
  const std::string resources = hundredBytesOfResources();
  const std::string kBlocks[] = {
      photoshopBlock(100, resources.substr(0, 99)),
      photoshopBlock(100, resources + "\x01"),
      "%BeginPhotoshop: 100\n" + hexLines(resources) + "% 01\n%EndPhotoshop\n",
      // A count the rest of the file could never hold is refused before any
      // allocation.
      "%BeginPhotoshop: 4000000000\n% 00\n%EndPhotoshop\n",
      "%BeginPhotoshop: 100\n" + hexLines(resources),
  };
  for (const std::string& block : kBlocks) {
    // The font list comes before the bad block, so the parse already holds a list when it fails.
    // The checks below require that this list is gone too and its count is back at 0.
    EpsParse parse(std::string(kFirstLine) + "%%DocumentFonts: Courier\n" + block);
    EXPECT_EQ(kFailed, parse.result()) << block.substr(0, 40);
    EXPECT_EQ(nullptr, parse.info().photoshopResources);
    EXPECT_EQ(nullptr, parse.info().fonts);
    EXPECT_EQ(0u, parse.info().fontCount);
  }
}

TEST_F(EpsHeader, AnICCProfileInHex) {
  // Steps of 31 run through all 256 byte values before repeating, so the profile contains zero
  // bytes and bytes above 127 as well.
  std::string profile(3144, '\0');
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = char(i * 31 + 7);
  EpsParse parse(std::string(kFirstLine) + "%%BeginICCProfile: (sRGB) 3144 Hex\n" + hexLines(profile, "%") +
                 "%%EndICCProfile\n%%Creator: after the profile\n");
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ("sRGB", pascalText(parse.info().iccProfileName));
  EXPECT_EQ(profile, handleBytes(parse.info().iccProfile));
  EXPECT_EQ("after the profile", pascalText(parse.info().creator));

  // A binary profile is passed over: its name is kept, its data stay empty and the parse succeeds.
  EpsParse binary(std::string(kFirstLine) + "%%BeginICCProfile: (sRGB) 3144 Binary\n%%Creator: x\n");
  ASSERT_TRUE(binary.ok());
  EXPECT_EQ("sRGB", pascalText(binary.info().iccProfileName));
  EXPECT_EQ("", handleBytes(binary.info().iccProfile));
}

TEST_F(EpsHeader, AnICCProfileWithDamagedDigitsKeepsWhatReads) {
  // Digits pair up within a line. The odd 0 ending the first line is dropped instead of joining
  // the next one, the line starting with zz gives nothing, not even its 0c, and the blank in the
  // third is skipped. That leaves the four declared bytes.
  EpsParse parse(std::string(kFirstLine) + "%%BeginICCProfile: (p) 4 Hex\n%0a0b0\n%zz0c\n% 0d0e\n%%EndICCProfile\n");
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ(std::string("\x0a\x0b\x0d\x0e"), handleBytes(parse.info().iccProfile));
}

TEST_F(EpsHeader, TheXMPPacketsPlace) {
  const std::string before = std::string(kFirstLine) + "%%Creator: x\n";
  EpsParse marked(before + "%begin_xml_packet: 1234\n" + std::string(1234, 'x') + "\n%end_xml_packet\n");
  ASSERT_TRUE(marked.ok());
  EXPECT_EQ(before.size(), marked.info().xmlBeginLineOffset);
  // The begin line is 24 bytes long with its line end, and the packet starts right behind it.
  EXPECT_EQ(before.size() + 24, marked.info().xmpOffset);
  EXPECT_EQ(1234u, marked.info().xmpLength);
  // A packet of more lines than a header has body lines: its end line is
  // found behind it.
  const std::string lines = bodyLines(40);
  EpsParse tall(before + "%begin_xml_packet: " + std::to_string(lines.size()) + "\n" + lines + "%end_xml_packet\n");
  ASSERT_TRUE(tall.ok());
  EXPECT_EQ(lines.size(), tall.info().xmpLength);
  // 40 lines of 11 bytes make 440, a count of three digits, so this begin line is 23 bytes long.
  // The end line then starts at before.size() + 23 + 440.
  EXPECT_EQ(before.size() + 23 + lines.size(), tall.info().xmlEndLineOffset);

  // 100 body lines put the packet far behind the point where the header parse stops. The
  // ADO_ContainsXMP comment is what makes it found all the same.
  const std::string announced = std::string(kFirstLine) + "%ADO_ContainsXMP: MainFirst\n" + bodyLines(100);
  const std::string packet = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta/>\n<?xpacket end=\"w\"?>";
  EpsParse deep(announced + packet + "\n" + bodyLines(30));
  ASSERT_TRUE(deep.ok());
  EXPECT_EQ(announced.size(), deep.info().xmpOffset);
  EXPECT_EQ(packet.size(), deep.info().xmpLength);

  // A packet without its end mark is reported as no packet, with offset and length both 0, and
  // does not fail the parse.
  EpsParse unterminated(announced + "<?xpacket begin=\"\"?>\n<x:xmpmeta/>\n");
  ASSERT_TRUE(unterminated.ok());
  EXPECT_EQ(0u, unterminated.info().xmpOffset);
  EXPECT_EQ(0u, unterminated.info().xmpLength);

  // Without the announcing comment the packet is not reported, even directly behind the first
  // line.
  EpsParse notAnnounced(std::string(kFirstLine) + packet + "\n");
  EXPECT_EQ(0u, notAnnounced.info().xmpLength);
}

TEST_F(EpsHeader, DCSPlates) {
  EpsParse cyan(std::string(kFirstLine) + "%%CyanPlate: (c.eps)\n");
  EXPECT_EQ(u32(kepsDCS), cyan.info().dcsKind);
  EpsParse lino(std::string(kFirstLine) + "%LINOCyanPlate: (c.eps)\n");
  EXPECT_EQ(u32(kepsLinoDCS), lino.info().dcsKind);

  // Builds a header of exactly 5000 bytes, the declared start of the cyan plate. The first three
  // lines take 95 bytes, then 79 padding lines of 62 bytes and one of 7 fill the rest.
  std::string head = std::string(kFirstLine) + "%%PlateFile: (Cyan) EPS #5000 20000\n" +
                     "%%PlateFile: (Black) EPS #9000 100\n";
  while (head.size() < 5000) head += "%" + std::string(std::min<size_t>(60, 5000 - head.size() - 2), '.') + "\n";
  ASSERT_EQ(5000u, head.size());
  // This Creator line lies at byte 5000, inside the cyan plate, and so must not be read as the
  // document's. The input ends long before byte 9000, yet the black plate is still reported as
  // declared.
  EpsParse plates(head + "%%Creator: inside the plate\n");
  ASSERT_TRUE(plates.ok());
  EXPECT_EQ(u32(kepsDCS), plates.info().dcsKind);
  EXPECT_EQ(5000u, plates.info().plateOffset[kepsCyanPlate]);
  EXPECT_EQ(20000u, plates.info().plateLength[kepsCyanPlate]);
  EXPECT_EQ(9000u, plates.info().plateOffset[kepsBlackPlate]);
  // A plate that no comment names keeps offset 0.
  EXPECT_EQ(0u, plates.info().plateOffset[kepsMagentaPlate]);
  EXPECT_EQ("", pascalText(plates.info().creator));
}

TEST_F(EpsHeader, TheParseEndsAtThe21stBodyLineUnlessItScansToTheEnd) {
  // Custom colours are read wherever they are named.
  const std::string afterTwenty = std::string(kFirstLine) + bodyLines(20) + "%%DocumentCustomColors: (twenty)\n";
  // The temporary parse lives until the end of the whole expression, so its info can be read
  // directly.
  EXPECT_EQ(1u, EpsParse(afterTwenty).info().customColorCount);
  const std::string afterMany = std::string(kFirstLine) + bodyLines(21) + "%%DocumentCustomColors: (late)\n";
  EXPECT_EQ(0u, EpsParse(afterMany).info().customColorCount);
  // The second argument asks for a scan to the end of the file, which finds the comment that the
  // same bytes hid one line above.
  EXPECT_EQ(1u, EpsParse(afterMany, true).info().customColorCount);
}

TEST_F(EpsHeader, DamagedHeadersFailClearlyOrKeepWhatWasRead) {
  // Damage in these comments must not fail the parse. Which values they leave behind is not
  // checked here.
  const char* const kReadable[] = {
      "%%DocumentFonts: Ti",  // cut inside a comment
      "%%+ Courier\n%%Creator: x\n",  // a continuation before any list
      "%%BoundingBox: 1e999999 99999999999999999999999 -9 x\n",
      "%%PlateFile: (Cyan) EPS #-5 -7\n",
      "%%PlateFile: (Cyan)\n",
      "%begin_xml_packet: -3\n",
  };
  for (const char* lines : kReadable) {
    EpsParse parse(std::string(kFirstLine) + lines);
    EXPECT_TRUE(parse.ok()) << lines;
  }
  // Ten bytes are declared, but the file ends after two and has no end line. A cut Photoshop block
  // is an error, unlike the cut font comment above.
  EpsParse cutPhotoshop(std::string(kFirstLine) + "%BeginPhotoshop: 10\n% 0102");
  EXPECT_EQ(kFailed, cutPhotoshop.result());
}

// The fuzz target's seeds and the inputs of its mended findings (among
// them a font name compared past the end of a shorter list).
TEST_F(EpsHeader, TheFuzzTargetsKeptInputsParseWithinTheirBytes) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(EPS_FUZZ_INPUTS_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const bool scanToEnd : {false, true}) {
      EpsParse parse(bytes, scanToEnd);
      if (parse.ok()) {
        // An input may fail to parse. When it succeeds, the count must agree with the names found
        // by walking the list itself.
        EXPECT_EQ(parse.info().fontCount, namesIn(parse.info().fonts).size()) << entry.path();
      }
    }
    ++inputs;
  }
  // Guards against an empty folder, with which the loop would pass without testing anything.
  EXPECT_GE(inputs, 5);
}

// A stream of `size` bytes whose first bytes are `head` and the rest
// blanks, counting the bytes read from it.
class CountingStream : public MemoryStream {
 public:
  CountingStream(std::string head, u64 size) : m_head(std::move(head)), m_size(size) {}
  int32 getSize(u64* size) override {
    *size = m_size;
    return 0;
  }
  int32 getPos(u64* position) override {
    *position = m_position;
    return 0;
  }
  // A position equal to the size is allowed. A refused one leaves the current position as it was.
  int32 setPos(u64 position) override {
    if (position > m_size) return int32(0x80000008);
    m_position = position;
    return 0;
  }
  // The sum is unsigned, so moving back past the start wraps round: -20 from position 10 gives
  // 2^64 - 10, which setPos() refuses as past the end.
  int32 movePos(int64 distance) override { return setPos(m_position + distance); }
  // All or nothing: a read that would cross the end fails without copying, moving or counting
  // anything.
  int32 read(void* buffer, u64 count) override {
    if (m_position + count > m_size) return int32(0x80000008);
    char* out = static_cast<char*>(buffer);
    for (u64 i = 0; i < count; ++i, ++m_position) out[i] = m_position < m_head.size() ? m_head[m_position] : ' ';
    // Counts bytes delivered, so reading the same place twice counts twice.
    bytesRead += count;
    return 0;
  }
  u64 bytesRead = 0;

 private:
  std::string m_head;
  // The size the stream claims. It may be far larger than m_head, as the blanks are made up during
  // the read.
  u64 m_size;
  u64 m_position = 0;
};

TEST_F(EpsHeader, AHugeFileIsParsedFromItsFirstBytesOnly) {
  FakeComponentsScope components;
  // 30 body lines are more than the 20 the parse passes over, so it can stop within these bytes.
  std::string head = std::string(kFirstLine) + "%%Creator: big\n" + bodyLines(30);
  // Claims 200 MiB without holding them in memory.
  CountingStream stream(head, 200ull << 20);
  CPSData reader;
  // setStream() reports success with 1, epsGetInfo() below with 0.
  ASSERT_EQ(1, reader.setStream(&stream));
  epsInfoRec info;
  ASSERT_EQ(0, epsGetInfo(&reader, &info));
  EXPECT_EQ("big", pascalText(info.creator));
  // The limit is 65536 bytes in total, a tiny part of the claimed size, so a parse that went on
  // through the blanks would break it.
  EXPECT_LE(stream.bytesRead, 64u << 10);
  epsDisposeInfo(&info);
  reader.closeStream();
}

}  // namespace
