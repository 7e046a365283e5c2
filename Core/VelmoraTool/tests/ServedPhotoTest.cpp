// Photos from a shell, as a user catalogs them: a corpus tagged by exiftool
// with EXIF, IPTC and XMP values is cataloged by the tool into a served
// catalog made by VelmoraMakeCatalog (the photo template), and VelmoraSearch
// finds the records by every photo field, refuses values that it cannot
// use, prints the fields' values as exiftool reads them from the files, and
// writes the thumbnails, which decode (libjpeg-turbo, libpng) into the
// originals' reductions, and a contact sheet whose images load in Chromium.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CLocalCatalogs.h"
#include "CPixmapCompare.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ServedClient.h"
#include "ServedInstance.h"
#include "ServedSheet.h"
#include "ToolFolder.h"
#include "items/PixmapTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Tests run against one served instance and one corpus, both made once per suite and held in
// static members, so a catalog that one test adds stays there for the next. The values come from
// tagsOf: exiftool writes them into the files, the tool catalogs those files, and the query tests
// derive their expected counts from the same formulas on the photo's index. The field test does
// not rely on these formulas, but compares the search output with a fresh exiftool reading, both
// laid out by kReferences. Thumbnails are judged by pixel distance to reduced originals. The
// template test stops the server to read catalog files directly and starts it again for whatever
// test runs next.
constexpr unsigned kPhotos = 10;
// The thumbnails' mean distance to the originals' reductions per channel
// (0 to 255), both seen at a quarter of their size, where the JPEG noise
// of both ends and the two reductions' different filters average out: a
// matching picture stays well below it, another sample picture far above.
constexpr double kThumbnailMeanError = 8;
// Divisor of both sides before pictures are compared: a thumbnail 256 pixels wide is compared at
// 64.
constexpr unsigned kComparedFraction = 4;

// One photo of the corpus and what exiftool writes into it.
struct tPhoto {
  // The tests join it to the root to get the path under which both exiftool and the search report
  // the photo.
  std::string path;  // relative to the instance's root
  std::vector<std::string> tags;
};

