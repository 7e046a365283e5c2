// The TIFF filter's write-back into files on disk and into data streams:
// the record's text fields, and the IPTC record and XMP packet that the
// sub-filter doubles answer with, land in the first directory, where
// exiftool reads them back; every other entry (as tiffdump lists them) and
// the pixel data stay byte for byte; a file on disk is replaced by a new
// one written beside it, never changed in place.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ExifFilterTestSupport.h"
#include "FieldIdentifiers.h"
#include "ITIFFFilter.h"
#include "RasterFilterOptions.h"
#include "SubFilterClassIDs.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "TiffTestSupport.h"

namespace {

const std::string kAnpaHeader("\x1C\x01\x3C\x00", 4);
// A record version and a caption.
const std::string kIPTC("\x1C\x02\x00\x00\x02\x00\x04" "\x1C\x02\x78\x00\x0B" "Hello there", 23);
const std::string kXMP =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Written</rdf:li></rdf:Alt></dc:title>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
constexpr time_t kOldDate = 1000000000;

// tiffdump's entries of every directory, by directory and decimal tag
// number; the directories' own offsets left out.
std::map<std::string, std::string> entriesOf(const std::string& path) {
  std::map<std::string, std::string> entries;
  std::istringstream lines(outputOf(std::string(TIFFDUMP_PROGRAM) + " '" + path + "'"));
  // A known tag is named with its number after it, another by its number
  // with its hexadecimal form after it.
  const std::regex entry("^(\\w+) \\((\\w+)\\) ");
  int directory = -1;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (line.rfind("Directory ", 0) == 0) {
      ++directory;
    } else if (directory >= 0 && std::regex_search(line, match, entry)) {
      const bool numbered = std::isdigit(u8(match[1].str()[0]));
      entries[std::to_string(directory) + ":" + (numbered ? match[1].str() : match[2].str())] = line;
    }
  }
  return entries;
}

