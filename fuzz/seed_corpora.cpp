// Writes the seed corpus of every fuzz target: small inputs of each format,
// made by the system's own writers from values like those of the tests, and
// the text fixtures of the source tree (string resources, locale files in
// the pack XML form). Run by fuzz/make_seed_corpora, which replaces the
// folders fuzz/<target>/ with what this writes.
//
// Usage: seed_corpora <source folder> <output folder>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "AIThumbnailBuilder.h"
#include "AppleDoubleBuilder.h"
#include "BiffRecordBuilder.h"
#include "BitmapFileBuilder.h"
#include "CAssetXRefFieldValue.h"
#include "CBaseAssetRef.h"
#include "CByteReader.h"
#include "CCatalogPersistence.h"
#include "CCatalogerChannel.h"
#include "CCollectionSpec.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "COrvanPackage.h"
#include "CPackUtils.h"
#include "CPixelMap.h"
#include "CPixmapFieldValue.h"
#include "CRegistry.h"
#include "CXString.h"
#include "CatalogReferenceFixture.h"
#include "CompoundFileBuilder.h"
#include "EpsHeaderBuilder.h"
#include "EtherShareBuilder.h"
#include "ExcelWorkbookBuilder.h"
#include "ExifTestBlocks.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "FuzzFolder.h"
#include "FuzzPackageMembers.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "ICCProfileBuilder.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "InDesignFileBuilder.h"
#include "ILogicalFile.h"
#include "IObjectPack.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "IQuery.h"
#include "IVleDB.h"
#include "JPEGTestImages.h"
#include "JpegTestFiles.h"
#include "VisioDrawingBuilder.h"
#include "WordDocumentBuilder.h"
#include "ThumbsCacheBuilder.h"
#include "ZeissFileBuilder.h"
#include "MacBinaryTestAssets.h"
#include "OdfPackageLayout.h"
#include "MessageBuilder.h"
#include "OldCatalogWriter.h"
#include "OfficeOpenXMLPackageLayout.h"
#include "OpenXMLPresentationLayout.h"
#include "PhotoshopResourcesBuilder.h"
#include "PictBuilder.h"
#include "PdfBytes.h"
#include "PngTestFiles.h"
#include "PresentationBuilder.h"
#include "PropertySetBuilder.h"
#include "PropertySets.h"
#include "PsdFileBuilder.h"
#include "QueryUtils.h"
#include "ResourceForkBuilder.h"
#include "ShotReferenceSamples.h"
#include "SuperCollectionPushCodes.h"
#include "SuperCollectionRequestCodes.h"
#include "TestPaths.h"
#include "FontFixtures.h"
#include "TextFixtures.h"
#include "VideoAssetRef.h"
#include "ZipCrypt.h"
#include "ZipUtils.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "dkwCategoryTree.h"
#include "indexes/BTree.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "queries/QuickSearchQueryUtils.h"
#include "storage/CPagedFile.h"
#include "storage/CPagedFileTransaction.h"
#include "storage/CPhysicalFile.h"
#include "storage/CSuperPage.h"
#include "uerErrors.h"
#include "uiuDateTime.h"
#include "ulzLZW.h"
#include "ummBytes.h"
#include "upkPack.h"
#include "uscTextProtection.h"
#include "uthThumbnail.h"

namespace fs = std::filesystem;

namespace {

fs::path g_output;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "seed_corpora: %s failed\n", what);
  std::exit(1);
}

// Writes seed `name` of `target`.
void seed(const char* target, const std::string& name, const std::string& bytes) {
  const fs::path folder = g_output / target;
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::string bytesOf(unsigned char** handle) {
  return handle ? std::string(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle)) : std::string();
}

std::string packBytes(IPack* pack) {
  unsigned size = 0;
  pack->getSize(&size);
  std::string bytes(size, '\0');
  pack->copyToBuffer(reinterpret_cast<unsigned char*>(bytes.data()), &size);
  return bytes;
}

// The bytes of `path`, which must open: a seed made from a file that is
// not there would be an empty one, and nothing would say so.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  require(in.is_open(), ("reading " + path.string()).c_str());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A gradient of `bits` per pixel (8 gray, 24 RGB, 32 RGB with alpha).
void gradient(CPixelMap* map, u32 width, u32 height, u32 bits) {
  require(map->newPixelMap(width, height, bits, upmOrderDefault, upmAlignByte, bits > 8, 0) == 1, "pixel map");
  unsigned char* pixels = map->lockPixels();
  for (u32 i = 0; i < width * height * bits / 8; ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  map->unlockPixels();
}

// A record with an item of most types, a nested record and list, and a
// pack held in a 'Byte' item.
unsigned char** samplePack() {
  unsigned char** record = nullptr;
  unsigned char** inner = nullptr;
  unsigned char** list = nullptr;
  require(upkNewRec(&record) && upkNewRec(&inner) && upkNewList(&list), "packs");
  upkRecPutLong(inner, "Name"_4cc, 7);
  upkRecPutCXString(inner, "Text"_4cc, CXString("caf\xC3\xA9 \xF0\x9F\x98\x80"));
  upkListAppendPack(list, inner);
  upkRecPutLong(record, "Long"_4cc, -8);
  upkRecPutBool(record, "Bool"_4cc, 1);
  upkRecPutCXString(record, "UChr"_4cc, CXString("a\r<&>\""));
  const double values[] = {1.5, -0.0, 3e10};
  upkRecPutPtr(record, "Dble"_4cc, "Dble"_4cc, values, sizeof values);
  const unsigned char bytes[] = {0, 1, 0xA5, 0xFF};
  upkRecPutPtr(record, "Byte"_4cc, "Byte"_4cc, bytes, sizeof bytes);
  upkRecPutPack(record, "Reco"_4cc, inner);
  upkRecPutPack(record, "List"_4cc, list);
  {
    CommHdlLock held(inner);
    upkRecPutPtr(record, "HRec"_4cc, "Byte"_4cc, held.data(), ommGetHdlSize(inner));
  }
  upkDispose(inner);
  upkDispose(list);
  return record;
}

void packSeeds() {
  unsigned char** pack = samplePack();
  seed("pack_fuzzer", "record", bytesOf(pack));
  unsigned char** list = nullptr;
  require(upkNewList(&list) && upkListAppendPack(list, pack), "list");
  seed("pack_fuzzer", "list", bytesOf(list));
  require(upkSwap(pack, 0), "swap");
  seed("pack_fuzzer", "record-external-order", bytesOf(pack));
  upkDispose(list);
  upkDispose(pack);
}

void categoryTreeSeeds() {
  unsigned char** tree = nullptr;
  require(dkwNew(&tree), "tree");
  require(dkwNewKeyword(tree, 0, 1, CXString("Places"), 0, nullptr) &&
              dkwNewKeyword(tree, 1, 2, CXString("Europe"), 0, nullptr) &&
              dkwNewKeyword(tree, 2, 3, CXString("Z\xC3\xBCrich"), 0, nullptr) &&
              dkwNewKeyword(tree, 0, 4, CXString("People"), 0, nullptr) &&
              dkwNewAliasKeyword(tree, 4, 3, 5, CXString("Z\xC3\xBCrich"), nullptr),
          "categories");
  unsigned char** pack = nullptr;
  require(dkwListToPack(tree, &pack), "tree pack");
  seed("category_tree_fuzzer", "pack-form", std::string(1, '\0') + bytesOf(pack));
  upkDispose(pack);
  dkwDispose(tree);
}

void registrySeeds() {
  const fs::path path = fuzzTempFolder() / ("seed_registry." + std::to_string(getpid()));
  regSkipForcedSync(1);
  regUsePath(path.c_str());
  {
    CRegistry registry;
    require(registry.setValue(kRegistryRootUser, "Software\\Orvan\\Velmora\\Preferences", "Port", 9000u) &&
                registry.setValue(kRegistryRootUser, "Software\\Orvan\\Velmora\\Preferences", "Name", "Catalogs") &&
                registry.setValue(kRegistryRootMachine, "Software\\Orvan\\Common", "Flag", 1u),
            "registry values");
  }
  regUsePath(nullptr);
  seed("registry_fuzzer", "three-values", readFile(path));
  fs::remove(path);
}

void imageSeeds() {
  for (const u32 bits : {8u, 24u, 32u}) {
    CPixelMap map;
    gradient(&map, 7, 5, bits);
    unsigned char** png = nullptr;
    require(ommNewHdl(0, 0, &png) && map.pixelMapToPNG(png), "PNG");
    const std::string name = "gradient-" + std::to_string(bits);
    seed("png_fuzzer", name, bytesOf(png));
    seed("png_pixmap_fuzzer", name, bytesOf(png));
    ommDisposeHdl(png);
    if (bits == 32) continue;
    unsigned char** jpeg = nullptr;
    require(ommNewHdl(0, 0, &jpeg) && map.pixelMapToJPEG(80, jpeg), "JPEG");
    seed("jpeg_fuzzer", name, bytesOf(jpeg));
    ommDisposeHdl(jpeg);
  }
}

// Bitmaps, icons and cursors of the bitmap filter's tests' builder: each
// header size, depth and compression, a bare bitmap, and icon and cursor
// files of one and of several images.
void bitmapSeeds() {
  using namespace bitmap_test;
  const std::string gradient = storedRows(
      {std::string("\x01\x02\x03\x40\x50\x60\x70\x80\x90", 9), std::string("\xA0\xB0\xC0\x11\x22\x33\x44\x55\x66", 9)});
  const std::string fourColors = colorTable({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 255, 255}});
  struct tSeed {
    const char* name;
    tBitmapLayout layout;
  };
  tSeed seeds[] = {{"win3-24", {}}, {"os2-24", {}}, {"win5-24", {}}, {"win3-8", {}}, {"rle8", {}},
                   {"rle4", {}},    {"565", {}},    {"bare-4", {}},  {"os2v2-1", {}}};
  for (tSeed& s : seeds) {
    s.layout.width = 3;
    s.layout.height = 2;
    s.layout.pixels = gradient;
  }
  seeds[1].layout.headerSize = 12;
  seeds[2].layout.headerSize = 124;
  seeds[2].layout.height = -2;
  seeds[3].layout.bits = 8;
  seeds[3].layout.colorsUsed = 4;
  seeds[3].layout.table = fourColors;
  seeds[4].layout = seeds[3].layout;
  seeds[4].layout.compression = 1;
  seeds[4].layout.pixels = std::string("\x02\x01\x00\x03\x01\x02\x03\x00\x00\x00\x02\x00\x01\x00\x01", 15);
  seeds[5].layout = seeds[4].layout;
  seeds[5].layout.bits = 4;
  seeds[5].layout.compression = 2;
  seeds[5].layout.pixels = std::string("\x03\x12\x00\x00\x00\x03\x31\x20\x00\x01", 10);
  seeds[6].layout.bits = 16;
  seeds[6].layout.compression = 3;
  seeds[6].layout.masks = {0xF800, 0x07E0, 0x001F, 0};
  seeds[7].layout.bits = 4;
  seeds[7].layout.colorsUsed = 4;
  seeds[7].layout.table = fourColors;
  seeds[7].layout.bare = true;
  seeds[8].layout.headerSize = 64;
  seeds[8].layout.bits = 1;
  seeds[8].layout.table = colorTable({{0, 0, 0}, {255, 255, 255}});
  for (const tSeed& s : seeds) seed("bmp_fuzzer", s.name, bitmapFile(s.layout));
  const std::string oneBit =
      iconImageData(2, 2, 1, colorTable({{255, 0, 0}, {0, 0, 255}}), storedRows({"\xC0", std::string(1, '\0')}),
                    storedRows({"\x40", std::string(1, '\0')}));
  const std::string trueColor =
      iconImageData(1, 1, 32, "", storedRows({"\x01\x02\x03\xC8"}), storedRows({std::string(1, '\0')}));
  seed("bmp_fuzzer", "icon-1", iconFile(1, {{2, 2, 2, 0, 1, 1, 0, oneBit}}));
  seed("bmp_fuzzer", "cursor-1", iconFile(2, {{2, 2, 2, 0, 1, 1, 0, oneBit}}));
  seed("bmp_fuzzer", "icon-pages", iconFile(1, {{2, 2, 2, 0, 1, 1, 0, oneBit}, {1, 1, 0, 0, 1, 32, 0, trueColor}}));
}

// Profiles and blocks made by the tests' builders: a version 2 profile
// named by 'desc', a version 4 one named by 'mluc', and blocks of the
// resources the getters read.
void iccProfileSeeds() {
  using namespace icc_builder;
  seed("icc_profile_fuzzer", "desc-v2",
       profile(2, {{"cprt", descTag("Copyright", u"")}, {"desc", descTag("Plain", u"Fancy", true)}}));
  seed("icc_profile_fuzzer", "mluc-v4", profile(4, {{"desc", mlucTag({{"enUS", u"First"}, {"svSE", u"Andra"}})}}));
  seed("icc_profile_fuzzer", "no-description", profile(2, {{"cprt", descTag("Copyright", u"")}}));
}

// Property-set streams of the property-set tests' writer: a summary set
// with every value kind, a dictionary and a thumbnail; a document-summary
// stream with its user-defined second section; a set in UTF-16.
void propertySetSeeds() {
  namespace ps = propertyset;
  using namespace std::string_literals;
  seed("property_set_fuzzer", "summary",
       ps::stream({{SST_FMTID_SummaryInformation,
                    {{1, ps::codePage(1252)},
                     {0, ps::dictionary({{2, "Title\0"s}, {7, "Caf\xE9\0"s}})},
                     {2, ps::string8("Report\0"s)},
                     {3, ps::unicode(u"Subject")},
                     {7, ps::typed(3, ps::le32(42))},
                     {8, ps::typed(11, ps::le16(0xFFFF))},
                     {9, ps::typed(4, ps::le32(0x3FC00000))},
                     {12, ps::typed(64, ps::le64(128790414900000000ull))},
                     {13, ps::blob("blob")},
                     {17, ps::clipboard(0xFFFFFFFF, ps::le32(8) + std::string(40, 'b'))}}}}));
  seed("property_set_fuzzer", "document-summary",
       ps::stream(
           {{SST_FMTID_DocSummaryInformation,
             {{1, ps::codePage(65001)},
              {12, ps::variants({ps::string8("Worksheets\0"s), ps::typed(3, ps::le32(2))})},
              {13, ps::strings({"Sheet1\0"s, "Sheet2\0"s})}}},
            {SST_FMTID_UserDefinedProperties,
             {{1, ps::codePage(65001)}, {0, ps::dictionary({{2, "Checked\0"s}})}, {2, ps::typed(11, ps::le16(0))}}}}));
  seed("property_set_fuzzer", "utf-16",
       ps::stream({{SST_FMTID_SummaryInformation, {{1, ps::codePage(1200)}, {2, ps::unicode(u"Title")}}}}));
}

// Record streams of the BIFF record tests' writer: a small workbook with a
// shared-string table continued in UTF-16, and a record with a CONTINUE
// run.
// The Word reader's documents as its fuzzer reads them: the size of the
// "WordDocument" stream (32-bit little-endian), that stream, then the
// table stream.
void wordReaderSeeds() {
  for (const auto& [name, document] : sampleWordDocuments()) {
    const WordStreams streams = buildWordStreams(document);
    std::string input(4, '\0');
    putLE32(input, 0, u32(streams.document.size()));
    seed("word_reader_fuzzer", name, input + streams.document + streams.table);
  }
}

// The binary PowerPoint reader's presentations as its fuzzer reads them:
// the sizes of "Current User" and "PowerPoint Document", then the three
// streams (texts of slides, outlines and notes with fonts; pictures of
// every kind with links).
void powerpointReaderSeeds() {
  for (const auto& [name, presentation] : samplePresentations())
    seed("powerpoint_reader_fuzzer", name, fuzzInputOf(presentationStreams(presentation)));
}

// Outlook messages as their fuzzer reads them: the subject and body sizes,
// then the subject (8-bit, with zero bytes at its end and inside, cp1252
// letters), the body (UTF-16, up to a zero unit) and recipient 0's
// address, as in the message reader's tests.
void outlookMessageSeeds() {
  seed("outlook_message_fuzzer", "plain-note",
       messageFuzzInput("Minutes", u"First line\r\nSecond line", u"ann@example.org"));
  seed("outlook_message_fuzzer", "zeros-in-subject",
       messageFuzzInput(std::string("He\0llo\0\0\0", 9), std::u16string(u"Hi\0x", 4), u"Carol"));
  seed("outlook_message_fuzzer", "cp1252-subject", messageFuzzInput("\x80\xE9", u"caf\u00E9", u""));
  seed("outlook_message_fuzzer", "odd-body", messageFuzzInput("odd", u"", u"x") + "\x01");
}

// References to attachments in the stream form the message store saves
// them in: a name alone, a name with the 8-bit name bytes of either kind,
// and bytes only (the name changed), as the store's tests make them.
void attachmentReferenceSeeds() {
  const struct {
    const char *name, *attachment, *nameBytes, *longNameBytes;
  } rows[] = {
      {"name", "same.txt", nullptr, nullptr},
      {"name-and-bytes", "Third \xc3\xa9.txt", "THIRD.TXT", "Third \xe9.txt"},
      {"short-bytes-only", "THIRD.txt", "THIRD.TXT", nullptr},
      {"long-bytes-only", "third.TXT", nullptr, "Third \xe9.txt"},
  };
  for (const auto& row : rows) {
    unsigned char** pack = nullptr;
    require(upkNewRec(&pack), "attachment reference");
    if (row.nameBytes) upkRecPutPtr(pack, "AscN"_4cc, "Byte"_4cc, row.nameBytes, u32(std::strlen(row.nameBytes)));
    if (row.longNameBytes) {
      upkRecPutPtr(pack, "AsLN"_4cc, "Byte"_4cc, row.longNameBytes, u32(std::strlen(row.longNameBytes)));
    }
    require(upkRecPutCXString(pack, "ANam"_4cc, CXString(row.attachment)) && upkSwap(pack, 0),
            "attachment reference pack");
    const std::string bytes = bytesOf(pack);
    upkDispose(pack);
    seed("attachment_reference_fuzzer", row.name, bytes);
  }
}

// Slide references in the stream form the PowerPoint store saves them in:
// the whole presentation, a slide at its position, a slide whose stored
// position is out of date, a deleted slide, slide ID 0 and an ID stored
// as a flag, as the reference's tests make them.
void slideReferenceSeeds() {
  const struct {
    const char* name;
    int32 id, index;
    bool flagId;
  } rows[] = {
      {"presentation", -1, -1, false}, {"slide", 256, 1, false},    {"moved-slide", 260, 7, false},
      {"deleted-slide", 999, 2, false}, {"slide-id-0", 0, 1, false}, {"flag-id", 1, 1, true},
  };
  for (const auto& row : rows) {
    unsigned char** pack = nullptr;
    require(upkNewRec(&pack), "slide reference");
    require(row.flagId ? upkRecPutBool(pack, "SlID"_4cc, row.id) : upkRecPutLong(pack, "SlID"_4cc, row.id),
            "slide reference ID");
    require(upkRecPutLong(pack, "SlIX"_4cc, row.index) && upkSwap(pack, 0), "slide reference pack");
    const std::string bytes = bytesOf(pack);
    upkDispose(pack);
    seed("slide_reference_fuzzer", row.name, bytes);
  }
}

// Slide picture references in the stream form the PowerPoint plug-in saves
// them in, over the pictures of the fuzz target's slide (UIDs made as the
// presentation builder makes them): a named JPEG, an untitled PNG, an EMF,
// a UID no picture has, a pack without its name and a number stored as a
// flag.
void slidePictureReferenceSeeds() {
  const struct {
    const char* name;
    int32 number;
    u8 uidSeed;
    const char* pictureName;
    bool flagNumber;
  } rows[] = {
      {"named-jpeg", 1, 1, "photo.jpg", false}, {"untitled-png", 2, 2, "Picture 3", false},
      {"emf", 3, 3, "Picture 4", false},        {"unknown-uid", 1, 9, "gone.png", false},
      {"no-name", 1, 1, nullptr, false},        {"flag-number", 1, 1, "photo.jpg", true},
  };
  for (const auto& row : rows) {
    unsigned char** pack = nullptr;
    _GUID uid{};
    unsigned char* uidBytes = reinterpret_cast<unsigned char*>(&uid);
    for (u8 i = 0; i < 16; ++i) uidBytes[i] = u8(row.uidSeed * 16 + i);
    require(upkNewRec(&pack), "slide picture reference");
    require(row.flagNumber ? upkRecPutBool(pack, "PPII"_4cc, row.number) : upkRecPutLong(pack, "PPII"_4cc, row.number),
            "slide picture reference number");
    require(upkRecPutGUID(pack, "PPIG"_4cc, uid), "slide picture reference UID");
    if (row.pictureName) {
      require(upkRecPutCXString(pack, "PPIN"_4cc, CXString(row.pictureName)), "slide picture reference name");
    }
    require(upkSwap(pack, 0), "slide picture reference pack");
    const std::string bytes = bytesOf(pack);
    upkDispose(pack);
    seed("slide_picture_reference_fuzzer", row.name, bytes);
  }
}