// Pads with zeros on the left, so number(7, 2) is "07", and never cuts a longer number. The
// comparison comes before the subtraction because the sizes are unsigned: a width of 1 with a text
// of two digits would otherwise wrap to a huge count.
std::string number(unsigned i, unsigned width = 1) {
  std::string text = std::to_string(i);
  return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

// The tags of photo `i`: every photo field, the values varying with `i`;
// even photos name their software in EXIF, odd ones in XMP (photo 5 in
// both, where XMP is read first), and only odd photos carry an XMP title
// besides the IPTC object name.
std::vector<std::string> tagsOf(unsigned i) {
  // The literal digits in front of number(i) build two-digit days, hours and seconds, which holds
  // only while i is below 10; photo 3 is taken at 2019:04:13 03:07:03. Latitudes stay below 90
  // (photo 9 has 73.25) and longitudes below 180 (102.5), with the sign carried by the reference
  // tags. A "#" after a tag name makes exiftool take the raw number instead of its printed form.
  std::vector<std::string> tags = {
      "-EXIF:Make=Maker " + number(i % 3),
      "-EXIF:Model=Model " + number(i),
      "-EXIF:LensModel=Lens " + number(10 * i + 5),
      "-EXIF:DateTimeOriginal=" + number(2016 + i) + ":0" + number(1 + i % 9) + ":1" + number(i) + " 0" + number(i) +
          ":07:0" + number(i),
      "-EXIF:CreateDate=" + number(2016 + i) + ":0" + number(1 + i % 9) + ":1" + number(i) + " 1" + number(i) +
          ":30:00",
      "-EXIF:ExposureTime=1/" + number(100 * (i + 1)),
      "-EXIF:FNumber=" + std::to_string(1.4 + 0.5 * i),
      "-EXIF:ISO=" + number(100 * (i + 1)),
      "-EXIF:FocalLength=" + number(10 * (i + 2)),
      "-EXIF:Flash#=" + number(i % 2 ? 0x19 : 0x10),
      "-EXIF:Orientation#=1",
      "-GPS:GPSLatitude=" + std::to_string(10.25 + 7 * i),
      "-GPS:GPSLatitudeRef=" + std::string(i % 4 == 3 ? "S" : "N"),
      "-GPS:GPSLongitude=" + std::to_string(3.5 + 11 * i),
      "-GPS:GPSLongitudeRef=" + std::string(i % 3 == 2 ? "W" : "E"),
      "-GPS:GPSAltitude=" + number(50 * i),
      "-GPS:GPSAltitudeRef=0",
      "-IPTC:ObjectName=Object " + number(i),
      "-IPTC:By-line=Author " + number(i),
      "-IPTC:Caption-Abstract=Caption number " + number(i) + " of the corpus",
      "-IPTC:Headline=Headline " + number(i),
      "-IPTC:Keywords=kw" + number(i),
      "-IPTC:Keywords=common",
      "-IPTC:City=City " + number(i % 4),
      "-IPTC:Province-State=State " + number(i % 2),
      "-IPTC:Country-PrimaryLocationName=Country " + number(i % 5),
      "-IPTC:CopyrightNotice=(c) Owner " + number(i),
      "-IPTC:Credit=Credit " + number(i),
      "-XMP:Rating=" + number(i % 6),
  };
  // Photos without an XMP tool need this tag to have any creating software at all; photo 5 has
  // both so that the precedence shows in a query.
  if (i % 2 == 0 || i == 5) tags.push_back("-EXIF:Software=Writer " + number(i));
  if (i % 2 == 1) {
    tags.push_back("-XMP:CreatorTool=Tool " + number(i));
    tags.push_back("-XMP-dc:Title=Title " + number(i));
  }
  return tags;
}

// How exiftool names the value of each field (with -n), in column order.
struct tReference {
  // The catalog's own name of the field, passed to -fields and expected back in the header line.
  const char* field;
  std::vector<const char*> tags;  // the first tag the file has gives the value
  // Chooses how the two readings are compared: texts exactly, numbers within a tolerance, dates
  // after conversion to the ISO form, and flash by its lowest bit.
  enum { kText, kNumber, kDate, kFlash } kind;
};

const std::vector<tReference> kReferences = {
    {"Camera make", {"EXIF:Make"}, tReference::kText},
    {"Camera model", {"EXIF:Model"}, tReference::kText},
    {"Lens", {"EXIF:LensModel"}, tReference::kText},
    {"Date taken", {"EXIF:DateTimeOriginal"}, tReference::kDate},
    {"Date digitized", {"EXIF:CreateDate"}, tReference::kDate},
    {"Exposure time", {"EXIF:ExposureTime"}, tReference::kNumber},
    {"F number", {"EXIF:FNumber"}, tReference::kNumber},
    {"ISO", {"EXIF:ISO"}, tReference::kNumber},
    {"Focal length", {"EXIF:FocalLength"}, tReference::kNumber},
    {"Flash", {"EXIF:Flash"}, tReference::kFlash},
    {"GPS latitude", {"Composite:GPSLatitude"}, tReference::kNumber},
    {"GPS longitude", {"Composite:GPSLongitude"}, tReference::kNumber},
    {"GPS altitude", {"Composite:GPSAltitude"}, tReference::kNumber},
    {"Orientation", {"EXIF:Orientation"}, tReference::kNumber},
    {"Title", {"XMP:Title", "IPTC:ObjectName"}, tReference::kText},
    {"Creator", {"IPTC:By-line"}, tReference::kText},
    {"Caption", {"IPTC:Caption-Abstract"}, tReference::kText},
    {"Headline", {"IPTC:Headline"}, tReference::kText},
    {"Keywords", {"IPTC:Keywords"}, tReference::kText},
    {"City", {"IPTC:City"}, tReference::kText},
    {"State", {"IPTC:Province-State"}, tReference::kText},
    {"Country", {"IPTC:Country-PrimaryLocationName"}, tReference::kText},
    {"Copyright", {"IPTC:CopyrightNotice"}, tReference::kText},
    {"Credit", {"IPTC:Credit"}, tReference::kText},
    {"Rating", {"XMP:Rating"}, tReference::kNumber},
    {"Creating software", {"XMP:CreatorTool", "EXIF:Software"}, tReference::kText},
};

// Empty parts in the middle are kept, but one after a final separator is not: "a,b," gives two
// parts and an empty text none. So a closing newline adds no line, while a table row whose last
// cell is empty comes back one cell short.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Undoes the backslash escapes of one table cell. It must run after the row is split, since an
// escaped tab belongs to the value and a real one ends the cell.
std::string unescaped(const std::string& cell) {
  std::string out;
  for (size_t i = 0; i < cell.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is; without the second
    // test, the terminating null would be appended to the value.
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      out += cell[i];
      continue;
    }
    const char next = cell[++i];
    // Any character other than t, n and r stands for itself, so a doubled backslash becomes a
    // single one.
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// exiftool's "YYYY:MM:DD HH:MM:SS" in the ISO form VelmoraSearch prints.
std::string isoOf(std::string date) {
  // Replaces by position: "2019:04:13 03:07:03" becomes "2019-04-13T03:07:03". A text too short to
  // hold a date and time passes unchanged, which also keeps the indexes in range.
  if (date.size() >= 19) date[4] = date[7] = '-', date[10] = 'T';
  return date;
}

// ---- Pictures

typedef tDecodedImage tPicture;

tPicture decode(const std::string& path) { return decodedImage(path); }

// The area average of `picture` at `width` x `height`.
tPicture reduced(const tPicture& picture, unsigned width, unsigned height) {
  // Keeps the channel count and averages each channel by itself, alpha included. The source must
  // have at least one pixel if the result is to have any.
  tPicture out{width, height, picture.channels, std::vector<u8>(size_t(width) * height * picture.channels)};
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      // Each target column averages source columns x0 up to but not including x1. From 300 to 256
      // pixels, column 4 covers source column 4 alone and column 5 covers 5 and 6. The max keeps a
      // block at least one pixel wide when the target is larger than the source, where the sum
      // would otherwise be divided by zero.
      const unsigned x0 = x * picture.width / width, x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
      const unsigned y0 = y * picture.height / height, y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
      for (unsigned c = 0; c < picture.channels; ++c) {
        double sum = 0;
        for (unsigned yy = y0; yy < y1; ++yy)
          for (unsigned xx = x0; xx < x1; ++xx)
            sum += picture.pixels[(size_t(yy) * picture.width + xx) * picture.channels + c];
        // The mean of bytes cannot exceed 255, so the rounded value fits a byte.
        out.pixels[(size_t(y) * width + x) * picture.channels + c] = u8(std::lround(sum / ((x1 - x0) * (y1 - y0))));
      }
    }
  }
  return out;
}

