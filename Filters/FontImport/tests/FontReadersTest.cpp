// The font readers over the system's fonts and over fonts built or broken
// by the tests: recognition by the first bytes, the names each kind of
// font gives, the decoding of sfnt name records by platform and language,
// the Type 1 clear-text scanner, the Windows font's version resource, and
// a table of broken files that must be refused or read short, never read
// past their end.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCoffReader.h"
#include "CFontProperties.h"
#include "CSfntReader.h"
#include "CType1Reader.h"
#include "CXString.h"
#include "FontFixtures.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestStrings.h"

namespace font_readers_test {

using namespace font_fixtures;

// Each test gets its own fixture object and so its own folder member. Within one test, files
// written without a name share the path "font", so a table-driven loop uses that path again for
// each row.
class FontReaders : public ::testing::Test {
 protected:
  // The bytes as a file of the test's folder.
  std::string write(const std::string& bytes, const std::string& name = "font") {
    return folder.writeFile(name, bytes);
  }
  // The result is true only if the reader opened the file and then gave its properties; false does
  // not tell which step failed. Tests that care about the difference, such as the one without a
  // name table, call the two steps themselves.
  template <class Reader>
  bool read(const std::string& bytes, CFontProperties* properties, Reader* reader) {
    // The asset is destroyed when this call returns while the caller's reader lives on. Afterwards
    // the tests ask that reader only for its kind or table count, or open it again on another
    // file; do not add calls that would need the asset.
    CTestFileAsset asset(write(bytes));
    return reader->initialize(&asset) && reader->getFontProperties(properties);
  }