// Picture references in the stream form the OpenDocument picture store
// saves them in: all four items, as the store's tests make them, a path of
// UTF-8 bytes alone, a non-ASCII path, and a picture the package lacks.
void odfPictureReferenceSeeds() {
  const struct {
    const char* name;
    const char* path;  // UTF-8
    const char* nameInDocument;
    bool utf8Only;
  } rows[] = {
      {"four-items", "Pictures/a.png", "Harbour", false},
      {"utf8-path-only", "Pictures/a.png", nullptr, true},
      {"non-ascii-path", "Pictures/\xC3\xA9.png", "", false},
      {"missing-member", "Pictures/none.png", nullptr, true},
  };
  for (const auto& row : rows) {
    unsigned char** pack = nullptr;
    const std::string path = row.path;
    require(upkNewRec(&pack), "picture reference");
    if (!row.utf8Only) {
      require(upkRecPutCXString(pack, "ODUP"_4cc, CXString(row.path)) && upkRecPutLong(pack, "ODID"_4cc, 1) &&
                  upkRecPutCXString(pack, "ODPN"_4cc, CXString(row.nameInDocument)),
              "picture reference items");
    }
    require(upkRecPutPtr(pack, "ZIPC"_4cc, "Byte"_4cc, path.data(), u32(path.size())) && upkSwap(pack, 0),
            "picture reference pack");
    const std::string bytes = bytesOf(pack);
    upkDispose(pack);
    seed("odf_picture_reference_fuzzer", row.name, bytes);
  }
}

// Page and media references in the stream form the Office Open XML page
// and media stores save them in, against the fuzz target's presentation
// (slides 256 and 257, the first showing "ppt/media/a.png"): a slide by
// index and id, a slide by index alone, an XPS page, the first slide's
// picture, a picture the package lacks, and a media pack without host
// format.
void ooxmlReferenceSeeds() {
  const struct {
    const char* name;
    int index, id, kind;  // id or kind below 0: no such item
  } pages[] = {{"slide-by-id", 1, 257, 9}, {"slide-by-index", 0, -1, -1}, {"xps-page", 1, 2, 10}};
  for (const auto& row : pages) {
    unsigned char** pack = nullptr;
    require(upkNewRec(&pack) && upkRecPutLong(pack, "OXPI"_4cc, row.index) &&
                (row.id < 0 || upkRecPutLong(pack, "OXID"_4cc, row.id)) &&
                (row.kind < 0 || upkRecPutLong(pack, "OXFM"_4cc, row.kind)) && upkSwap(pack, 0),
            "page reference pack");
    const std::string bytes = bytesOf(pack);
    upkDispose(pack);
    seed("ooxml_reference_fuzzer", row.name, bytes);
  }
  const struct {
    const char* name;
    const char* path;
    const char* originalName;
    int hostFormat;  // below 0: no such item
  } media[] = {{"first-slide-picture", "ppt/media/a.png", "Image 1", 9},
               {"missing-member", "ppt/media/b.png", "", 9},
               {"no-host-format", "ppt/media/a.png", "a", -1}};
  for (const auto& row : media) {
    unsigned char** pack = nullptr;
    require(upkNewRec(&pack) && upkRecPutCXString(pack, "OXUP"_4cc, CXString(row.path)) &&
                upkRecPutCXString(pack, "OXON"_4cc, CXString(row.originalName)) &&
                upkRecPutLong(pack, "OXID"_4cc, 0) && upkRecPutLong(pack, "OXMT"_4cc, 1) &&
                (row.hostFormat < 0 || upkRecPutLong(pack, "OXFM"_4cc, row.hostFormat)) && upkSwap(pack, 0),
            "media reference pack");
    const std::string bytes = bytesOf(pack);
    upkDispose(pack);
    seed("ooxml_reference_fuzzer", row.name, bytes);
  }
}

// Revit previews as their fuzzer reads them: a PNG of the PNG tests'
// encoder behind its length field after 37 bytes of other data, a length
// claiming more than remains, and a first PNG that does not decode before
// a good one.
void revitPreviewSeeds() {
  const std::string image = png_files::image(24, 16);
  const std::string length = propertyset::le32(u32(image.size()));
  seed("revit_preview_fuzzer", "after-other-data", std::string(37, 'x') + length + image);
  seed("revit_preview_fuzzer", "length-past-end", propertyset::le32(u32(image.size() + 1)) + image);
  std::string broken = image;
  broken.replace(16, 8, std::string(8, '\0'));
  seed("revit_preview_fuzzer", "broken-then-good", length + broken + length + image);
}

// The Excel reader's workbooks as its fuzzer reads them: the "Workbook"
// stream alone (a worksheet of every kind of cell beside a chart sheet,
// and a BIFF5 workbook).
void excelReaderSeeds() {
  for (const auto& [name, workbook] : sampleExcelWorkbooks())
    seed("excel_reader_fuzzer", name, buildExcelStream(workbook).bytes);
}

// The Visio reader's drawings as its fuzzer reads them: the
// "VisioDocument" stream alone.
void visioReaderSeeds() {
  for (const VisioSampleDrawing& sample : sampleVisioDrawings())
    seed("visio_reader_fuzzer", sample.name, sample.document);
}

// Zeiss images as their fuzzer reads them: the lengths of the "Tags" and
// "Thumbnail" streams, those streams, then the "Contents" of the one image
// item (tags of every kind of field, a keywords list, unit codes and pixel
// formats, a date, a wrong version; a stored 40 x 30 picture behind other
// bytes; items raw, zlib-compressed and of each pixel format).
void zeissReaderSeeds() {
  using namespace zeiss_test;
  bitmap_test::tBitmapLayout layout;
  layout.width = 40;
  layout.height = 30;
  layout.pixels = std::string(40 * 3 * 30, '\x40');
  const std::string thumbnail = kPictureClass + "other" + bitmap_test::bitmapFile(layout);
  const auto input = [](const std::string& tags, const std::string& picture, const std::string& contents = "") {
    return propertyset::le32(u32(tags.size())) + propertyset::le32(u32(picture.size())) + tags + picture + contents;
  };
  const std::string tags = tagStream({tag(realValue(720.0), 0x0203), tag(textValue(u"a, b,c"), 0x0603),
                                      tag(textValue(u"Cells"), 0x0601), tag(int32Value(75), 0x0302),
                                      tag(int32Value(3), 0x0206), tag(value(7, real64(37452.75)), 0x060E),
                                      tag(value(11, std::string("\x01\x00", 2)), 0x0E01)});
  seed("zeiss_reader_fuzzer", "tags-and-thumbnail", input(tags, thumbnail));
  seed("zeiss_reader_fuzzer", "wrong-version", input(tagStream({tag(textValue(u"x"), 0x0601)}, 0x20001001), ""));
  seed("zeiss_reader_fuzzer", "picture-tag", input(tagStream({tag(value(9, thumbnail), 0x0601)}), thumbnail));
  const struct {
    const char* name;
    u32 format, bits;
  } items[] = {{"item-bgr", 1, 24}, {"item-bgra", 2, 32}, {"item-grey", 3, 8}, {"item-grey16", 4, 16},
               {"item-bgr48", 8, 48}};
  for (const auto& item : items) {
    tItemHeader header;
    header.width = 6;
    header.height = 4;
    header.pixelFormat = item.format;
    header.bitsPerPixel = item.bits;
    std::string pixels;
    for (u32 i = 0; i < 6 * 4 * item.bits / 8; ++i) pixels += char(i * 37);
    seed("zeiss_reader_fuzzer", item.name, input(tags, thumbnail, itemHeader(header) + pixels));
  }
  tItemHeader grey;
  grey.width = 16;
  grey.height = 8;
  const std::string rows(16 * 8, '\x40');
  uLongf deflatedSize = compressBound(uLong(rows.size()));
  std::string deflated(deflatedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(deflated.data()), &deflatedSize, reinterpret_cast<const Bytef*>(rows.data()),
            uLong(rows.size()), 9);
  deflated.resize(deflatedSize);
  seed("zeiss_reader_fuzzer", "item-zlib", input("", "", itemHeader(grey) + zlibPixels(deflated)));
}

// Folder thumbnail caches as their fuzzer reads them: the length of the
// "Catalog" stream, that stream, then the picture stream of id 1 (the
// tests' cache writer: "a.jpg" listed after entries of 16 bytes and
// another name, a name differing in case, an entry longer than its
// stream; a picture of the base library's encoder, and a header only).
void thumbsDBSeeds() {
  using thumbscache::Entry;
  const std::string picture = thumbscache::pictureStream(encodedImage(16, 8, 24));
  const auto input = [](const std::string& catalog, const std::string& stream) {
    return thumbscache::le32(u32(catalog.size())) + catalog + stream;
  };
  seed("thumbs_db_fuzzer", "listed", input(thumbscache::catalog({{2, u"b.jpg"}, {1, u"a.jpg"}}, -1, 2), picture));
  seed("thumbs_db_fuzzer", "other-case", input(thumbscache::catalog({{1, u"A.JPG"}}), picture));
  seed("thumbs_db_fuzzer", "entry-past-stream", input(thumbscache::catalog({{1, u"a.jpg", 4000}}), picture));
  seed("thumbs_db_fuzzer", "header-only", input(thumbscache::catalog({{1, u"a.jpg"}}), std::string(12, '\0')));
}

void biffRecordsSeeds() {
  seed("biff_records_fuzzer", "workbook", biff::sampleWorkbook());
  seed("biff_records_fuzzer", "continued-label",
       biff::record(0x0204,
                    biff::le16(0) + biff::le16(0) + biff::le16(15) + biff::le16(12) + std::string(1, '\0') + "abc") +
           biff::record(0x003C, std::string(1, '\0') + "defg") + biff::record(0x003C, std::string(1, '\0') + "hijkl") +
           biff::record(0x000A, ""));
}

// Companions as the POSIX file store's tests build them: a complete
// AppleDouble companion, an AppleSingle file, EtherShare information files
// with a comment and with a resource fork.
void macCompanionSeeds() {
  const char* const target = "mac_companion_fuzzer";
  seed(target, "appledouble",
       appleDoubleBytes({{kAppleEntryFinderInfo, finderInfoBytes("TEXT", "8BIM", 0x4100)},
                         {kAppleEntryResourceFork, "fork bytes"},
                         {kAppleEntryComment, "\x05hello"},
                         {kAppleEntryFileDates, be32(kMacToUnixEpochSeconds + 1000000) + be32(0)},
                         {kAppleEntryDataFork, "data"}}));
  seed(target, "applesingle-v1",
       appleDoubleBytes({{kAppleEntryFinderInfo, finderInfoBytes("JPEG", "ogle", 0)}, {kAppleEntryComment, "note"}},
                        kAppleSingleMagic, kAppleSingleVersion1));
  tTestEtherShareFile withComment;
  withComment.commentLength = 5;
  withComment.comment = "hello";
  withComment.size = 316;
  seed(target, "ethershare-comment", etherShareBytes(withComment));
  tTestEtherShareFile withFork;
  withFork.fork = std::string(88, 'f');
  seed(target, "ethershare-fork", etherShareBytes(withFork));
}

void photoshopResourcesSeeds() {
  using namespace psd_builder;
  const std::string thumbnail =
      u32be(1) + u32be(4) + u32be(2) + u32be(12) + u32be(24) + u32be(4) + u16be(24) + u16be(1) + "JFIF";
  const std::string spotColors =
      u16be(1) + u16be(1) + u32be(5) + u16be(8) + u16be(5000) + u16be(0) + u16be(0) + u16be(0);
  seed("photoshop_resources_fuzzer", "metadata",
       record(1005, resolution(72 << 16, 72 << 16)) + record(1028, "iptc", "Caption") + record(1035, "http://a/b") +
           record(1058, "exif") + record(1060, "<x:xmpmeta/>") + record(1057, versionInfo(u"Writer", u"Reader")));
  seed("photoshop_resources_fuzzer", "pictures",
       record(1036, thumbnail) + record(1039, "profile") + record(1067, spotColors) +
           record(1070, hdrToning(1, 1.0f, 2.2f)));
  seed("photoshop_resources_fuzzer", "paths",
       record(2000, "path one", "One") + record(2001, "path two") + record(2999, "\x03One", "", "PHUT"));
}