// The mean channel difference of two pictures of one size, painted by the
// pixmap comparison as the magnitude of the difference on black.
double meanDifference(const tPicture& first, const tPicture& second) {
  // The first picture's depth and channel count are used for both pictures and for the result, so
  // the two must agree in channels as well as in size.
  const unsigned depth = first.channels * 8;
  const tPixmapRef a = memoryPixmap(depth, first.width, first.height, first.pixels);
  const tPixmapRef b = memoryPixmap(depth, second.width, second.height, second.pixels);
  const tPixmapRef result = memoryPixmap(depth, first.width, first.height);
  CPixmapCompareParams params;
  params.blackOrWhiteBase = 1;
  EXPECT_EQ(1, CPixmapCompare::process(a, b, params, result));
  const std::vector<u8> difference = pixelsOf(result);
  double sum = 0;
  size_t counted = 0;
  for (size_t i = 0; i < difference.size(); ++i) {
    // With four channels the loop skips bytes 3, 7, 11 and so on, and leaves them out of the
    // divisor too, so the mean covers the colour channels alone.
    if (first.channels == 4 && i % 4 == 3) continue;  // alpha: the larger of the two
    sum += difference[i];
    ++counted;
  }
  // With nothing to compare, the result is the largest distance, so an empty picture fails the
  // caller's limit instead of passing as a perfect match.
  return counted ? sum / double(counted) : 255;
}

// ---- The corpus and its catalog