// The raw bytes of every strip of every directory, as stored.
std::vector<std::string> rawStrips(const std::string& path) {
  std::vector<std::string> strips;
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return strips;
  do {
    for (u32 strip = 0; strip < TIFFNumberOfStrips(tiff); ++strip) {
      std::string bytes(size_t(TIFFRawStripSize(tiff, strip)), '\0');
      TIFFReadRawStrip(tiff, strip, bytes.data(), tmsize_t(bytes.size()));
      strips.push_back(bytes);
    }
  } while (TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return strips;
}

ino_t inodeOf(const std::string& path) {
  struct stat status = {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class TiffWriteBack : public TiffFilterPlugIn {
 protected:
  void SetUp() override {
    TiffFilterPlugIn::SetUp();
    host.iptc().replacement = kAnpaHeader + kIPTC;
    host.xmp().replacement = kXMP;
  }

  // An information with the texts the write-back puts into the tags.
  CRecordingAssetInformation* record() {
    CRecordingAssetInformation* info = fresh();
    for (const auto& [field, text] : {std::pair{&g_fidCaption, "A quay at dawn, ☀"}, {&g_fidByline, "Ana Lima"},
                                      {&g_fidCopyright, "© 2024 Ana Lima"}, {&g_fidDocumentName, "Harbour"},
                                      {&g_fidPlatform, "Darkroom"}}) {
      setString(info, *field, text);
    }
    return info;
  }
  tResultCode write(IAssetAccess* asset, IAssetInformation* info, unsigned flags = 0) {
    CInterfacePtr<ITIFFFilter> tiff;
    EXPECT_EQ(kcomSuccess, filter->QueryInterface(IID_ITIFFFilter, reinterpret_cast<void**>(&tiff)));
    return tiff->writeAssetInformation(info, 0, flags, asset);
  }
  // A two-page file of ImageMagick's, made by `copy` (tiffcp's options,
  // or none) from it, and given its metadata by exiftool where it writes
  // the form (not BigTIFF).
  std::string original(const std::string& name, const std::string& copy = "") {
    const std::string made = folder.path("made.tif"), path = folder.path(name);
    EXPECT_TRUE(runQuietly(std::string(CONVERT_PROGRAM) + " -size 40x30 gradient:red-blue -size 20x10 xc:lime -depth 8"
                           " -compress LZW '" + made + "'"));
    EXPECT_TRUE(copy.empty() ? runQuietly("mv '" + made + "' '" + path + "'")
                             : runQuietly(std::string(TIFFCP_PROGRAM) + " " + copy + " '" + made + "' '" + path + "'"));
    if (copy.find("-8") == std::string::npos) {
      EXPECT_TRUE(runQuietly(std::string(EXIFTOOL_PROGRAM) + " -q -overwrite_original '-ImageDescription=Old'"
                             " -Artist=Old '-IPTC:Caption-Abstract=Old caption' -XMP-dc:Title=Old '" + path + "'"));
    }
    return path;
  }
};

TEST_F(TiffWriteBack, TheRecordLandsInTheFileAndEverythingElseStaysByteForByte) {
  for (const char* copy : {"", "-B", "-8", "-8 -B"}) {
    SCOPED_TRACE(std::string("tiffcp ") + copy);
    const std::string path = original("photo.tif", copy);
    const std::map<std::string, std::string> before = entriesOf(path);
    const std::vector<std::string> strips = rawStrips(path);
    ASSERT_FALSE(strips.empty());
    CTestFileAsset asset(path, true);
    ASSERT_EQ(kcomSuccess, write(&asset, record())) << pendingErrorParam();
    EXPECT_EQ(0u, asset.held());
    const std::vector<std::string> written =
        exiftoolValues(path, {"IFD0:ImageDescription", "IFD0:Artist", "IFD0:Copyright", "IFD0:DocumentName",
                              "IFD0:HostComputer", "IPTC:Caption-Abstract", "XMP-dc:Title"});
    EXPECT_EQ((std::vector<std::string>{"A quay at dawn, ☀", "Ana Lima", "© 2024 Ana Lima", "Harbour", "Darkroom",
                                        "Hello there", "Written"}),
              written);
    EXPECT_EQ(strips, rawStrips(path)) << "the pixel data as they were";
    const std::map<std::string, std::string> after = entriesOf(path);
    for (const auto& [tag, line] : before) {
      const std::string number = tag.substr(tag.find(':') + 1);
      const bool rewritten = tag[0] == '0' && (number == "270" || number == "315" || number == "33432" ||
                                               number == "269" || number == "316" || number == "33723" ||
                                               number == "700");
      if (!rewritten) {
        EXPECT_EQ(line, after.count(tag) ? after.at(tag) : "<gone>") << tag;
      }
    }
    // The sub-filters wrote into the file's own old blocks, or into empty
    // ones where it had none.
    ASSERT_FALSE(host.iptc().calls().empty());
    const bool hadBlocks = std::string(copy).find("-8") == std::string::npos;
    const std::string iptc = host.iptc().calls().back().data, xmp = host.xmp().calls().back().data;
    EXPECT_EQ(hadBlocks, iptc.find("Old caption") != std::string::npos) << iptc;
    if (!hadBlocks) {
      EXPECT_EQ(kAnpaHeader, iptc) << "an empty record behind the envelope header";
    }
    EXPECT_EQ(hadBlocks, xmp.find(">Old<") != std::string::npos) << xmp;
    EXPECT_EQ(1, host.xmp().calls().back().write);
    // It is still the file it was to read.
    CRecordingAssetInformation* read = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, read));
    EXPECT_EQ("A quay at dawn, ☀", read->text(g_fidCaption));
    EXPECT_EQ(2, read->integer(g_fidNumberOfPages));
  }
}

TEST_F(TiffWriteBack, AFileOnDiskIsReplacedNeverChangedInPlace) {
  const std::string path = original("photo.tif"), link = folder.path("before.tif");
  ASSERT_EQ(0, chmod(path.c_str(), 0640));
  ASSERT_EQ(0, ::link(path.c_str(), link.c_str()));
  const std::string bytes = fileBytes(path);
  CTestFileAsset asset(path, true);
  ASSERT_EQ(kcomSuccess, write(&asset, record()));
  // Whatever had stopped the write, the old file was whole: the one the
  // link still names is untouched.
  EXPECT_EQ(bytes, fileBytes(link));
  EXPECT_NE(inodeOf(link), inodeOf(path));
  const std::string replaced = fileBytes(path);
  EXPECT_EQ(bytes.substr(8), replaced.substr(8, bytes.size() - 8)) << "the old bytes after the header";
  struct stat status = {};
  ASSERT_EQ(0, stat(path.c_str(), &status));
  EXPECT_EQ(0640u, status.st_mode & 07777);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"before.tif", "photo.tif"}), names) << "no temporary file left";
}

TEST_F(TiffWriteBack, AWriteThatCannotFinishLeavesTheOldFileAsItWas) {
  const std::string inside = folder.path("locked");
  std::filesystem::create_directory(inside);
  const std::string path = inside + "/photo.tif";
  std::filesystem::rename(original("photo.tif"), path);
  const std::string bytes = fileBytes(path);
  // A folder that takes no new file: read-only, or immutable for the
  // superuser, whom no permission stops.
  const bool locked = geteuid() == 0 ? runQuietly("chattr +i '" + inside + "'") : chmod(inside.c_str(), 0555) == 0;
  if (!locked) GTEST_SKIP() << "the folder cannot be locked here";
  CTestFileAsset asset(path, true);
  EXPECT_EQ(kcomFailure, write(&asset, record()));
  EXPECT_EQ(8001u, takeError());
  if (geteuid() == 0) runQuietly("chattr -i '" + inside + "'");
  EXPECT_EQ(bytes, fileBytes(path));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(inside), std::filesystem::directory_iterator()));
}

