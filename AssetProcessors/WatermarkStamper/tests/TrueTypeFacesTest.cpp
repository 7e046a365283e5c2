// Font faces out of font files: collections the test builds from the
// system's DejaVu faces (fonts-dejavu-core), faces made of a few tables,
// and the name table's records.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CByteReader.h"
#include "PixelRecastTestSupport.h"
#include "TestBytes.h"
#include "TrueTypeFaces.h"

namespace {

const char kRegularFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kBoldFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct tTable {
  std::string tag;
  std::string data;
};

// The tables of the single face of `font`, in directory order.
std::vector<tTable> tablesOf(const std::string& font) {
  CByteReader reader(font.data(), font.size());
  reader.skip(4);
  const u16 count = reader.readBE16();
  reader.skip(6);
  std::vector<tTable> tables;
  for (u16 i = 0; i < count; ++i) {
    const std::string tag(reinterpret_cast<const char*>(reader.readBytes(4)), 4);
    reader.skip(4);
    const u32 offset = reader.readBE32();
    const u32 length = reader.readBE32();
    tables.push_back({tag, font.substr(offset, length)});
  }
  EXPECT_TRUE(reader.ok());
  return tables;
}

// A collection of the single faces of `fonts`: the directories first, then
// every face's tables.
std::string collectionOf(const std::vector<std::string>& fonts) {
  std::vector<std::vector<tTable>> faces;
  for (const std::string& font : fonts) faces.push_back(tablesOf(font));
  u32 at = 12 + 4 * u32(faces.size());
  std::vector<u32> directories;
  for (const auto& tables : faces) {
    directories.push_back(at);
    at += 12 + 16 * u32(tables.size());
  }
  std::string header = "ttcf" + be32(0x00010000) + be32(u32(faces.size()));
  for (const u32 directory : directories) header += be32(directory);
  std::string directoryBytes, tableBytes;
  for (size_t f = 0; f < faces.size(); ++f) {
    directoryBytes += fonts[f].substr(0, 12);
    for (const tTable& table : faces[f]) {
      directoryBytes += table.tag + be32(0) + be32(at + u32(tableBytes.size())) + be32(u32(table.data.size()));
      tableBytes += table.data;
    }
  }
  return header + directoryBytes + tableBytes;
}

std::string faceOf(const CByteReader& collection, const char* family, bool bold, bool italic) {
  CInterfacePtr<IDataStream> face;
  if (!getFontStreamFromTrueTypeCollection(collection, CXString(family), bold, italic, std::addressof(face)))
    return std::string();
  return streamBytes(face);
}

// The tables' bytes of a face, for comparing faces whatever their layout.
std::string tableContents(const std::string& face) {
  std::string all;
  for (const tTable& table : tablesOf(face)) all += table.tag + table.data;
  return all;
}

}  // namespace