class ServedPhotos : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. If the instance does not serve, it returns
  // without a failure and leaves it to SetUp to skip each test.
  static void SetUpTestSuite() {
    s_instance = new ServedInstance;
    if (!s_instance->serving()) return;
    const std::string root = s_instance->root();
    const std::string samples = s_instance->writeSamples("originals", kPhotos);
    std::vector<std::string> originals;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(samples))
      if (entry.path().extension() == ".jpg") originals.push_back(entry.path().string());
    // A directory iteration has no defined order; sorting gives photo i the same original on each
    // run over the same samples.
    std::sort(originals.begin(), originals.end());
    // The loop below indexes the originals by photo number, so a missing sample has to stop the
    // setup here.
    ASSERT_EQ(kPhotos, originals.size());
    for (unsigned i = 0; i < kPhotos; ++i) {
      // Two photos share their name in two folders.
      const std::string relative = i < 2 ? "photos/twin" + number(i) + "/same.jpg"
                                         : "photos/set" + number(i % 2) + "/photo " + number(i, 2) + ".jpg";
      // The copy does not create folders, so the photo's own folder has to exist first.
      fs::create_directories(fs::path(root + "/" + relative).parent_path());
      fs::copy_file(originals[i], root + "/" + relative);
      // Without -overwrite_original, exiftool would leave a backup copy beside each photo, inside
      // the folder that is cataloged afterwards.
      std::vector<std::string> arguments = {"-q", "-overwrite_original"};
      for (const std::string& tag : tagsOf(i)) arguments.push_back(tag);
      arguments.push_back(root + "/" + relative);
      const tToolRun tagged = runProgram("/usr/bin/exiftool", arguments);
      ASSERT_EQ(0, tagged.status) << tagged.err;
      s_photos.push_back({relative, tagsOf(i)});
    }
    // A picture with transparency, whose thumbnail keeps it.
    const tToolRun drawn =
        runProgram("/usr/bin/convert", {"-size", "300x200", "gradient:red-blue", "-alpha", "set", "-channel", "A",
                                        "-evaluate", "set", "40%", root + "/photos/clear.png"});
    ASSERT_EQ(0, drawn.status) << drawn.err;
    // Cataloging comes last, when the tags are already in the files. The folder then holds the
    // photos and clear.png, so the catalog has kPhotos + 1 records, and queries on photo fields
    // must not count the extra one.
    const tToolRun cataloged = s_instance->runTool({"-catalog", root + "/photos/"});
    ASSERT_EQ(0, cataloged.status) << cataloged.out << cataloged.err;
  }

  // Clearing the list matters when the suite is set up again in the same process, as with
  // --gtest_repeat: the photos would otherwise be appended to those of the previous round.
  static void TearDownTestSuite() {
    delete s_instance;
    s_instance = nullptr;
    s_photos.clear();
  }

  // Skipping here keeps the test body from running, so the tests can use s_instance without
  // checking it.
  void SetUp() override {
    if (!s_instance || !s_instance->serving()) GTEST_SKIP() << "the served instance did not start";
  }

  // Puts the connection options in front of the caller's arguments, so a test passes only its
  // options and the query. The password goes in through the environment and not through the
  // argument list.
  static tToolRun search(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-server", s_instance->address(), "-user", ServedInstance::kAdministrator,
                                         "-catname", ServedInstance::kCatalog});
    return runProgram(s_instance->root() + "/bin/VelmoraSearch", arguments,
                      {std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword});
  }

  // How many records the query finds; -1 when the search fails.
  static int count(const std::string& query) {
    const tToolRun found = search({query});
    EXPECT_EQ(0, found.status) << query << ": " << found.err;
    // The output starts with the number, as in "2 found", and stoi stops at the first character
    // that is no digit. No expected count is negative, so -1 also fails the caller's comparison.
    return found.status == 0 ? std::stoi(found.out) : -1;
  }

  static std::string root() { return s_instance->root(); }

  // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite.
  static ServedInstance* s_instance;
  static std::vector<tPhoto> s_photos;
};

ServedInstance* ServedPhotos::s_instance = nullptr;
std::vector<tPhoto> ServedPhotos::s_photos;

// How many photos of the corpus satisfy `test` on their index.
template <class Test>
int photosWhere(Test test) {
  // Applies the test to the numbers 0 to 9, so i % 3 == 1 gives 3 (photos 1, 4 and 7).
  int matching = 0;
  for (unsigned i = 0; i < kPhotos; ++i) matching += test(i) ? 1 : 0;
  return matching;
}

