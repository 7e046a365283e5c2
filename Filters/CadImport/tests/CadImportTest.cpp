// The CAD filter plug-in as the filter manager drives it, over ArchiCAD
// library parts, AutoCAD drawings, IsoDraw drawings and SketchUp models the
// tests write from the layouts the readers know: the formats it declares,
// the previews it finds and the image kinds it renders, the versions it
// reports and the files it refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CadTestSupport.h"
#include "DWGReader.h"

namespace {

using namespace cad_test;

// ---- AutoCAD drawings

struct tDwgEntry {
  u8 type;
  std::string data;
};

// A drawing of `version` ("AC1018") whose header points at image data at
// offset 0x40 that list `entries`, their data behind the entry table.
std::string addressedDrawing(const std::string& version, const std::vector<tDwgEntry>& entries) {
  std::string file = version;
  padTo(file, 13);
  constexpr u32 kAddress = 0x40;
  put32(file, kAddress);
  padTo(file, kAddress);
  std::string block(reinterpret_cast<const char*>(DWG_PREVIEW_START_SENTINEL), 16);
  u32 dataAt = kAddress + 16 + 4 + 1 + 9 * u32(entries.size());
  std::string table, data;
  for (const tDwgEntry& entry : entries) {
    table += char(entry.type);
    put32(table, dataAt);
    put32(table, u32(entry.data.size()));
    dataAt += u32(entry.data.size());
    data += entry.data;
  }
  put32(block, u32(1 + table.size() + data.size()));
  block += char(entries.size());
  return file + block + table + data;
}

// A drawing without image address (an old version) whose image data
// begin at `at`, their entries' starts left 0, padded to `size` bytes.
std::string searchedDrawing(const std::string& version, u32 at, const std::vector<tDwgEntry>& entries,
                            size_t size = 2048) {
  std::string file = version;
  padTo(file, at, ' ');
  file.append(reinterpret_cast<const char*>(DWG_PREVIEW_START_SENTINEL), 16);
  std::string table, data;
  for (const tDwgEntry& entry : entries) {
    table += char(entry.type);
    put32(table, 0);
    put32(table, u32(entry.data.size()));
    data += entry.data;
  }
  put32(file, u32(1 + table.size() + data.size()));
  file += char(entries.size());
  file += table + data;
  padTo(file, size);
  return file;
}

// ---- ArchiCAD library parts

// A part in the byte order of `big` whose directory holds `tags` and then
// the 'GIFF' section of the image (none when `withPreview` is false);
// `named` sets the name flag, `version` the section version.
std::string libraryPart(bool big, const std::string& image, bool withPreview = true, u16 version = 18,
                        u16 named = 0) {
  std::string file = big ? "MM" : "WW";
  padTo(file, 40);
  put32(file, 0x4753594D, big);
  padTo(file, 48);
  put32(file, 0x48454144, big);  // 'HEAD'
  const u32 directory = 64;
  const u32 entries = withPreview ? 2 : 1;
  put32(file, directory, big);
  put32(file, entries * 16, big);
  padTo(file, directory);
  const bool withName = named != 0 || version >= 19;
  const std::string name = withName ? std::string("Preview\0", 8) : "";
  const u32 section = directory + entries * 16;
  const u32 length = 16 + u32(name.size() + image.size());
  for (u32 tag : {0x53435249u, 0x47494646u}) {  // 'SCRI', 'GIFF'
    if (tag == 0x47494646u && !withPreview) break;
    put32(file, tag, big);
    put32(file, tag == 0x47494646u ? section : 0, big);
    put32(file, tag == 0x47494646u ? length : 0, big);
    put32(file, 0, big);
  }
  if (!withPreview) return file + std::string(32, '\0');
  put32(file, 0x47494646u, big);
  file += big ? "MM" : "WW";
  put16(file, version, big);
  put32(file, length, big);
  file += std::string(2, '\0');
  put16(file, named);
  return file + name + image;
}

// ---- IsoDraw drawings

// A drawing of `version` with the TIFF `image` at offset 600 (behind a
// length from version 1025 on); `slots` are (slot offset, value) pairs.
std::string isoDrawing(u32 version, const std::string& image, const std::vector<std::pair<u32, u32>>& slots) {
  std::string file;
  put32(file, 0x49534F46, true);
  put32(file, version, true);
  padTo(file, 600);
  for (const auto& [slot, value] : slots) {
    std::string word;
    put32(word, value, true);
    file.replace(slot, 4, word);
  }
  if (version >= 1025) put32(file, u32(image.size()), true);
  return file + image;
}

// ---- SketchUp models

std::string utf16(const std::string& text, bool big) {
  std::string out;
  for (char c : text) put16(out, u8(c), big);
  return out;
}

// A plain model of `version` whose version map has one entry, then
// `between` bytes, then the archived 'CDib' of the bitmap.
std::string plainModel(const std::string& version, const std::string& dib, size_t between = 20) {
  std::string file(1, char(14));
  file += "SketchUp Model";
  file += char(version.size());
  file += version;
  file += std::string(7, 'x') + "CVersionMap";
  for (const std::string name : {"SkpModel", "End-Of-Version-Map"}) {
    file += char(name.size());
    file += name;
    put32(file, 3);
  }
  file += std::string(between, 'y');
  file += std::string("\xFF\xFF\x01\x00\x04\x00" "CDib", 10);
  put32(file, 0);
  put32(file, u32(dib.size()));
  return file + dib + std::string(8, '\0');
}

std::string unicodeText(const std::string& text, bool big) {
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  if (big) out += {char(text.size()), '\xFF'};
  else out += {'\xFF', char(text.size())};
  return out + utf16(text, big);
}

std::string unicodeModel(const std::string& version, const std::string& dib, bool big = false) {
  std::string file = unicodeText("SketchUp Model", big) + unicodeText(version, big);
  file += std::string(5, 'x') + "CVersionMap";
  for (const std::string name : {"SkpModel", "End-Of-Version-Map"}) {
    file += unicodeText(name, big);
    put32(file, 3);
  }
  file += "\x01\x80";  // the first value that is no mark
  file += std::string("\xFF\xFF\x01\x00\x04\x00" "CDib", 10);
  put32(file, 0);
  put32(file, u32(dib.size()));
  return file + dib + std::string(8, '\0');
}

using CadImport = CadFilterTest;

// ---- The plug-in

TEST_F(CadImport, DeclaresItsFiveFormatsWithPriorityOne) {
  struct tCase {
    const char* extension;
    const char* identifier;
  };
  const tCase cases[] = {{"gsm", "image/gsm"}, {"dwf", "image/x-dwf"}, {"dwg", "image/x-dwg"},
                         {"iso", "image/iso"}, {"skp", "image/x-skp"}};
  CInterfacePtr<IFilter2> priorities;
  CInterfacePtr<IFilter4> identifiers;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(std::size(cases), count);
  for (unsigned index = 0; index < count; ++index) {
    EXPECT_EQ(cases[index].extension,
              handedOut([&](unsigned short** text) { return filter->getIndDefaultExtension(index, text); }));
    EXPECT_EQ(cases[index].identifier, handedOut([&](unsigned short** text) {
                return identifiers->getIndSupportedFormatIdentifier(index, text);
              }));
    int priority = 0;
    ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(index, &priority));
    EXPECT_EQ(1, priority) << index;
  }
  int priority = 1;
  EXPECT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(count, &priority));
  EXPECT_EQ(0, priority) << "past the table, the base class's answer";
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(19u, count);
}