  TestFolder folder;
};

// Recognition goes by four tag bytes, but a file of just those four is refused: 00 01 00 00 gives
// kSfntNone, and the same bytes with one more give kSfntTrueType. Each row is checked on bytes in
// memory and again through a file, so the two ways in cannot drift apart.
TEST_F(FontReaders, TellSfntKindsByTheirFirstFourOfAtLeastFiveBytes) {
  struct tCase {
    std::string bytes;
    tSfntType kind;
  };
  // Rows holding NUL bytes pass their length, since a string made from the bare literal would end
  // at the first NUL and, for the first row, be empty.
  const tCase cases[] = {
      {std::string("\0\1\0\0\0", 5), kSfntTrueType},
      {std::string("\0\1\0\0", 4), kSfntNone},
      {std::string("true\0", 5), kSfntTrueType},
      {std::string("ttcf\0", 5), kSfntTrueType},
      {std::string("typ1\0", 5), kSfntTrueType},
      {std::string("\0\2\0\0\0", 5), kSfntTrueType},
      {std::string("OTTO\0", 5), kSfntOpenType},
      {std::string("OTTX\0", 5), kSfntNone},
      {"", kSfntNone},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(c.kind, CSfntReader::kindOf(reinterpret_cast<const u8*>(c.bytes.data()), c.bytes.size()))
        << testing::PrintToString(c.bytes);
    CTestFileAsset asset(write(c.bytes));
    // A kSfntNone row expects false from both questions, and any other row expects true from just
    // one of them. The null second argument must be accepted.
    EXPECT_EQ(c.kind == kSfntTrueType, CSfntReader::isTrueTypeFont(&asset, nullptr));
    EXPECT_EQ(c.kind == kSfntOpenType, CSfntReader::isOpenTypeFont(&asset, nullptr));
  }
}

TEST_F(FontReaders, GiveTheNamesOfTheSystemsSfntFonts) {
  struct tCase {
    const char* path;
    tSfntType kind;
    const char* family;
    const char* subfamily;
    const char* fullName;
    const char* postScriptName;
  };
  const tCase cases[] = {
      {kDejaVuSans, kSfntTrueType, "DejaVu Sans", "Book", "DejaVu Sans", "DejaVuSans"},
      {kDejaVuSerifBoldItalic, kSfntTrueType, "DejaVu Serif", "Bold Italic", "DejaVu Serif Bold Italic",
       "DejaVuSerif-BoldItalic"},
      {kNimbusRomanOTF, kSfntOpenType, "Nimbus Roman", "Regular", "Nimbus Roman", "NimbusRoman-Regular"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.path);
    CSfntReader reader;
    CFontProperties font;
    ASSERT_TRUE(read(readFile(c.path), &font, &reader));
    EXPECT_EQ(c.kind, reader.kind());
    EXPECT_GT(reader.tableCount(), 8);
    EXPECT_EQ(c.family, utf8Of(font.family));
    EXPECT_EQ(c.subfamily, utf8Of(font.subfamily));
    EXPECT_EQ(c.postScriptName, utf8Of(font.postScriptName));
    EXPECT_FALSE(font.copyright.isEmpty());
    EXPECT_FALSE(font.version.isEmpty());
    if (c.kind == kSfntTrueType) {
      EXPECT_EQ(c.fullName, utf8Of(font.fullName));
    }
  }
}

// One name ID may have several records, and the choice must not depend on their order alone. The
// Macintosh record wins before or after the Windows one, a Windows record of language 0 replaces
// an earlier one of another language, and between two other languages the first stays.
TEST_F(FontReaders, ChooseAmongNameRecordsByLanguageAndPlatform) {
  const tName macEnglish{1, 0, 0, 4, "Mac Name"};
  const tName windowsEnglish{3, 1, 0x0409, 4, utf16BE("Windows Name")};
  const tName windowsNeutral{3, 1, 0, 4, utf16BE("Neutral Name")};
  const tName windowsGerman{3, 1, 0x0407, 4, utf16BE("German Name")};
  const tName unicode{0, 3, 0, 4, utf16BE("Unicode Name")};
  // Language 0 alone would let this record replace the English one, as the neutral record replaces
  // the German. It must not, because its bytes cannot be decoded and a readable name would be
  // lost.
  const tName unknownEncoding{3, 9, 0, 4, "\x01\x02"};
  struct tCase {
    const char* name;
    std::vector<tName> records;
    const char* fullName;
  };
  // In the last row the byte 8E is e acute in Mac Roman, which is U+00E9 and so C3 A9 in UTF-8.
  // Reading the byte as Latin-1 would give a control character instead.
  const tCase cases[] = {
      {"Macintosh first", {macEnglish, windowsEnglish}, "Mac Name"},
      {"Macintosh last", {windowsEnglish, macEnglish}, "Mac Name"},
      {"Windows only", {windowsEnglish}, "Windows Name"},
      {"first of two other languages", {windowsEnglish, windowsGerman}, "Windows Name"},
      {"language 0 of Windows over an earlier other", {windowsGerman, windowsNeutral}, "Neutral Name"},
      {"Unicode platform", {unicode}, "Unicode Name"},
      {"an encoding without converter keeps the name", {windowsEnglish, unknownEncoding}, "Windows Name"},
      {"Macintosh Roman beyond ASCII", {tName{1, 0, 0, 4, "Caf\x8E"}}, "Caf\xC3\xA9"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSfntReader reader;
    CFontProperties font;
    ASSERT_TRUE(read(sfntWithNames(c.records), &font, &reader));
    EXPECT_EQ(c.fullName, utf8Of(font.fullName));
  }
}

// Every text carries its own ID, so a name stored in the wrong member shows at once: the member
// for ID 8 must hold "n8".
TEST_F(FontReaders, FillTheMembersOfTheNameIDsTheyKeep) {
  std::vector<tName> records;
  // IDs 7, 15 to 18 and 20 are written too but have no row below.
  for (u16 id = 0; id <= 20; ++id) records.push_back({1, 0, 0, id, "n" + std::to_string(id)});
  CSfntReader reader;
  CFontProperties font;
  ASSERT_TRUE(read(sfntWithNames(records), &font, &reader));
  const std::pair<const CXString*, const char*> members[] = {
      {&font.copyright, "n0"},        {&font.family, "n1"},         {&font.subfamily, "n2"},
      {&font.uniqueIdentifier, "n3"}, {&font.fullName, "n4"},       {&font.version, "n5"},
      {&font.postScriptName, "n6"},   {&font.manufacturer, "n8"},   {&font.designer, "n9"},
      {&font.description, "n10"},     {&font.vendorURL, "n11"},     {&font.designerURL, "n12"},
      {&font.licenceDescription, "n13"}, {&font.licenceURL, "n14"}, {&font.sampleText, "n19"},
  };
  for (const auto& [member, text] : members) EXPECT_EQ(text, utf8Of(*member));
  // These two are filled from other formats, as the Type 1 tests show for both, and no sfnt name
  // ID from 0 to 20 may reach them.
  EXPECT_TRUE(font.fontName.isEmpty());
  EXPECT_TRUE(font.notice.isEmpty());
}

TEST_F(FontReaders, ReadTheFirstFontOfACollection) {
  CSfntReader reader;
  CFontProperties font;
  // Table offsets in a collection count from the start of the file, not of the font inside it. A
  // collection header for one font takes 16 bytes, 12 plus one 4-byte font offset, which is the 16
  // given here.
  ASSERT_TRUE(read(collectionOf(sfntWithNames({{3, 1, 0x0409, 1, utf16BE("First")}}, 0x00010000, 16)), &font,
                   &reader));
  EXPECT_EQ(kSfntTrueType, reader.kind());
  EXPECT_EQ("First", utf8Of(font.family));
}

// A missing name table is no reason to refuse the file: opening needs just a sound directory, and
// the lack shows when the properties are asked for.
TEST_F(FontReaders, OpenAnSfntWithoutNameTableButGiveNoProperties) {
  // The sfnt header takes 12 bytes, so byte 12 is the first letter of the first table's tag.
  std::string font = sfntWithNames({});
  font[12] = 'h';  // the one table is no longer `name`
  CSfntReader reader;
  CTestFileAsset asset(write(font));
  ASSERT_TRUE(reader.initialize(&asset));
  CFontProperties properties;
  EXPECT_FALSE(reader.getFontProperties(&properties));
}

TEST_F(FontReaders, TellType1FontsByTheirFirstBytes) {
  struct tCase {
    const char* name;
    std::string bytes;
    bool type1;
    bool pfb;
  };
  // A PFB file puts a six-byte segment header before the text: 80, the segment type, and a
  // four-byte length with the low byte first. Type 1 is text and type 2 binary, so the two 24-byte
  // PFB rows differ in one byte, yet only the first is a font.
  const tCase cases[] = {
      {"PFA", "%!PS-AdobeFont-1.0: X", true, false},
      {"FontType1 comment", "%!FontType1-1.0: Xyz", true, false},
      {"14 bytes are too few", "%!PS-AdobeFont", false, false},
      {"15 bytes", "%!PS-AdobeFont-", true, false},
      {"PFB", std::string("\x80\x01\x10\0\0\0%!PS-AdobeFont-1.0", 24), true, true},
      {"PFB opening with a binary segment", std::string("\x80\x02\x10\0\0\0%!PS-AdobeFont-1.0", 24), false, false},
      {"PostScript", "%!PS-Adobe-3.0 EPSF", false, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The value -1 is neither answer the function gives, so it shows whether the function wrote to
    // the variable at all.
    int pfb = -1;
    EXPECT_EQ(c.type1, CType1Reader::isType1Bytes(reinterpret_cast<const u8*>(c.bytes.data()), c.bytes.size(), &pfb));
    // For bytes that are not Type 1 the out parameter must stay untouched, here at -1; otherwise
    // it is 1 for PFB and 0 for plain text.
    EXPECT_EQ(c.type1 ? int(c.pfb) : -1, pfb);
    CTestFileAsset asset(write(c.bytes));
    EXPECT_EQ(c.type1, CType1Reader::isType1(&asset, nullptr, nullptr));
  }
}

// The same keys are read from a binary-segmented PFB and a plain PFA, so both ways to the clear
// text are covered.
TEST_F(FontReaders, GiveTheClearTextKeysOfType1Fonts) {
  struct tCase {
    const char* path;
    const char* fontName;
    const char* fullName;
    const char* family;
    int italic;
    int fixedPitch;
  };
  const tCase cases[] = {
      {kNimbusRomanPFB, "NimbusRoman-Regular", "Nimbus Roman Regular", "Nimbus Roman", 0, 0},
      {kNimbusMonoItalicPFA, "NimbusMonoPS-Italic", "Nimbus Mono PS Italic", "Nimbus Mono PS", 1, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.path);
    CType1Reader reader;
    CFontProperties font;
    ASSERT_TRUE(read(readFile(c.path), &font, &reader));
    EXPECT_EQ(c.fontName, utf8Of(font.fontName));
    EXPECT_EQ(c.fullName, utf8Of(font.fullName));
    EXPECT_EQ(c.family, utf8Of(font.family));
    EXPECT_EQ(c.italic, font.italic);
    EXPECT_EQ(c.fixedPitch, font.fixedPitch);
    EXPECT_EQ("1.00", utf8Of(font.version));
    // The parentheses inside the string are its own.
    EXPECT_EQ("Copyright (URW)++,Copyright 2014 by (URW)++ Design & Development", utf8Of(font.copyright));
    // This value itself opens with a parenthesis. Only the outer pair that delimits the string may
    // go; stopping at the first closing one would leave "(URW".
    EXPECT_EQ("(URW)++,Copyright 2014 by (URW)++ Design & Development", utf8Of(font.notice));
  }
}

// Keys a file lacks, or whose value is refused, leave their member empty or 0, so each row states
// all three expected results and also catches a key taken by mistake.
TEST_F(FontReaders, ScanTheType1ClearTextLineByLine) {
  // The line break at the end matters: it closes the header line, so that the first key of each
  // row starts a line of its own.
  const std::string head = "%!PS-AdobeFont-1.0: Test 001\n";
  struct tCase {
    const char* name;
    std::string text;
    const char* fullName;
    const char* family;
    int ascent;
  };
  // A number must be a whole int or it is dropped: "7x" does not become 7, 718.5 does not become
  // 718, and a value above 2147483647 is neither wrapped nor clamped but leaves 0. The least int
  // is written as a subtraction because 2147483648 is no int literal before the minus sign
  // applies.
  const tCase cases[] = {
      {"keys before eexec only", "/FullName (Before) def\ncurrentfile eexec\n/FamilyName (After) def\n", "Before", "",
       0},
      {"a last line without a break is not taken", "/FullName (Taken) def\n/FamilyName (Last) def", "Taken", "", 0},
      {"carriage returns end lines", "/FullName (Mac) def\r/FamilyName (Lines) def\r", "Mac", "Lines", 0},
      {"a comment's value is the rest of its line", "%%FullName Comment Name (1)\n", "Comment Name (1)", "", 0},
      {"keys are case-sensitive", "/fullname (lower) def\n/FULLNAME (upper) def\n", "", "", 0},
      {"integers", "/ascent 718 def\n/descent -207 def\n", "", "", 718},
      {"an integer that is none", "/ascent 7x def\n", "", "", 0},
      {"an integer past int's range", "/ascent 8469126913796 def\n", "", "", 0},
      {"a fraction is no integer", "/ascent 718.5 def\n", "", "", 0},
      {"int's least value", "/ascent -2147483648 def\n", "", "", -2147483647 - 1},
      {"Latin-1 bytes", "/FullName (Caf\xE9) def\n", "Caf\xC3\xA9", "", 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CType1Reader reader;
    CFontProperties font;
    ASSERT_TRUE(read(head + c.text, &font, &reader));
    EXPECT_EQ(c.fullName, utf8Of(font.fullName));
    EXPECT_EQ(c.family, utf8Of(font.family));
    EXPECT_EQ(c.ascent, font.ascent);
  }
}

// The angle sets the italic flag by its numeric value, not its spelling: "0.0" and "-0" are
// upright, while either sign of a nonzero angle is italic. Text that is no number, such as
// "slanted", counts as italic.
TEST_F(FontReaders, ReadTheItalicAngleAsANumber) {
  struct tCase {
    const char* angle;
    int italic;
  };
  const tCase cases[] = {{"0", 0}, {"0.0", 0}, {"-0", 0}, {"-12.0", 1}, {"9.5", 1}, {"slanted", 1}};
  for (const tCase& c : cases) {
    CType1Reader reader;
    CFontProperties font;
    ASSERT_TRUE(read(std::string("%!FontType1-1.0: T\n/ItalicAngle ") + c.angle + " def\n", &font, &reader));
    EXPECT_EQ(c.italic, font.italic) << c.angle;
  }
}

TEST_F(FontReaders, ReadTheVersionResourceOfAWindowsFont) {
  CCoffReader reader;
  CFontProperties font;
  ASSERT_TRUE(read(neFont({{"Comments", "Made by a test"},
                           {"FileDescription", "Test Sans 10"},
                           {"FileVersion", "1.2"},
                           {"InternalName", "TESTSANS"},
                           {"LegalCopyright", "Not taken after Comments"},
                           {"ProductName", "Ignored"}}),
                   &font, &reader));
  EXPECT_EQ(CCoffReader::kNE, reader.kind());
  EXPECT_EQ("Windows Font", utf8Of(font.formatName));
  EXPECT_EQ("Made by a test", utf8Of(font.copyright));
  EXPECT_EQ("Test Sans 10", utf8Of(font.fullName));
  EXPECT_EQ("1.2", utf8Of(font.version));
  EXPECT_EQ("TESTSANS", utf8Of(font.fontName));

  // The reader from above is used again, so opening a second file must replace what it held of the
  // first.
  CFontProperties legal;
  ASSERT_TRUE(read(neFont({{"LegalCopyright", "Legal"}}), &legal, &reader));
  EXPECT_EQ("Legal", utf8Of(legal.copyright));
}

TEST_F(FontReaders, TellExecutablesButReadOnlyNEFonts) {
  // The files get separate names because all three assets are in use together. The text starts
  // with the MZ signature, which by itself must not pass for an executable.
  CTestFileAsset pe(write(peFile(), "pe")), ne(write(neFont({}), "ne")), text(write("MZ plain text", "text"));
  EXPECT_TRUE(CCoffReader::isCoff(&pe));
  EXPECT_TRUE(CCoffReader::isCoff(&ne));
  EXPECT_FALSE(CCoffReader::isCoff(&text));
  CCoffReader reader;
  // A PE file is recognised but not opened, and kind() still reports what was found after the
  // failure. The same reader must then open the NE font.
  EXPECT_FALSE(reader.initialize(&pe));
  EXPECT_EQ(CCoffReader::kPE, reader.kind());
  // A font without a version resource opens, to be drawn, but says nothing.
  ASSERT_TRUE(reader.initialize(&ne));
  CFontProperties font;
  EXPECT_FALSE(reader.getFontProperties(&font));
}

// Broken files: each either fails where the comment says or is read
// short; none is read past its end (the sanitizers watch).
TEST_F(FontReaders, RefuseOrReadShortBrokenFonts) {
  const std::string dejaVu = readFile(kDejaVuSans);
  const std::string pfb = readFile(kNimbusRomanPFB);
  // The table count is stored high byte first in bytes 4 and 5. The cast to u8 keeps a byte above
  // 7F from turning negative in the sum. With it the cut below falls exactly behind the directory,
  // 12 bytes of header plus 16 for each table.
  const size_t tables = size_t(u8(dejaVu[4])) << 8 | u8(dejaVu[5]);
  const std::string named = sfntWithNames({{1, 0, 0, 4, "Name"}});
  // The bytes come in by value, so the shared originals stay whole for later rows. As many bytes
  // are replaced as are put in, which keeps the file's length and every other offset as long as
  // the patch lies inside the file.
  auto altered = [](std::string bytes, size_t at, const std::string& with) {
    bytes.replace(at, with.size(), with);
    return bytes;
  };
  const std::string withoutFont = [] {
    std::string file = neFont({{"FileDescription", "x"}});
    // The resource table starts at byte 128 with the two-byte alignment shift, and the type of its
    // first entry follows at 130.
    file[128 + 2] = '\x07';  // the font type becomes another
    return file;
  }();
  // The version resource lies at byte 208; its first key at 212.
  const std::string keyToTheEnd = [] {
    std::string file = neFont({{"FileDescription", "x"}});
    // With no NUL left after byte 212 the key never ends, so the search for its end has to stop at
    // the end of the file.
    std::fill(file.begin() + 212, file.end(), 'K');
    return file;
  }();
  enum tKind { kSfnt, kType1, kCoff };
  // The flag opens is the expected result of initialize, and properties that of getFontProperties,
  // which is called only for files that open.
  struct tCase {
    const char* name;
    tKind kind;
    std::string bytes;
    bool opens;
    bool properties;
  };
  // In the small sfnt the directory entry starts at 12 and the name table at 28. Hence 20 is the
  // table's offset, 30 the record count, 32 the storage offset and 42 the first record's length.
  // In the NE file 60 holds the position of the NE header, which lies at 64, and 36 bytes into
  // that is the offset of the resource table.
  const tCase cases[] = {
      {"sfnt cut inside the directory", kSfnt, dejaVu.substr(0, 40), false, false},
      {"sfnt cut after the directory", kSfnt, dejaVu.substr(0, 12 + 16 * tables), true, false},
      {"table count past the end", kSfnt, altered(named, 4, std::string("\xFF\xFF", 2)), false, false},
      {"name table offset past the end", kSfnt, altered(named, 20, "\x7F\xFF\xFF\xFF"), true, false},
      {"name count past the end", kSfnt, altered(named, 30, "\xFF\xFF"), true, false},
      {"storage offset past the end", kSfnt, altered(named, 32, "\xFF\xF0"), true, false},
      {"record length past the end", kSfnt, altered(named, 42, "\x7F\xFF"), true, false},
      {"collection offset past the end", kSfnt, altered(collectionOf(named), 12, "\x7F\xFF\xFF\xFF"), false, false},
      {"PFB segment longer than the file", kType1, altered(pfb.substr(0, 800), 2, "\xFF\xFF\xFF\x7F"), true, true},
      {"PFB cut in its header", kType1, pfb.substr(0, 4), false, false},
      {"clear text of one unbroken line", kType1, "%!PS-AdobeFont-1.0 " + std::string(5000, '('), true, true},
      {"NE header past the end", kCoff, altered(neFont({}), 60, "\xF0\xFF"), false, false},
      {"resource table past the end", kCoff, altered(neFont({}), 64 + 36, "\xF0\xFF"), false, false},
      {"alignment shift too large", kCoff, altered(neFont({}), 128, "\x40"), false, false},
      {"no font resource", kCoff, withoutFont, false, false},
      {"version resource cut", kCoff, neFont({{"FileDescription", "Cut"}}).substr(0, 250), true, false},
      {"version key running to the end", kCoff, keyToTheEnd, true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSfntReader sfnt;
    CType1Reader type1;
    CCoffReader coff;
    // The casts give the branches one common type, since pointers to different derived classes do
    // not convert to each other. All three readers are made anew for each row, so no state passes
    // from one broken file to the next.
    CFontReader* reader = c.kind == kSfnt ? static_cast<CFontReader*>(&sfnt)
                          : c.kind == kType1 ? static_cast<CFontReader*>(&type1)
                                             : static_cast<CFontReader*>(&coff);
    CTestFileAsset asset(write(c.bytes));
    ASSERT_EQ(c.opens, bool(reader->initialize(&asset)));
    CFontProperties font;
    if (c.opens) {
      EXPECT_EQ(c.properties, bool(reader->getFontProperties(&font)));
    }
  }
}

}  // namespace font_readers_test