// Photoshop documents from the Photoshop tests' builder (each colour mode,
// depths, both compressions, PSD and PSB, layers with masks, names and
// rectangles off the canvas) and as ImageMagick writes them.
void psdPixmapSeeds() {
  using namespace psd_file;
  const char* target = "psd_pixmap_fuzzer";
  const auto doc = [](u16 mode, u16 channels, u16 depth, u16 compression, bool psb = false) {
    tDocument d;
    d.version = psb ? 2 : 1;
    d.mode = mode, d.channels = channels, d.depth = depth, d.width = 5, d.height = 3;
    std::vector<std::string> planes;
    for (u16 c = 0; c < channels; ++c) planes.push_back(std::string(15 * ((depth + 7) / 8), char(40 * c + 9)));
    d.image(planes, compression);
    return d;
  };
  seed(target, "rgb-raw", doc(3, 3, 8, 0).bytes());
  seed(target, "rgba-packbits", doc(3, 4, 8, 1).bytes());
  seed(target, "psb-gray16-packbits", doc(1, 1, 16, 1, true).bytes());
  seed(target, "cmyk-alpha", doc(4, 5, 8, 0).bytes());
  seed(target, "lab", doc(9, 3, 8, 1).bytes());
  seed(target, "hsl", doc(5, 3, 8, 0).bytes());
  seed(target, "multichannel-5", doc(7, 5, 8, 1).bytes());
  tDocument indexed = doc(2, 1, 8, 0);
  indexed.colorModeData = std::string(768, '\x77');
  seed(target, "indexed", indexed.bytes());
  tDocument hdr = doc(3, 3, 32, 0);
  hdr.colorModeData = psd_builder::hdrToning(1, 0, 2.2f);
  seed(target, "hdr-32", hdr.bytes());
  tDocument profiled = doc(3, 3, 8, 0);
  profiled.resources = psd_builder::record(1039, "not a profile");
  seed(target, "profile", profiled.bytes());

  const auto layer = [](int32_t top, int32_t left, int32_t bottom, int32_t right, std::vector<int16_t> ids) {
    tLayer l;
    l.top = top, l.left = left, l.bottom = bottom, l.right = right;
    for (int16_t id : ids) l.channels.emplace_back(id, std::string(size_t((bottom - top) * (right - left)), '\x55'));
    return l;
  };
  tLayer masked = layer(-2, -2, 2, 2, {-1, 0, 1, 2, -2});
  masked.maskData = u32be(20) + u32be(0) + u32be(0) + u32be(1) + u32be(1) + std::string(4, '\0');
  masked.blocks = block("luni", unicodeName(u"Masked")) + block("lyid", u32be(7));
  tLayer full = layer(0, 0, 3, 5, {0, 1, 2});
  full.compression = 1;
  full.opacity = 128;
  full.maskData = u32be(36) + std::string(36, '\1');
  tDocument layered = doc(3, 3, 8, 0);
  layered.layers = layerSection({masked, full, layer(0, 9, 2, 12, {0, 1, 2})}, false, -3);
  seed(target, "layers", layered.bytes());
  tDocument psbLayered = doc(4, 4, 8, 1, true);
  tLayer cmyk = layer(0, 0, 2, 2, {0, 1, 2, 3, -1});
  cmyk.compression = 1;
  psbLayered.layers = layerSection({cmyk}, true);
  seed(target, "psb-cmyk-layer", psbLayered.bytes());
  // A CMYK layer of two colours and transparency, which was converted past
  // the end of its pixels.
  tDocument cmykShort = doc(4, 4, 8, 0);
  cmykShort.layers = layerSection({layer(0, 0, 2, 3, {0, 1, -1, -2})});
  seed(target, "cmyk-layer-two-colours", cmykShort.bytes());

  // ImageMagick's files of a small picture.
  const fs::path scratch = g_output / "psd-scratch";
  fs::create_directories(scratch);
  std::string ppm = "P6 6 4 255\n";
  for (int i = 0; i < 24; ++i) ppm += {char(i * 10), char(255 - i * 9), char(i * i)};
  std::ofstream(scratch / "source.ppm", std::ios::binary) << ppm;
  const struct {
    const char* name;
    const char* options;
  } tools[] = {
      {"im-rgb8-rle.psd", "-depth 8 -compress RLE"},
      {"im-rgba8.psd", "-alpha set -channel A -fx '(i+1)/w' +channel -depth 8"},
      {"im-cmyk16.psb", "-colorspace CMYK -depth 16"},
      {"im-gray16.psd", "-colorspace Gray -depth 16 -compress None"},
      {"im-indexed.psd", "-depth 8 -type Palette"},
  };
  for (const auto& tool : tools) {
    const fs::path file = scratch / tool.name;
    const std::string command = std::string(SEED_CORPORA_CONVERT_PROGRAM) + " " + (scratch / "source.ppm").string() +
                                " " + tool.options + " " + file.string();
    if (std::system(command.c_str()) != 0) continue;
    std::ifstream in(file, std::ios::binary);
    seed(target, tool.name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  fs::remove_all(scratch);
}

// DCS main files like those of the plug-in's tests: plate comments of
// each form, behind a DOS EPS header, with CR line ends.
void dcsHeaderSeeds() {
  const char* const target = "dcs_header_fuzzer";
  const std::string comments =
      "%%Title: Disk:Folder:photo.eps\n%%CyanPlate: Disk:photo.C\n%%MagentaPlate: photo.M\n"
      "%%PlateFile: (Yellow) EPS Local photo.Y\n%%PlateFile: (Cyan) EPS #5000 20000\n"
      "%LINOBlackPlate: photo.K\n%%EndComments\n";
  const std::string main = "%!PS-Adobe-3.0 EPSF-3.0\n" + comments;
  seed(target, "plate-comments", main);
  std::string cr = main;
  for (char& c : cr) c = c == '\n' ? '\r' : c;
  seed(target, "cr-line-ends", cr);
  const std::string le30("\x1e\0\0\0", 4);
  seed(target, "dos-eps", "\xC5\xD0\xD3\xC6" + le30 + std::string(22, '\0') + main);
}

// The plain-text filter's fixtures: one UTF-8 source in every encoding,
// with and without marks, and the Latin-1 and cp1252 texts.
void plainTextSeeds() {
  const fs::path scratch = g_output / "plain-text-scratch";
  fs::create_directories(scratch);
  const std::vector<text_fixtures::tTextFixture> fixtures = text_fixtures::writeTextFixtures(scratch.string());
  require(fixtures.size() == text_fixtures::textFixtureCount(), "plain text fixtures");
  for (const text_fixtures::tTextFixture& fixture : fixtures)
    seed("plain_text_fuzzer", fixture.name, readFile(scratch / fixture.name));
  fs::remove_all(scratch);
}

// The font readers' kinds, built as the font filter's tests build them: a
// name table of every platform, a collection, Windows fonts with and
// without a version resource, a PE file, and Type 1 clear texts as PFA
// and inside a PFB segment.
void fontSeeds() {
  using font_fixtures::tName;
  const std::vector<tName> names = {{1, 0, 0, 4, "Mac Name"},
                                    {3, 1, 0x0409, 4, font_fixtures::utf16BE("Windows Name")},
                                    {3, 3, 0x0804, 1, "\xB0\xA1"},
                                    {0, 3, 0, 6, font_fixtures::utf16BE("Unicode-Name")}};
  seed("font_readers_fuzzer", "names.ttf", font_fixtures::sfntWithNames(names));
  seed("font_readers_fuzzer", "names.otf", font_fixtures::sfntWithNames(names, 0x4F54544F));
  seed("font_readers_fuzzer", "collection.ttc",
       font_fixtures::collectionOf(font_fixtures::sfntWithNames(names, 0x00010000, 16)));
  seed("font_readers_fuzzer", "version.fon",
       font_fixtures::neFont({{"Comments", "seed"}, {"FileDescription", "Seed Sans"}, {"LegalCopyright", "none"}}));
  seed("font_readers_fuzzer", "no-version.fon", font_fixtures::neFont({}));
  seed("font_readers_fuzzer", "pe.fon", font_fixtures::peFile());
  const std::string clearText =
      "%!PS-AdobeFont-1.0: Seed-Regular 1.00\n%%Title: Seed\n/FontInfo 8 dict dup begin\n"
      "/version (1.00) readonly def\n/Notice (Seed (nested) notice) readonly def\n"
      "/FullName (Seed Regular) readonly def\n/FamilyName (Seed) readonly def\n/ItalicAngle -9.5 def\n"
      "/isFixedPitch true def\n/ascent 700 def\nend readonly def\n/FontName /Seed-Regular def\r"
      "/FontBBox {0 -200 1000 800} readonly def\ncurrentfile eexec\n";
  seed("font_readers_fuzzer", "clear-text.pfa", clearText + "0123456789abcdef\n");
  const u32 length = u32(clearText.size());
  const std::string header = {'\x80', '\x01', char(length), char(length >> 8), char(length >> 16), '\0'};
  seed("font_readers_fuzzer", "segments.pfb", header + clearText + std::string("\x80\x02\x04\0\0\0\x01\x02\x03\x04\x80\x03", 12));
}

// TIFF files of the kinds the filter's tests read, written by ImageMagick
// at a small size: the compressions and depths its previews render, a file
// of three pages, BigTIFF, big-endian and a described one.
void tiffFilterSeeds() {
  const fs::path scratch = g_output / "tiff-scratch";
  fs::create_directories(scratch);
  const struct {
    const char* name;
    const char* options;
    const char* prefix;  // of the output: ImageMagick's format
  } kinds[] = {
      {"fax.tif", "-monochrome -compress Fax", ""},
      {"group4.tif", "-monochrome -compress Group4", ""},
      {"grey-lzw.tif", "-colorspace Gray -compress LZW", ""},
      {"palette-zip.tif", "-colors 8 -type Palette -compress Zip", ""},
      {"cmyk.tif", "-colorspace CMYK", ""},
      {"tiled.tif", "-define tiff:tile-geometry=16x16", ""},
      {"jpeg.tif", "-compress JPEG", ""},
      {"rgb16.tif", "-depth 16", ""},
      {"alpha.tif", "-alpha set -channel A -evaluate set 50% +channel", ""},
      {"planar.tif", "-interlace Plane -compress RLE", ""},
      {"pages.tif", "\\( +clone -negate \\) \\( +clone -rotate 90 \\)", ""},
      {"bigtiff.tif", "-compress LZW", "TIFF64:"},
      {"big-endian.tif", "-endian MSB -compress Zip", ""},
      {"described.tif", "-comment 'A described picture'", ""},
  };
  for (const auto& kind : kinds) {
    const fs::path file = scratch / kind.name;
    const std::string command = std::string(SEED_CORPORA_CONVERT_PROGRAM) + " -size 20x12 gradient:orange-navy -depth 8 " +
                                kind.options + " " + kind.prefix + file.string();
    if (std::system(command.c_str()) != 0) continue;
    std::ifstream in(file, std::ios::binary);
    seed("tiff_filter_fuzzer", kind.name,
         std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  fs::remove_all(scratch);
}

// EPS headers from the header tests' builder (every comment kind, with
// either line end, behind a DOS EPS header) and an EPS file ImageMagick
// writes.
void epsHeaderSeeds() {
  using namespace eps_builder;
  const char* const target = "eps_header_fuzzer";
  seed(target, "every-comment", everyComment());
  seed(target, "every-comment-crlf", everyComment(true));
  seed(target, "dos-eps", dosEps(everyComment()));
  const fs::path scratch = g_output / "eps-scratch";
  fs::create_directories(scratch);
  const fs::path file = scratch / "im.eps";
  const std::string command =
      std::string(SEED_CORPORA_CONVERT_PROGRAM) + " -size 8x6 xc:orange EPS3:" + file.string();
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(file, std::ios::binary);
    seed(target, "imagemagick-eps3", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  fs::remove_all(scratch);
}

// Illustrator thumbnails from the thumbnail pixmap tests' builder, each
// behind its declared width, height (32-bit little-endian) and bits per
// pixel: runs, escaped escapes, rows the data do not reach, and a depth
// the pixmap refuses.
void aiThumbnailSeeds() {
  const auto declared = [](u32 width, u32 height, u8 bits) {
    std::string bytes;
    for (u32 value : {width, height}) {
      for (int shift = 0; shift < 32; shift += 8) bytes += char(value >> shift);
    }
    return bytes + char(bits);
  };
  const char* const target = "ai_thumbnail_fuzzer";
  seed(target, "runs", declared(5, 2, 8) + aiThumbnail("\xFD\x05\x2A\xFD\xFD\x01\xFD"));
  seed(target, "rows", declared(4, 3, 8) + aiThumbnail(std::string("\0\1\2\3\4\5\6\7\xFD\x08\x09", 11)));
  seed(target, "unreached-rows", declared(100, 50, 8) + aiThumbnail(std::string(1, '\0')));
  seed(target, "four-bits", declared(2, 2, 4) + aiThumbnail("\x01"));
}

// Pictures from the picture renderer tests' builder (the vector opcodes of
// both versions, bitmaps and indexed and direct pixel maps, a QuickTime
// JPEG image before its fallback map, a 512-byte file header) and the
// 24-bit and palette pictures ImageMagick writes.
void pictSeeds() {
  using namespace pict_builder;
  const char* const target = "pict_fuzzer";
  PictBuilder vector(2);
  vector.op(0x1A).color(0xFFFF, 0, 0).op(0x31).rect({4, 4, 20, 30}).op(0x50).rect({10, 10, 40, 50});
  vector.polygon(0x71, {30, 5, 60, 40}, {{30, 5}, {60, 20}, {40, 40}, {30, 5}}).op(0x79);
  vector.op(0x20).point(1, 1).point(50, 60).op(0x22).point(5, 5).u8(10).u8(0xF0).op(0x21).point(2, 2);
  vector.op(0x28).point(30, 30).u8(2).bytes("ab").op(0x2B).u8(4).u8(4).u8(1).bytes("c");
  vector.op(0xA1).be16(100).be16(3).bytes("xyz").op(0x01).be16(10).rect({0, 0, 60, 60}).op(0x38);
  const std::string vectorPicture = vector.finish();
  seed(target, "vector", vectorPicture);
  seed(target, "file-header", std::string(512, '\0') + vectorPicture);

  PictBuilder version1(1, {0, 0, 32, 32});
  version1.op(0x30).rect({2, 2, 20, 20}).op(0x20).point(0, 0).point(31, 31).op(0x51).rect({4, 4, 30, 28});
  seed(target, "version1", version1.op(0xA0).be16(7).finish());

  const tTestRect small = {0, 0, 4, 16};
  PictBuilder bitmap(2, small);
  bitmap.op(0x90)
      .be16(2)
      .rect(small)
      .bytes(copyRects(small, small))
      .bytes(std::string("\xF0\x0F\x55\xAA\x00\xFF\x81\x18", 8));
  seed(target, "bitmap", bitmap.finish());

  PictBuilder indexed(2, small);
  indexed.op(0x98).bytes(pixMapRecord(16, small, 0, 8, 1, 8));
  indexed.bytes(colorTable({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}})).bytes(copyRects(small, small));
  for (int row = 0; row < 4; ++row) indexed.bytes(countedRow(std::string("\x03\x00\x01\x02\x03\xF5\x01", 7), 16));
  seed(target, "indexed", indexed.finish());

  for (const u32 packType : {4u, 2u}) {
    PictBuilder direct(2, small);
    direct.op(0x9A).be32(0xFF).bytes(pixMapRecord(64, small, packType, 32, 3, 8)).bytes(copyRects(small, small));
    for (int row = 0; row < 4; ++row) {
      const std::string planes = std::string(16, char(row * 60)) + std::string(16, '\x80') + std::string(16, '\x20');
      direct.bytes(packType == 2 ? planes : countedRow(packBitsLiterals(planes), 64));
    }
    seed(target, packType == 2 ? "direct-pack2" : "direct-planar", direct.finish());
  }

  const std::string jpeg = encodedImage(16, 8, 24);
  require(!jpeg.empty(), "the picture seeds' JPEG image");
  PictBuilder quickTime(2, {0, 0, 16, 16});
  const std::string image = quickTimeImage({0, 0, 8, 16}, "jpeg", jpeg);
  quickTime.op(0x8200).be32(u32(image.size())).bytes(image);
  quickTime.op(0x90).be16(2).rect(small).bytes(copyRects(small, small)).bytes(std::string(8, '\xFF'));
  seed(target, "quicktime-jpeg", quickTime.finish());

  const fs::path scratch = g_output / "pict-scratch";
  fs::create_directories(scratch);
  for (const auto& [name, options] :
       {std::pair<const char*, const char*>{"imagemagick-24bit", ""},
        std::pair<const char*, const char*>{"imagemagick-palette", "-colors 12 -type Palette"}}) {
    const fs::path file = scratch / "im.pict";
    const std::string command = std::string(SEED_CORPORA_CONVERT_PROGRAM) + " -size 23x9 gradient:red-blue " + options +
                                " PICT:" + file.string();
    if (std::system(command.c_str()) == 0) seed(target, name, readFile(file));
  }
  fs::remove_all(scratch);
}

// Resource forks from the reader's tests' builder: named and unnamed
// resources of a few types with an IPTC resource, and a type list kept
// apart from the map header.
void resourceForkSeeds() {
  using namespace rsrc_builder;
  seed("resource_fork_fuzzer", "types",
       forkBytes({{"ANPA", 10000, "",
                   "\x1c\x02\x78\x00\x05"
                   "hello"},
                  {"PICT", 128, "first", "one", 0x20},
                  {"PICT", 129, "", "two"},
                  {"PICT", 131, "third", "three"},
                  {"icns", -16455, "", std::string(40, 'i')}},
                 nullptr, 0x0080));
  seed("resource_fork_fuzzer", "separate-type-count",
       forkBytes({{"TEXT", 128, "note", "text"},
                  {"STR ", 128, "note",
                   "\x03"
                   "abc"}},
                 nullptr, 0, true));
}

// The EXIF field map's seeds, from the TIFF and EXIF filters' tests'
// builders: the camera block in either byte order, with its thumbnail,
// maker note and private tag, the empty structure of the JPEG write-back,
// and an IFD chain that loops back.
void exifSeeds() {
  seed("exif_fuzzer", "camera-le", encodedBlock(cameraTags(), Exiv2::littleEndian));
  seed("exif_fuzzer", "camera-be", encodedBlock(cameraTags(), Exiv2::bigEndian));
  seed("exif_fuzzer", "extras-be", encodedBlock(cameraTagsWithExtras(), Exiv2::bigEndian));
  seed("exif_fuzzer", "empty", emptyStructure());
  seed("exif_fuzzer", "loop", laidStructure({{0x010F, 2, 4, 0x00636241}, {0x8769, 4, 1, 8}}, 8));
}

// The JPEG reader core's seeds, from its tests' builders: encoded images,
// an image carrying every kind of metadata segment the scan records, and
// headers of JPEG-LS and lossless frames.
void jpegReaderSeeds() {
  const char* target = "jpeg_reader_fuzzer";
  const struct {
    const char* name;
    u32 bits;
  } images[] = {{"grey", 8}, {"rgb", 24}, {"cmyk", 32}};
  for (const auto& image : images) {
    const std::string jpeg = encodedImage(19, 11, image.bits);
    require(!jpeg.empty(), "JPEG image");
    seed(target, image.name, jpeg);
  }
  const std::string exifBlock = std::string("II*\0\x08\0\0\0\x02\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 22) +
                                std::string("\x9B\x9C\x01\0\x08\0\0\0\x26\0\0\0\0\0\0\0", 16) +
                                std::string("T\0i\0t\0\0\0", 8);
  const std::string segments = writtenSegment(0xE1, std::string("Exif\0\0", 6) + exifBlock) +
                               writtenSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41)) +
                               writtenSegment(0xE2, std::string("ICC_PROFILE\0\x01\x01profile", 21)) +
                               writtenSegment(0xED, std::string("Photoshop 3.0\08BIM", 18)) +
                               writtenSegment(0xEB, std::string("HELIOS\0data", 11)) +
                               writtenSegment(0xFE, "\x1C\x02\x05title");
  const std::string rgb = encodedImage(19, 11, 24);
  const std::string thumbnail = writtenSegment(0xE0, std::string("JFXX\0\x13\x02\x01", 8) + std::string(6, '\x80'));
  require(!segments.empty() && !rgb.empty() && !thumbnail.empty(), "JPEG segments");
  seed(target, "metadata", rgb.substr(0, 2) + thumbnail + segments + rgb.substr(2));
  seed(target, "lse",
       headerOnly(frameSegment(0xF7, 0, 0, 1) + writtenSegment(0xF8, std::string("\x04\x02\x00\x10\x00\x18", 6))));
  seed(target, "lossless", headerOnly(frameSegment(0xC3, 8, 8, 1)));
}

// The JPEG filter's seeds, from its tests' builders: plain images, an image
// with every metadata segment the filter reads (JFIF thumbnail, EXIF with
// orientation, resolution and XP texts, XMP, ICC chunk, Photoshop
// resources with URL, resolution, IPTC and thumbnail, an IPTC comment) and
// an IPTC trailer, and one behind 128 bytes.
void jpegFilterSeeds() {
  const char* target = "jpeg_filter_fuzzer";
  seed(target, "grey", JpegFile(19, 11, 8).bytes());
  seed(target, "cmyk", JpegFile(19, 11, 32).bytes());
  const std::string small = encodedImage(8, 6, 24);
  require(!small.empty(), "JPEG image");
  const std::string resources = psd_builder::record(1035, "http://example.test/\r\n") +
                                psd_builder::record(1005, psd_builder::resolution(240 << 16, 240 << 16)) +
                                psd_builder::record(1028,
                                                    "\x1C\x02\x78\x00\x03"
                                                    "abc") +
                                psd_builder::record(1036, std::string(28, '\0') + small);
  const JpegFile metadata = JpegFile(19, 11)
                                .jfif(1, 300, 300, 2, 1, std::string(6, '\x40'))
                                .exif(exifBlock({exifShort(0x0112, 6), exifRational(0x011A, 72, 1),
                                                 exifShort(0x0128, 2), exifXPText(0x9C9E, u"a; b,c")}))
                                .xmp("<x:xmpmeta/>")
                                .icc("profile")
                                .photoshop(resources)
                                .comment("\x1C\x02\x05title");
  const std::string file = metadata.bytes();
  seed(target, "metadata", file + iptcTrailer("\x1C\x02\x05trail", u32(file.size()), true));
  seed(target, "prefixed", metadata.bytes(std::string(128, '\0')));
}

// The PNG filter's seeds, from its tests' builders: a PNG with every chunk
// the scan reads, a JNG header, and MNGs of one frame, of two and of a
// loop of hidden frames; the pixmap target also gets a JNG of ImageMagick.
void pngSeeds() {
  using namespace png_files;
  const std::string profile = icc_builder::profile(4, {{"desc", icc_builder::descTag("Seed RGB", u"")}});
  const std::string metadata =
      image(9, 7,
            {pHYs(2835, 2835, 1), iCCP("own", profile), tEXt("Title", "t"), zTXt("Comment", "a\nb"),
             iTXt("Author", "Zo\xC3\xAB"), iTXt("Description", "d", true), iTXt("XML:com.adobe.xmp", "<x:xmpmeta/>")});
  const std::string animation = mng(4, 3, {embedded(image(4, 3)), embedded(rgbaImage(4, 3, 0x10203040))});
  const std::string hiddenLoop =
      mng(8, 8,
          {chunk("DEFI", std::string("\0\1\1\0", 4)), chunk("LOOP", std::string(1, '\0') + u32be(5)),
           chunk("FRAM", std::string("\1\0\2\0\0\0", 6) + u32be(1)), embedded(rgbaImage(2, 2, 0xFF0000FF)),
           chunk("ENDL", std::string(1, '\0'))});
  seed("png_info_fuzzer", "metadata", metadata);
  seed("png_info_fuzzer", "jng", file(kJNGSignature, {JHDR(5, 5), chunk("IEND", "")}));
  seed("png_info_fuzzer", "mng", animation);
  seed("mng_pixmap_fuzzer", "one", mng(3, 2, {embedded(image(3, 2))}));
  seed("mng_pixmap_fuzzer", "animation", animation);
  seed("mng_pixmap_fuzzer", "hidden_loop", hiddenLoop);
  // The time-out found by fuzzing: 98 million turns over a tall canvas.
  seed("mng_pixmap_fuzzer", "tall_hidden_loop",
       mng(8, 2560,
           {chunk("DEFI", std::string("\0\1\1\0", 4)), chunk("LOOP", std::string(1, '\0') + u32be(98000000)),
            chunk("FRAM", std::string("\1\0\2\0\0\0", 6) + u32be(1)), embedded(rgbaImage(2, 2, 0xFF0000FF)),
            chunk("ENDL", std::string(1, '\0'))}));
  const fs::path jng = fs::temp_directory_path() / "seed_corpora.jng";
  const std::string command = std::string(SEED_CORPORA_CONVERT_PROGRAM) + " -size 5x3 xc:blue " + jng.string();
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(jng, std::ios::binary);
    seed("mng_pixmap_fuzzer", "jng", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  fs::remove(jng);
}

void thumbnailSeeds() {
  CPixelMap map;
  gradient(&map, 16, 12, 24);
  CInterfacePtr<IPack> thumbnail;
  require(uthCompressThumbnail(&map, 1, &thumbnail), "thumbnail");
  unsigned size = 0;
  thumbnail->getSize(&size);
  std::string bytes(size, '\0');
  thumbnail->copyToBuffer(reinterpret_cast<unsigned char*>(bytes.data()), &size);
  seed("thumbnail_fuzzer", "thumbnail-pack", std::string(1, '\1') + bytes);
}

// A field-value input: the kind, the locale, the core value big-endian,
// then the text or bytes.
std::string fieldValueInput(char kind, char locale, unsigned long long core, const std::string& rest) {
  std::string input{kind, locale};
  for (int shift = 56; shift >= 0; shift -= 8) input += char((core >> shift) & 0xFF);
  return input + rest;
}

unsigned long long bitsOf(double value) {
  unsigned long long bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void fieldValueSeeds() {
  unsigned march = 0, beforeEra = 0;
  require(uiuMakeDateOnly(1999, 3, 0, &march) && uiuMakeDateOnly(-43, 0, 0, &beforeEra), "dates");
  seed("field_value_fuzzer", "data-size", fieldValueInput(0, 0, 20971520, "20 MB"));
  seed("field_value_fuzzer", "month-german", fieldValueInput(1, 1, march, "24.12.2005"));
  seed("field_value_fuzzer", "year-before-era", fieldValueInput(1, 0, beforeEra, "0044 B.C."));
  seed("field_value_fuzzer", "time", fieldValueInput(2, 0, 47109250, "7:30"));
  seed("field_value_fuzzer", "length-picas", fieldValueInput(3, 0, bitsOf(0.25), "1.5 in"));
  seed("field_value_fuzzer", "resolution", fieldValueInput(4, 2, bitsOf(72.5), "300 dpi"));
  seed("field_value_fuzzer", "categories", fieldValueInput(5, 0, 0, std::string("\0\0\0\7\0\0\0\3\0\0\0\3", 12)));
  CPixelMap map;
  gradient(&map, 16, 12, 24);
  CInterfacePtr<IPack> thumbnail;
  CInterfacePtr<CPixmapFieldValue> picture;
  CStdArray<unsigned char> bytes;
  int has = 0;
  require(uthCompressThumbnail(&map, 1, &thumbnail) && CPixmapFieldValue::newObject(thumbnail, &picture) &&
              picture->getCoreValue(&has, &bytes),
          "picture");
  seed("field_value_fuzzer", "picture",
       fieldValueInput(6, 0, 1, std::string(reinterpret_cast<const char*>(bytes.elements), bytes.count)));
}

void textSeeds() {
  const std::string text = "Velmora catalogs caf\xC3\xA9 \xF0\x9F\x98\x80 \xED\xA0\x80 \xC0\xAF line\r\nend";
  for (const unsigned char choice : {0, 5, 17, 40})
    seed("text_decode_fuzzer", "text-" + std::to_string(choice), std::string(1, char(choice)) + text);
  unsigned char** protectedText = nullptr;
  require(ommNewHdl(0, 0, &protectedText) && uscEncryptText(0x2A, "secret password", 15, protectedText),
          "text protection");
  seed("text_protection_fuzzer", "password", std::string(1, '\x40') + bytesOf(protectedText));
  ommDisposeHdl(protectedText);

  std::vector<unsigned char> room(text.size() * 5 + 8, 0);
  unsigned char* in = reinterpret_cast<unsigned char*>(const_cast<char*>(text.data()));
  unsigned char* out = room.data();
  const unsigned char* const end = ulzCompressLZW(&in, &out, int(text.size()));
  seed("lzw_decode_fuzzer", "text",
       std::string{char(text.size() >> 8), char(text.size())} +
           std::string(reinterpret_cast<const char*>(room.data()), size_t(end - room.data())));

  int number = 0;
  for (const char* path : {"/opt/velmora/bin/VelmoraTool", "bin/velmorad", "VelmoraTool", "/velmorad"}) {
    seed("library_path_fuzzer", "path-" + std::to_string(++number), path);
  }
}

// The PowerPoint processor's parameter strings of its tests' table, each
// behind the byte whose lowest bit turns the insert mode's adjustment on.
void powerpointParametersSeeds() {
  const std::pair<const char*, const char*> strings[] = {
      {"empty", ""},
      {"flag-with-value", "PPT=0"},
      {"margins-last-unit", "ImgLeft=2cm ImgTop=10%"},
      {"media-folder-mode", "InsMode=2"},
      {"unquoted-name-last", "InsMode=2 FileName=Talk"},
      {"quoted-name", "FileName=\"My Talk\" PPT"},
      {"converter-text", "PixConv={Format=PNG Width=50%} PPT"},
      {"converter-unclosed", "PixConv={PPT"},
      {"number-without-digits", "InsMode=x PPT"},
      {"everything",
       "FileName=\"My Talk\" MediaDir=\"media\" MDirAndName InsMode=2 PPT FirstPage RetainDesign ImgPreProc ScaleD "
       "ScaleU ImgHor=-2 ImgVer=3 ImgTop=1.25cm ImgLeft=2.5cm ImgRight=0.001cm PixConv={Format=PNG}"},
  };
  for (const auto& [name, text] : strings) {
    for (const char adjust : {0, 1}) {
      seed("powerpoint_parameters_fuzzer", std::string(name) + (adjust ? "-adjusted" : ""),
           std::string(1, adjust) + text);
    }
  }
}

// Seeds of `target` given as texts, by name.
struct tNamedText {
  const char* name;
  const char* text;
};
void seedTexts(const char* target, std::initializer_list<tNamedText> texts) {
  for (const tNamedText& text : texts) seed(target, text.name, text.text);
}

// The presentation processor's parameter strings of its tests, each with
// validation off and on.
void presentationProcessorParametersSeeds() {
  const tNamedText strings[] = {
      {"flag-with-value", "PPT=0"},
      {"media-folder-mode", "InsMode=2 MediaDir=media"},
      {"quoted-name", "FileName=\"My Deck\" PPT"},
      {"margins-of-two-units", "ImgLeft=1cm ImgTop=5"},
      {"converter-text", "PixConv=abc{x=1} ScaleU"},
      {"converter-unclosed", "PixConv=abc{unclosed PPT"},
      {"number-without-digits", "PPT InsMode=x ScaleU"},
      {"everything",
       "ZIPEnc=20001 FileName=\"My Deck\" MediaDir=\"media\" MDirAndName InsMode=1 PPT FirstPage ImgPreProc ScaleD "
       "ScaleU ImgHor=2 ImgVer=1 ImgTop=1.25cm ImgBottom=1cm ImgLeft=2.5cm ImgRight=0.001cm PixConv={Format=PNG} "
       "UseMD PPSX RelPaths ZIP Layout=25 ImgMaster=\"/a/i.pptx\" SldMaster=/a/s.pptx"},
  };
  for (const auto& [name, text] : strings) {
    for (const char validate : {0, 1}) {
      seed("presentation_processor_parameters_fuzzer", std::string(name) + (validate ? "-validated" : ""),
           std::string(1, validate) + text);
    }
  }
}

// Rows of the PDF object model's tests: dates, text strings of each table
// and values with every byte that a written form escapes.
void pdfValuesSeeds() {
  const std::pair<const char*, std::string> values[] = {
      {"date-full", "D:20240115093005+01'00'"},  {"date-year", "D:2009"},
      {"date-utc", "D:20240115093005Z"},         {"date-bad", "D:20x9"},
      {"doc-ligature", "\x93\x41\x9F"},          {"name-blanks", "a b#c\nd\r"},
      {"name-delimiters", "/%()<>[]{}"},         {"literal-escapes", "()\\\x01\x08\x09\x0A\x0C\x0D"},
      {"producer", "Orvan\xAE Velmora\xAE"},     {"member-name", "<12>Report.pdf"},
      {"mac-roman", "\xA0\xAA\xC9\xDE\xF0\xFF"}, {"zero-bytes", std::string("\0\x01\x7F", 3)},
  };
  for (const auto& [name, bytes] : values) seed("pdf_values_fuzzer", name, bytes);
}

void xmlSeeds(const fs::path& source) {
  const fs::path strings = source / "Core/OrvanLib/resources/OrvanLib.lproj/en/Strings.xml";
  seed("xml_fuzzer", "Strings.xml", readFile(strings));
  seed("xml_fuzzer", "VlDBEngine-Strings.xml",
       readFile(source / "Core/VlDBEngine/resources/VlDBEngine.lproj/en/Strings.xml"));
  for (const char* locale : {"en.xml", "de.xml"}) {
    seed("pack_xml_fuzzer", locale, readFile(source / "conf/locales" / locale));
  }
  seed("xml_fuzzer", "locale-sv.xml", readFile(source / "conf/locales/sv.xml"));
}

void startComponents() {
  require(comInit() == 1, "framework");
  const osFileSpec module(SEED_CORPORA_COMPONENTS_MODULE);
  require(comregRegisterModule(&module) == 1, "OrvanComponents");
}

// The field bytes of a cross-reference value holding `references`.
struct tXRefSeed {
  const char* name;
  struct {
    const _GUID* relation;
    int recordID;
    const char* asset;
  } references[4];
};

// Runs of requests to the multi-catalog collection's sink, as a client of
// release 8.1 sends them (first byte 4), each code by its index in the
// fuzzer's list, a 16-bit length and the request pack; and list files of
// saved lists (first byte 5), a whole one and one cut short.
void superCollectionRequestSeeds() {
  constexpr const char* kTarget = "super_collection_request_fuzzer";
  const auto request = [](unsigned code, IPack* pack) {
    const std::string bytes = pack ? packBytes(pack) : std::string();
    require(bytes.size() < 0x10000, "request size");
    return std::string(1, char(superCollectionRequestIndex(code))) + char(bytes.size() & 0xFF) +
           char(bytes.size() >> 8) + bytes;
  };
  const auto newPack = [] {
    CInterfacePtr<IPack> pack;
    require(!comFailed(createRecPackInstance(&pack)), "pack");
    return pack;
  };
  CStdVector<tItemIdentifier> items;
  for (int catalogID : {0, 1}) {
    for (int recordID : {1, 2, 3}) items.add({catalogID, recordID});
  }
  CStdSet<_GUID> fields;
  fields.add(g_fidRecordName);
  fields.add(g_fidPixelX);

  CInterfacePtr<IPack> range = newPack(), pairs = newPack(), one = newPack(), move = newPack();
  range->putLong(kscIndexKey, 0);
  range->putLong(kscCountKey, 10);
  require(scPutIdentifierPairs(pairs, kscIdentifierPairsKey, items) == 1, "pairs");
  one->putLong(kscCatalogKey, 0);
  one->putLong(kscRecordKey, 2);
  move->putLong(kscMoveFromKey, 2);
  move->putLong(kscMoveToKey, 0);
  seed(kTarget, "items",
       std::string(1, '\4') + request(kscCount, nullptr) + request(kscGetIdentifiers, range) +
           request(kscRemoveItems, pairs) + request(kscAddItems, pairs) + request(kscGetPosition, one) +
           request(kscRemoveItem, one) + request(kscAddItem, one) + request(kscMoveItem, move) +
           request(kscCountTotal, nullptr));

  CInterfacePtr<IPack> values = newPack(), statistics = newPack(), daily = newPack(), field = newPack(),
                       index = newPack();
  require(scPutGUIDs(values, kscFieldsKey, fields) == 1 && scPutIdentifierPairs(values, kscRecordKey, items) == 1 &&
              scPutGUIDs(statistics, kscFieldsKey, fields) == 1,
          "field sets");
  statistics->putString(kscLocaleKey, CXString("en"));
  daily->putGUID(kscDateFieldKey, g_fidRecordCreationDate);
  daily->putLong(kscFirstDayKey, 0);
  daily->putLong(kscDaysKey, 3);
  field->putGUID(kscFieldKey, g_fidRecordName);
  index->putLong(kscIndexKey, 0);
  seed(kTarget, "fields",
       std::string(1, '\4') + request(kscFieldValues, values) + request(kscFieldsWithStatistics, statistics) +
           request(kscDailyStatistics, daily) + request(kscCountFields, nullptr) + request(kscFieldAtIndex, index) +
           request(kscFieldType, field) + request(kscFieldSortable, field) + request(kscFieldName, field) +
           request(kscFieldDescriptions, nullptr));

  CInterfacePtr<IPack> sorting = newPack(), direction = newPack();
  CStdVector<tSortFieldDescriptor> byName;
  byName.add({g_fidRecordName, 1});
  require(scPutSortFields(sorting, byName) == 1, "sort fields");
  direction->putLong(kscDirectionKey, 0);
  seed(kTarget, "sorting",
       std::string(1, '\4') + request(kscSetSorting, sorting) + request(kscGetSorting, nullptr) +
           request(kscSetDirection, direction) + request(kscGetDirection, nullptr) +
           request(kscSetFreesorted, nullptr) + request(kscGetSorting, field));

  CInterfacePtr<IPack> save = newPack(), name = newPack(), write = newPack(), remove = newPack();
  save->putString(kscSetNameKey, CXString("Mine"));
  save->putBool(kscSharedKey, 0);
  save->putLong(kscFlagKey, 0);
  name->putString(kscSetNameKey, CXString("Mine"));
  write->putString(kscReplacedFileKey, CXString(""));
  write->putBool(kscSharedKey, 0);
  remove->putString(kscFileNameKey, CXString("Missing.list"));
  remove->putBool(kscSharedKey, 1);
  seed(kTarget, "saved-lists",
       std::string(1, '\4') + request(kscSave, save) + request(kscRemoveItems, pairs) + request(kscLoad, name) +
           request(kscLoadForServer, name) + request(kscWriteCollectionFile, write) +
           request(kscDeleteCollectionFile, remove));

  CInterfacePtr<IPack> search = newPack(), filter = newPack(), target = newPack();
  CInterfacePtr<IQuery> query;
  CStdPtrMap<int, IQuery*> queries;
  require(!comFailed(createQueryInstance(&query)) && !comFailed(query->setTable(CXString("AssetRecords"))) &&
              !comFailed(query->setSpecial(kQueryFindAll)) && queries.put(0, query),
          "query");
  search->putLong(kscCombineKey, 0);
  require(putMultiQuery(queries, search) == 1 && putMultiQuery(queries, filter) == 1 &&
              scPutIdentifierPairs(filter, kscRecordKey, items) == 1,
          "queries");
  filter->putString(kscSourceTableKey, CXString("AssetRecords"));
  filter->putString(kscFilterSetKey, CXString(""));
  target->putLong(kscTargetIDKey, 1);
  seed(kTarget, "searches",
       std::string(1, '\4') + request(kscFind, search) + request(kscFindAll, nullptr) + request(kscFilter, filter) +
           request(kscMakeEmpty, nullptr) + request(kscCloneItems, target) + request(kscClose, nullptr) +
           request(kscCount, nullptr));

  CInterfacePtr<IPack> list = newPack();
  const int saved[] = {0, 1, 0, 2, 0, 3, 5, 1};
  require(
      !comFailed(list->putItemPtr("ATCL"_4cc, "Long"_4cc, reinterpret_cast<const unsigned char*>(saved), sizeof saved)),
      "list file");
  const std::string file = packBytes(list);
  seed(kTarget, "list-file", std::string(1, '\5') + file);
  seed(kTarget, "list-file-cut", std::string(1, '\5') + file.substr(0, file.size() / 2));
}

// Runs of pushes to the multi-catalog collection's client proxy as its
// sink sends them (first byte 0): the list's events, a sorting, the relays
// of an older client, the closing; and of replies to its operations (first
// byte 1), each as the sink's handler answers it. Each message by its
// index in the fuzzer's lists, a 16-bit length and the pack.
void superCollectionPushSeeds() {
  constexpr const char* kTarget = "super_collection_push_fuzzer";
  const auto message = [](unsigned index, IPack* pack) {
    const std::string bytes = pack ? packBytes(pack) : std::string();
    require(bytes.size() < 0x10000, "push size");
    return std::string(1, char(index)) + char(bytes.size() & 0xFF) + char(bytes.size() >> 8) + bytes;
  };
  const auto push = [&](unsigned code, IPack* pack) {
    return message(superCollectionCodeIndex(kSuperCollectionPushCodes, code), pack);
  };
  const auto reply = [&](unsigned code, IPack* pack) {
    return message(superCollectionCodeIndex(kSuperCollectionReplyCodes, code), pack);
  };
  const auto longs = [](std::initializer_list<std::pair<u32, int>> items) {
    CInterfacePtr<IPack> pack;
    require(!comFailed(createRecPackInstance(&pack)), "pack");
    for (const auto& [key, value] : items) pack->putLong(key, value);
    return pack;
  };
  CStdVector<tItemIdentifier> items;
  items.add({0, 1});
  items.add({1, 2});
  CStdSet<_GUID> fields;
  fields.add(g_fidRecordName);
  CStdVector<tSortFieldDescriptor> byName;
  byName.add({g_fidRecordName, 1});

  CInterfacePtr<IPack> added =
      longs({{kscCatalogKey, 0}, {kscPushRecordKey, 4}, {kscPushIndexKey, 1}, {kscNewCountKey, 3}});
  CInterfacePtr<IPack> updated =
      longs({{kscCatalogKey, 0}, {kscPushRecordKey, 4}, {kscOldIndexKey, 1}, {kscNewIndexKey, 0}});
  updated->putBool(kscMovedKey, 1);
  require(scPutGUIDs(updated, kscChangedFieldsKey, fields) == 1, "changed fields");
  CInterfacePtr<IPack> sorting = longs({{kscSortModeKey, 1}, {kscDirectionKey, 1}});
  require(scPutSortFields(sorting, byName) == 1, "sort fields");
  CInterfacePtr<IPack> renamed = longs({{kscCatalogKey, 0}});
  renamed->putString(kscCatalogNameKey, CXString("Renamed"));
  CInterfacePtr<IPack> field = longs({{kscCatalogKey, 0}, {kscFieldNumberKey, 7}});
  seed(kTarget, "pushes",
       std::string(1, '\0') + push(kscContentChanged, longs({{kscNewCountKey, 2}})) + push(kscItemAdded, added) +
           push(kscItemUpdated, updated) + push(kscItemDeleted, added) + push(kscSortingChanged, sorting) +
           push(kscRelayNameChanged, renamed) +
           push(kscRelayItemAdded, longs({{kscCatalogKey, 0}, {kscPushRecordKey, 4}})) +
           push(kscRelayFieldAdded, field) + push(kscItemAdded, nullptr) + push(kscClosed, nullptr) +
           push(kscContentChanged, longs({{kscNewCountKey, 1}})));

  CInterfacePtr<IPack> identifiers, ranges, days = longs({}), saved = longs({}), setPack = longs({});
  require(!comFailed(createRecPackInstance(&identifiers)) && scPutIdentifierBytes(identifiers, items) == 1,
          "identifier bytes");
  require(!comFailed(createListPackInstance(&ranges)), "ranges");
  ranges->appendPack(longs({{"Cont"_4cc, 2}}));
  const int counts[] = {4, 5, 6, 7, 8};
  days->putLongArray(kscDayCountsKey, const_cast<int*>(counts), 5);
  setPack->putString("File"_4cc, CXString("Fuzz.list"));
  saved->putPack(kscSetPackKey, setPack);
  const CInterfacePtr<IPack> count = longs({{kscNewCountKey, 2}});
  const CInterfacePtr<IPack> position = longs({{kscIndexKey, 1}, {kscNewCountKey, 2}});
  seed(kTarget, "replies",
       std::string(1, '\1') + reply(kscCount, count) + reply(kscGetIdentifiers, identifiers) + reply(kscFind, count) +
           reply(kscFindAll, count) + reply(kscGetSorting, sorting) + reply(kscAddItem, position) +
           reply(kscRemoveItem, position) + reply(kscAddItems, count) + reply(kscRemoveItems, count) +
           reply(kscCloneItems, count) + reply(kscFieldValues, ranges) + reply(kscDailyStatistics, days) +
           reply(kscFieldsWithStatistics, ranges) + reply(kscFieldStatistics, ranges) + reply(kscSave, saved) +
           reply(kscLoad, count) + reply(kscRemoveCatalog, count) + reply(kscCount, nullptr));
}

// A saved collection of catalogs 7 and 3 with item 0, a list with a
// leading item 0 and both layout packs, behind a vector byte of (7, 3) and
// one with a gone catalog (7, -1).
void collectionSpecSeeds() {
  CCollectionSpec content;
  auto* first = new CStdSet<int>;
  auto* second = new CStdSet<int>;
  first->add(0);
  first->add(12);
  second->add(5);
  require(content.m_itemSets.put(7, first) && content.m_itemSets.put(3, second), "sets");
  auto* firstList = new CStdVector<int>;
  auto* secondList = new CStdVector<int>;
  firstList->add(0);
  firstList->add(12);
  secondList->add(5);
  require(content.m_itemLists.put(7, firstList) && content.m_itemLists.put(3, secondList), "lists");
  require(!comFailed(createRecPackInstance(&content.m_firstLayout)) &&
              !comFailed(createRecPackInstance(&content.m_secondLayout)),
          "layouts");
  content.m_firstLayout->putLong("Wdth"_4cc, 640);
  content.m_secondLayout->putLong("Hght"_4cc, 480);
  CStdVector<int> catalogs;
  catalogs.add(7);
  catalogs.add(3);
  CInterfacePtr<IPack> record;
  require(!comFailed(createRecPackInstance(&record)) && content.SaveToPack(record, &catalogs, 1), "collection content");
  const std::string bytes = packBytes(record);
  seed("collection_spec_fuzzer", "two-catalogs", std::string("\2\7\3", 3) + bytes);
  seed("collection_spec_fuzzer", "gone-catalog", std::string("\2\7\xFF", 3) + bytes);
}

void assetXRefSeeds() {
  const tXRefSeed seeds[] = {
      {"one-reference", {{&ID_AssetRelationContains, 1, "a.jpg"}}},
      {"two-relations-one-name",
       {{&ID_AssetRelationContains, 3, "Folder/b.tif"}, {&ID_AssetRelationReferences, 4, "Folder/b.tif"}}},
      {"every-relation",
       {{&ID_AssetRelationContains, 10, "c.psd"},
        {&ID_AssetRelationReferences, 11, "d.eps"},
        {&ID_AssetRelationHasVariant, 12, "c.psd"},
        {&ID_AssetRelationHasAlternate, 13, "Z\xC3\xBCrich.png"}}},
  };
  for (const tXRefSeed& made : seeds) {
    CAssetXRefFieldValue* value = nullptr;
    require(CAssetXRefFieldValue::newObject(&value), "cross-reference value");
    for (const auto& reference : made.references) {
      if (reference.relation)
        require(value->addReference(*reference.relation, reference.recordID, CXString(reference.asset)), "reference");
    }
    int has = 0;
    CStdArray<unsigned char> bytes;
    require(value->getCoreValue(&has, &bytes) && has, "field bytes");
    seed("asset_xref_fuzzer", made.name, std::string(reinterpret_cast<const char*>(bytes.elements), bytes.count));
    value->Release();
  }
}

void catalogSeeds() {
  const fs::path path = fuzzTempFolder() / ("seed_catalog." + std::to_string(getpid()) + ".vkf");
  CInterfacePtr<IFileRef> reference;
  const CXString text(path.c_str());
  require(!comFailed(createFileRefInstance(&reference)) && !comFailed(reference->setNativePath(&text)), "file ref");
  CPhysicalFile* file = new CPhysicalFile();
  require(file->create(reference), "catalog");
  int number = 0;
  CInterfacePtr<ILogicalFile> logical;
  require(file->create(&number, &logical) && file->writeLock(), "logical file");
  const std::string bytes = "logical file bytes";
  const int written =
      !comFailed(logical->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), 0, int(bytes.size())));
  require(file->writeUnlock(written, __FILE__, __LINE__) && written, "write");
  logical = nullptr;
  file->close(0);
  file->ExternalRelease();
  // The zero bytes at the end are left out: both targets fill the file up
  // to whole pages when asked to (the flags below), which gives it back.
  std::string catalog = readFile(path);
  fs::remove(path);
  catalog.resize(catalog.find_last_not_of('\0') + 1);
  seed("catalog_file_fuzzer", "catalog-writable-whole-pages", std::string(1, '\3') + catalog);
  seed("catalog_header_fuzzer", "catalog-whole-pages", std::string{char(kEngineFileCatalog), '\1'} + catalog);
}

CInterfacePtr<IPack> newRecPack() {
  CInterfacePtr<IPack> pack;
  require(!comFailed(createRecPackInstance(&pack)), "record pack");
  return pack;
}

// The whole of `stream`.
std::string streamBytes(IDataStream* stream) {
  u64 size = 0;
  require(!comFailed(stream->getSize(&size)) && !comFailed(stream->setPos(0)), "stream size");
  std::string bytes(size, '\0');
  require(!size || !comFailed(stream->read(bytes.data(), size)), "stream bytes");
  return bytes;
}

// The bytes a POSIX file store reference to `path` keeps in its stream.
// A record of text items in the stream form a file store reads a request
// or a stored reference in.
std::string streamedRecord(std::initializer_list<std::pair<u32, const char*>> texts) {
  CInterfacePtr<IPack> record;
  CInterfacePtr<IDataStream> stream;
  require(!comFailed(createRecPackInstance(&record)) && !comFailed(createMemoryStreamInstance(&stream)), "objects");
  for (const auto& [key, text] : texts) record->putString(key, CXString(text));
  require(CPackUtils::writePackToDataStream(record, stream), "streamed record");
  return streamBytes(stream);
}

// Shot references as the video store's tests save them
// (ShotReferenceSamples.h), in their stream form.
void shotReferenceSeeds() {
  for (const auto& sample : shot_reference_samples::samples()) {
    CVideoHostDouble host("holiday-copy.mpg", "Holiday");
    CVideoShotDouble shot(&host);
    sample.fill(&shot);
    CVideoAssetRef* const ref = new CVideoAssetRef;
    CInterfacePtr<IDataStream> stream;
    require(ref->initialize(&shot, nullptr) == kcomSuccess && !comFailed(createMemoryStreamInstance(&stream)) &&
                ref->saveToStream(stream) == kcomSuccess,
            "shot reference");
    ref->ExternalRelease();
    seed("shot_reference_fuzzer", sample.name, streamBytes(stream));
  }
}

std::string unixReferenceData(const char* path) { return streamedRecord({{"Srvr"_4cc, "host"}, {"Locl"_4cc, path}}); }

// The Windows (first byte bit 0 clear) and Mac OS file-reference stores'
// inputs of their tests' forms: clients' requests (bit 1 clear) naming a
// file by Macintosh location, share path or local path, and stored
// references (bit 1 set).
void fileRefSeeds() {
  const char* target = "file_ref_request_fuzzer";
  seed(target, "windows-request-mac-location",
       std::string(1, '\0') + streamedRecord({{"mSrv"_4cc, "srv1"}, {"mLcP"_4cc, "Pictures:dir:a.jpg"}}));
  seed(target, "windows-request-path", std::string(1, '\0') + streamedRecord({{"uLcP"_4cc, "/srv/pub/dir/a.jpg"}}));
  seed(target, "windows-reference-unc",
       std::string(1, '\2') + streamedRecord({{"UNCP"_4cc, "\\\\srv1\\pub\\dir\\a.jpg"}}));
  seed(target, "windows-reference-local", std::string(1, '\2') + streamedRecord({{"LocP"_4cc, "/tmp/a.jpg"}}));
  seed(target, "mac-request-share",
       std::string(1, '\1') + streamedRecord({{"UNC "_4cc, "\\\\srv1\\pub\\dir\\a.jpg"}, {"USER"_4cc, "ann"}}));
  seed(target, "mac-request-path",
       std::string(1, '\1') + streamedRecord({{"uLcP"_4cc, "/srv/pub/dir/a.jpg"}, {"USER"_4cc, "bob"}}));
  seed(target, "mac-reference",
       std::string(1, '\3') + streamedRecord({{"mSrv"_4cc, "srv1"}, {"mLcP"_4cc, "Pictures:dir:a.jpg"}}));
}

// The field bytes (first byte 0) of asset references: a file, and a member
// of an archive whose level 0 also has a part of a store that is not
// installed.
void assetReferenceSeeds() {
  constexpr _GUID kOtherStore = {0x6C4D5E7F, 0x8091, 0x42A3, {0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09, 0x1A, 0x2B}};
  struct tPart {
    int level;
    const _GUID* store;
    std::string data;
  };
  const struct {
    const char* name;
    std::vector<tPart> parts;
  } seeds[] = {
      {"one-file", {{0, &CLSID_PosixFileStore, unixReferenceData("/Pictures/a.jpg")}}},
      {"archive-member",
       {{0, &kOtherStore, "archive"},
        {0, &CLSID_PosixFileStore, unixReferenceData("/Pictures/b.zip")},
        {1, &CLSID_PosixFileStore, unixReferenceData("c.tif")}}},
  };
  for (const auto& made : seeds) {
    CInterfacePtr<IPack> list;
    require(!comFailed(createListPackInstance(&list)), "list pack");
    for (const tPart& part : made.parts) {
      CInterfacePtr<IPack> record = newRecPack();
      record->putLong("Levl"_4cc, part.level);
      record->putGUID("ClID"_4cc, *part.store);
      record->putByteArray("Data"_4cc, reinterpret_cast<unsigned char*>(const_cast<char*>(part.data.data())),
                           unsigned(part.data.size()));
      list->appendPack(record);
    }
    // The field keeps the pack in stream byte order.
    require(!comFailed(list->swap(1)), "stream order");
    seed("asset_reference_fuzzer", made.name, std::string(1, '\0') + packBytes(list));
  }
}

// Remote conversion requests in the wire order the client half sends,
// naming a file by the reference of the asset reference seeds.
void remoteConversionSeeds() {
  CInterfacePtr<IPack> list;
  require(!comFailed(createListPackInstance(&list)), "list pack");
  CInterfacePtr<IPack> part = newRecPack();
  const std::string data = unixReferenceData("/Pictures/a.jpg");
  part->putLong("Levl"_4cc, 0);
  part->putGUID("ClID"_4cc, CLSID_PosixFileStore);
  part->putByteArray("Data"_4cc, reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())),
                     unsigned(data.size()));
  list->appendPack(part);
  require(!comFailed(list->swap(1)), "stream order");
  std::string reference = packBytes(list);
  std::string iptc = std::string("\x1C\x01\x3C\x00\x1C\x02\x78\x00\x05", 9) + "dawn.";
  std::string xmp = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  const struct {
    const char* name;
    u32 message;
    const char* parameters;  // null: none
    bool resolutions, blocks;
  } requests[] = {
      {"png-half", "Conv"_4cc, "Format=PNG Width=50% Height=50%", false, false},
      {"jpeg-resolutions-blocks", "Conv"_4cc, "Format=JPEG Resolution=0 StoreIPTC=1 StoreXMP=1", true, true},
      {"another-message", "Open"_4cc, "Format=PNG", false, false},
      {"no-parameters", "Conv"_4cc, nullptr, false, false},
      {"parameters-refused", "Conv"_4cc, "JPEGQuality=11", false, false},
  };
  for (const auto& r : requests) {
    CInterfacePtr<IPack> request = newRecPack();
    request->putLong("Mess"_4cc, int(r.message));
    request->putByteArray("ARef"_4cc, reinterpret_cast<unsigned char*>(reference.data()), unsigned(reference.size()));
    if (r.parameters) request->putString("Parm"_4cc, CXString(r.parameters));
    if (r.resolutions) {
      request->putDouble("ResH"_4cc, 300);
      request->putDouble("ResV"_4cc, 240);
    }
    if (r.blocks) {
      request->putByteArray("IPTC"_4cc, reinterpret_cast<unsigned char*>(iptc.data()), unsigned(iptc.size()));
      request->putByteArray("XMP "_4cc, reinterpret_cast<unsigned char*>(xmp.data()), unsigned(xmp.size()));
    }
    require(!comFailed(request->swap(1)), "wire order");
    seed("remote_conversion_request_fuzzer", r.name, packBytes(request));
  }
}

// References of the fuzzer's fixture catalog, as the catalog database
// describes it, and of a catalog of a server, with and without a stored
// password, each behind the login callback's answer 1.
// Collection files as the collection file writer lays them out: the
// header, then the record pack in storage order with the catalogs'
// references as byte items ('DBSP'), the items as pairs of catalog place
// and record ID ('ATCL') and the password setting; the older header too,
// and a file of the local catalog's and a remote one's references.
void collectionFileSeeds(IPack* local, IPack* remote) {
  const auto file = [](const char* header, std::initializer_list<IPack*> catalogs, std::vector<int> items) {
    CInterfacePtr<IPack> references, record = newRecPack();
    require(!comFailed(createListPackInstance(&references)), "list pack");
    for (IPack* catalog : catalogs) {
      const std::string bytes = packBytes(catalog);
      references->appendPtr("Byte"_4cc, reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()));
    }
    record->putPack("DBSP"_4cc, references);
    if (!items.empty()) record->putLongArray("ATCL"_4cc, items.data(), unsigned(items.size()));
    record->putLong("RMPW"_4cc, 0);
    require(!comFailed(record->swap(1)), "storage order");
    return std::string(header) + packBytes(record);
  };
  seed("collection_file_fuzzer", "local-items", file("Velmora Collection 7.0", {local}, {0, 1, 0, 2, 0, 99}));
  seed("collection_file_fuzzer", "empty", file("Velmora Collection 7.0", {local}, {}));
  seed("collection_file_fuzzer", "older-header", file("Velmora Collection 6.0", {local}, {0, 1}));
  seed("collection_file_fuzzer", "two-catalogs", file("Velmora Collection 7.0", {local, remote}, {0, 1, 1, 5}));
}