TEST_F(CadImport, RefusesDataOfAnotherFormatAndIndicesPastTheTable) {
  const std::string png = image("png");
  struct tCase {
    const char* what;
    std::string bytes;
    unsigned format;
  };
  std::string wrongOrder = libraryPart(false, png);
  wrongOrder[0] = 'X';
  std::string noSymbol = libraryPart(true, png);
  noSymbol[40] = 'X';
  std::string plainLength = plainModel("8.0", bareBitmap());
  plainLength[15] = char(16);
  const tCase cases[] = {
      {"a part without byte order", wrongOrder, kGSM},
      {"a part without GSYM", noSymbol, kGSM},
      {"a part of 48 bytes", libraryPart(false, png).substr(0, 48), kGSM},
      {"a drawing not AC10", "AC2015" + std::string(100, '\0'), kDWG},
      {"a drawing cut before its address", "AC1018" + std::string(8, '\0'), kDWG},
      {"an IsoDraw file without ISOF", "ISOX" + std::string(100, '\0'), kISO},
      {"an IsoDraw file of 8 bytes", "ISOF\0\0\0\1", kISO},
      {"a model without its text", std::string(1, char(14)) + "SketchUp Mode!" + std::string(80, '\0'), kSKP},
      {"a model's version of 16 characters", plainLength, kSKP},
      {"a model of 64 bytes", plainModel("8", "").substr(0, 64), kSKP},
      {"a DWF without its header", "(DWG V06.00)" + std::string(40, '\0'), kDWF},
      {"a drawing under index 5", addressedDrawing("AC1018", {{2, bareBitmap()}}), 5},
  };
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomFailure, readAs(c.bytes, c.format, info)) << c.what;
    EXPECT_EQ(0u, info->count()) << c.what;
    CInterfacePtr<IPixmap> preview;
    EXPECT_EQ(kcomFailure, previewOf(c.bytes, c.format, preview)) << c.what;
  }
}