// Several limits sit right on or next to a stored value. An exposure of 0.002 is exactly photo 4's
// 1/500, so "<=" must find photos 4 to 9. F numbers run 1.4, 1.9, 2.4, 2.9, so three lie below
// 2.8. "Lens 4" occurs only in "Lens 45", as the lens numbers are 5, 15, 25 up to 95. "Rating ==
// 0" expects photos 0 and 6 alone, so clear.png, which was given no rating, must not count as
// zero.
TEST_F(ServedPhotos, FindsEveryPhotoFieldByItsValue) {
  const struct {
    std::string query;
    int expected;
  } cases[] = {
      {"\"Camera make\" == \"Maker 1\"", photosWhere([](unsigned i) { return i % 3 == 1; })},
      {"\"Camera make\" ? aker", int(kPhotos)},
      {"\"Camera model\" == \"Model 7\"", 1},
      {"\"Lens\" == \"Lens 45\"", 1},
      {"\"Lens\" ? \"Lens 4\"", 1},
      {"\"Date taken\" >= \"2020-01-01\"", photosWhere([](unsigned i) { return 2016 + i >= 2020; })},
      {"\"Date taken\" == \"2019-04-13T03:07:03\"", 1},
      {"\"Date digitized\" < \"2018-01-01\"", 2},
      {"\"Exposure time\" <= 0.002", photosWhere([](unsigned i) { return 1.0 / (100 * (i + 1)) <= 0.002; })},
      {"\"F number\" < 2.8", photosWhere([](unsigned i) { return 1.4 + 0.5 * i < 2.8; })},
      {"\"ISO\" >= 800", photosWhere([](unsigned i) { return 100 * (i + 1) >= 800; })},
      {"\"Focal length\" == 50", 1},
      {"\"Flash\" == true", photosWhere([](unsigned i) { return i % 2 == 1; })},
      {"\"GPS latitude\" < 0", photosWhere([](unsigned i) { return i % 4 == 3; })},
      {"\"GPS longitude\" < 0", photosWhere([](unsigned i) { return i % 3 == 2; })},
      {"\"GPS altitude\" >= 200", photosWhere([](unsigned i) { return 50 * i >= 200; })},
      {"\"Orientation\" == 1", int(kPhotos)},
      {"\"Title\" == \"Title 3\"", 1},
      {"\"Title\" == \"Object 4\"", 1},
      {"\"Creator\" == \"Author 2\"", 1},
      {"\"Creator\" ? uthor", int(kPhotos)},
      {"\"Caption\" ? \"number 6\"", 1},
      {"\"Caption\" ? corpus", int(kPhotos)},
      {"\"Headline\" == \"Headline 8\"", 1},
      {"\"Keywords\" ? common", int(kPhotos)},
      {"\"Keywords\" ? kw3", 1},
      {"\"City\" == \"City 1\"", photosWhere([](unsigned i) { return i % 4 == 1; })},
      {"\"State\" ? \"State 0\"", photosWhere([](unsigned i) { return i % 2 == 0; })},
      {"\"Country\" == \"Country 4\"", photosWhere([](unsigned i) { return i % 5 == 4; })},
      {"\"Copyright\" ? \"Owner 9\"", 1},
      {"\"Credit\" == \"Credit 0\"", 1},
      {"\"Rating\" == 0", photosWhere([](unsigned i) { return i % 6 == 0; })},
      {"\"Rating\" >= 4", photosWhere([](unsigned i) { return i % 6 >= 4; })},
      // XMP before EXIF: photo 5 names both, its XMP tool wins.
      {"\"Creating software\" == \"Writer 4\"", 1},
      {"\"Creating software\" == \"Writer 5\"", 0},
      {"\"Creating software\" ? Tool", photosWhere([](unsigned i) { return i % 2 == 1; })},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, count(c.query)) << c.query;
}

// Each refusal must end with status 1 and quote the offending value or the unfinished condition on
// the error output. The two queries with an empty message show that well-formed values of the same
// fields still run.
TEST_F(ServedPhotos, RefusesValuesItCannotUseNamingThem) {
  const struct {
    const char* query;
    const char* message;  // empty: the search runs
  } cases[] = {
      {"\"Date taken\" >= \"2024-13-45\"", "2024-13-45"},
      {"\"Date taken\" == \"2024-02-30 10:00:00\"", "2024-02-30 10:00:00"},
      {"\"Date taken\" >=", "Date taken >="},
      {"\"ISO\" >= abc", "Not a number: abc"},
      {"\"ISO\" >= 99999999999", "99999999999"},
      {"\"F number\" < 2,8x", "2,8x"},
      {"\"Flash\" ==", "Flash =="},
      {"\"Date taken\" == \"2019-04-13T03:07:03\"", ""},
      {"\"Rating\" == 0", ""},
  };
  for (const auto& c : cases) {
    const tToolRun found = search({c.query});
    if (!*c.message) {
      EXPECT_EQ(0, found.status) << c.query << ": " << found.err;
    } else {
      EXPECT_EQ(1, found.status) << c.query;
      EXPECT_NE(std::string::npos, found.err.find(c.message)) << c.query << ": " << found.err;
    }
  }
}