void catalogReferenceSeeds() {
  const CXString path(catalogReferenceFixture().c_str());
  CInterfacePtr<IFileRef> file;
  CInterfacePtr<IObjectPack> filePack;
  CInterfacePtr<IPack> fileItems;
  require(!comFailed(createFileRefInstance(&file)) && !comFailed(file->setNativePath(&path)) &&
              !comFailed(file->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&filePack))) &&
              !comFailed(filePack->getPack(&fileItems)),
          "file reference");
  CInterfacePtr<IPack> original = newRecPack();
  original->putGUID("ClID"_4cc, CLSID_CDatabase_vle);
  original->putString("LocS"_4cc, path);
  original->putPack("File"_4cc, fileItems);
  CInterfacePtr<IPack> local = newRecPack();
  local->putPack("Orig"_4cc, original);
  local->putGUID("ClID"_4cc, CLSID_CDatabase_vle);
  seed("catalog_reference_fuzzer", "local", "\1" + packBytes(local));

  CInterfacePtr<IPack> remote = newRecPack();
  remote->putPack("Orig"_4cc, newRecPack());
  remote->putGUID("ClID"_4cc, CLSID_CDatabase_vle);
  remote->putString("Logi"_4cc, CXString("clerk"));
  remote->putString("Addr"_4cc, CXString("server.example:9287"));
  remote->putString("AAdr"_4cc, CXString("192.0.2.7:9287"));
  seed("catalog_reference_fuzzer", "remote-asking", "\1" + packBytes(remote));
  unsigned char** password = nullptr;
  require(ommNewHdl(0, 0, &password) && uscEncryptText(kCatalogReferencePasswordVariant, "s3cret", 6, password),
          "password");
  remote->putByteArray("Pass"_4cc, *password, ommGetHdlSize(password));
  ommDisposeHdl(password);
  seed("catalog_reference_fuzzer", "remote-remembered", "\1" + packBytes(remote));
  collectionFileSeeds(local, remote);
}