TEST_F(CadImport, RendersThePreviewImageKindsItKnowsAndNoOthers) {
  struct tCase {
    const char* what;
    std::string image;
    unsigned width;  // 0: no thumbnail
  };
  const std::string bare = bareBitmap();
  const tCase cases[] = {
      {"PNG", image("png"), 5},
      {"GIF through the GIF filter", image("gif"), 5},
      {"big-endian TIFF through the TIFF filter", image("tif"), 5},
      {"little-endian TIFF through the TIFF filter", image("tif", true), 5},
      {"bare bitmap", bare, 3},
      {"bitmap with a file header", "BM" + std::string(12, '\0') + bare, 0},
      {"Windows metafile", "\xD7\xCD\xC6\x9A" + std::string(40, '\x01'), 0},
      {"four bytes", "\x89PNG", 0},
  };
  for (const tCase& c : cases) {
    const std::string drawing = addressedDrawing("AC1018", {{1, "header"}, {c.image.substr(0, 2) == "\xD7\xCD" ? u8(3) : u8(2), c.image}});
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readAs(drawing, kDWG, info)) << c.what;
    EXPECT_EQ("R16/2004", info->text(g_fidProgramVersion)) << c.what;
    EXPECT_EQ(c.width != 0, info->has(g_fidThumbnail)) << c.what;
    CInterfacePtr<IPixmap> preview;
    EXPECT_EQ(c.width ? kcomSuccess : kcomFailure, previewOf(drawing, kDWG, preview, IID_IPixmap, 640, 480))
        << c.what;
    EXPECT_EQ(c.width, widthOf(preview)) << c.what << ": the image at its own size";
  }
}

TEST_F(CadImport, PreviewsServeOnlyPixmaps) {
  CInterfacePtr<IPixmap> preview;
  EXPECT_EQ(kcomNotImplemented,
            previewOf(addressedDrawing("AC1018", {{2, bareBitmap()}}), kDWG, preview, IID_IDataStream));
  EXPECT_FALSE(preview);
}

