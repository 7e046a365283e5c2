/*
 * Checks how a package is recognised and how its properties are read, from the main part's content
 * type to single members. The usual path is to take a PackageLayout, change entries of its map,
 * write it with folderPackage or zipPackage, and read it through readAll or
 * getOfficeOpenXMLProperties into a COpenXMLProperties. Most of the rules sit in tables of cases,
 * and the running number in a package name keeps the cases apart in the fixture's folder. Two
 * tests also touch state outside the fixture, the pending error and the TZ variable.
 */
#include "OfficeOpenXMLPackage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "OfficeOpenXMLInfo.h"
#include "OfficeOpenXMLTestSupport.h"

namespace {

// Turns calendar values into the offsets std::tm wants: years from 1900 and months from 0, so
// 2009-11-04 becomes tm_year 109 and tm_mon 10.
std::tm partsOf(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts = {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // A negative value makes mktime find out itself whether summer time applies on that date. Zero
  // would shift summer dates by an hour.
  parts.tm_isdst = -1;
  return parts;
}

// Local time as mktime reads it.
u32 localTime(int year, int month, int day, int hour, int minute, int second) {
  // The result depends on TZ at the moment of the call, so the zone must be set before this runs.
  // The copy is needed because mktime writes normalised values back into its argument.
  std::tm parts = partsOf(year, month, day, hour, minute, second);
  return u32(std::mktime(&parts));
}

u32 utcTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts = partsOf(year, month, day, hour, minute, second);
  // timegm reads the same parts as UTC, whatever TZ says.
  return u32(timegm(&parts));
}

// A package whose main part is `mainPart` with content types `entries`.
PackageLayout withContentTypes(const std::string& mainPart, const std::string& entries) {
  // Only the relationships and content types change; a main part such as xl/workbook.xml is not
  // added as a member. The kind therefore has to come from the content types alone. The new
  // relationships also drop the ones to the property parts.
  PackageLayout layout = PackageLayout::document();
  layout.members["_rels/.rels"] = relationships(relationship("rId1", "officeDocument", "/" + mainPart));
  layout.members["[Content_Types].xml"] = contentTypes(entries);
  return layout;
}

using OfficeOpenXMLPackage = OfficeOpenXMLTest;

// Each row is read twice, once fully and once by isOfficeOpenXMLAsset, and both must agree on
// whether there is a kind and which.
TEST_F(OfficeOpenXMLPackage, EachMainContentTypeGivesItsKind) {
  const std::string ms = "application/vnd.ms-";
  const std::string ox = "application/vnd.openxmlformats-officedocument.";
  // A kind of -1 means that the package is refused. Entries are taken in order: sheet (2) followed
  // by slideshow (6) for the same part gives 6, while sheet followed by an unknown type stays 2. A
  // Default match can be replaced by a later Override too, as the bin row shows by ending at 3.
  const struct {
    std::string mainPart;
    std::string entries;
    int kind;
  } cases[] = {
      {"word/document.xml", overrideEntry("/word/document.xml", ox + "wordprocessingml.document.main+xml"), 0},
      {"word/document.xml", overrideEntry("/word/document.xml", ms + "word.document.macroEnabled.main+xml"), 0},
      {"word/document.xml", overrideEntry("/word/document.xml", ox + "wordprocessingml.template.main+xml"), 1},
      {"word/document.xml", overrideEntry("/word/document.xml", ms + "word.template.macroEnabledTemplate.main+xml"), 1},
      {"xl/workbook.xml", overrideEntry("/xl/workbook.xml", ox + "spreadsheetml.sheet.main+xml"), 2},
      {"xl/workbook.xml", overrideEntry("/xl/workbook.xml", ms + "excel.sheet.macroEnabled.main+xml"), 2},
      {"xl/workbook.bin", overrideEntry("/xl/workbook.bin", ms + "excel.sheet.binary.macroEnabled.main"), 2},
      {"xl/workbook.xml", overrideEntry("/xl/workbook.xml", ox + "spreadsheetml.template.main+xml"), 3},
      {"xl/workbook.xml", overrideEntry("/xl/workbook.xml", ms + "excel.template.macroEnabled.main+xml"), 3},
      {"ppt/presentation.xml", overrideEntry("/ppt/presentation.xml", ox + "presentationml.presentation.main+xml"), 4},
      {"ppt/presentation.xml",
       overrideEntry("/ppt/presentation.xml", ms + "powerpoint.presentation.macroEnabled.main+xml"), 4},
      {"ppt/presentation.xml", overrideEntry("/ppt/presentation.xml", ox + "presentationml.template.main+xml"), 5},
      {"ppt/presentation.xml",
       overrideEntry("/ppt/presentation.xml", ms + "powerpoint.template.macroEnabled.main+xml"), 5},
      {"ppt/presentation.xml", overrideEntry("/ppt/presentation.xml", ox + "presentationml.slideshow.main+xml"), 6},
      // Default entries name the main part by the end of its path.
      {"FixedDocSeq.fdseq", defaultEntry("fdseq", ms + "package.xps-fixeddocumentsequence+xml"), 7},
      {"xl/workbook.bin", defaultEntry("bin", ms + "excel.sheet.binary.macroEnabled.main"), 2},
      // A later known type replaces an earlier match; an unknown one leaves it.
      {"xl/workbook.xml",
       overrideEntry("/xl/workbook.xml", ox + "spreadsheetml.sheet.main+xml") +
           overrideEntry("/xl/workbook.xml", ox + "presentationml.slideshow.main+xml"),
       6},
      {"xl/workbook.xml",
       overrideEntry("/xl/workbook.xml", ox + "spreadsheetml.sheet.main+xml") +
           overrideEntry("/xl/workbook.xml", "application/x-unknown"),
       2},
      {"xl/workbook.bin",
       defaultEntry("bin", ms + "excel.sheet.binary.macroEnabled.main") +
           overrideEntry("/xl/workbook.bin", ox + "spreadsheetml.template.main+xml"),
       3},
      // Entries of other parts, and names compared exactly.
      {"xl/workbook.xml", overrideEntry("/xl/other.xml", ox + "spreadsheetml.sheet.main+xml"), -1},
      {"xl/workbook.xml", overrideEntry("/XL/workbook.xml", ox + "spreadsheetml.sheet.main+xml"), -1},
      {"xl/workbook.xml", overrideEntry("/xl/workbook.xml", "application/x-unknown"), -1},
      // Default entries give the XPS and binary workbook kinds only.
      {"word/document.xml", defaultEntry("xml", ox + "wordprocessingml.document.main+xml"), -1},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string name = "kinds" + std::to_string(index++);
    const tAccessRef package = folderPackage(withContentTypes(c.mainPart, c.entries), name);
    // 77 is no kind, so finding it again after a refused package proves that the output was not
    // written.
    unsigned kind = 77;
    COpenXMLProperties properties;
    // The call returns a number and the table holds a bool, hence the comparison with 1 before the
    // two are compared.
    EXPECT_EQ(c.kind >= 0, readAll(package, &properties, &kind) == 1) << c.entries;
    EXPECT_EQ(c.kind, properties.kind) << c.entries;
    EXPECT_EQ(c.kind >= 0 ? unsigned(c.kind) : 77u, kind) << c.entries;
    // The quick check has its own marker so that it can't pass on a value left by the full read.
    unsigned quick = 77;
    EXPECT_EQ(c.kind >= 0, isOfficeOpenXMLAsset(package, &quick) == 1) << c.entries;
    EXPECT_EQ(c.kind >= 0 ? unsigned(c.kind) : 77u, quick) << c.entries;
  }
}

// The package is a word document throughout; only the wanted kind varies. Asking for -1 is
// refused, so it does not work as a wildcard like kOXMLAnyKind.
TEST_F(OfficeOpenXMLPackage, AWantedKindMustMatchOrTheRecordIsLeftReset) {
  const tAccessRef package = folderPackage(PackageLayout::document("<dc:title>T</dc:title>"));
  const struct {
    int wanted;
    bool read;
  } cases[] = {{kOXMLAnyKind, true}, {kOXMLKindWordDocument, true}, {kOXMLKindWorkbook, false}, {-1, false}};
  for (const auto& c : cases) {
    COpenXMLProperties properties;
    // Values from an earlier read are planted here. On a mismatch they must be gone, and the
    // package's own title must not appear either.
    properties.title = "stale";
    properties.kind = 3;
    unsigned kind = 77;
    EXPECT_EQ(c.read, getOfficeOpenXMLProperties(package, c.wanted, -1, &properties, &kind) == 1) << c.wanted;
    EXPECT_EQ(c.read ? kOXMLKindWordDocument : kOXMLKindUnknown, properties.kind) << c.wanted;
    EXPECT_EQ(c.read ? "T" : "", utf8(properties.title)) << c.wanted;
    // On a mismatch the kind output keeps its marker, even though the package does have a kind.
    EXPECT_EQ(c.read ? 0u : 77u, kind) << c.wanted;
  }
  // Without a record only the kind is found.
  unsigned kind = 77;
  // The record and the kind are both optional; with neither, the call still answers whether the
  // package is one.
  EXPECT_EQ(1, getOfficeOpenXMLProperties(package, kOXMLAnyKind, -1, nullptr, &kind));
  EXPECT_EQ(0u, kind);
  EXPECT_EQ(1, getOfficeOpenXMLProperties(package, kOXMLAnyKind, -1, nullptr, nullptr));
}

// Every row changes the relationships, the content types or both, and the rest of the package
// stays whole. The XPS row succeeds although FixedDocSeq.fdseq is no member, since the
// relationship and the content type are enough.
TEST_F(OfficeOpenXMLPackage, APackageWithoutItsRelationshipsMainPartOrContentTypesFails) {
  const std::string main = overrideEntry("/word/document.xml", kOXMLWordMain);
  // "-" and an empty string are different cases: the first removes the member, the second leaves a
  // part of no bytes. Both fail when it is the content types.
  const struct {
    const char* what;
    std::string rels;   // "-" for none
    std::string types;  // "-" for none
    bool read;
  } cases[] = {
      {"whole", relationships(relationship("rId1", "officeDocument", "word/document.xml")), contentTypes(main), true},
      {"no package relationships", "-", contentTypes(main), false},
      {"relationships that do not parse", "<Relationships><Relationship", contentTypes(main), false},
      {"relationships that are not XML", "plain text", contentTypes(main), false},
      {"no main part", relationships(relationship("rId1", "metadata/core-properties", "docProps/core.xml")),
       contentTypes(main), false},
      {"an empty main target", relationships(relationship("rId1", "officeDocument", "")), contentTypes(main), false},
      {"a main target of only a slash", relationships(relationship("rId1", "officeDocument", "/")),
       contentTypes(main), false},
      {"no content types", relationships(relationship("rId1", "officeDocument", "word/document.xml")), "-", false},
      {"malformed content types", relationships(relationship("rId1", "officeDocument", "word/document.xml")),
       "<Types>" + main, false},
      {"empty content types", relationships(relationship("rId1", "officeDocument", "word/document.xml")), "",
       false},
      {"an XPS package", relationships(relationship("rId1", "fixedrepresentation", "FixedDocSeq.fdseq")),
       contentTypes(defaultEntry("fdseq", "application/vnd.ms-package.xps-fixeddocumentsequence+xml")), true},
  };
  int index = 0;
  for (const auto& c : cases) {
    PackageLayout layout = PackageLayout::document("<dc:title>T</dc:title>");
    // Without the erase, the part that document() put there would stay and the row would test a
    // whole package.
    if (c.rels == "-") {
      layout.members.erase("_rels/.rels");
    } else {
      layout.members["_rels/.rels"] = c.rels;
    }
    if (c.types == "-") {
      layout.members.erase("[Content_Types].xml");
    } else {
      layout.members["[Content_Types].xml"] = c.types;
    }
    COpenXMLProperties properties;
    properties.title = "stale";
    EXPECT_EQ(c.read, readAll(folderPackage(layout, "failures" + std::to_string(index++)), &properties) == 1)
        << c.what;
    // Successful rows are not checked for a title, because their relationships name no core
    // properties part and the title can't arrive.
    if (!c.read) {
      EXPECT_EQ(kOXMLKindUnknown, properties.kind) << c.what;
      EXPECT_TRUE(properties.title.isEmpty()) << c.what;
    }
  }
  COpenXMLProperties properties;
  // A null package is answered with 0 as well.
  EXPECT_EQ(0, readAll(nullptr, &properties));
}

// Reading must not disturb the caller's error state, whether the package is whole, has broken
// parts or lacks its relationships.
TEST_F(OfficeOpenXMLPackage, AReadRecordsNoErrorAndKeepsTheCallersPendingOne) {
  // The content types break off within the first tag and the core properties are never closed, so
  // this package has two parts that fail to parse.
  PackageLayout broken = PackageLayout::document();
  broken.members["[Content_Types].xml"] = "<Types";
  broken.members["docProps/core.xml"] = "<cp:coreProperties>";
  PackageLayout missing = PackageLayout::document();
  missing.members.erase("_rels/.rels");
  int index = 0;
  for (const PackageLayout& layout : {PackageLayout::document(), broken, missing}) {
    const tAccessRef package = folderPackage(layout, "errors" + std::to_string(index++));
    COpenXMLProperties properties;
    // Each package is read twice: first from a cleared state, where the error must stay 0, then
    // with 51012 pending, which must still be there afterwards.
    uerResetError();
    readAll(package, &properties);
    // The index has already been raised when the package was named, so a failure message shows 1
    // for the first package, errors0.
    EXPECT_EQ(0u, lastError()) << index;
    uerNoError(51012);
    readAll(package, &properties);
    EXPECT_EQ(51012u, lastError()) << index;
  }
}

// Core and extended properties are independent: with either one gone the read succeeds and the
// other still fills its fields.
TEST_F(OfficeOpenXMLPackage, MissingOptionalPartsLeaveTheirFieldsEmpty) {
  const char* const optional[] = {"docProps/core.xml", "docProps/app.xml"};
  for (const char* missing : optional) {
    PackageLayout layout =
        PackageLayout::document("<dc:title>T</dc:title>", "<Application>Writer</Application>");
    layout.members.erase(missing);
    COpenXMLProperties properties;
    // missing + 9 skips the nine characters of "docProps/", which gives folder names such as
    // missing-core.xml without a slash.
    ASSERT_EQ(1, readAll(folderPackage(layout, std::string("missing-") + (missing + 9)), &properties)) << missing;
    // This compares pointers, not text. It works because the loop takes its values from the same
    // array.
    EXPECT_EQ(missing == optional[0] ? "" : "T", utf8(properties.title)) << missing;
    EXPECT_EQ(missing == optional[1] ? "" : "Writer", utf8(properties.application)) << missing;
    EXPECT_TRUE(properties.thumbnailPath.isEmpty());
  }
  // Relationships to parts that are not there, and no relationships at all
  // for the main part.
  PackageLayout layout = PackageLayout::document();
  // rId2 names a core part that does not exist, and there is no relationship to the extended
  // properties at all. Neither makes the read fail.
  layout.members["_rels/.rels"] =
      relationships(relationship("rId1", "officeDocument", "word/document.xml") +
                    relationship("rId2", "metadata/core-properties", "docProps/none.xml") +
                    relationship("rId4", "metadata/thumbnail", "docProps/thumbnail.jpeg"));
  COpenXMLProperties properties;
  ASSERT_EQ(1, readAll(folderPackage(layout, "dangling"), &properties));
  // The thumbnail's path comes from the relationship and is kept although no such member exists.
  EXPECT_EQ("docProps/thumbnail.jpeg", utf8(properties.thumbnailPath));
  EXPECT_TRUE(properties.title.isEmpty());
}

TEST_F(OfficeOpenXMLPackage, EveryCoreAndExtendedPropertyLandsInItsField) {
  // The texts all differ, so a value that lands in the wrong field is noticed. The last element is
  // one the reader does not know and must pass over without failing.
  const std::string core =
      "<dc:title>The title</dc:title><dc:subject>A subject</dc:subject><dc:creator>Ann Author</dc:creator>"
      "<cp:keywords>k1</cp:keywords><dc:description>Described</dc:description>"
      "<cp:lastModifiedBy>Bob</cp:lastModifiedBy><cp:revision>7</cp:revision><cp:category>Cat</cp:category>"
      "<cp:contentStatus>Draft</cp:contentStatus>"
      "<cp:lastPrinted>2010-01-02T03:04:05Z</cp:lastPrinted>"
      "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2009-11-04T10:20:30Z</dcterms:created>"
      "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2011-12-13T14:15:16Z</dcterms:modified>"
      "<cp:unknown>ignored</cp:unknown>";
  // AppVersion is expected back as the text "16.0000", not as a number, while the four counts
  // become integers.
  const std::string extended =
      "<Application>Writer</Application><AppVersion>16.0000</AppVersion><Pages>12</Pages><Words>345</Words>"
      "<Paragraphs>6</Paragraphs><Characters>1789</Characters><Template>Normal.dotm</Template>";
  COpenXMLProperties properties;
  ASSERT_EQ(1, readAll(folderPackage(PackageLayout::document(core, extended)), &properties));
  EXPECT_EQ("The title", utf8(properties.title));
  EXPECT_EQ("A subject", utf8(properties.subject));
  EXPECT_EQ("Ann Author", utf8(properties.author));
  EXPECT_EQ("k1", utf8(properties.keywords));
  EXPECT_EQ("Described", utf8(properties.description));
  EXPECT_EQ("Bob", utf8(properties.lastAuthor));
  EXPECT_EQ(7u, properties.revision);
  EXPECT_EQ("Cat", utf8(properties.category));
  EXPECT_EQ("Draft", utf8(properties.contentStatus));
  // The dates end in Z, so they are compared with utcTime and the test does not depend on the
  // machine's zone.
  EXPECT_EQ(utcTime(2010, 1, 2, 3, 4, 5), properties.printed);
  EXPECT_EQ(utcTime(2009, 11, 4, 10, 20, 30), properties.created);
  EXPECT_EQ(utcTime(2011, 12, 13, 14, 15, 16), properties.modified);
  EXPECT_EQ("Writer", utf8(properties.application));
  EXPECT_EQ("16.0000", utf8(properties.applicationVersion));
  EXPECT_EQ(12u, properties.pages);
  EXPECT_EQ(345u, properties.words);
  EXPECT_EQ(6u, properties.paragraphs);
  EXPECT_EQ(1789u, properties.characters);
  EXPECT_EQ(kOXMLKindWordDocument, properties.kind);
}

TEST_F(OfficeOpenXMLPackage, CorePropertiesMatchByTheEndOfTheirNameAndExtendedOnesExactly) {
  // For core properties the end of the element name counts: "x:subtitle" ends in "title" and so
  // fills the title, but "Title" does not, as case matters. Extended names must match whole, so
  // "ep:Pages" is passed over. Slides fills the same field as Pages.
  const struct {
    std::string core, extended;
    std::string title;
    u32 pages;
  } cases[] = {
      {"<title>plain</title>", "", "plain", 0},
      {"<x:subtitle>by suffix</x:subtitle>", "", "by suffix", 0},
      {"<Title>other case</Title>", "", "", 0},
      {"", "<Slides>9</Slides>", "", 9},
      {"", "<ep:Pages>9</ep:Pages>", "", 0},
      {"", "<pages>9</pages>", "", 0},
      // Unrecognised elements inside a property: the property's text is
      // what follows the last end element inside it.
      {"<dc:title><b>bold</b> tail</dc:title>", "", " tail", 0},
  };
  int index = 0;
  for (const auto& c : cases) {
    COpenXMLProperties properties;
    // Each row has a record of its own; an empty title or a count of 0 can then only mean that
    // nothing matched.
    ASSERT_EQ(1, readAll(folderPackage(PackageLayout::document(c.core, c.extended), "names" + std::to_string(index++)),
                         &properties));
    EXPECT_EQ(c.title, utf8(properties.title)) << c.core;
    EXPECT_EQ(c.pages, properties.pages) << c.extended;
  }
}

TEST_F(OfficeOpenXMLPackage, KeywordsAndCategoriesBecomeOneEntryPerLine) {
  // Semicolon, comma and line feed each end an entry, and "\r" joins the entries in the result. In
  // "a;b, c\nd" this gives four entries. Blanks before a separator stay, so "a ;b" becomes "a
  // \rb". An XML parser turns "\r\n" into a single line feed, which is why that row has no empty
  // entry.
  const struct {
    const char* text;
    const char* entries;
  } cases[] = {
      {"a;b, c\nd", "a\rb\rc\rd"},
      {"one", "one"},
      {"a,  b", "a\r b"},  // one blank after a separator goes
      {"a ;b", "a \rb"},
      {"a\r\nb", "a\rb"},
  };
  int index = 0;
  for (const auto& c : cases) {
    // The same text goes into both properties, since they must be split by the same rule.
    const std::string core = std::string("<cp:keywords>") + c.text + "</cp:keywords><cp:category>" + c.text +
                             "</cp:category>";
    COpenXMLProperties properties;
    ASSERT_EQ(1, readAll(folderPackage(PackageLayout::document(core), "keywords" + std::to_string(index++)),
                         &properties));
    EXPECT_EQ(c.entries, utf8(properties.keywords)) << c.text;
    EXPECT_EQ(c.entries, utf8(properties.category)) << c.text;
  }
}

TEST_F(OfficeOpenXMLPackage, CountsAreRoundedAndTextsThatAreNoNumbersLeaveThem) {
  // Halves round up and a comma works as a decimal point: "12,5" gives 13, and "12.4" gives 12.
  // 4294967295 is the largest value a u32 holds; the longer number does not fit and is dropped
  // rather than wrapped. Signs and exponents are not accepted, so "-3" and "1e3" leave the count
  // at 0.
  const struct {
    const char* text;
    u32 pages;
  } cases[] = {
      {"12.6", 13}, {"12.4", 12}, {"12,5", 13}, {" 8 ", 8}, {"4294967295", 4294967295u},
      {"many", 0},  {"", 0},      {"-3", 0},    {"1e3", 0}, {"99999999999", 0},
  };
  int index = 0;
  for (const auto& c : cases) {
    COpenXMLProperties properties;
    const std::string extended = std::string("<Pages>") + c.text + "</Pages>";
    ASSERT_EQ(1, readAll(folderPackage(PackageLayout::document("", extended), "count" + std::to_string(index++)),
                         &properties));
    EXPECT_EQ(c.pages, properties.pages) << c.text;
  }
}

// Needs a known zone with summer time, so TZ is changed for the test and put back at the end.
TEST_F(OfficeOpenXMLPackage, DatesWithoutAZoneAreLocalTimeAndADateAloneIsNone) {
  const char* const previous = std::getenv("TZ");
  // The value is copied before setenv runs, because the text that getenv points to may change with
  // the variable. Later on the pointer only tells whether TZ was set.
  const std::string kept = previous ? previous : "";
  // Berlin is one hour ahead of UTC in winter and two in summer, so local time can't be mistaken
  // for UTC and the two seasons differ.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // The rows call localTime while the table is built, so it has to come after tzset. With an
  // offset, UTC is the written time minus the offset: 10:20:30+02:00 is 08:20:30 and
  // 10:20:30-05:30 is 15:50:30. Fractions of a second are dropped. A 13th month, missing seconds
  // and a time before 1970 give 0, the same as no date.
  const struct {
    const char* text;
    u32 seconds;
  } cases[] = {
      {"2009-11-04T10:20:30", localTime(2009, 11, 4, 10, 20, 30)},
      {"2009-11-04T10:20:30Z", utcTime(2009, 11, 4, 10, 20, 30)},
      {"2009-11-04T10:20:30.25Z", utcTime(2009, 11, 4, 10, 20, 30)},
      {"2009-11-04T10:20:30+02:00", utcTime(2009, 11, 4, 8, 20, 30)},
      {"2009-11-04T10:20:30-05:30", utcTime(2009, 11, 4, 15, 50, 30)},
      {"2009-07-04T10:20:30", utcTime(2009, 7, 4, 8, 20, 30)},  // summer time
      {"2009-11-04", 0},
      {"2009-13-04T10:20:30Z", 0},
      {"2009-11-04T10:20Z", 0},
      {"1969-12-31T23:59:59Z", 0},
      {"garbage", 0},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string core = std::string("<dcterms:created>") + c.text + "</dcterms:created>";
    COpenXMLProperties properties;
    ASSERT_EQ(1, readAll(folderPackage(PackageLayout::document(core), "date" + std::to_string(index++)),
                         &properties));
    EXPECT_EQ(c.seconds, properties.created) << c.text;
  }
  // Confirms that the zone really took effect: 10:20:30 in November must be 09:20:30 UTC. If the
  // system did not know the zone, local time and UTC would coincide.
  EXPECT_EQ(utcTime(2009, 11, 4, 9, 20, 30), localTime(2009, 11, 4, 10, 20, 30));
  // An unset TZ means the system's zone but an empty one means UTC, so a variable that was not set
  // must be removed and not set to "".
  if (previous) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Makes the C library read the restored value for whatever runs next in this process.
  tzset();
}

TEST_F(OfficeOpenXMLPackage, PartsAreStreamedAndMalformedOnesKeepWhatTheyGave) {
  // A 3 MB part crosses the 1 MB chunks; an empty part parses.
  const std::string big(3 * 1024 * 1024, 'd');
  const std::string start = coreProperties("<dc:title>T</dc:title>");
  // Drops the closing root tag and opens a description that never ends. Its "x" must not be
  // stored, because a property is only taken over when its end element arrives.
  const std::string cutOff = start.substr(0, start.find("</cp:coreProperties>")) + "<dc:description>x";
  // The mismatched end tag and the cut-off part both fail after the title is complete, so the
  // title stays and the description has length 0. The empty part yields nothing but does not fail
  // the package.
  const struct {
    const char* what;
    std::string bytes;
    size_t description;
    const char* title;
  } cases[] = {
      {"3 MB", coreProperties("<dc:title>T</dc:title><dc:description>" + big + "</dc:description>"), big.size(),
       "T"},
      {"empty part", "", 0, ""},
      {"malformed after the title", coreProperties("<dc:title>T</dc:title><dc:description>x</dc:nomatch>"), 0,
       "T"},
      {"cut off", cutOff, 0, "T"},
  };
  int index = 0;
  for (const auto& c : cases) {
    // The page count comes from the extended properties and is expected in every row, which shows
    // that a bad core part does not stop the reading of the next one.
    PackageLayout layout = PackageLayout::document("", "<Pages>4</Pages>");
    layout.members["docProps/core.xml"] = c.bytes;
    COpenXMLProperties properties;
    ASSERT_EQ(1, readAll(folderPackage(layout, "stream" + std::to_string(index++)), &properties)) << c.what;
    EXPECT_EQ(c.title, utf8(properties.title)) << c.what;
    // Only the length is compared, which keeps three million characters out of a failure message.
    EXPECT_EQ(c.description, properties.description.length()) << c.what;
    EXPECT_EQ(4u, properties.pages) << c.what;
  }
}

TEST_F(OfficeOpenXMLPackage, EntityExpansionAndExternalEntitiesFailThePartAndTheReadEnds) {
  // Nested entities: each of the nine levels holds ten references to the one below, so lol9 would
  // expand to 10 to the power of 9 copies of the first text.
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lollollollollollollollollollol\">";
  std::string previous = "lol";
  for (int level = 1; level <= 9; ++level) {
    const std::string name = "lol" + std::to_string(level);
    laughs += "<!ENTITY " + name + " \"";
    for (int i = 0; i < 10; ++i) laughs += "&" + previous + ";";
    laughs += "\">";
    previous = name;
  }
  // The subject stands before the title with the reference, so it shows how far the parser came
  // before the part failed.
  laughs += "]><cp:coreProperties xmlns:cp=\"urn:cp\" xmlns:dc=\"urn:dc\"><dc:subject>S</dc:subject>"
            "<dc:title>&lol9;</dc:title></cp:coreProperties>";
  // A real file that the external entity can point to. Were the entity followed, its text would
  // turn up in the title.
  folder.writeFile("secret.txt", "SECRET");
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE cp:coreProperties [<!ENTITY leak SYSTEM \"file://" + folder.path() +
      "/secret.txt\">]><cp:coreProperties xmlns:cp=\"urn:cp\" xmlns:dc=\"urn:dc\"><dc:subject>S</dc:subject>"
      "<dc:title>&leak;</dc:title></cp:coreProperties>";
  const std::string externalSubset =
      "<?xml version=\"1.0\"?><!DOCTYPE cp:coreProperties SYSTEM \"file://" + folder.path() +
      "/secret.txt\"><cp:coreProperties xmlns:cp=\"urn:cp\" xmlns:dc=\"urn:dc\"><dc:subject>S</dc:subject>"
      "<dc:title>T</dc:title></cp:coreProperties>";
  // The external subset is refused at the end of the document type, before
  // any property.
  const struct {
    const std::string& core;
    const char* subject;
  } cases[] = {{laughs, "S"}, {external, "S"}, {externalSubset, ""}};
  int index = 0;
  for (const auto& c : cases) {
    PackageLayout layout = PackageLayout::document();
    layout.members["docProps/core.xml"] = c.core;
    const tAccessRef package = folderPackage(layout, "hostile" + std::to_string(index++));
    COpenXMLProperties properties;
    // The package as a whole still reads with 1, as a failed property part does not fail the read.
    ASSERT_EQ(1, readAll(package, &properties)) << c.core;
    EXPECT_TRUE(properties.title.isEmpty()) << c.core;
    EXPECT_EQ(c.subject, utf8(properties.subject)) << c.core;
    // Since readAll hides the result of a single part, the same member is looked up and parsed
    // directly, where the failure shows as 0.
    tAccessRef member;
    ASSERT_EQ(1, findPackageMember(package, CXString("docProps/core.xml"), &member));
    COXMLInfo info(&properties, -1);
    EXPECT_EQ(0, ParseOXMLPart(member, kOXMLPartProperties, &info)) << c.core;
  }
}

TEST_F(OfficeOpenXMLPackage, AZippedPackageReadsAsItsFolderDoes) {
  // One layout is used for both forms, with a text, a split list and a count, so any difference
  // comes from the container.
  const PackageLayout layout =
      PackageLayout::document("<dc:title>Zipped</dc:title><cp:keywords>a;b</cp:keywords>", "<Pages>3</Pages>");
  for (const bool zipped : {false, true}) {
    const tAccessRef package = zipped ? zipPackage(layout, "zipped") : folderPackage(layout, "unzipped");
    // Stops here if the package could not be written or opened, before the null reference is read.
    ASSERT_TRUE(package);
    COpenXMLProperties properties;
    unsigned kind = 77;
    ASSERT_EQ(1, readAll(package, &properties, &kind)) << zipped;
    EXPECT_EQ(0u, kind);
    EXPECT_EQ("Zipped", utf8(properties.title)) << zipped;
    EXPECT_EQ("a\rb", utf8(properties.keywords)) << zipped;
    EXPECT_EQ(3u, properties.pages) << zipped;
  }
}

TEST_F(OfficeOpenXMLPackage, DocumentsWrittenByPythonLibrariesGiveTheirCoreProperties) {
  // Needs python3's docx and openpyxl modules; without them the script fails and the test ends
  // here. The files are real ZIP packages with parts and types not made by PackageLayout.
  ASSERT_TRUE(pythonIn(folder,
                       "import datetime, docx, openpyxl\n"
                       "d = docx.Document()\n"
                       "d.add_paragraph('Hello')\n"
                       "p = d.core_properties\n"
                       "p.title = 'Word title'; p.author = 'W. Author'; p.keywords = 'red; green, blue'\n"
                       "p.revision = 4; p.created = datetime.datetime(2021, 5, 6, 7, 8, 9)\n"
                       "d.save('made.docx')\n"
                       "w = openpyxl.Workbook()\n"
                       "w.properties.title = 'Sheet title'; w.properties.creator = 'X. Author'\n"
                       "w.properties.created = datetime.datetime(2022, 1, 2, 3, 4, 5)\n"
                       "w.save('made.xlsx')\n"));
  // The script sets times without a zone, and they are expected back as UTC.
  const struct {
    const char* file;
    int kind;
    const char* title;
    const char* author;
    u32 created;
  } cases[] = {
      {"made.docx", kOXMLKindWordDocument, "Word title", "W. Author", utcTime(2021, 5, 6, 7, 8, 9)},
      {"made.xlsx", kOXMLKindWorkbook, "Sheet title", "X. Author", utcTime(2022, 1, 2, 3, 4, 5)},
  };
  for (const auto& c : cases) {
    COpenXMLProperties properties;
    ASSERT_EQ(1, readAll(archive(c.file), &properties)) << c.file;
    EXPECT_EQ(c.kind, properties.kind) << c.file;
    EXPECT_EQ(c.title, utf8(properties.title)) << c.file;
    EXPECT_EQ(c.author, utf8(properties.author)) << c.file;
    EXPECT_EQ(c.created, properties.created) << c.file;
  }
  COpenXMLProperties word;
  ASSERT_EQ(1, readAll(archive("made.docx"), &word));
  // The author's mix of "; " and ", " ends up as three entries without leading blanks.
  EXPECT_EQ("red\rgreen\rblue", utf8(word.keywords));
  EXPECT_EQ(4u, word.revision);
  // Another kind wanted.
  EXPECT_EQ(0, getOfficeOpenXMLProperties(archive("made.xlsx"), kOXMLKindWordDocument, -1, &word, nullptr));
  // word was filled from the document just before, so this shows that a refused read clears a
  // record that was in use.
  EXPECT_EQ(kOXMLKindUnknown, word.kind);
}

TEST_F(OfficeOpenXMLPackage, MembersAreFoundInNestedFoldersOfAnUnpackedPackage) {
  const tAccessRef package = folderPackage(PackageLayout::document("<dc:title>T</dc:title>"), "nested");
  // A path has to name a member exactly: a doubled slash, a folder and an empty path find nothing.
  // The path through ".." would lead back to this package's own folder on disk and to a file that
  // exists, yet it is not accepted as a member.
  const struct {
    const char* path;
    bool found;
  } cases[] = {
      {"docProps/core.xml", true}, {"_rels/.rels", true},    {"[Content_Types].xml", true},
      {"docProps/none.xml", false}, {"docProps//core.xml", false}, {"docProps/", false},
      {"../nested/docProps/core.xml", false}, {"", false},
  };
  for (const auto& c : cases) {
    tAccessRef member;
    EXPECT_EQ(c.found, findPackageMember(package, CXString(c.path), &member) == 1) << c.path;
    // The output reference must agree with the result, so it stays empty when nothing is found.
    EXPECT_EQ(c.found, bool(member)) << c.path;
  }
}

TEST_F(OfficeOpenXMLPackage, TheAssetNameIsTheNameInItsContainer) {
  folder.writeFile("report.docx", "x");
  unsigned short* name = nullptr;
  // The name comes without the folder's path. The file holds a single character and is no package,
  // so the name does not depend on the content.
  ASSERT_EQ(1, getAssetName(host("report.docx"), &name));
  EXPECT_EQ("report.docx", takeText(name));
  EXPECT_EQ(0, getAssetName(nullptr, &name));
  // A null asset gives 0 and leaves the output null, so no earlier pointer remains to be used by
  // mistake.
  EXPECT_EQ(nullptr, name);
}

}  // namespace