TEST_F(ServedPhotos, PrintsPathsAndTheValuesExiftoolReads) {
  const tToolRun paths = search({"\"Asset name\" == same.jpg"});
  ASSERT_EQ(0, paths.status) << paths.err;
  EXPECT_EQ("2 found\n" + root() + "/photos/twin0/same.jpg\n" + root() + "/photos/twin1/same.jpg\n", paths.out);

  // Folder and name come first, so that cells 0 and 1 of each row form the path by which it is
  // matched to exiftool's line.
  std::string fields = "Folder name,Asset name";
  for (const tReference& reference : kReferences) fields += std::string(",") + reference.field;
  // The format condition leaves out clear.png, which has none of the tags and no entry in
  // s_photos.
  const tToolRun table = search({"-fields", fields, "\"File format\" == \"JPEG Image\""});
  ASSERT_EQ(0, table.status) << table.err;
  const std::vector<std::string> lines = split(table.out, '\n');
  // One header line and one line for each photo.
  ASSERT_EQ(kPhotos + 1, lines.size()) << table.out;
  EXPECT_EQ(split(fields, ','), split(lines[0], '\t'));

  // exiftool's values, one line per file, "-" where a file has none.
  std::vector<std::string> arguments = {"-T", "-n", "-f", "-sep", "|", "-FilePath"};
  // One column per tag, in the order in which the comparison below walks through them. -T
  // separates the columns by tabs, -n gives plain numbers and -sep joins list items with "|".
  for (const tReference& reference : kReferences)
    for (const char* tag : reference.tags) arguments.push_back(std::string("-") + tag);
  for (const tPhoto& photo : s_photos) arguments.push_back(root() + "/" + photo.path);
  const tToolRun reference = runProgram("/usr/bin/exiftool", arguments);
  ASSERT_EQ(0, reference.status) << reference.err;
  // Rows are matched by path, so the two programs need not list the files in the same order.
  std::map<std::string, std::vector<std::string>> expected;  // by path
  for (const std::string& line : split(reference.out, '\n')) {
    const std::vector<std::string> cells = split(line, '\t');
    if (!cells.empty()) expected[cells[0]] = cells;
  }
  ASSERT_EQ(kPhotos, expected.size()) << reference.out;
  for (size_t row = 1; row < lines.size(); ++row) {
    std::vector<std::string> cells = split(lines[row], '\t');
    // Restores empty cells that split dropped from the end of the row, so that each field can be
    // indexed.
    cells.resize(kReferences.size() + 2);
    const std::string path = unescaped(cells[0]) + "/" + unescaped(cells[1]);
    SCOPED_TRACE(path);
    // Checked before the lookup, because operator[] would quietly add an empty entry for an
    // unknown path.
    ASSERT_EQ(1u, expected.count(path));
    const std::vector<std::string>& values = expected[path];
    // Column 0 holds the path. The counter then moves past each tag of a field, even when an
    // earlier one has already given the value; otherwise later fields would read their neighbour's
    // column. Title takes columns 15 and 16: for an even photo 15 is "-", so the value comes from
    // 16, and Creator follows at 17.
    size_t column = 1;
    for (size_t field = 0; field < kReferences.size(); ++field) {
      const tReference& ref = kReferences[field];
      std::string want = "-";
      for (size_t t = 0; t < ref.tags.size(); ++t, ++column)
        if (want == "-" && column < values.size()) want = values[column];
      const std::string got = unescaped(cells[field + 2]);
      SCOPED_TRACE(ref.field);
      // The corpus gives each photo a value for each field, so a missing one means that the
      // tagging or the column count went wrong, not that there is nothing to compare.
      ASSERT_NE("-", want) << "exiftool reads no value";
      switch (ref.kind) {
        case tReference::kText: {
          std::string listed = got;  // lists: one item a line here, joined by "|" there
          std::replace(listed.begin(), listed.end(), '\r', '|');
          EXPECT_EQ(want, listed);
          break;
        }
        case tReference::kDate:
          EXPECT_EQ(isoOf(want), got);
          break;
        case tReference::kFlash:
          // Only bit 0 decides: the corpus writes 0x19 to odd photos, which gives true, and 0x10
          // to even ones, which gives false.
          EXPECT_EQ((std::stoi(want) & 1) ? "true" : "false", got);
          break;
        case tReference::kNumber:
          ASSERT_FALSE(got.empty());
          // The tolerance is relative above 1 and fixed at 0.00001 below it: ISO 1000 may differ
          // by 0.01, an exposure of 0.001 by 0.00001.
          EXPECT_NEAR(std::stod(want), std::stod(got), 1e-5 * std::max(1.0, std::fabs(std::stod(want))));
          break;
      }
    }
  }
}