TEST_F(CadImport, NamesTheReleaseOfEachDrawingVersion) {
  struct tCase {
    const char* version;
    const char* release;
  };
  const tCase cases[] = {{"AC1012", "R13"},         {"AC1014", "R14"},        {"AC1015", "R15/2000"},
                         {"AC1016", "R15.1/2000i"}, {"AC1017", "R15.6/2002"}, {"AC1018", "R16/2004"},
                         {"AC1019", "R16.1/2005"},  {"AC1020", "R16.2/2006"}, {"AC1021", "R17/2007"},
                         {"AC1022", "R17.1/2008"},  {"AC1023", "R17.2/2009"}, {"AC1013", ""},
                         {"AC1032", ""}};
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readAs(addressedDrawing(c.version, {{2, bareBitmap()}}), kDWG, info)) << c.version;
    EXPECT_EQ(c.release, info->text(g_fidProgramVersion)) << c.version;
    EXPECT_EQ(*c.release != 0, info->has(g_fidProgramVersion)) << c.version;
    EXPECT_TRUE(info->has(g_fidThumbnail)) << c.version;
  }
}

TEST_F(CadImport, FindsThePreviewOfOldDrawingsByTheSentinelInTheFirstKilobyte) {
  const std::string bare = bareBitmap();
  struct tCase {
    const char* what;
    std::string bytes;
    bool found;
  };
  const tCase cases[] = {
      {"sentinel at 20, image behind header data", searchedDrawing("AC1009", 20, {{1, "header data"}, {2, bare}}), true},
      {"sentinel at 1007", searchedDrawing("AC1009", 1007, {{2, bare}}), true},
      {"sentinel at 1008", searchedDrawing("AC1009", 1008, {{2, bare}}), false},
      {"a file below 1024 bytes", searchedDrawing("AC1009", 20, {{2, bare}}, 0).substr(0, 1000), false},
      {"only header entries", searchedDrawing("AC1009", 20, {{0, "a"}, {1, "b"}}), false},
      // A version with an address field whose address lies past the end.
      {"an address past the end", [&] {
         std::string file = searchedDrawing("AC1015", 40, {{2, bare}});
         file.replace(13, 4, "\xFF\xFF\xFF\x7F", 4);
         return file;
       }(), true},
  };
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readAs(c.bytes, kDWG, info)) << c.what;
    EXPECT_EQ(c.found, info->has(g_fidThumbnail)) << c.what;
    if (c.found) {
      EXPECT_EQ(3u, widthOf(info->pixmap(g_fidThumbnail))) << c.what;
    }
  }
}

TEST_F(CadImport, AnImageEntryPastTheEndGivesNoPreview) {
  std::string drawing = addressedDrawing("AC1018", {{2, bareBitmap()}});
  drawing.resize(drawing.size() - 10);
  EXPECT_FALSE(thumbnailOf(drawing, kDWG));
}

// ---- ArchiCAD library parts

TEST_F(CadImport, FindsTheGIFFSectionOfPartsInEitherByteOrder) {
  const std::string png = image("png");
  struct tCase {
    const char* what;
    std::string bytes;
    bool found;
  };
  const tCase cases[] = {
      {"little-endian", libraryPart(false, png), true},
      {"big-endian", libraryPart(true, png), true},
      {"named by its flag", libraryPart(false, png, true, 18, 1), true},
      {"named by its version", libraryPart(true, png, true, 19), true},
      {"no GIFF entry", libraryPart(false, png, false), false},
  };
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readAs(c.bytes, kGSM, info)) << c.what << ": cataloged either way";
    EXPECT_TRUE(info->has(g_fidFileFormat)) << c.what;
    EXPECT_EQ(c.found, info->has(g_fidThumbnail)) << c.what;
    if (c.found) {
      EXPECT_EQ(4u, heightOf(info->pixmap(g_fidThumbnail))) << c.what;
    }
  }
}

// ---- IsoDraw drawings

