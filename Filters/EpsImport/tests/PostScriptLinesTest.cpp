// The PostScript line reader over memory streams, and the parsers of
// comment values on lines the tests write.

#include "flt_PostScript.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "EpsTestSupport.h"
#include "TestErrors.h"

namespace {

class PostScriptLines : public ::testing::Test {
 protected:
  void SetUp() override { uerResetError(); }
  void TearDown() override { m_reader.closeStream(); }

  void open(const std::string& bytes) {
    m_stream.bytes = bytes;
    ASSERT_EQ(1, m_reader.setStream(&m_stream));
  }

  // Every line up to the end of the data.
  std::vector<std::string> allLines() {
    std::vector<std::string> lines;
    u8 line[256];
    while (!m_reader.atEOF() && m_reader.readLine(line)) lines.push_back(pascalText(line));
    return lines;
  }

  FakeComponentsScope m_components;
  MemoryStream m_stream;
  CPSData m_reader;
};

TEST_F(PostScriptLines, EveryKindOfLineEndGivesTheSameLines) {
  const std::vector<std::string> expected = {"%!PS-Adobe-3.0", "%%Title: x", "end"};
  for (const char* end : {"\r\n", "\n\r", "\r", "\n"}) {
    open("%!PS-Adobe-3.0" + std::string(end) + "%%Title: x" + end + "end" + end);
    EXPECT_EQ(expected, allLines()) << "line end " << int(end[0]) << " " << int(end[1]);
  }
}

TEST_F(PostScriptLines, TwoLikeLineEndsGiveAnEmptyLineBetween) {
  open("a\r\rb\n\nc");
  EXPECT_EQ((std::vector<std::string>{"a", "", "b", "", "c"}), allLines());
}

TEST_F(PostScriptLines, ALongLineComesInPiecesOf255Bytes) {
  const std::string longLine(300, 'x');
  open(longLine + "\nnext\n");
  EXPECT_EQ((std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x'), "next"}), allLines());
}

TEST_F(PostScriptLines, AReadAtTheEndRaises2016) {
  open("only\n");
  u8 line[256];
  ASSERT_EQ(1, m_reader.readLine(line));
  EXPECT_EQ(0, m_reader.readLine(line));
  EXPECT_EQ(2016u, takeError());
}

TEST_F(PostScriptLines, LinesAcrossTheBufferEdgeAreWhole) {
  // Lines of 100 bytes cross the 32 KiB buffer's edge many times.
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += std::string(99, char('a' + i % 26)) + "\r\n";
  open(bytes);
  const std::vector<std::string> lines = allLines();
  ASSERT_EQ(1000u, lines.size());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(std::string(99, char('a' + i % 26)), lines[i]) << i;
}

TEST_F(PostScriptLines, DosEpsHeaderLeadsToThePostScriptSection) {
  std::string header = "\xC5\xD0\xD3\xC6";
  header += std::string("\x1E\0\0\0", 4) + std::string("\x05\0\0\0", 4) + std::string(18, '\0');
  open(header + "xx%!PS\n");
  ASSERT_EQ(1, m_reader.gotoPostScriptStart());
  EXPECT_EQ(30u, m_reader.getPos());

  header.replace(4, 4, std::string(4, '\0'));
  open(header + "xx%!PS\n");
  EXPECT_EQ(0, m_reader.gotoPostScriptStart());
  EXPECT_EQ(37u, takeError());
}

TEST_F(PostScriptLines, SkipBehindFindsTextAcrossBuffers) {
  std::string bytes(40000, '.');
  bytes.replace(32766, 13, "<?xpacket end");
  open(bytes);
  ASSERT_EQ(1, m_reader.skipBehind("<?xpacket end"));
  EXPECT_EQ(32766u + 13, m_reader.getPos());
  EXPECT_EQ(0, m_reader.skipBehind("<?xpacket end"));
}

TEST_F(PostScriptLines, StartsWith2LeavesThePosition) {
  open("%!PS-Adobe-3.0\n");
  EXPECT_EQ(1, m_reader.startsWith2("%!PS", 4));
  EXPECT_EQ(0, m_reader.startsWith2("%!PX", 4));
  EXPECT_EQ(0u, m_reader.getPos());
}

// ---- Parsers

TEST(PostScriptNames, StringsEscapesAndDelimiters) {
  const struct {
    const char* line;
    const char* name;
    const char* rest;
  } kCases[] = {
      {"(a (b) c\\101)", "a (b) cA", ""},
      {"(p\\q)", "pq", ""},
      {"(\\0401)", " 1", ""},
      {"(\\777)", "?7", ""},
      {"(tab\\there) after", "tab\there", " after"},
      {"  \"quoted (x)\" rest", "quoted (x)", " rest"},
      {"Adobe Illustrator(R) 8.0", "Adobe Illustrator(R) 8.0", ""},
      {"(unclosed", "unclosed", ""},
      {"(ends in backslash\\", "ends in backslash", ""},
  };
  for (const auto& c : kCases) {
    tPascalLine line(c.line);
    u8 name[256];
    CPSData::readName(line.bytes, name);
    EXPECT_EQ(c.name, pascalText(name)) << c.line;
    EXPECT_EQ(c.rest, line.text()) << c.line;
  }
}

TEST(PostScriptNames, FileNamesAndLiteralsHaveNoEscapes) {
  tPascalLine line(" (Cyan\\x) EPS #5000 20000");
  u8 name[256];
  CPSData::readFileName(line.bytes, name);
  EXPECT_EQ("Cyan\\x", pascalText(name));
  CPSData::readLiteral(line.bytes, name);
  EXPECT_EQ("EPS", pascalText(name));
  EXPECT_EQ(" #5000 20000", line.text());
}

TEST(PostScriptNumbers, NumbersAndVersions) {
  const struct {
    const char* line;
    double number;
    long integer;
  } kNumbers[] = {
      {"-12,5", -12.5, -12}, {" 612.25 x", 612.25, 612}, {"x", 0, 0}, {"", 0, 0},
      {"100000000000000000000", 1e20, LONG_MAX},
  };
  for (const auto& c : kNumbers) {
    tPascalLine forDouble(c.line), forLong(c.line);
    double number = -1;
    CPSData::readDouble(forDouble.bytes, &number);
    EXPECT_DOUBLE_EQ(c.number, number) << c.line;
    EXPECT_EQ(c.integer, CPSData::readLong(forLong.bytes)) << c.line;
  }
  const struct {
    const char* line;
    u16 version;
  } kVersions[] = {{"3.01", 0x0301}, {"3.0 EPSF", 0x0300}, {"2.1", 0x0210}, {"10.5", 0x1050}, {"x", 0}};
  for (const auto& c : kVersions) {
    tPascalLine line(c.line);
    EXPECT_EQ(c.version, CPSData::readVersion(line.bytes)) << c.line;
  }
}

TEST(PostScriptHex, PairsUpToTheFirstOtherCharacterOrTheRoom) {
  tPascalLine line("4a4B0fzz");
  u8 bytes[8] = {};
  u32 count = 0;
  EXPECT_EQ(0, CPSData::readHex(line.bytes, bytes, sizeof bytes, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(std::string("JK\x0F"), std::string(reinterpret_cast<char*>(bytes), count));
  EXPECT_EQ("zz", line.text());

  tPascalLine odd("abc");
  EXPECT_EQ(0, CPSData::readHex(odd.bytes, bytes, sizeof bytes, &count));
  EXPECT_EQ(1u, count);

  tPascalLine full("01020304");
  EXPECT_EQ(1, CPSData::readHex(full.bytes, bytes, 2, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ("0304", full.text());
}

TEST(PostScriptPrefixes, StartAndEndTestsRemoveWhatMatched) {
  tPascalLine line("%%BoundingBox: 0 0 1 1 %end");
  EXPECT_EQ(0, CPSData::startsWith(line.bytes, "%%Bounding:"));
  EXPECT_EQ(1, CPSData::startsWith(line.bytes, "%%BoundingBox:"));
  EXPECT_EQ(1, CPSData::endsWith(line.bytes, "%end"));
  CPSData::deleteBlanks(line.bytes);
  EXPECT_EQ("0 0 1 1 ", line.text());
  EXPECT_EQ(0, CPSData::startsWithChar(line.bytes, '1'));
  EXPECT_EQ(1, CPSData::startsWithChar(line.bytes, '0'));
}

TEST(EpsVersionText, FormatsMajorAndMinorDigits) {
  const struct {
    u16 version;
    const char* text;
  } kCases[] = {{0x0201, "2.01"}, {0x0300, "3.0"}, {0x0310, "3.1"}, {0x1050, "10.5"}, {0, ""}};
  for (const auto& c : kCases) {
    u8 text[256];
    version2Str(c.version, text, sizeof text);
    EXPECT_EQ(c.text, pascalText(text)) << c.version;
  }
}

TEST(EpsNameLists, EmptyAndRepeatedNamesAreNotAppended) {
  unsigned char** handle = nullptr;
  ASSERT_EQ(1, ommNewHdl(0, 0, &handle));
  EXPECT_EQ(1, appendNameToHandle(tPascalLine("Times-Roman").bytes, handle));
  EXPECT_EQ(1, appendNameToHandle(tPascalLine("Times").bytes, handle));
  EXPECT_EQ(0, appendNameToHandle(tPascalLine("Times-Roman").bytes, handle));
  EXPECT_EQ(0, appendNameToHandle(tPascalLine("").bytes, handle));
  EXPECT_EQ((std::vector<std::string>{"Times-Roman", "Times"}), namesIn(handle));
  ommDisposeHdl(handle);
}

}  // namespace