TEST_F(TiffWriteBack, AStreamIsAppendedToAndReadsBackWithTheNewValues) {
  const std::string bytes = fileBytes(original("photo.tif"));
  CStreamAsset asset(bytes);
  ASSERT_EQ(kcomSuccess, write(&asset, record()));
  const std::string written = asset.bytes();
  ASSERT_GT(written.size(), bytes.size());
  EXPECT_EQ(bytes.substr(8), written.substr(8, bytes.size() - 8)) << "only the header's offset changed in place";
  writeBytes(folder.path("written.tif"), written);
  EXPECT_EQ("Ana Lima", exiftoolValues(folder.path("written.tif"), {"IFD0:Artist"})[0]);
}

TEST_F(TiffWriteBack, ValuesTheFileHoldsAlreadyWriteNothing) {
  const std::string path = original("photo.tif");
  host.iptc().replacement.reset();
  host.xmp().replacement.reset();
  const ino_t inode = inodeOf(path);
  const std::string bytes = fileBytes(path);
  CRecordingAssetInformation* info = fresh();
  setString(info, g_fidByline, "Old");
  CTestFileAsset asset(path, true);
  ASSERT_EQ(kcomSuccess, write(&asset, info));
  EXPECT_EQ(bytes, fileBytes(path));
  EXPECT_EQ(inode, inodeOf(path));
}

TEST_F(TiffWriteBack, TheFormerModificationDateWhenTheOptionKeepsIt) {
  for (const int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    const std::string path = original("photo.tif");
    const timespec times[2] = {{kOldDate, 0}, {kOldDate, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
    options.setOptionIntegerValue(oidUpdateDate, keep);
    CTestFileAsset asset(path, true);
    ASSERT_EQ(kcomSuccess, write(&asset, record()));
    struct stat status = {};
    ASSERT_EQ(0, stat(path.c_str(), &status));
    EXPECT_EQ(keep == 0, status.st_mtime == kOldDate);
  }
}

TEST_F(TiffWriteBack, TheEXIFOnlyFlagWritesNoImageFileAndIFilter3WritesTheRecord) {
  const std::string path = original("photo.tif");
  const std::string bytes = fileBytes(path);
  CTestFileAsset asset(path, true);
  CRecordingAssetInformation* camera = record();
  setString(camera, g_fidCameraModel, "VX-9");
  EXPECT_EQ(kcomFailure, write(&asset, camera, kTIFFWriteExifOnly)) << "an EXIF write would drop the image data";
  EXPECT_EQ(bytes, fileBytes(path));
  uerResetError();
  CInterfacePtr<IFilter3> writer;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter3, reinterpret_cast<void**>(&writer)));
  ASSERT_EQ(kcomSuccess, writer->writeAssetInformation(record(), 0, &asset));
  EXPECT_EQ("Ana Lima", exiftoolValues(path, {"IFD0:Artist"})[0]);
}

TEST_F(TiffWriteBack, AnIptcRecordAmongThePhotoshopResourcesIsReplacedThereToo) {
  const std::string path = folder.path("photoshop.tif");
  ASSERT_TRUE(writeSyntheticTiff(path, {{4, 2, 0, false, {}}}));
  const std::string record = std::string("\x1C\x02\x78\x00\x03", 5) + "Old";
  const std::string resources = std::string("8BIM\x04\x04\0\0\0\0\0\x08", 12) + record + std::string(1, '\0');
  TIFF* tiff = TIFFOpen(path.c_str(), "r+");
  ASSERT_TRUE(tiff);
  TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, u32(resources.size()), resources.data());
  TIFFRewriteDirectory(tiff);
  TIFFClose(tiff);
  CTestFileAsset asset(path, true);
  ASSERT_EQ(kcomSuccess, write(&asset, fresh()));
  EXPECT_EQ(kAnpaHeader + record, host.iptc().calls().back().data);
  tiff = TIFFOpen(path.c_str(), "r");
  ASSERT_TRUE(tiff);
  u32 size = 0;
  const char* block = nullptr;
  ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_PHOTOSHOP, &size, &block));
  EXPECT_NE(std::string::npos, std::string(block, size).find(kIPTC));
  TIFFClose(tiff);
  EXPECT_EQ("Hello there", exiftoolValues(path, {"IPTC:Caption-Abstract"})[0]);
}

}  // namespace