TEST_F(CadImport, FindsTheTIFFOfIsoDrawFilesThroughTheirSlots) {
  const std::string tiff = image("tif");
  struct tCase {
    const char* what;
    std::string bytes;
    bool found;
  };
  const tCase cases[] = {
      {"version 1024, slot 312", isoDrawing(1024, tiff, {{312, 600}}), true},
      {"version 1024, slot 312 off the TIFF, slot 264 on it", isoDrawing(1024, tiff, {{312, 8}, {264, 600}}), true},
      {"version 1024, slot 312 off the TIFF, slot 256 pointing at itself", isoDrawing(1024, tiff, {{312, 20}, {256, 260}}),
       false},
      {"version 1000, slot 108, to the end", isoDrawing(1000, tiff, {{108, 600}}), true},
      {"version 1025 with its length", isoDrawing(1025, tiff, {{108, 600}}), true},
      {"version 1000, further slot 76 + 4 x 17", isoDrawing(1000, tiff, {{144, 600}}), true},
      {"version 1000, slot past the 18 further", isoDrawing(1000, tiff, {{148, 600}}), false},
      {"little-endian TIFF", isoDrawing(1000, image("tif", true), {{108, 600}}), false},
  };
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readAs(c.bytes, kISO, info)) << c.what;
    EXPECT_EQ(c.found, info->has(g_fidThumbnail)) << c.what;
  }
}

// ---- SketchUp models

TEST_F(CadImport, ReadsTheVersionAndBitmapOfModelsInBothForms) {
  const std::string dib = bareBitmap();
  struct tCase {
    const char* what;
    std::string bytes;
    const char* version;
    bool found;
  };
  const tCase cases[] = {
      {"plain, braces", plainModel("{7.1.4871}", dib), "7.1.4871", true},
      {"plain, no braces", plainModel("8.0.11752", dib), "8.0.11752", true},
      {"plain, a brace on one side", plainModel("{8.0", dib), "{8.0", true},
      {"plain, a bitmap past the end", plainModel("8.0", dib).substr(0, 150), "8.0", false},
      {"Unicode, little-endian", unicodeModel("{8.0.11752}", dib), "8.0.11752", true},
      {"Unicode, big-endian", unicodeModel("{6.4.112}", dib, true), "6.4.112", true},
  };
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readAs(c.bytes, kSKP, info)) << c.what;
    EXPECT_EQ(c.version, info->text(g_fidProgramVersion)) << c.what;
    EXPECT_EQ(c.found, info->has(g_fidThumbnail)) << c.what;
    CInterfacePtr<IPixmap> preview;
    EXPECT_EQ(c.found ? kcomSuccess : kcomFailure, previewOf(c.bytes, kSKP, preview)) << c.what;
  }
}

TEST_F(CadImport, AVersionMapWithoutItsEndGivesNoPreview) {
  std::string model = plainModel("8.0", bareBitmap());
  const size_t end = model.find("End-Of-Version-Map");
  model[end] = 'e';
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readAs(model, kSKP, info));
  EXPECT_EQ("8.0", info->text(g_fidProgramVersion));
  EXPECT_FALSE(info->has(g_fidThumbnail));
}

TEST_F(CadImport, AThumbnailTheInformationRefusesIsNotMade) {
  CRecordingAssetInformation* info = fresh();
  info->refuse(g_fidThumbnail);
  ASSERT_EQ(kcomSuccess, readAs(addressedDrawing("AC1018", {{2, bareBitmap()}}), kDWG, info));
  EXPECT_FALSE(info->has(g_fidThumbnail));
  EXPECT_TRUE(info->has(g_fidProgramVersion));
}

// Every seed of the fuzz target is a file of one of the formats, with a
// thumbnail and a preview.
TEST_F(CadImport, TheFuzzSeedsReadCleanly) {
  unsigned seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CAD_FUZZ_INPUTS_DIR)) {
    const std::string bytes = readWhole(entry.path().string());
    unsigned taken = 0;
    for (unsigned format = kGSM; format <= kSKP; ++format) {
      CRecordingAssetInformation* info = fresh();
      if (readAs(bytes, format, info) != kcomSuccess) continue;
      ++taken;
      EXPECT_TRUE(info->has(g_fidThumbnail)) << entry.path();
      CInterfacePtr<IPixmap> preview;
      EXPECT_EQ(kcomSuccess, previewOf(bytes, format, preview)) << entry.path();
    }
    EXPECT_EQ(1u, taken) << entry.path();
    ++seeds;
  }
  EXPECT_GE(seeds, 7u);
}

}  // namespace