// Messages of the discussion comments module in the stream byte order, each
// operation by the fuzzer's caller (sites_community_fuzzer.cpp), and one of
// an unknown operation.
void sitesCommunitySeeds() {
  const char* const caller = "U:{6B2C7E10-3F4A-4B5C-8D9E-0A1B2C3D4E5F}:alice";
  const struct {
    const char* name;
    unsigned operation;
    const char* text;
  } messages[] = {
      {"add", "WrDE"_4cc, "A first comment"},
      {"change", "MdDE"_4cc, ""},
      {"delete", "DlDE"_4cc, nullptr},
      {"unknown-operation", "XxXx"_4cc, "?"},
  };
  for (const auto& made : messages) {
    CInterfacePtr<IPack> message = newRecPack();
    message->putLong("MsID"_4cc, int(made.operation));
    message->putLong("CaID"_4cc, 3);
    message->putLong("Item"_4cc, 12);
    message->putString("Auth"_4cc, CXString(caller));
    if (made.text) {
      message->putLong("Date"_4cc, 1700000000);
      message->putString("Text"_4cc, CXString(made.text));
    }
    require(!comFailed(message->swap(1)), "stream order");
    seed("sites_community_fuzzer", made.name, packBytes(message));
  }
}

// Query texts: the tab form, the free form the converter writes of it, the
// text the quick search writes of words of every kind, a quoted word and a
// date value.
void queryTextSeeds() {
  const CXString tab("\tTitle\t==\tx y\r\n&&\tCount\t*\t\r\n||\tDate\t>=\t12/31/2024 10:30 PM\r");
  seed("query_text_fuzzer", "tab-form", tab.getCharBuf());
  CXString free = tab;
  require(quConvertToComplexQuery(free), "free form");
  seed("query_text_fuzzer", "free-form", free.getCharBuf());
  const std::vector<tQuickSearchField> fields = {{CXString("Title"), true}, {CXString("Keywords/Name"), false}};
  const CXString words("cat -dog \"big cat\" || mouse a\\\"b");
  seed("query_text_fuzzer", "quick-search-groups", quQuickSearchWordsToText(words, kQueryAnd, fields).getCharBuf());
  seed("query_text_fuzzer", "quoted-word", escapeString(CXString("C:\\dir\\ \"x\"")).getCharBuf());
  seed("query_text_fuzzer", "date-value", "12/31/2024 10:30 PM");
}

// Quick-search input: the operator byte, a replacement setting, NUL, words.
void quickSearchSeeds() {
  const std::string nul(1, '\0');
  seed("quick_search_fuzzer", "replacements-and-words",
       nul + "ab:x a:y colour:color" + nul + "cat -dog \"big cat\" || colour a\\\"b");
  seed("quick_search_fuzzer", "or-words-only", std::string("\1", 1) + "cat && -dog \"\" \"  \" -");
}

// ZIP archives like the tests': made by Info-ZIP zip (stored, deflated,
// bzip2, encrypted with "secret", a piped entry with a data descriptor,
// a comment, forced ZIP64) and by Python's zipfile (a prefixed archive;
// entries with the Macintosh extra blocks, an extended timestamp and
// AppleDouble companions beside them and under "__MACOSX/"), and one
// written by the entry list's own appender.
// Stored page references of the asset-store base classes: the base pack
// of a page, of a whole layout (index 0xFFFFFFFF), and packs a reference
// loads but takes no page index from.
void baseAssetReferenceSeeds() {
  enum tIndexItem { kLongIndex, kTextIndex, kNoIndex };
  struct tReference {
    const char* name;
    const char* hostName;
    tIndexItem item;
    int32 index;
  } const references[] = {
      {"page-reference", "book.indd", kLongIndex, 3},
      {"whole-layout", "project.qxp", kLongIndex, -1},
      {"no-page-index", "book.indd", kNoIndex, 0},
      {"text-page-index", "book.indd", kTextIndex, 3},
  };
  for (const tReference& reference : references) {
    unsigned char** pack = nullptr;
    require(upkNewRec(&pack) && upkRecPutCXString(pack, CBaseAssetRef::kHostNameKey, CXString(reference.hostName)),
            "page reference");
    if (reference.item == kTextIndex) {
      upkRecPutCXString(pack, CBaseAssetRef::kPageIndexKey, CXString(std::to_string(reference.index).c_str()));
    } else if (reference.item == kLongIndex) {
      upkRecPutLong(pack, CBaseAssetRef::kPageIndexKey, reference.index);
    }
    require(upkSwap(pack, 0), "page reference stream form");
    seed("base_asset_reference_fuzzer", reference.name, bytesOf(pack));
    upkDispose(pack);
  }
}

// The page reference fuzzer's hosts: a document of three pages and a
// collection of two embedded files (a PDF and a picture's bytes).
void pdfPageReferenceSeeds() {
  const char* target = "pdf_page_reference_fuzzer";
  // The page record of page 2 (object 4), an older one whose page object
  // is a "Long" page key (object 7, generation 1), and a member's record.
  struct tRecord {
    const char* name;
    std::function<bool(unsigned char**)> fill;
  } const records[] = {
      {"page-record",
       [](unsigned char** r) { return upkRecPutLong(r, "PNum"_4cc, 2) && upkRecPutInt64(r, "POID"_4cc, 4ll << 32); }},
      {"page-key-record",
       [](unsigned char** r) {
         return upkRecPutLong(r, "PNum"_4cc, 1) && upkRecPutLong(r, "POID"_4cc, int32((7u << 16) | 1));
       }},
      {"document-record",
       [](unsigned char** r) {
         return upkRecPutInt64(r, "DOID"_4cc, 9ll << 32) && upkRecPutCXString(r, "DNam"_4cc, CXString("Inner.pdf"));
       }},
  };
  for (const tRecord& record : records) {
    unsigned char** pack = nullptr;
    require(upkNewRec(&pack) && record.fill(pack) && upkSwap(pack, 0), record.name);
    seed(target, record.name, bytesOf(pack));
    upkDispose(pack);
  }
  const std::string threePages = pdfOfPages(3);
  seed(target, "three-pages.pdf", threePages);
  seed(target, "collection.pdf",
       pdfCollection({{"Inner.pdf", threePages}, {"photo.jpg", "\xFF\xD8\xFF\xE0 not quite a picture"}}));
}

// The image reference fuzzer's records: an image of the fixture page's
// document ('HIID', object 5), one of the page's own data ('IOID', object
// 4), an older "Long" key (object 4, generation 0) and both keys at once.
void pdfImageReferenceSeeds() {
  struct tRecord {
    const char* name;
    std::function<bool(unsigned char**)> fill;
  } const records[] = {
      {"host-record", [](unsigned char** r) { return upkRecPutInt64(r, "HIID"_4cc, 5ll << 32) != 0; }},
      {"own-record", [](unsigned char** r) { return upkRecPutInt64(r, "IOID"_4cc, 4ll << 32) != 0; }},
      {"long-key-record", [](unsigned char** r) { return upkRecPutLong(r, "HIID"_4cc, int32(4u << 16)) != 0; }},
      {"both-keys-record",
       [](unsigned char** r) {
         return upkRecPutInt64(r, "HIID"_4cc, 5ll << 32) && upkRecPutInt64(r, "IOID"_4cc, 4ll << 32);
       }},
  };
  for (const tRecord& record : records) {
    unsigned char** pack = nullptr;
    require(upkNewRec(&pack) && record.fill(pack) && upkSwap(pack, 0), record.name);
    seed("pdf_image_reference_fuzzer", record.name, bytesOf(pack));
    upkDispose(pack);
  }
}