TEST_F(ServedPhotos, WritesTheThumbnailsAndAContactSheet) {
  const std::string thumbnails = root() + "/thumbnails", sheet = root() + "/sheet.html";
  // A condition that each record meets, so that the picture with transparency gets a thumbnail as
  // well.
  const tToolRun written = search({"-thumbnails", thumbnails, "-sheet", sheet, "\"Asset data size\" >= 0"});
  ASSERT_EQ(0, written.status) << written.err;
  EXPECT_EQ(std::to_string(kPhotos + 1) + " found", split(written.out, '\n')[0]);

  std::multimap<std::string, std::string> originals;  // asset name to path: the twins share theirs
  for (const tPhoto& photo : s_photos)
    originals.emplace(fs::path(photo.path).filename().string(), root() + "/" + photo.path);
  originals.emplace("clear.png", root() + "/photos/clear.png");
  const std::string page = fileText(sheet);
  unsigned images = 0, pngs = 0;
  struct tPictureFiles {
    std::string name, thumbnail, original;
  };
  // One entry per pair of thumbnail and possible original. The twins' two thumbnails are each
  // paired with both photos called same.jpg, so 11 thumbnails give 13 pairs.
  std::vector<tPictureFiles> pictures;
  // Each figure: <img src="thumbnails/<ID>.<jpg|png>" alt="<name>"><figcaption><name><br>...
  for (size_t at = page.find("<img src=\""); at != std::string::npos; at = page.find("<img src=\"", at + 1)) {
    // The 10 skips the text <img src=" and the 7 below skips the closing quote with the alt
    // attribute's opening.
    const size_t source = at + 10, alt = page.find("\" alt=\"", source);
    // The image sources are relative to the sheet, which lies in the root folder.
    const std::string file = root() + "/" + page.substr(source, alt - source);
    const std::string name = page.substr(alt + 7, page.find('"', alt + 7) - alt - 7);
    SCOPED_TRACE(name);
    ++images;
    EXPECT_NE(std::string::npos, page.find("<figcaption>" + name + "<br>")) << "the sheet names the file";
    EXPECT_LE(1u, originals.count(name));
    const bool png = name == "clear.png";
    EXPECT_EQ(png ? ".png" : ".jpg", fs::path(file).extension().string());
    pngs += png ? 1 : 0;
    const auto [first, last] = originals.equal_range(name);
    for (auto each = first; each != last; ++each) pictures.push_back({name, file, each->second});
  }
  // The comparison on memory pixmaps, which need the libraries started; a
  // twin's thumbnail matches one of the two photos of its name.
  asClient(
      [&] {
        // Keeps the smallest distance for each thumbnail. A twin's thumbnail is also measured
        // against the other twin's photo, and that larger distance must not fail it.
        std::map<std::string, double> best;  // by thumbnail file
        for (const auto& [name, file, original] : pictures) {
          SCOPED_TRACE(name);
          const tPicture thumbnail = decode(file), full = decode(original);
          // A picture without width would lead to empty reductions, so the comparison ends here.
          // The assertion leaves only the lambda; the checks after asClient still run.
          ASSERT_GT(thumbnail.width, 0u) << file;
          ASSERT_GT(full.width, 0u) << original;
          EXPECT_EQ(256u, std::max(thumbnail.width, thumbnail.height));
          EXPECT_EQ(full.channels, thumbnail.channels);
          // For clear.png, 300 by 200 pixels, the thumbnail's longer side is 256 and the
          // comparison is 64 by 42.
          const unsigned width = thumbnail.width / kComparedFraction, height = thumbnail.height / kComparedFraction;
          // The original is first brought to the thumbnail's size and then reduced like the
          // thumbnail, so both go through the same last step and have equal dimensions.
          const double difference =
              meanDifference(reduced(thumbnail, width, height),
                             reduced(reduced(full, thumbnail.width, thumbnail.height), width, height));
          best[file] = best.count(file) ? std::min(best[file], difference) : difference;
        }
        for (const auto& [file, difference] : best) EXPECT_LE(difference, kThumbnailMeanError) << file;
      },
      root());
  EXPECT_EQ(kPhotos + 1, images);
  EXPECT_EQ(1u, pngs) << "the picture with transparency keeps it";

  // The sheet in a browser.
  const tSheetInBrowser seen = openSheetInChromium(sheet, root());
  // The skip stands after the checks of the files, so a machine where the browser does not open
  // still has the thumbnails and the page compared.
  if (!seen.opened) GTEST_SKIP() << seen.output;
  EXPECT_TRUE(seen.loaded) << seen.output;
}

TEST_F(ServedPhotos, MakesCatalogsFromATemplateOrBare) {
  // The program takes the password from its environment, as the search does.
  const std::string password = std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword;
  const tToolRun unknown =
      runProgram(root() + "/bin/VelmoraMakeCatalog", {"-template", "Nothing", "Other"}, {password});
  EXPECT_EQ(1, unknown.status);
  EXPECT_NE(std::string::npos, unknown.err.find("Nothing")) << unknown.err;
  EXPECT_FALSE(fs::exists(root() + "/catalogs/Other.vkf")) << "a catalog that could not get its template is removed";
  const tToolRun bare = runProgram(root() + "/bin/VelmoraMakeCatalog", {"-bare", "Bare"}, {password});
  EXPECT_EQ(0, bare.status) << bare.err;
  EXPECT_TRUE(fs::exists(root() + "/catalogs/Bare.vkf"));
  // Asking for a bare catalog and a template at once ends with status 2, apart from the status 1
  // of a template that is not found.
  EXPECT_EQ(2, runProgram(root() + "/bin/VelmoraMakeCatalog", {"-bare", "-template", "Photo", "Both"}).status);
}