TEST(TrueTypeFaces, CollectionGivesTheFaceOfTheFamilyAndStyle) {
  const std::string regular = fileBytes(kRegularFile), bold = fileBytes(kBoldFile);
  ASSERT_FALSE(regular.empty());
  ASSERT_FALSE(bold.empty());
  const std::string both = collectionOf({regular, bold});
  const CByteReader collection(both.data(), both.size());
  struct tCase {
    const char* name;
    const char* family;
    bool bold, italic;
    const std::string* expected;  // null: no face
  };
  const tCase cases[] = {
      {"regular", "DejaVu Sans", false, false, &regular},
      {"bold", "DejaVu Sans", true, false, &bold},
      // Italic is missing: regular is nearest; bold italic finds bold.
      {"italic", "DejaVu Sans", false, true, &regular},
      {"bold italic", "DejaVu Sans", true, true, &bold},
      {"family case counts", "dejavu sans", false, false, nullptr},
      {"other family", "DejaVu Serif", false, false, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string face = faceOf(collection, c.family, c.bold, c.italic);
    if (!c.expected) {
      EXPECT_TRUE(face.empty());
      continue;
    }
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(tableContents(*c.expected), tableContents(face));
  }

  // Only a bold face, asked for regular: the bold one.
  const std::string onlyBold = collectionOf({bold});
  EXPECT_EQ(tableContents(bold), tableContents(faceOf(CByteReader(onlyBold.data(), onlyBold.size()), "DejaVu Sans",
                                                      false, false)));

  // Through the file's bytes: FreeType opens what comes out.
  CInterfacePtr<IDataStream> opened;
  ASSERT_TRUE(getFontStreamFromData(reinterpret_cast<const u8*>(both.data()), both.size(), CXString("DejaVu Sans"),
                                    true, false, std::addressof(opened)));
  EXPECT_EQ(tableContents(bold), tableContents(streamBytes(opened)));
  // A single-face file is handed over as it is.
  ASSERT_TRUE(getFontStreamFromPath(CXString(kRegularFile), CXString("anything"), true, true, std::addressof(opened)));
  EXPECT_EQ(regular, streamBytes(opened));
}

TEST(TrueTypeFaces, ExtractedTablesArePackedAfterTheDirectory) {
  // Two tables, the first of odd length, with bytes between them.
  const std::string directory = std::string("\0\1\0\0", 4) + be16(2) + std::string(6, '\0') + "aaaa" + be32(7) +
                                be32(60) + be32(3) + "bbbb" + be32(9) + be32(70) + be32(2);
  std::string font = directory + std::string(60 - directory.size(), '-') + "AAA" + std::string(7, '-') + "BB";
  CInterfacePtr<IDataStream> face;
  ASSERT_TRUE(writeTrueTypeStream(CByteReader(font.data(), font.size()), 0, std::addressof(face)));
  EXPECT_EQ(std::string("\0\1\0\0", 4) + be16(2) + std::string(6, '\0') + "aaaa" + be32(7) + be32(44) + be32(3) +
                "bbbb" + be32(9) + be32(47) + be32(2) + "AAABB",
            streamBytes(face));
  // A table that leaves the file gives no face.
  font.resize(71);
  EXPECT_FALSE(writeTrueTypeStream(CByteReader(font.data(), font.size()), 0, std::addressof(face)));
  // Nor does a directory that does.
  EXPECT_FALSE(writeTrueTypeStream(CByteReader(font.data(), 30), 0, std::addressof(face)));
}

TEST(TrueTypeFaces, NameRecordsOfTheKnownPlatformsAreDecoded) {
  struct tCase {
    const char* name;
    u16 platform, encoding, language;
    std::string bytes;
    std::string expected;
  };
  const tCase cases[] = {
      {"Macintosh Roman", 1, 0, 0, "Caf\x8E", "Caf\xC3\xA9"},
      {"Unicode", 0, 3, 0, std::string("\0U\0n", 4), "Un"},
      {"Windows, US English", 3, 1, 1033, std::string("\0W\0i\0n", 6), "Win"},
      {"Windows, language neutral", 3, 1, 0, std::string("\0W", 2), "W"},
      {"Windows, German", 3, 1, 1031, std::string("\0D\0e", 4), ""},
      {"Windows symbols", 3, 0, 1033, std::string("\0S", 2), ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One record of name ID 1, after a record of ID 2 and one of ID 1
    // without bytes.
    const std::string table = be16(0) + be16(3) + be16(6 + 3 * 12) + be16(3) + be16(1) + be16(1033) + be16(2) +
                              be16(2) + be16(0) + be16(3) + be16(1) + be16(1033) + be16(1) + be16(0) + be16(0) +
                              be16(c.platform) + be16(c.encoding) + be16(c.language) + be16(1) +
                              be16(u16(c.bytes.size())) + be16(2) + std::string("\0x", 2) + c.bytes;
    const std::string file = "pad" + table;
    CNameTable names;
    ASSERT_TRUE(CNameTable::readNameTable(CByteReader(file.data(), file.size()), 3, &names));
    CXString text;
    EXPECT_TRUE(names.getNameForID(1, &text));
    EXPECT_EQ(c.expected, text.getUTF8String());
    EXPECT_TRUE(names.getNameForID(2, &text));
    EXPECT_EQ("x", text.getUTF8String());
    EXPECT_FALSE(names.getNameForID(4, &text));
  }
  // Records that leave the file.
  const std::string cut = be16(0) + be16(5) + be16(66);
  CNameTable names;
  EXPECT_FALSE(CNameTable::readNameTable(CByteReader(cut.data(), cut.size()), 0, &names));
}