void zipSeeds() {
  const char* target = "zip_archive_fuzzer";
  const fs::path scratch = g_output / "zip-scratch";
  fs::create_directories(scratch);
  std::string text;
  for (int line = 0; line < 300; ++line) text += "line " + std::to_string(line * 7 % 31) + " of the text\n";
  std::ofstream(scratch / "a.txt", std::ios::binary) << text;
  std::ofstream(scratch / "b.txt", std::ios::binary) << "bravo";
  std::ofstream(scratch / "macintosh.py", std::ios::binary)
      << "import zipfile, struct\n"
         "z = zipfile.ZipFile('macintosh.zip', 'w')\n"
         "def put(name, extra, data):\n"
         "    i = zipfile.ZipInfo(name)\n"
         "    i.extra = extra\n"
         "    z.writestr(i, data)\n"
         "def block(tag, d):\n"
         "    return struct.pack('<HH', tag, len(d)) + d\n"
         "put('a/jlee.txt', block(0x07C8, b'JLEETEXTttxt\\x01\\x02' + b'\\0' * 6 + struct.pack('>I', 3600000000)), "
         "'j')\n"
         "put('a/b/zpit.txt', block(0x2605, b'ZPIT\\x03abcAPPLMACS') + block(0x2705, b'ZPITJPEG8BIM\\x00\\x20'), 'z')\n"
         "put('smart.txt', block(0x334D, b'\\0' * 6 + b'GIFfogle') + block(0x4D63, b'dZipTIFF8BIM') +\n"
         "    struct.pack('<HHBIII', 0x5455, 13, 7, 1, 2, 3), 's')\n"
         "ad = struct.pack('>II16xH', 0x00051607, 0x00020000, 2)\n"
         "ad += struct.pack('>III', 9, 50, 32) + struct.pack('>III', 2, 82, 4)\n"
         "ad += b'PDF prvw\\x04\\x00' + b'\\0' * 22 + b'fork'\n"
         "put('__MACOSX/a/._jlee.txt', b'', ad)\n"
         "put('._smart.txt', b'', ad)\n"
         "z.close()\n";
  const struct {
    const char* name;
    const char* command;
  } tools[] = {
      {"stored.zip", "zip -q -0 stored.zip a.txt b.txt"},
      {"deflated.zip", "zip -q deflated.zip a.txt b.txt"},
      {"bzip2.zip", "zip -q -Z bzip2 bzip2.zip a.txt"},
      {"encrypted.zip", "zip -q -P secret encrypted.zip a.txt b.txt"},
      {"piped.zip", "cat a.txt | zip -q -P secret - - | cat > piped.zip"},
      {"comment.zip", "echo 'the comment' | zip -q -z comment.zip b.txt"},
      {"zip64.zip", "zip -q -fz zip64.zip a.txt b.txt"},
      {"prefixed.zip",
       "/usr/bin/python3 -c \"import zipfile; open('prefixed.zip', 'wb').write(b'abc'); "
       "z = zipfile.ZipFile('prefixed.zip', 'a'); z.writestr('a.txt', b'alpha'); z.close()\""},
      {"macintosh.zip", "/usr/bin/python3 macintosh.py"},
  };
  for (const auto& tool : tools) {
    const std::string command = "cd '" + scratch.string() + "' && " + tool.command;
    if (std::system(command.c_str()) != 0) continue;
    std::ifstream in(scratch / tool.name, std::ios::binary);
    seed(target, tool.name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  fs::remove_all(scratch);
  CInterfacePtr<IDataStream> archive;
  CZipEntryList list;
  if (createMemoryStreamInstance(&archive) != kcomSuccess || !list.initFromStream(archive, 20100)) return;
  for (const char* name : {"one.txt", "two.txt"}) {
    const std::string data = std::string(name) + " holds this";
    tZipEntry entry;
    entry.setName(CXString(name));
    entry.setVersionNeeded(20);
    entry.setCrc32(zipCrc32(0, data.data(), data.size()));
    entry.setSizes(data.size(), data.size());
    CInterfacePtr<IDataStream> stored;
    if (createMemoryStreamInstance(&stored) != kcomSuccess || stored->write(data.data(), data.size()) != kcomSuccess ||
        !list.appendToStream(entry, stored))
      return;
  }
  u64 size = 0;
  if (!list.finishAppendEntriesToStream() || comFailed(archive->getSize(&size))) return;
  std::string bytes(size_t(size), '\0');
  if (!comFailed(archive->setPos(0)) && !comFailed(archive->read(bytes.data(), size)))
    seed(target, "appended.zip", bytes);
}

std::string framedMembers(const PackageLayout& layout) {
  std::string framed;
  for (const auto& [name, bytes] : layout.members) framed += fuzzFramedMember(name, bytes);
  return framed;
}

std::string framedMembers(const odf_test::ODFPackage& package) {
  std::string framed;
  for (const auto& [name, bytes] : package.members) framed += fuzzFramedMember(name, bytes);
  return framed;
}

// The IworkStore tests' kinds of document, each its document XML alone: a
// presentation with metadata, thumbnails, notes, an image, a movie and a
// slide geometry; a word-processing document with a section and an image;
// and a spreadsheet with values, a date and text cells.
void iworkPackageSeeds() {
  const char* target = "iwork_package_fuzzer";
  seed(target, "keynote",
       fuzzFramedMember("index.apxl",
                        "<?xml version=\"1.0\"?><key:presentation xmlns:key=\"http://developer.apple.com/namespaces/keyno"
                        "te2\" xmlns:sf=\"http://developer.apple.com/namespaces/sf\" xmlns:sfa=\"http://developer.apple.c"
                        "om/namespaces/sfa\" key:version=\"92008102400\"><key:size sfa:w=\"1024\" sfa:h=\"768\"/><key:met"
                        "adata><key:title><sf:string sfa:string=\"Deck\"/></key:title><key:keywords><sf:string sfa:string"
                        "=\"a, b;c\"/></key:keywords></key:metadata><key:slide-list><key:slide><key:thumbnails><sf:data s"
                        "f:path=\"thumbs/st0.tiff\"/></key:thumbnails><key:page><sf:text-storage><sf:text-body><sf:p>One<"
                        "sf:lnbr/>two</sf:p></sf:text-body></sf:text-storage><sf:image><sf:binary><sf:data sf:path=\"a.jp"
                        "g\" sf:displayname=\"A\"/></sf:binary></sf:image></key:page><key:notes><sf:text-storage><sf:text"
                        "-body><sf:p>Note</sf:p></sf:text-body></sf:text-storage></key:notes></key:slide><key:slide><key:"
                        "page><sf:geometry><sf:size sfa:w=\"640\" sfa:h=\"0\"/></sf:geometry><sf:media><sf:self-contained"
                        "-movie><sf:other-datas><sf:data sf:path=\"m.mov\"/></sf:other-datas></sf:self-contained-movie></"
                        "sf:media></key:page></key:slide></key:slide-list></key:presentation>"));
  seed(target, "pages",
       fuzzFramedMember("index.xml",
                        "<?xml version=\"1.0\"?><sl:document xmlns:sl=\"http://developer.apple.com/namespaces/sl\" xmlns:"
                        "sf=\"http://developer.apple.com/namespaces/sf\" xmlns:sfa=\"http://developer.apple.com/namespace"
                        "s/sfa\" sl:version=\"72007061400\"><sl:slprint-info sl:page-width=\"612\" sl:page-height=\"792\""
                        "/><sf:text-storage><sf:section-drawables sf:page-start=\"0\" sf:page-count=\"2\"/><sf:text-body>"
                        "<sf:p>Hello</sf:p></sf:text-body><sf:image><sf:binary><sf:data sf:path=\"p.jpg\"/></sf:binary></"
                        "sf:image></sf:text-storage></sl:document>"));
  seed(target, "numbers",
       fuzzFramedMember("index.xml",
                        "<?xml version=\"1.0\"?><ls:document xmlns:ls=\"http://developer.apple.com/namespaces/ls\" xmlns:"
                        "sf=\"http://developer.apple.com/namespaces/sf\" xmlns:sfa=\"http://developer.apple.com/namespace"
                        "s/sfa\" ls:version=\"92008102400\"><ls:workspace-array><ls:workspace><ls:page-info><sf:tabular-m"
                        "odel><sf:datasource><sf:n sf:row=\"0\" sf:v=\"1\"/><sf:d sf:row=\"0\" sf:cell-date=\"-86400\"/><"
                        "sf:t sf:row=\"1\"><sf:ct sfa:s=\"x\"/></sf:t><sf:t sf:ct=\"1\"><sf:cell-text><sf:text-body><sf:p"
                        ">rich</sf:p></sf:text-body></sf:cell-text></sf:t></sf:datasource></sf:tabular-model></ls:page-in"
                        "fo></ls:workspace></ls:workspace-array></ls:document>"));
}

// The OdfStore tests' layouts: a text document, an older writer document
// with keywords, page master, font declarations and links of its kind, a
// document with frames, a text box, pictures and a linked section, and a
// spreadsheet's table.
void odfPackageSeeds() {
  using namespace odf_test;
  const char* target = "odf_package_fuzzer";
  seed(target, "text", framedMembers(ODFPackage::text()));

  const char* writer = "application/vnd.sun.xml.writer";
  ODFPackage older = ODFPackage::text(writer);
  older.set("META-INF/manifest.xml", manifestOf(writer, kOlderFormat))
      .set("meta.xml", metaXml("<meta:keywords><meta:keyword>a</meta:keyword></meta:keywords>"
                               "<meta:document-statistic meta:page-count=\"2\" meta:word-count=\"9.5\"/>",
                               kOlderFormat))
      .set("styles.xml", stylesXml("<office:font-decls><style:font-decl fo:font-family=\"'Old'\"/>"
                                   "</office:font-decls><office:styles/><office:automatic-styles>"
                                   "<style:page-master style:name=\"pm\"><style:properties fo:page-width=\"8in\"/>"
                                   "</style:page-master></office:automatic-styles><office:master-styles>"
                                   "<style:master-page style:name=\"Default\" style:page-master-name=\"pm\"/>"
                                   "</office:master-styles>",
                                   kOlderFormat))
      .set("content.xml", contentXml("<text:p>x<draw:image xlink:href=\"#Pictures/1.png\"/>"
                                     "<draw:image xlink:href=\"./a%20b.png\"/></text:p>",
                                     kOlderFormat));
  seed(target, "older-writer", framedMembers(older));

  seed(target, "frames-and-links",
       framedMembers(ODFPackage::text().set(
           "content.xml",
           contentXml("<text:h>Head</text:h><text:p><draw:frame draw:name=\"f\" svg:width=\"2cm\"><draw:text-box>"
                      "<text:p><draw:frame draw:name=\"g\"><draw:image xlink:href=\"../pic.png\"/></draw:frame>"
                      "</text:p></draw:text-box></draw:frame><text:tab/><text:line-break/></text:p>"
                      "<text:section><text:section-source xlink:href=\"../other.odt\"/></text:section>"))));

  const char* spreadsheet = "application/vnd.oasis.opendocument.spreadsheet";
  seed(target, "spreadsheet-table",
       framedMembers(ODFPackage::text(spreadsheet).set(
           "content.xml", contentXml("<table:table><table:table-row><table:table-cell><text:p>1</text:p>"
                                     "</table:table-cell></table:table-row></table:table>"))));
}

// The package reader tests' layouts, a presentation with media, an XPS and
// a binary workbook package, and the members of documents python3-docx
// and python3-openpyxl write (framed by a Python script of its own), but
// for the style parts of hundreds of kilobytes, which would only slow
// every run.
void ooxmlPackageSeeds() {
  const char* target = "ooxml_package_fuzzer";
  seed(target, "document",
       framedMembers(PackageLayout::document(
           "<dc:title>T</dc:title><dc:creator>A</dc:creator><cp:keywords>a;b, c</cp:keywords>"
           "<cp:revision>3</cp:revision><dcterms:created>2009-11-04T10:20:30Z</dcterms:created>"
           "<dcterms:modified>2009-11-04T10:20:30</dcterms:modified>",
           "<Application>Writer</Application><Pages>12.6</Pages><Words>30</Words>")));

  PackageLayout presentation = PackageLayout::document("<dc:title>Deck</dc:title>", "<Slides>2</Slides>");
  presentation.members.erase("word/document.xml");
  presentation.members["_rels/.rels"] =
      relationships(relationship("rId1", "officeDocument", "/ppt/presentation.xml") +
                    relationship("rId2", "metadata/core-properties", "docProps/core.xml") +
                    relationship("rId3", "extended-properties", "docProps/app.xml") +
                    relationship("rId4", "metadata/thumbnail", "docProps/thumbnail.jpeg"));
  presentation.members["[Content_Types].xml"] = contentTypes(overrideEntry(
      "/ppt/presentation.xml", "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"));
  presentation.members["ppt/presentation.xml"] = "<p:presentation xmlns:p=\"urn:p\"/>";
  presentation.members["ppt/_rels/presentation.xml.rels"] =
      relationships(relationship("rId1", "slide", "slides/slide1.xml") +
                    relationship("rId2", "image", "../media/image1.png") +
                    relationship("rId3", "video", "/ppt/media/clip.mp4") +
                    relationship("rId4", "hyperlink", "file:///Volumes/Pics/a%20b.jpg", true));
  seed(target, "presentation", framedMembers(presentation));

  PackageLayout xps;
  xps.members["_rels/.rels"] = relationships(relationship("rId1", "fixedrepresentation", "FixedDocSeq.fdseq"));
  xps.members["[Content_Types].xml"] =
      contentTypes(defaultEntry("fdseq", "application/vnd.ms-package.xps-fixeddocumentsequence+xml"));
  xps.members["FixedDocSeq.fdseq"] = "<FixedDocumentSequence/>";
  seed(target, "xps", framedMembers(xps));

  PackageLayout binary = PackageLayout::document();
  binary.members["_rels/.rels"] = relationships(relationship("rId1", "officeDocument", "xl/workbook.bin"));
  binary.members["[Content_Types].xml"] =
      contentTypes(defaultEntry("bin", "application/vnd.ms-excel.sheet.binary.macroEnabled.main"));
  seed(target, "binary-workbook", framedMembers(binary));
  seed(target, "word-document", framedMembers(PackageLayout::wordDocument()));
  seed(target, "workbook-with-drawing", framedMembers(PackageLayout::workbook()));
  seed(target, "presentation-with-notes-and-video", framedMembers(PackageLayout::presentation()));
  seed(target, "xps-glyph-runs", framedMembers(PackageLayout::xps()));

  const fs::path scratch = g_output / "ooxml-scratch";
  fs::create_directories(scratch);
  std::ofstream(scratch / "made.py", std::ios::binary)
      << "import datetime, docx, openpyxl, struct, zipfile\n"
         "d = docx.Document()\n"
         "d.add_paragraph('Hello')\n"
         "d.core_properties.title = 'Word title'\n"
         "d.core_properties.created = datetime.datetime(2021, 5, 6, 7, 8, 9)\n"
         "d.save('made.docx')\n"
         "w = openpyxl.Workbook()\n"
         "w.properties.title = 'Sheet title'\n"
         "w.save('made.xlsx')\n"
         "for name in ('made.docx', 'made.xlsx'):\n"
         "    framed = b''\n"
         "    for info in zipfile.ZipFile(name).infolist():\n"
         "        data = zipfile.ZipFile(name).read(info)\n"
         "        if len(data) > 16384: continue\n"
         "        key = info.filename.encode()\n"
         "        framed += struct.pack('>B', len(key)) + key + struct.pack('>I', len(data)) + data\n"
         "    open(name + '.members', 'wb').write(framed)\n";
  const std::string command = "cd '" + scratch.string() + "' && /usr/bin/python3 made.py";
  require(std::system(command.c_str()) == 0, "the documents of python3-docx and python3-openpyxl");
  seed(target, "python-docx", readFile(scratch / "made.docx.members"));
  seed(target, "python-openpyxl", readFile(scratch / "made.xlsx.members"));
  fs::remove_all(scratch);
}

// One part of each family, as the part reader tests' layouts hold them,
// after a budget byte of 0xFF (no limit); one with a budget of 4.
void ooxmlPartSeeds() {
  const char* target = "ooxml_part_fuzzer";
  const struct {
    const char* name;
    PackageLayout layout;
    const char* member;
  } parts[] = {
      {"word-document", PackageLayout::wordDocument(), "word/document.xml"},
      {"font-table", PackageLayout::wordDocument(), "word/fontTable.xml"},
      {"workbook", PackageLayout::workbook(), "xl/workbook.xml"},
      {"worksheet", PackageLayout::workbook(), "xl/worksheets/sheet1.xml"},
      {"shared-strings", PackageLayout::workbook(), "xl/sharedStrings.xml"},
      {"styles", PackageLayout::workbook(), "xl/styles.xml"},
      {"drawing", PackageLayout::workbook(), "xl/drawings/drawing1.xml"},
      {"presentation", PackageLayout::presentation(), "ppt/presentation.xml"},
      {"slide", PackageLayout::presentation(), "ppt/slides/slide1.xml"},
      {"slide-master", PackageLayout::presentation(), "ppt/slideMasters/slideMaster1.xml"},
      {"xps-sequence", PackageLayout::xps(), "FixedDocumentSequence.fdseq"},
      {"xps-document", PackageLayout::xps(), "Documents/1/FixedDocument.fdoc"},
      {"xps-page", PackageLayout::xps(), "Documents/1/Pages/1.fpage"},
  };
  for (const auto& part : parts) seed(target, part.name, "\xFF" + part.layout.members.at(part.member));
  seed(target, "slide-budget-4", "\x04" + PackageLayout::presentation().members.at("ppt/slides/slide1.xml"));
}

// The presentation builder's package handling: a steering byte (type mask
// and invert bit; declared entry size in steps of 97, stored when odd),
// then a relationships part, a content-types part, or the data of a part:
// 194 bytes raw-deflated, or 97 stored.
void ooxmlWorkerSeeds() {
  const char* target = "ooxml_worker_fuzzer";
  const PackageLayout layout = PackageLayout::presentation();
  seed(target, "slide-relations", "\x04" + layout.members.at("ppt/slides/_rels/slide1.xml.rels"));
  seed(target, "presentation-relations", "\x83" + layout.members.at("ppt/_rels/presentation.xml.rels"));
  seed(target, "package-relations", "\x3F" + layout.members.at("_rels/.rels"));
  seed(target, "content-types", "\x02" + layout.members.at("[Content_Types].xml"));
  const std::string part = (layout.members.at("ppt/slides/slide1.xml") + std::string(194, ' ')).substr(0, 194);
  z_stream stream = {};
  require(deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK, "deflate");
  std::string deflated(deflateBound(&stream, uLong(part.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
  stream.avail_in = uInt(part.size());
  stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
  stream.avail_out = uInt(deflated.size());
  require(deflate(&stream, Z_FINISH) == Z_STREAM_END, "deflate");
  deflated.resize(stream.total_out);
  deflateEnd(&stream);
  seed(target, "deflated-part", "\x02" + deflated);
  seed(target, "stored-part", "\x01" + part.substr(0, 97));
}

// Presentation packages of the worker's tests, zipped by zip: five slides
// on two masters with notes, three slides on one master, and none.
void ooxmlPresentationSeeds() {
  const char* target = "ooxml_presentation_fuzzer";
  PresentationOptions three;
  three.slides = 3;
  three.secondMaster = false;
  PresentationOptions none;
  none.slides = 0;
  none.notesMaster = false;
  const struct {
    const char* name;
    PresentationOptions options;
  } decks[] = {{"five-slides", PresentationOptions()}, {"three-slides", three}, {"no-slides", none}};
  const fs::path scratch = g_output / "presentation-scratch";
  for (const auto& deck : decks) {
    const fs::path folder = scratch / deck.name;
    for (const auto& [path, bytes] : presentationPackage(deck.options).members) {
      fs::create_directories((folder / path).parent_path());
      std::ofstream(folder / path, std::ios::binary) << bytes;
    }
    const std::string file = std::string(deck.name) + ".pptx";
    const std::string command = "cd '" + folder.string() + "' && zip -q -r -X -D ../" + file + " .";
    require(std::system(command.c_str()) == 0, "the presentations zipped by zip");
    seed(target, file, readFile(scratch / file));
    // The copy fuzzer's first byte: from the first slide with its design,
    // and from the second on the last slide's layout.
    const std::string bytes = readFile(scratch / file);
    seed("presentation_copy_fuzzer", std::string(deck.name) + "-own-design", std::string(1, '\0') + bytes);
    seed("presentation_copy_fuzzer", std::string(deck.name) + "-last-layout", "\x81" + bytes);
  }
  // Carried from another folder: the first slide links to a picture by a
  // relative path, which the copy re-bases onto the target's folder.
  PackageLayout linked = presentationPackage(three);
  std::string& relations = linked.members["ppt/slides/_rels/slide1.xml.rels"];
  relations.insert(relations.find("</Relationships>"),
                   "<Relationship Id=\"rIdUp\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "relationships/image\" Target=\"../pics/a.jpg\" TargetMode=\"External\"/>");
  const fs::path folder = scratch / "linked";
  for (const auto& [path, bytes] : linked.members) {
    fs::create_directories((folder / path).parent_path());
    std::ofstream(folder / path, std::ios::binary) << bytes;
  }
  const std::string command = "cd '" + folder.string() + "' && zip -q -r -X -D ../linked.pptx .";
  require(std::system(command.c_str()) == 0, "the linked presentation zipped by zip");
  seed("presentation_copy_fuzzer", "three-slides-linked-from-another-folder", "\x40" + readFile(scratch / "linked.pptx"));
  fs::remove_all(scratch);
}

// Formula texts of every kind of term: arithmetic, comparisons, the
// conditional, logic, texts, the caller's function and an error.
void formulaSeeds() {
  seedTexts("formula_fuzzer", {
                                  {"arithmetic", "(1 + 2) * 3 - 7 % 4 / 2.5"},
                                  {"comparisons", "2 + 3 > 4 && 'a' != 'b' || 1 <= 1.0"},
                                  {"conditional", "0 ? 1 : 2 ? fieldvalue('Title', 3) : 4"},
                                  {"texts", "'caf\xC3\xA9' + \"x\" + fieldvalue(\"Keywords\")"},
                                  {"zero-divide", "1 < 1 / 0"},
                              });
}

// Option paths into the fuzzer's tree, with key selectors and escapes (the
// first character also gives the most selector keys: 'S' 3, 'U' 5, '/' 7).
void optionPathSeeds() {
  seedTexts("option_path_fuzzer", {
                                      {"nested", "Subs/Leaf"},
                                      {"selector", "USRS/[UUID]:[a\\:b]/SOpG"},
                                      {"two-keys", "USRS/[ID  ,UUID]:[4,a\\:b]"},
                                      {"escaped-bracket", "/USRS/[UUID]:[u\\:1\\]x]/SOpG"},
                                      {"root", "/"},
                                  });
}

// Typed packages as the class library writes them: a record with items of
// every width, a text, a nested list, and the same in the other byte order.
void packageSeeds() {
  COrvanPackage list;
  require(list.initializeAsList(), "list package");
  COrvanPackage record;
  require(record.initializeAsRecord() && record.putBool("Bool"_4cc, 1) && record.putInt8("Int8"_4cc, -3) &&
              record.putInt16("In16"_4cc, 300) && record.putInt32("Long"_4cc, -8) &&
              record.putInt64("In64"_4cc, 1ll << 40) && record.putFloat64("Dble"_4cc, 2.5) &&
              record.putCString("Name"_4cc, "caf\xC3\xA9") && record.putPackage("List"_4cc, list),
          "record package");
  unsigned char** handle = nullptr;
  require(record.getData(&handle), "package bytes");
  seed("package_fuzzer", "record", bytesOf(handle));
  ommDisposeHdl(handle);
  require(record.swap(0) && record.getData(&handle), "other byte order");
  seed("package_fuzzer", "record-other-order", bytesOf(handle));
  ommDisposeHdl(handle);
}

// One frame of the worker channel: header in host order, then the payload.
std::string frame(u32 command, const std::string& payload) {
  const u32 header[2] = {command, u32(payload.size())};
  return std::string(reinterpret_cast<const char*>(header), sizeof header) + payload;
}

// Frames of the worker channel behind the fuzzer's byte that says how they
// travel: each request pack as one whole frame; as the stream itself, a
// conversation's answers (acknowledgement, progress packs, a result text
// and the closing error-list pack), a cut frame and one that announces
// more than the bound.
void catalogerFrameSeeds() {
  const char* target = "cataloger_frame_fuzzer";
  typedef CCatalogerChannel C;
  const _GUID converter = {0x1B4E28BA, 0x2FA1, 0x11D2, {0x88, 0x3F, 0x00, 0x16, 0xD3, 0xCC, 0xA4, 0x27}};
  CInterfacePtr<IPack> stores;
  require(createRecPackInstance(&stores) == kcomSuccess && stores->putLong("Stor"_4cc, 1) == kcomSuccess, "stores");
  CStdSet<int> ids;
  ids.add(3);
  ids.add(9);
  CStdSet<_GUID> fields;
  fields.add(converter);
  CStdVector<tItemIdentifier> items;
  items.add({7, 100});
  const struct {
    const char* name;
    u32 command;
    std::function<int(IPack**)> build;
  } requests[] = {
      {"catalog", kCatalogAsset,
       [&](IPack** out) {
         return C::buildCatalogOptionPack("server", "login", "password", "/a.tif", "AssetRecords", 7, "Default",
                                          "Standard", 1, "{user}", stores, out, 1, ids);
       }},
      {"update", kUpdate,
       [&](IPack** out) {
         return C::buildUpdateOptionPack("server", "login", "password", "AssetRecords", 7, ids, "/a.tif", 1, 1,
                                         "Default", "Standard", "{user}", stores, out, 0, &fields);
       }},
      {"convert", kConvert,
       [&](IPack** out) {
         return C::buildConvertAssetOptionPack("server", "login", "password", "AssetRecords", 7, 3, "", "/b.jpg", "",
                                               converter, "Default", "{user}", nullptr, out, 0, 2);
       }},
      {"convert-file", kConvertFile,
       [&](IPack** out) {
         return C::buildConvertAssetOptionPack("/a.tif", "/b.jpg", "", converter, "Default", stores, out, 0, 0);
       }},
      {"pixmap", kGetAssetPixmap,
       [&](IPack** out) { return C::buildGetAssetPixmapOptionPack("/a.tif", "/tmp", converter, out, 0, 0); }},
      {"action", kDoAssetAction,
       [&](IPack** out) {
         return C::buildDoAssetActionOptionPack("server", "login", "password", "AssetRecords", items, "", "Action",
                                                "{user}", nullptr, out, 0, 1);
       }},
      {"trigger", kPerformTriggerAction,
       [&](IPack** out) {
         return C::buildPerformVJCTriggerActionPack("login", "password", "{user}", stores, 4, nullptr, converter,
                                                    nullptr, stores, out);
       }},
  };
  for (const auto& request : requests) {
    CInterfacePtr<IPack> pack;
    require(request.build(&pack) == 1, request.name);
    seed(target, request.name, std::string(1, char(request.command << 2)) + packBytes(pack));
  }

  std::string answers = frame(kCataloging, "");
  for (int event : {2, 3, 6, 1}) {
    tCatalogingProgress progress;
    progress.event = event;
    progress.recordID = 12;
    progress.processed = 1;
    progress.total = 1;
    progress.name = "a.tif";
    progress.message = "unreadable";
    unsigned char** pack = nullptr;
    require(C::buildProgressPack(progress, &pack) == 1, "progress pack");
    answers += frame(kProgressing, bytesOf(pack));
    upkDispose(pack);
  }
  answers += frame(kProgressing, std::string("/b.jpg", 7));
  uerBeginCollectingErrors();
  uerSetMode(kuerModeRecord);
  uerNoError(28);
  CXString label("a.tif");
  uerCollectLastError(&label);
  CInterfacePtr<IOrvanErrorList> collected;
  require(uerGetCollectedErrors(&collected) == 1, "collected errors");
  uerEndCollectingErrors();
  uerSetMode(kuerModeSilent);
  CInterfacePtr<IPack> errors;
  require(uerCreatePackFromCollectedErrors(collected, &errors) == 1, "error list pack");
  const std::string asStream(1, '\x03');
  seed(target, "conversation", asStream + answers + frame(kFinished, packBytes(errors)));
  const std::string catalog = frame(kCatalogAsset, std::string(40, 'c'));
  seed(target, "cut", asStream + catalog.substr(0, catalog.size() - 9));
  const u32 oversized[2] = {kProgressing, kccMaxFrameLength + 1};
  seed(target, "oversized",
       asStream + std::string(reinterpret_cast<const char*>(oversized), sizeof oversized) + "tail");
}

// B-trees as the store writes them into a logical file of a temporary
// engine file, behind the fuzzer's byte that picks the reference form:
// a few entries in one leaf, and enough long keys to split it.
void btreeSeeds() {
  CPhysicalFile* file = new CPhysicalFile(kEngineFileTemporary, defaultPhysicalFileEnvironment());
  require(file->createTemp() && file->writeLock(), "temporary file");
  const struct {
    const char* name;
    int nodeNumbers;
    unsigned entries;
  } trees[] = {{"one-leaf-node-numbers", 1, 12}, {"one-leaf-byte-offsets", 0, 12}, {"split-leaves", 1, 90}};
  for (const auto& made : trees) {
    int lf = 0;
    CInterfacePtr<ILogicalFile> logical;
    require(file->create(&lf, &logical), "logical file");
    dbtBTree5Rec tree = {logical, nullptr, 0, 0, 0, 0, 0};
    require(dbtInitialWrite(&tree, made.nodeNumbers), "tree");
    for (unsigned i = 0; i < made.entries; ++i) {
      // Keys of changing length, some alike, so that nodes fill unevenly.
      const std::string key = "key " + std::to_string(i * 7919 % 1000) + std::string(i % 60, char('a' + i % 26));
      int existed = 0, position = 0;
      require(dbtAddBTreeEntry(&tree, reinterpret_cast<const unsigned char*>(key.data()), unsigned(key.size()), int(i),
                               &existed, &position),
              "entry");
    }
    unsigned pages = 0;
    require(!comFailed(logical->getSize(&pages)) && pages > 0, "tree size");
    std::string bytes(size_t(pages) * CPhysicalFile::kPageSize, '\0');
    require(!comFailed(logical->readBytes(reinterpret_cast<unsigned char*>(bytes.data()), 0, int(bytes.size()))),
            "tree bytes");
    // The fuzzer pads the file to whole pages again.
    bytes.resize(bytes.find_last_not_of('\0') + 1);
    seed("btree_fuzzer", made.name, std::string(1, char(made.nodeNumbers)) + bytes);
    logical = nullptr;
    require(file->remove(lf), "tree removed");
  }
  file->writeUnlock(1, __FILE__, __LINE__);
  file->close(0);
  file->ExternalRelease();
}

// A committed transaction of the journal in the whole-page form of older
// builds, as the fuzzer takes it: its redo file's header and page numbers,
// with the page contents left out (the fuzzer puts the catalog's own pages
// there). IDs go from 1 on; `size` 0 sets none.
std::string committedTransaction(unsigned long long id, unsigned size, const std::vector<unsigned>& pages) {
  std::string compact(CPagedFileTransaction::kHeaderLength + 4 * pages.size(), '\0');
  unsigned char* const bytes = reinterpret_cast<unsigned char*>(compact.data());
  ummWriteBE64(bytes, id);
  ummWriteBE32(bytes + 8, size ? 1 : 0);
  ummWriteBE32(bytes + 12, size);
  ummWriteBE32(bytes + 16, unsigned(pages.size()));
  for (size_t i = 0; i < pages.size(); ++i)
    ummWriteBE32(bytes + CPagedFileTransaction::kHeaderLength + 4 * i, pages[i]);
  return compact;
}

// A committed transaction in the sealed ranges form, made by the journal's
// own writer: a few bytes changed in each of `pages` of a zeroed catalog.
std::string committedRanges(unsigned long long id, const std::vector<unsigned>& pages) {
  const fs::path base = fuzzTempFolder() / ("seed_redo." + std::to_string(getpid()));
  std::ofstream(base, std::ios::binary) << std::string(CPhysicalFile::kPageSize, '\0');
  CInterfacePtr<IFileRef> reference;
  const CXString text(base.c_str());
  require(!comFailed(createFileRefInstance(&reference)) && !comFailed(reference->setNativePath(&text)), "file ref");
  std::string redo;
  {
    CPagedFileTransaction t;
    const std::string before(CPhysicalFile::kPageSize, '\0');
    std::string after = before;
    after.replace(100, 5, "seeds");
    int created = 0;
    require(t.initialize(reference, 0, CPhysicalFile::kPageSize, &created), "redo file");
    t.setTransactionID((long long)id);
    for (const unsigned page : pages) require(t.writePage(page, after.data(), before.data()), "record");
    require(t.flush(), "commit");
    redo = readFile(fs::path(base.string() + ".0.redo"));
    // Committed, the file stays: it goes with the base file.
  }
  fs::remove(base.string() + ".0.redo");
  fs::remove(base);
  return redo;
}

// One redo file of the fuzzer's input: its number with bit 7 set when the
// entries are to be expanded, the length, the bytes.
std::string redoInput(int n, bool expand, const std::string& bytes) {
  return std::string{char(n | (expand ? 0x80 : 0)), char(bytes.size() >> 8), char(bytes.size())} + bytes;
}

// Journals beside the fuzzer's catalog of 9 pages (a header page and two
// logical files of two pages): sound ones and the damaged kinds the check
// refuses, each one step from the others.
void redoJournalSeeds() {
  const char* const target = "redo_journal_fuzzer";
  const std::string headerAreaOnly = committedTransaction(1, 1, {});
  seed(target, "resize-to-the-header-area", redoInput(0, false, headerAreaOnly));
  seed(target, "record-page", redoInput(1, true, committedTransaction(1, 0, {0})));
  seed(target, "record-page-and-its-size", redoInput(2, true, committedTransaction(1, 9, {0, 3})));
  seed(target, "data-pages", redoInput(3, true, committedTransaction(1, 0, {1, 2, 4})));
  seed(target, "changed-ranges", redoInput(3, false, committedRanges(1, {1, 2, 4})));
  seed(target, "changed-ranges-after-whole-pages",
       redoInput(0, true, committedTransaction(1, 0, {1, 2})) + redoInput(1, false, committedRanges(2, {2, 4})));
  seed(target, "grow-without-the-record", redoInput(4, true, committedTransaction(1, 11, {9, 10})));
  seed(target, "shrink-below-the-record", redoInput(0, true, committedTransaction(1, 7, {7, 8})));
  // A page twice: the whole-page form never holds one so.
  const std::string twice = committedTransaction(1, 0, {0, 0});
  seed(target, "record-page-twice", redoInput(1, true, twice));
  // Transactions in ID order up to a gap.
  seed(target, "three-transactions-and-a-gap",
       redoInput(0, true, committedTransaction(4, 0, {2})) + redoInput(2, true, committedTransaction(5, 9, {0, 5})) +
           redoInput(3, true, committedTransaction(6, 0, {6})) + redoInput(4, true, committedTransaction(8, 1, {})));
  // One ID twice, the one the record holds and one cutting the catalog to
  // its header area: the journal never numbers so.
  seed(target, "one-id-twice",
       redoInput(0, true, committedTransaction(4, 9, {0})) + redoInput(3, true, committedTransaction(4, 1, {})));
  // A page appended without a size: the catalog grows past its record.
  seed(target, "append-without-the-record", redoInput(2, true, committedTransaction(1, 0, {9})));
  // Sealed commits: one after a whole-page one, and the newest one cut
  // short by a crash (a byte of its records left as it was).
  seed(target, "sealed-after-whole-pages",
       redoInput(0, true, committedTransaction(1, 0, {1, 2})) + redoInput(1, false, committedRanges(2, {2, 4})));
  std::string cut = committedRanges(2, {2, 4});
  cut[cut.size() - 2] = char(cut[cut.size() - 2] ^ 0x5A);
  seed(target, "sealed-commit-cut-short",
       redoInput(0, true, committedTransaction(1, 0, {1, 2})) + redoInput(1, false, cut));
  // Inputs runs found, as they were found.
  // ID 4 in redo files 3 (setting size 0) and 0 (the record's size),
  // beside ID 131078 and a file too short for its entries.
  static const char oneIDTwice[] =
      "\x80\x00\x18\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00"
      "\x00\x00\x02\x82\x00\x1C\x00\x00\x00\x00\x00\x00\x00\x04\xF6\x00\x00\x01\x00\x00\x00\x09\x00\x00"
      "\x00\x02\x00\x00\x00\x00\xE4\x20\x00\x05\x83\x00\x18\x00\x00\x00\x00\x00\x02\x00\x06\x00\x00\x00"
      "\x00\x40\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x06\x84\x00\x14\x00\x00\x00\x00\x00\x00\x00\x08"
      "\x00\x00\x00\x01\x00\x00\x00\x11\x00\x00\x00\x02";
  seed(target, "found-one-id-twice", std::string(oneIDTwice, sizeof oneIDTwice - 1));
  // Redo file 4 appends page 9 without a size; redo file 0 is too short
  // for its entries.
  static const char appendedPage[] =
      "\x81\x00\x21\x00\x00\x00\x83\x00\x14\x00\x26\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00\x01\x00"
      "\x00\x00\x09\x00\x00\x00\x01\x00\x00\x18\x80\x00\x00\x2B\x00\x09\x00\x00\x18\x00\x00\x00\x00\x00"
      "\x00\x04\x00\x00\x00\x00\x01\x00\x00\x00\x09\x00\x00\x00\x01\x00\x00\x00\x00\x83\x00\x14\x00\x26"
      "\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00\x01\x00\x00\x00\x09\x00\x00\x00\x01\x00\x00\x00\x00"
      "\x83\x00\x14\x00\x25\x00\x01";
  seed(target, "found-appended-page", std::string(appendedPage, sizeof appendedPage - 1));
}

}  // namespace

// Format definitions of the configurable filter, in host and in big-endian
// order, and user-record files, all read by configurable_filter_fuzzer.
void configurableFilterSeeds() {
  const char* const target = "configurable_filter_fuzzer";
  const auto definition = [](bool withThumbnail) {
    unsigned char** pack = nullptr;
    require(upkNewRec(&pack), "definition pack");
    upkRecPutCXString(pack, "name"_4cc, CXString("Layouts"));
    upkRecPutCXString(pack, "extn"_4cc, CXString("lay"));
    upkRecPutCXString(pack, "type"_4cc, CXString("LAY "));
    upkRecPutCXString(pack, "FFID"_4cc, CXString("application/x-layout"));
    if (withThumbnail) upkRecPutPtr(pack, "thmb"_4cc, "Byte"_4cc, "\x89PNG\r\n\x1a\n", 8);
    upkRecPutBool(pack, "eapp"_4cc, 1);
    for (u32 key : {"cmdW"_4cc, "cmdM"_4cc, "cmdL"_4cc, "cmdS"_4cc}) {
      upkRecPutCXString(pack, key, CXString("conv \"$INPUT\" $PREVIEW.jpg"));
    }
    upkRecPutBool(pack, "lckL"_4cc, 1);
    return pack;
  };
  unsigned char** plain = definition(false);
  seed(target, "definition", bytesOf(plain));
  require(upkSwap(plain, 0), "definition in big-endian order");
  seed(target, "definition-big-endian", bytesOf(plain));
  upkDispose(plain);
  unsigned char** pictured = definition(true);
  seed(target, "definition-thumbnail", bytesOf(pictured));
  upkDispose(pictured);
  using namespace rsrc_builder;
  seed(target, "fork-notes-categories",
       forkBytes({{"TEXT", 128, "", "Caf\x8e notes"},
                  {"STR#", 128, "", std::string("\0\3\5Alpha\0\4Caf\216", 14)},
                  {"STR ", -16396, "", "\x06Writer"},
                  {"STR ", 1, "", "\x05Other"},
                  {"PICT", 128, "", std::string(16, '\0')}}));
  seed(target, "fork-short-string-list", forkBytes({{"STR#", 128, "", std::string("\0\2\11Gam", 6)}}));
  seed(target, "user-record",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VelmoraUserRecord><LoginName>jdoe</LoginName>"
       "<FirstName>Jane</FirstName><E-MailAddress>a@b</E-MailAddress><E-MailAddress>c@d</E-MailAddress>"
       "<Group>staff</Group><Description>x <![CDATA[y]]> &amp; z</Description></VelmoraUserRecord>");
}

// Compound files of the library's tests' writer: nested storages, mini
// and main streams and an empty one, with 512- and 4096-byte sectors.
void compoundFileSeeds() {
  const auto pattern = [](size_t size, char seed) {
    std::string bytes(size, seed);
    for (size_t i = 0; i < size; ++i) bytes[i] = char(bytes[i] + i * 131);
    return bytes;
  };
  const std::vector<CompoundNode> tree = {
      compoundStream(u"Small", pattern(100, 1)), compoundStream(u"Large", pattern(5000, 2)),
      compoundStorage(u"Folder", {compoundStream(u"Inner", pattern(300, 3)),
                                  compoundStorage(u"Deeper", {compoundStream(u"\x05SummaryInformation", "")})})};
  seed("compound_file_fuzzer", "tree-512", CompoundFileBuilder().build(tree));
  seed("compound_file_fuzzer", "tree-4096", CompoundFileBuilder(12, 4096).build({tree[0], tree[2]}));
  seed("compound_file_fuzzer", "empty-root", CompoundFileBuilder().build({}));
}

// Compound files of the compound-document filter's tests, after the byte
// that names the row (high bit: a PowerPoint store's asset): a Word
// document with every summary, document-summary and user-defined kind and
// a bitmap thumbnail, a file of no known class with a PICT thumbnail, one
// with no class at all, and a presentation of a PowerPoint store.
void compoundDocumentFilterSeeds() {
  namespace ps = propertyset;
  using namespace std::string_literals;
  const auto withClass = [](std::vector<CompoundNode> streams, const _GUID& clsid) {
    CompoundFileBuilder builder;
    std::string file = builder.build(streams);
    std::memcpy(&file[builder.entryOffset(0) + 80], &clsid, sizeof clsid);
    return file;
  };
  const auto summary = [](std::vector<std::pair<u32, std::string>> properties) {
    properties.insert(properties.begin(), {1, ps::codePage(1252)});
    return compoundStream(u"\x0005SummaryInformation", ps::stream({{SST_FMTID_SummaryInformation, properties}}));
  };
  bitmap_test::tBitmapLayout bitmap;
  bitmap.width = 2;
  bitmap.height = 2;
  bitmap.bare = true;
  bitmap.pixels = std::string(16, '\x40');
  const CompoundNode documentSummary = compoundStream(
      u"\x0005DocumentSummaryInformation",
      ps::stream({{SST_FMTID_DocSummaryInformation,
                   {{1, ps::codePage(1252)},
                    {2, ps::string8("north, south\0"s)},
                    {12, ps::variants({ps::string8("Title\0"s), ps::typed(3, ps::le32(1))})},
                    {13, ps::strings({"Report\0"s})},
                    {15, ps::string8("Northwind\0"s)},
                    {16, ps::typed(11, ps::le16(0xFFFF) + ps::le16(0))}}},
                  {SST_FMTID_UserDefinedProperties,
                   {{0, ps::dictionary({{2, "Project\0"s}, {3, "Checked\0"s}, {4, "Due\0"s}, {5, "Note\0"s}})},
                    {1, ps::codePage(1252)},
                    {2, ps::string8("Apollo\0"s)},
                    {3, ps::typed(11, ps::le16(0) + ps::le16(0))},
                    {4, ps::typed(64, ps::le64(128790414900000000ull))},
                    {5, ps::blob("H\0i\0"s)}}}}));
  const _GUID word = {0x00020906, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  const _GUID powerPoint = {0x64818D10, 0x4F9B, 0x11CF, {0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8}};
  const _GUID unknown = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  seed("compound_document_filter_fuzzer", "word",
       "\x12" + withClass({summary({{2, ps::string8("Caf\xE9\0"s)},
                                    {5, ps::string8("a, b,,c\0"s)},
                                    {10, ps::typed(64, ps::le64(1800000000ull))},
                                    {12, ps::typed(64, ps::le64(128790414900000000ull))},
                                    {14, ps::typed(3, ps::le32(3))},
                                    {17, ps::clipboard(0xFFFFFFFF, ps::le32(8) + bitmap_test::bitmapFile(bitmap))},
                                    {19, ps::typed(3, ps::le32(2))}}),
                           documentSummary},
                          word));
  seed("compound_document_filter_fuzzer", "unknown-class",
       "\x13" + withClass({summary({{17, ps::clipboard(0xFFFFFFFE, "PICT" + std::string(8, 'p'))}})}, unknown));
  seed("compound_document_filter_fuzzer", "no-class", "\x12" + withClass({summary({})}, _GUID{}));
  seed("compound_document_filter_fuzzer", "powerpoint-store",
       std::string(1, char(0x80 | 25)) + withClass({summary({{2, ps::unicode(u"Slides")}})}, powerPoint));
}

// What ImageMagick writes for `options` (output last), or "" when it fails.
std::string convertOutput(const std::string& options, const char* extension) {
  const fs::path out = fs::temp_directory_path() / (std::string("seed_corpora_convert.") + extension);
  const std::string command = std::string(SEED_CORPORA_CONVERT_PROGRAM) + " " + options + " " + out.string();
  const std::string bytes = std::system(command.c_str()) == 0 ? readFile(out) : std::string();
  fs::remove(out);
  return bytes;
}

// The first image's LZW data of a GIF, as gif_lzw_fuzzer reads it: the
// initial code size less one, a byte for the cuts, then the sub-blocks'
// bytes; "" when the file has no image.
std::string firstImageCodes(const std::string& gif) {
  CByteReader reader(gif.data(), gif.size());
  reader.skip(10);
  const u8 screenFlags = reader.readU8();
  reader.skip(2);
  if (screenFlags & 0x80) reader.skip(3u << ((screenFlags & 7) + 1));
  while (reader.ok() && !reader.atEnd()) {
    const u8 introducer = reader.readU8();
    if (introducer == 0x21) {  // an extension: its label, then sub-blocks
      reader.skip(1);
      for (u8 count = reader.readU8(); count != 0 && reader.ok(); count = reader.readU8()) reader.skip(count);
      continue;
    }
    if (introducer != 0x2C) return "";
    reader.skip(8);
    const u8 imageFlags = reader.readU8();
    if (imageFlags & 0x80) reader.skip(3u << ((imageFlags & 7) + 1));
    const u8 codeSize = reader.readU8();
    std::string codes = {char(codeSize - 1), '\x5A'};
    for (u8 count = reader.readU8(); count != 0 && reader.ok(); count = reader.readU8()) {
      const u8* block = reader.readBytes(count);
      if (block) codes.append(reinterpret_cast<const char*>(block), count);
    }
    return reader.ok() ? codes : "";
  }
  return "";
}

// GIF files as ImageMagick writes them (the GIF tests check the reader
// against giflib's and gifsicle's files): a still picture, an interlaced
// one, one with transparency and an animation; the LZW target gets their
// first images' code streams.
void gifSeeds() {
  const struct {
    const char* name;
    const char* options;
  } files[] = {
      {"gradient", "-size 9x7 gradient:red-blue"},
      {"interlaced", "-size 12x10 gradient:yellow-navy -colors 16 -interlace GIF"},
      {"transparent", "-size 6x5 xc:none -fill green -draw 'rectangle 1,1 3,3'"},
      {"animation", "-delay 10 -size 8x6 xc:red -size 8x6 xc:blue -loop 0"},
      {"two-colours", "-size 16x3 pattern:checkerboard -colors 2"},
  };
  for (const auto& file : files) {
    const std::string gif = convertOutput(file.options, "gif");
    require(!gif.empty(), file.name);
    seed("gif_reader_fuzzer", file.name, gif);
    const std::string codes = firstImageCodes(gif);
    require(!codes.empty(), "GIF image data");
    seed("gif_lzw_fuzzer", file.name, codes);
  }
}

// The first slice of a one-picture stream FFmpeg writes for `options`
// from a 48 x 32 test picture (3 x 2 macroblocks, the macroblock fuzzer's
// picture): its bytes behind the slice start code up to the next start
// code; "" when ffmpeg fails.
std::string ffmpegFirstSlice(const std::string& options) {
  const fs::path out = fs::temp_directory_path() / "seed_corpora_ffmpeg.mpg";
  const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=48x32:rate=25 -frames:v 1 " +
                              options + " " + out.string();
  const std::string stream = std::system(command.c_str()) == 0 ? readFile(out) : std::string();
  fs::remove(out);
  const size_t slice = stream.find(std::string("\x00\x00\x01\x01", 4));
  if (slice == std::string::npos) return "";
  const size_t end = stream.find(std::string("\x00\x00\x01", 3), slice + 4);
  return stream.substr(slice + 4, end == std::string::npos ? std::string::npos : end - slice - 4);
}

// Slices of MPEG-1 and MPEG-2 intra pictures behind the macroblock
// fuzzer's two configuration bytes (version, chroma format, tables and
// precision; DCT kind and picture type), as the streams' headers give
// them; the 4:2:2 slice also read as 4:4:4.
void mpegMacroblockSeeds() {
  const struct {
    const char* name;
    const char* options;
    char first, second;
  } slices[] = {
      {"mpeg1", "-f mpeg1video -qscale:v 2", 0x00, 0x01},
      {"mpeg2", "-f mpeg2video -qscale:v 2", 0x01, 0x01},
      {"mpeg2-422", "-f mpeg2video -pix_fmt yuv422p -qscale:v 2", 0x03, 0x01},
      {"mpeg2-422-as-444", "-f mpeg2video -pix_fmt yuv422p -qscale:v 2", 0x05, 0x01},
      {"mpeg2-tables", "-f mpeg2video -qscale:v 2 -qmax 28 -intra_vlc 1 -non_linear_quant 1 -alternate_scan 1 -dc 10",
       char(0xB9), 0x00},
      {"mpeg2-interlaced", "-f mpeg2video -qscale:v 2 -flags +ilme+ildct -top 1", 0x01, 0x00},
  };
  for (const auto& slice : slices) {
    const std::string bytes = ffmpegFirstSlice(slice.options);
    require(!bytes.empty(), slice.name);
    seed("mpeg_macroblock_fuzzer", slice.name, std::string{slice.first, slice.second} + bytes);
  }
}

// The first 64 KiB of elementary streams of the kinds the MPEG sequence
// tests read, at 176 x 144 with an intra picture each second.
void mpegElementarySeeds() {
  const struct {
    const char* name;
    const char* options;
  } streams[] = {
      {"mpeg1", "-f mpeg1video -b:v 1M"},
      {"mpeg1-variable", "-f mpeg1video -q:v 4"},
      {"mpeg2", "-f mpeg2video -b:v 1M"},
      {"mpeg2-422", "-f mpeg2video -pix_fmt yuv422p -b:v 1M"},
      {"mpeg2-interlaced", "-f mpeg2video -flags +ilme+ildct -b:v 1M"},
      {"mpeg2-matrices", "-f mpeg2video -qscale:v 3 -intra_matrix 8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,"
                         "26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,"
                         "57,58,59,60,61,62,63,64,65,66,67,68,69,70,71"},
  };
  const fs::path out = fs::temp_directory_path() / "seed_corpora_ffmpeg.mpg";
  for (const auto& s : streams) {
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=25 -t 8 "
                                "-g 25 -bf 2 " + std::string(s.options) + " " + out.string();
    const std::string stream = std::system(command.c_str()) == 0 ? readFile(out) : std::string();
    fs::remove(out);
    require(!stream.empty(), s.name);
    seed("mpeg_es_fuzzer", s.name, stream.substr(0, 64 * 1024));
  }
}

// The first pictures of the H.263 tests' kinds of stream: Sorenson key
// frames (the first video tag's data behind its codec byte, out of the FLV
// file FFmpeg writes) and raw H.263 and H.263+ streams' first picture (up
// to the second picture start code).
void h263Seeds() {
  const struct {
    const char* name;
    const char* size;
    const char* options;
    bool flv;
  } streams[] = {
      {"sorenson-qcif", "176x144", "-c:v flv1 -q:v 3 -f flv", true},
      {"sorenson-400x300", "400x300", "-c:v flv1 -q:v 3 -f flv", true},
      {"h263-qcif", "176x144", "-c:v h263 -q:v 3 -f h263", false},
      {"h263-gob-headers", "176x144", "-c:v h263 -q:v 3 -ps 200 -f h263", false},
      {"h263p-400x300", "400x300", "-c:v h263p -q:v 3 -f h263", false},
      {"h263p-slices-umv", "176x144", "-c:v h263p -q:v 3 -umv 1 -structured_slices 1 -ps 200 -f h263", false},
  };
  const fs::path out = fs::temp_directory_path() / "seed_corpora_ffmpeg.h263";
  for (const auto& s : streams) {
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + std::string(s.size) +
                                ":rate=30000/1001 -frames:v 2 " + s.options + " " + out.string();
    const std::string stream = std::system(command.c_str()) == 0 ? readFile(out) : std::string();
    fs::remove(out);
    require(!stream.empty(), s.name);
    std::string picture;
    if (s.flv) {
      // FLV header, then tags of 11 header bytes, the data and a 4-byte
      // size; a video tag's data start with the frame-type and codec byte.
      for (size_t p = 13; p + 11 < stream.size();) {
        const size_t length = size_t(u8(stream[p + 1])) << 16 | size_t(u8(stream[p + 2])) << 8 | u8(stream[p + 3]);
        if (stream[p] == 9 && length > 1 && p + 11 + length <= stream.size()) {
          picture = stream.substr(p + 12, length - 1);
          break;
        }
        p += 11 + length + 4;
      }
    } else {
      const size_t next = stream.find(std::string("\x00\x00\x80", 3), 3);
      picture = stream.substr(0, next);
    }
    require(!picture.empty(), s.name);
    seed("h263_fuzzer", s.name, picture);
  }
}

std::string bigEndian(u32 value, int bytes) {
  std::string out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += char(value >> shift);
  return out;
}

// Pictures of the imaging and comparison targets, in the layouts their
// fuzzers read: depth, sizes and settings, then a gradient's bytes.
void pictureSeeds() {
  const std::string profile = icc_builder::profile(4, {{"desc", icc_builder::descTag("Seed RGB", u"")}});
  std::string pixels;
  for (int i = 0; i < 8 * 6 * 4; ++i) pixels += char(i * 5);
  // imaging_pixmap_fuzzer: depth choice (5: 24 bits, 8: 48), width,
  // height, colour space, operation, the profile's length and bytes.
  for (unsigned operation = 0; operation < 6; ++operation) {
    const bool profiled = operation % 2 == 0;
    seed("imaging_pixmap_fuzzer", "rgb-operation-" + std::to_string(operation),
         std::string(1, '\5') + bigEndian(8, 2) + bigEndian(6, 2) + "\1" + char(operation) +
             bigEndian(profiled ? u32(profile.size()) : 0, 2) + (profiled ? profile : "") + pixels);
  }
  seed("imaging_pixmap_fuzzer", "grey-8",
       std::string(1, '\3') + bigEndian(8, 2) + bigEndian(6, 2) + "\2\2" + bigEndian(0, 2) + pixels.substr(0, 48));
  // pixmap_compare_fuzzer: both depths (3: 24 bits, 1: 8), both sizes
  // (width in 3 + 1 bytes, height in 2), the no-difference colour, the
  // tolerance, the flags, the result's depth and a rectangle.
  const std::string size = bigEndian(8, 3) + std::string(1, '\0') + bigEndian(6, 2);
  const std::string rect = bigEndian(1, 4) + bigEndian(1, 4) + bigEndian(5, 4) + bigEndian(4, 4);
  for (u8 flags = 0; flags < 8; flags += 3) {
    seed("pixmap_compare_fuzzer", "rgb-flags-" + std::to_string(flags),
         std::string("\3\3") + size + size + bigEndian(0xFFFFFF, 3) + bigEndian(4, 2) + char(flags) + '\0' + rect +
             pixels + pixels);
  }
  seed("pixmap_compare_fuzzer", "grey-against-rgb",
       std::string("\1\3") + size + size + bigEndian(0, 3) + bigEndian(0, 2) + '\1' + '\0' + rect + pixels + pixels);
}

// MacBinary containers of the store's tests' builder: with and without
// resource fork, with the signature of MacBinary III, and a long name.
void macBinarySeeds() {
  tTestContainer plain;
  seed("macbinary_fuzzer", "plain", containerBytes(plain));
  tTestContainer dataOnly;
  dataOnly.rsrc.clear();
  seed("macbinary_fuzzer", "data-only", containerBytes(dataOnly));
  tTestContainer signed3;
  signed3.signature = true;
  signed3.data = std::string(300, 'd');
  seed("macbinary_fuzzer", "macbinary-iii", containerBytes(signed3));
  tTestContainer longName;
  longName.name = std::string(63, 'n');
  longName.padResource = false;
  seed("macbinary_fuzzer", "long-name", containerBytes(longName));
}

// Transport inputs in the encodings of their fuzzers: connection requests
// (flags, version, class, then the user's login, argument, password and
// command), discovery datagrams (a choice, then the kind, find ID, class,
// protocol, port, flags and name), HTTP request heads after "GET ", and
// peer messages (kind, item count, then key, type and bytes per item).
void transportSeeds() {
  const auto text = [](const std::string& bytes) { return char(bytes.size()) + bytes; };
  const std::string version = bigEndian(0x00080500, 4);
  const std::string ann = text("ann") + text("") + text("secret") + '\0';
  seed("connect_request_fuzzer", "login", "\x75" + version + '\0' + ann);
  seed("connect_request_fuzzer", "wrong-password",
       "\x75" + version + '\0' + text("ann") + text("") + text("guess") + '\0');
  seed("connect_request_fuzzer", "without-user", "\x35" + version + '\0');
  seed("connect_request_fuzzer", "arbitrary-user", "\xF5" + version + '\0' + ann);
  seed("connect_request_fuzzer", "two-logins", "\x75" + version + '\0' + ann + "\x77" + version + '\1' + ann);

  const std::string port = bigEndian(9300, 2);
  seed("discovery_datagram_fuzzer", "request",
       std::string(1, '\1') + '\0' + '\1' + '\0' + '\0' + port + '\0' + text(""));
  seed("discovery_datagram_fuzzer", "answer",
       std::string(1, '\0') + '\1' + '\1' + '\0' + '\0' + port + '\3' + text("Catalog server"));
  seed("discovery_datagram_fuzzer", "raw", std::string(1, '\2') + text(bigEndian(8, 4) + "Xyzw1234"));

  seed("http_request_fuzzer", "ping", "/ping HTTP/1.1\r\nHost: localhost\r\n\r\n");
  seed("http_request_fuzzer", "hail", "/hail HTTP/1.0\r\n\r\n");
  seed("http_request_fuzzer", "not-found", "/index.html HTTP/1.1\r\nUser-Agent: seed\r\n\r\n");

  // Keys by their place in the fuzzer's table: 1 serial, 3 target,
  // 4 message code, 5 data, 7 wants data; types 0 number, 1 flag, 4 pack.
  const auto number = [](u8 key, u32 value) { return std::string{char(key), '\0'} + bigEndian(value, 4); };
  const std::string message = std::string(1, '\0') + '\5' + number(1, 1) + number(3, 0) + number(4, 7) +
                              std::string{'\5', '\4'} + std::string{'\7', '\1', '\1'};
  seed("remote_request_fuzzer", "object-message", message);
  seed("remote_request_fuzzer", "reply", std::string(1, '\1') + '\2' + number(1, 1) + std::string{'\5', '\4'});
  seed("remote_request_fuzzer", "free-target-and-quit",
       message + std::string(1, '\3') + '\1' + number(3, 1) + std::string(1, '\4') + '\0');
}

// Small catalogs of the older single-file formats in both byte orders, laid
// out by the old catalog tests' writer.
void oldCatalogSeeds() {
  for (const u16 version : {u16(12), u16(11)}) {
    const std::string target = "old_catalog_" + std::to_string(version) + "_fuzzer";
    for (const bool bigEndian : {false, true}) {
      const std::vector<u8> bytes = oldpacks::sampleCatalog(version, bigEndian);
      seed(target.c_str(), bigEndian ? "big-endian" : "little-endian", std::string(bytes.begin(), bytes.end()));
    }
  }
}

// InDesign documents of the InDesign reader, filter and page store tests'
// builder: the information pack hex-encoded in the XMP packet, in either
// byte order, with pages in and out of their positions, and a packet
// without a pack.
void inddDocumentSeeds() {
  using indd_builder::CPackHandle;
  using indd_builder::documentWithPack;
  const auto pageOf = [](CPackHandle* page, int index, const char* text) {
    page->putLong(kInddPageNumberKey, index).putLong(kInddWidthKey, 612).putLong(kInddHeightKey, 792);
    page->putText(kInddTextKey, text).putBytes(kInddPreviewJPEGKey, encodedImage(8, 8, 24));
  };
  CPackHandle pack, pages(true), first, second, links(true), fonts(true);
  pageOf(&first, 0, "First page");
  pageOf(&second, 1, "Second page");
  links.appendText("/Volumes/Art/one.tif").appendText("/Volumes/Art/two.psd");
  first.putPack(kInddPathLinksKey, links);
  pages.append(first).append(second);
  fonts.appendText("Minion Pro");
  pack.putPack(kInddPageListKey, pages).putPack("FONT"_4cc, fonts).putLong("MajV"_4cc, 5).putLong("MinV"_4cc, 2);
  pack.putBytes(kInddDocumentJPEGKey, encodedImage(16, 8, 24));
  seed("indd_document_fuzzer", "two-pages", documentWithPack(pack));
  seed("indd_document_fuzzer", "two-pages-big-endian", documentWithPack(pack, true));
  CPackHandle shuffled, reversed(true);
  reversed.append(second).append(first);
  shuffled.putPack(kInddPageListKey, reversed);
  seed("indd_document_fuzzer", "pages-out-of-position", documentWithPack(shuffled));
  seed("indd_document_fuzzer", "packet-without-pack",
       indd_builder::document({indd_builder::object(1, 0x100, std::string(24, 'x')),
                               indd_builder::object(2, 0x201, indd_builder::xmpStream(indd_builder::xmpPacket("<rdf:RDF/>")))}));
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: seed_corpora <source folder> <output folder>\n");
    return 2;
  }
  g_output = argv[2];
  uerSetMode(kuerModeSilent);
  packSeeds();
  oldCatalogSeeds();
  configurableFilterSeeds();
  compoundFileSeeds();
  compoundDocumentFilterSeeds();
  gifSeeds();
  mpegMacroblockSeeds();
  mpegElementarySeeds();
  h263Seeds();
  pictureSeeds();
  macBinarySeeds();
  transportSeeds();
  categoryTreeSeeds();
  registrySeeds();
  imageSeeds();
  bitmapSeeds();
  iccProfileSeeds();
  propertySetSeeds();
  biffRecordsSeeds();
  excelReaderSeeds();
  visioReaderSeeds();
  zeissReaderSeeds();
  thumbsDBSeeds();
  wordReaderSeeds();
  powerpointReaderSeeds();
  outlookMessageSeeds();
  attachmentReferenceSeeds();
  slideReferenceSeeds();
  slidePictureReferenceSeeds();
  odfPictureReferenceSeeds();
  ooxmlReferenceSeeds();
  revitPreviewSeeds();
  photoshopResourcesSeeds();
  psdPixmapSeeds();
  resourceForkSeeds();
  epsHeaderSeeds();
  aiThumbnailSeeds();
  pictSeeds();
  tiffFilterSeeds();
  dcsHeaderSeeds();
  plainTextSeeds();
  inddDocumentSeeds();
  fontSeeds();
  exifSeeds();
  macCompanionSeeds();
  jpegReaderSeeds();
  jpegFilterSeeds();
  pngSeeds();
  textSeeds();
  powerpointParametersSeeds();
  pdfValuesSeeds();
  xmlSeeds(argv[1]);
  startComponents();
  shotReferenceSeeds();
  catalogSeeds();
  assetXRefSeeds();
  assetReferenceSeeds();
  remoteConversionSeeds();
  fileRefSeeds();
  collectionSpecSeeds();
  catalogReferenceSeeds();
  sitesCommunitySeeds();
  thumbnailSeeds();
  fieldValueSeeds();
  queryTextSeeds();
  quickSearchSeeds();
  formulaSeeds();
  zipSeeds();
  baseAssetReferenceSeeds();
  pdfPageReferenceSeeds();
  pdfImageReferenceSeeds();
  ooxmlPackageSeeds();
  odfPackageSeeds();
  iworkPackageSeeds();
  ooxmlPartSeeds();
  ooxmlWorkerSeeds();
  ooxmlPresentationSeeds();
  presentationProcessorParametersSeeds();
  optionPathSeeds();
  packageSeeds();
  catalogerFrameSeeds();
  btreeSeeds();
  redoJournalSeeds();
  superCollectionRequestSeeds();
  superCollectionPushSeeds();
  return 0;
}