// The record fields of a catalog file by identifier, from its layout.
std::map<std::string, CInterfacePtr<IPack>> recordFieldsOf(const std::string& path) {
  // Opens the catalog file in this process, without the server, and reads the layout pack from its
  // properties. If the file does not open, the map stays empty, which the caller checks.
  std::map<std::string, CInterfacePtr<IPack>> fields;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<IPack> properties, layout;
  EXPECT_EQ(1, CLocalCatalogs::getInstance()->open(CXString(path.c_str()), 0, &catalog)) << path;
  if (!catalog) return fields;
  EXPECT_EQ(1, catalog->getProperties(&properties));
  EXPECT_EQ(kcomSuccess, properties->getPack("ReFL"_4cc, &layout));
  unsigned count = 0;
  layout->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> field;
    _GUID uid = {};
    char text[64] = {};
    // Entries that are no pack or carry no identifier are left out.
    if (layout->getIndPack(i, &field) != kcomSuccess || field->getGUID("GUID"_4cc, &uid) != kcomSuccess) continue;
    std::snprintf(text, sizeof text, "%08X-%04X", uid.Data1, uid.Data2);
    // The key joins the first two parts of the identifier in hexadecimal with the third in
    // decimal. It therefore starts with eight hex digits, by which the caller recognises a single
    // field.
    fields[text + std::to_string(uid.Data3)] = field;
  }
  return fields;
}

// Returns -1 if getLong writes nothing.
int longOf(IPack* pack, u32 key) {
  int value = -1;
  pack->getLong(key, &value);
  return value;
}

// A field's names by language.
std::map<unsigned, std::string> namesOf(IPack* field) {
  // Being keyed by language, the maps of two fields compare equal whatever the order of the names
  // in their packs.
  std::map<unsigned, std::string> names;
  CInterfacePtr<IPack> pack;
  unsigned count = 0;
  if (field->getPack("FNam"_4cc, &pack) != kcomSuccess || pack->countItems(&count) != kcomSuccess) return names;
  for (unsigned i = 0; i < count; ++i) {
    unsigned language = 0;
    CXString name;
    if (pack->getIndKey(i, &language) == kcomSuccess && pack->getString(language, &name) == kcomSuccess)
      names[language] = name.getUTF8String();
  }
  return names;
}

TEST_F(ServedPhotos, ATemplateCatalogKeepsEveryFieldOfTheDefaultLayout) {
  const std::string password = std::string("VELMORA_PASSWORD=") + ServedInstance::kPassword;
  // These names differ from the catalogs of the other test, as all of them land in the same
  // instance.
  ASSERT_EQ(0, runProgram(root() + "/bin/VelmoraMakeCatalog", {"-bare", "Plain"}, {password}).status);
  ASSERT_EQ(0, runProgram(root() + "/bin/VelmoraMakeCatalog", {"-template", "photo", "Photos"}, {password}).status);
  // The running server made and serves both files: they are read here
  // while it is stopped, as a catalog file is only ever opened by one.
  s_instance->stopServer();
  asClient(
      [&] {
        // Both maps are local to the lambda, so the packs are let go before the server starts
        // again.
        const auto plain = recordFieldsOf(root() + "/catalogs/Plain.vkf");
        const auto photos = recordFieldsOf(root() + "/catalogs/Photos.vkf");
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(plain.size() + 27, photos.size()) << "the photo fields besides the default ones";
        for (const auto& [uid, field] : plain) {
          SCOPED_TRACE(uid);
          // Has to stop the lambda for a missing field, since at() below would throw.
          ASSERT_EQ(1u, photos.count(uid));
          IPack* const photo = photos.at(uid);
          for (const u32 key : {"FTyp"_4cc, "Flgs"_4cc, "VInt"_4cc}) EXPECT_EQ(longOf(field, key), longOf(photo, key));
          EXPECT_EQ(namesOf(field), namesOf(photo));
          // True when the key starts with these digits. This field alone is expected to have
          // another index setting in the template catalog, 3, while the others must keep the
          // default layout's value.
          const bool caption = uid.rfind("AF4B2E34", 0) == 0;
          EXPECT_EQ(caption ? 3 : longOf(field, "Indx"_4cc), longOf(photo, "Indx"_4cc)) << "only the caption's words";
        }
      },
      root());
  // The other tests use the same instance, and this one may run before them. A failed assertion in
  // the lambda returns only from the lambda, so the restart is still reached.
  s_instance->startServer();
}

}  // namespace
