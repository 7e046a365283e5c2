// The document properties of compound files read into field values by the
// filter plug-in: the summary information, the document summary
// information and the user-defined properties, the summary information's
// thumbnail and, in its place, the installation's icons; gsf (libgsf-bin)
// reads the same files as the reference.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AssociatedIcons.h"
#include "BitmapFileBuilder.h"
#include "CStringUtils.h"
#include "CompoundDocFixture.h"
#include "FieldIdentifiers.h"
#include "PropertySets.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

using namespace std::string_literals;

namespace {

namespace ps = propertyset;

// Row numbers handed to readAs and getPreview, which choose the format the filter reads a file as.
// Row 18 reports "Word Document" and "application/msword" below. Row 19 goes with files of
// kUnknownClass. Both are fixed positions, so they must change if the filter's rows are reordered.
constexpr unsigned kWordRow = 18;
constexpr unsigned kGenericRow = 19;

// A property of type 64 holds a FILETIME, eight bytes counting steps of 100 nanoseconds. The same
// type carries points in time and, through seconds(), lengths of time.
std::string filetime(u64 value) { return ps::typed(64, ps::le64(value)); }
std::string i4(u32 value) { return ps::typed(3, ps::le32(value)); }
// True is stored with all 16 bits set, not as 1. The two zero bytes after it pad the value to a
// multiple of four bytes.
std::string boolean(bool value) { return ps::typed(11, ps::le16(value ? 0xFFFF : 0) + ps::le16(0)); }
// The double's bits are copied into an integer so that le64 can write them lowest byte first
// whatever the machine's own order. For 0.5 the bits are 0x3FE0000000000000, so the last two bytes
// written are E0 3F.
std::string real(double value) {
  u64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return ps::typed(5, ps::le64(bits));
}
// A length of time rather than a date, with no offset to 1601 or 1970 added. 185 seconds become
// 1850000000 steps of 100 nanoseconds.
std::string seconds(u64 count) { return filetime(count * 10000000ull); }

// The code page goes in as property 1, ahead of the caller's properties, because 8-bit strings can
// be decoded only when it is known. Passing false leaves it out, to show what the filter does with
// such a string then. The vector is taken by value, so the caller's list stays as it was.
ps::Section summary(std::vector<std::pair<u32, std::string>> properties, bool withCodePage = true) {
  if (withCodePage) properties.insert(properties.begin(), {1, ps::codePage(1252)});
  return {SST_FMTID_SummaryInformation, properties};
}

// Properties 2 and up mean other things here than in summary(): 14 is the manager in this set and
// the page count in that one. The identifier of the set tells them apart.
ps::Section documentSummary(std::vector<std::pair<u32, std::string>> properties) {
  properties.insert(properties.begin(), {1, ps::codePage(1252)});
  return {SST_FMTID_DocSummaryInformation, properties};
}

// Each property is stored in two places joined by its number: the dictionary maps the number to
// the name, and the set maps the number to the value. Numbering starts at 2 because 0 is the
// dictionary and 1 the code page.
ps::Section userDefined(const std::vector<std::pair<std::string, std::string>>& properties) {
  std::vector<std::pair<u32, std::string>> names, values;
  u32 id = 2;
  for (const auto& [name, value] : properties) {
    names.push_back({id, name + '\0'});
    // The number moves on only here, after the name has been filed under it. Moving it on earlier
    // would pair each value with the wrong name.
    values.push_back({id++, value});
  }
  // The dictionary and the code page are put in front of the values once all names are known. With
  // {"Project", ...} as the first pair, the set holds 0 (the dictionary, with 2 = "Project"), 1
  // (the code page) and 2 (the value).
  values.insert(values.begin(), {{0, ps::dictionary(names)}, {1, ps::codePage(1252)}});
  return {SST_FMTID_UserDefinedProperties, values};
}

std::string utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) bytes += ps::le16(unit);
  return bytes;
}

// A bare 24-bit bitmap of `width` x `height` pixels of one colour.
std::string dib(int width, int height) {
  bitmap_test::tBitmapLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bare = true;
  // Bitmap rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes, and (15 + 3)
  // & ~3 makes that 16.
  const u32 stride = (u32(width) * 3 + 3) & ~3u;
  for (int row = 0; row < height; ++row) {
    std::string line;
    // Bitmaps store blue first, so this pixel has red C0, green 40 and blue 20, which a picture
    // with red first shows as c04020.
    for (int x = 0; x < width; ++x) line += "\x20\x40\xC0"s;
    line.resize(stride, '\0');
    layout.pixels += line;
  }
  return bitmap_test::bitmapFile(layout);
}

// A bare bitmap that declares `width` x `height` pixels and holds 16 bytes.
std::string declaredDib(int width, int height) {
  bitmap_test::tBitmapLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bare = true;
  // The size in the header is not matched by data: 60000 x 60000 pixels of 24 bits would take
  // 10800000000 bytes, more than 32 bits can count, against the 16 given here.
  layout.pixels = std::string(16, '\x40');
  return bitmap_test::bitmapFile(layout);
}

// Seconds since 1970, or 0 when the field cannot be read as a date. A date of exactly 0 would look
// the same, so tests compare with later dates.
unsigned dateOf(IAssetInformation* info, const _GUID& field) {
  unsigned value = 0;
  return info->getFieldDateValue(field, &value) == kcomSuccess ? value : 0;
}

// The fallback is -1 so that a stored count of 0 can be told from a field that is not set.
int integerOf(IAssetInformation* info, const _GUID& field) {
  int value = -1;
  return info->getFieldIntegerValue(field, &value) == kcomSuccess ? value : -1;
}

// The expected picture is decoded from the plug-in's own icon bytes and described by picture(), as
// the thumbnails are, so the two texts can be compared directly. The cast is there because the
// factory takes a pointer to non-const bytes.
std::string builtInIcon() {
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomSuccess, createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(g_officeIcon),
                                                            g_officeIconSize, 0, 0, &pixmap));
  return picture(pixmap);
}

std::string iconFile(const std::string& name) {
  return jpegPicture(std::string(COMPOUND_DOC_ICONS_DIR) + "/" + name);
}

// The text `gsf props` prints for the file's property `name`
// ('\t= "text"', the text's bytes above 0x7E as octal escapes), or what it
// printed when it is not a text.
std::string gsfText(const TestFolder& folder, const std::string& file, const std::string& name) {
  // Error output is joined to the normal output, so that when gsf is missing or fails, its message
  // turns up in the failed comparison. The folder, file and property name are put in single quotes
  // and must not contain one themselves.
  const std::string command = "cd '" + folder.root() + "' && gsf props '" + file + "' '" + name + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pipe) pclose(pipe);
  // The first opening mark and the last quote enclose the text, so quotes inside it are kept. If
  // only the opening quote is found, `close` equals `open + 2` and the whole output is returned.
  // An empty text has `close` at `open + 3` and gives an empty string.
  const size_t open = out.find("= \""), close = out.rfind('"');
  if (open == std::string::npos || close <= open + 2) return out;
  const std::string quoted = out.substr(open + 3, close - open - 3);
  std::string text;
  for (size_t at = 0; at < quoted.size(); ++at) {
    if (quoted[at] == '\\' && at + 3 <= quoted.size() && std::isdigit(u8(quoted[at + 1]))) {
      // Each escape stands for one byte, not one character: \303\251 becomes C3 A9, the UTF-8 form
      // of one accented letter.
      text += char(std::stoi(quoted.substr(at + 1, 3), nullptr, 8));
      // Together with the loop's own step this passes the backslash and its three digits.
      at += 3;
    } else {
      text += quoted[at];
    }
  }
  return text;
}

}  // namespace

TEST_F(CompoundDocFilter, SummaryInformationFillsTheDocumentFields) {
  // The title is 8-bit text in code page 1252, where E9 is the accented e, while the author is
  // UTF-16; both must come out as UTF-8. The keywords have a blank after one comma and an empty
  // entry, which are dropped when the list is rejoined with "\r". The editing time of 185 seconds
  // counts as 3 minutes.
  const std::string file = propertiesFile(
      summary({{2, ps::string8("Caf\xE9 report\0"s)},
               {3, ps::string8("Sales\0"s)},
               {4, ps::unicode(u"J\u00f6rg")},
               {5, ps::string8("a, b,,c\0"s)},
               {6, ps::string8("Draft two\0"s)},
               {7, ps::string8("Normal.dot\0"s)},
               {8, ps::string8("Editor\0"s)},
               {9, ps::string8("7\0"s)},
               {10, seconds(3 * 60 + 5)},
               {11, filetime(filetimeOf(1000000000))},
               {12, filetime(filetimeOf(1234567890))},
               {13, filetime(filetimeOf(1300000000))},
               {14, i4(12)},
               {15, i4(3400)},
               {16, i4(0)},
               {18, ps::string8("Writer 8\0"s)},
               {19, i4(2)}}),
      {}, kWordClass);
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  // gsf needs a file on disk, while the filter reads the same bytes from the asset in memory.
  folder.writeFile("report.doc", file);
  CDocumentAsset asset(file, "doc", "W8BN");
  const CReadInformation info = readAs(asset, kWordRow);
  const std::pair<const _GUID*, const char*> texts[] = {
      {&g_fidFileFormat, "Word Document"},
      {&g_fidFormatIdentifier, "application/msword"},
      {&g_fidTitle, "Caf\xC3\xA9 report"},
      {&g_fidSubject, "Sales"},
      {&g_fidAuthor, "J\xC3\xB6rg"},
      {&g_fidKeywords, "a\rb\rc"},
      {&g_fidComments, "Draft two"},
      {&g_fidTemplate, "Normal.dot"},
      {&g_fidLastAuthor, "Editor"},
      {&g_fidRevisionInformation, "7"},
      {&g_fidTotalEditingTime, "3 minutes"},
      {&g_fidCreatingSoftware, "Writer 8"},
      {&g_fidDocumentSecurity, "Read-only recommended"},
  };
  for (const auto& [field, text] : texts) EXPECT_EQ(text, textOf(info, *field)) << CXString(*field).getUTF8String();
  EXPECT_EQ(1000000000u, dateOf(info, g_fidLastPrintDate));
  EXPECT_EQ(1234567890u, dateOf(info, g_fidDocumentCreationDate));
  EXPECT_EQ(1300000000u, dateOf(info, g_fidLastEditDate));
  EXPECT_EQ(12, integerOf(info, g_fidNumberOfPages));
  EXPECT_EQ(3400, integerOf(info, g_fidNumberOfWords));
  // A count of 0 is a value like any other and must be set; integerOf would give -1 if it were
  // not.
  EXPECT_EQ(0, integerOf(info, g_fidNumberOfCharacters));
  // The texts as libgsf reads them.
  const std::pair<const char*, const _GUID*> gsfNames[] = {
      {"dc:title", &g_fidTitle}, {"dc:subject", &g_fidSubject}, {"dc:creator", &g_fidAuthor},
      {"dc:description", &g_fidComments}, {"meta:generator", &g_fidCreatingSoftware}};
  // Keywords could not be compared in this way, because the filter rejoins them with "\r" instead
  // of passing on the stored text.
  for (const auto& [name, field] : gsfNames) EXPECT_EQ(gsfText(folder, "report.doc", name), textOf(info, *field)) << name;
}

TEST_F(CompoundDocFilter, EditingTimesAreWholeMinutes) {
  // The cases stand on both sides of each step. Seconds are cut off, not rounded, so 119 gives "1
  // minute". Only 1 takes the singular, and 7200 seconds stay 120 minutes instead of turning into
  // hours.
  const struct {
    u64 seconds;
    const char* text;
  } cases[] = {{0, "0 minutes"}, {59, "0 minutes"}, {60, "1 minute"}, {119, "1 minute"}, {120, "2 minutes"},
               {7200, "120 minutes"}};
  for (const auto& c : cases) {
    CDocumentAsset asset(propertiesFile(summary({{10, seconds(c.seconds)}}), {}, kWordClass), "doc");
    EXPECT_EQ(c.text, textOf(readAs(asset, kWordRow), g_fidTotalEditingTime)) << c.seconds;
  }
}

TEST_F(CompoundDocFilter, SecurityLevelsHaveTheirTexts) {
  // A level has a text only when it equals one of 0, 1, 2, 4 and 8. A combination such as 3, which
  // is 1 and 2 together, is not split into its parts but leaves the field unset, as does a value
  // with all bits set.
  const struct {
    u32 level;
    const char* text;
  } cases[] = {{0, "None"},
               {1, "Password protected"},
               {2, "Read-only recommended"},
               {3, "<unset>"},
               {4, "Read-only enforced"},
               {8, "Locked for annotations"},
               {0xFFFFFFFF, "<unset>"}};
  for (const auto& c : cases) {
    CDocumentAsset asset(propertiesFile(summary({{19, i4(c.level)}}), {}, kWordClass), "doc");
    EXPECT_EQ(c.text, textOf(readAs(asset, kWordRow), g_fidDocumentSecurity)) << c.level;
  }
}

TEST_F(CompoundDocFilter, ValuesTheFileDoesNotHoldFitlyAreNotSet) {
  struct tCase {
    const char* what;
    ps::Section set;
    const _GUID* field;
  };
  // The date field is an unsigned 32-bit count of seconds since 1970, so it can hold neither
  // -86400 nor 5000000000, the limit being 4294967295. The page count is stored as an unsigned
  // number, and 0x80000000 is one more than a signed int holds. The last title is sound text, but
  // without a code page its bytes cannot be decoded.
  const tCase cases[] = {
      {"created before 1970", summary({{12, filetime(filetimeOf(-86400))}}), &g_fidDocumentCreationDate},
      {"printed after 2106", summary({{11, filetime(filetimeOf(5000000000ll))}}), &g_fidLastPrintDate},
      {"a page count above 2^31", summary({{14, ps::typed(19, ps::le32(0x80000000u))}}), &g_fidNumberOfPages},
      {"a title of another type", summary({{2, i4(5)}}), &g_fidTitle},
      {"an empty title", summary({{2, ps::string8("\0"s)}}), &g_fidTitle},
      {"no code page", summary({{2, ps::string8("Title\0"s)}}, false), &g_fidTitle},
  };
  for (const tCase& c : cases) {
    CDocumentAsset asset(propertiesFile(c.set, {}, kWordClass), "doc");
    const CReadInformation info = readAs(asset, kWordRow);
    EXPECT_FALSE(isSet(info, *c.field)) << c.what;
    // A value that is left out must not end the reading: the format is still reported.
    EXPECT_EQ("Word Document", textOf(info, g_fidFileFormat)) << c.what;
  }
}

TEST_F(CompoundDocFilter, DocumentSummaryInformationFillsItsFields) {
  // The summary set holds only its code page, so apart from the format the fields checked here
  // come from the second set. Properties 12 and 13 work together: 12 gives the heading "Title"
  // with a count of 1, and 13 the one part listed below it.
  const std::string file = propertiesFile(
      summary({}),
      {documentSummary({{2, ps::string8("north, south\0"s)},
                        {3, ps::string8("On-screen Show\0"s)},
                        {5, i4(40)},
                        {6, i4(9)},
                        {7, i4(5)},
                        {8, i4(2)},
                        {9, i4(1)},
                        {10, i4(0)},
                        {14, ps::string8("A. Boss\0"s)},
                        {15, ps::string8("Northwind\0"s)},
                        {16, boolean(true)},
                        {12, ps::variants({ps::string8("Title\0"s), i4(1)})},
                        {13, ps::strings({"Budget\0"s})}})},
      kWordClass);
  CDocumentAsset asset(file, "doc");
  const CReadInformation info = readAs(asset, kWordRow);
  EXPECT_EQ("north\rsouth", textOf(info, g_fidSupplementalCategories));
  EXPECT_EQ("On-screen Show", textOf(info, g_fidPresentationFormat));
  EXPECT_EQ("A. Boss", textOf(info, g_fidManager));
  EXPECT_EQ("Northwind", textOf(info, g_fidCompany));
  EXPECT_EQ("Title\r    Budget\r", textOf(info, g_fidDocumentContents));
  const std::pair<const _GUID*, int> counts[] = {{&g_fidNumberOfLines, 40},      {&g_fidNumberOfParagraphs, 9},
                                                 {&g_fidNumberOfSlides, 5},      {&g_fidNumberOfNotes, 2},
                                                 {&g_fidNumberOfHiddenSlides, 1}, {&g_fidNumberOfMMClips, 0}};
  for (const auto& [field, count] : counts) EXPECT_EQ(count, integerOf(info, *field));
  // It starts as the opposite of the expected answer, so a call that succeeds without writing a
  // value fails the test. True is checked as nonzero, not as 1.
  int dirty = 0;
  EXPECT_EQ(kcomSuccess, info->getFieldBooleanValue(g_fidDirtyLinksContained, &dirty));
  EXPECT_NE(0, dirty);
}

TEST_F(CompoundDocFilter, DocumentContentsListThePartsUnderTheirHeadings) {
  // `headings` becomes property 12, a flat list in which texts and counts take turns, and `titles`
  // becomes property 13, the parts of all headings one after another.
  struct tCase {
    const char* what;
    std::vector<std::string> headings;
    std::vector<std::string> titles;
    const char* contents;
  };
  // Each heading takes as many of the next titles as its count says. In the first case "Title"
  // takes "Report", and "Worksheets" takes the two sheets after it, with an empty line between the
  // groups. In the second, 5 parts are promised but 2 exist: the list stops at "B", and "Charts"
  // follows with no part and no empty line. An empty title still takes an indented line, and a
  // heading without a count leaves the whole field unset.
  const tCase cases[] = {
      {"two headings",
       {ps::string8("Title\0"s), i4(1), ps::string8("Worksheets\0"s), i4(2)},
       {"Report\0"s, "Sheet1\0"s, "Sheet2\0"s},
       "Title\r    Report\r\rWorksheets\r    Sheet1\r    Sheet2\r"},
      {"more parts than titles",
       {ps::string8("Worksheets\0"s), i4(5), ps::string8("Charts\0"s), i4(1)},
       {"A\0"s, "B\0"s},
       "Worksheets\r    A\r    B\rCharts\r"},
      {"an empty title", {ps::string8("Title\0"s), i4(1)}, {"\0"s}, "Title\r    \r"},
      {"a heading without its count", {ps::string8("Title\0"s)}, {"A\0"s}, "<unset>"},
  };
  for (const tCase& c : cases) {
    const std::string file = propertiesFile(
        summary({}), {documentSummary({{12, ps::variants(c.headings)}, {13, ps::strings(c.titles)}})}, kWordClass);
    CDocumentAsset asset(file, "doc");
    EXPECT_EQ(c.contents, textOf(readAs(asset, kWordRow), g_fidDocumentContents)) << c.what;
  }
}

TEST_F(CompoundDocFilter, LinksDirtyIsAlwaysSet) {
  CDocumentAsset asset(propertiesFile(summary({}), {documentSummary({{14, ps::string8("M\0"s)}})}, kWordClass), "doc");
  const CReadInformation info = readAs(asset, kWordRow);
  // The set here has no property 16, yet the field must be set, to false. Starting from 1 proves
  // that the 0 was written by the call.
  int dirty = 1;
  EXPECT_EQ(kcomSuccess, info->getFieldBooleanValue(g_fidDirtyLinksContained, &dirty));
  EXPECT_EQ(0, dirty);
  // A file without the set leaves it unset.
  CDocumentAsset bare(propertiesFile(summary({}), {}, kWordClass), "doc");
  EXPECT_FALSE(isSet(readAs(bare, kWordRow), g_fidDirtyLinksContained));
}

TEST_F(CompoundDocFilter, UserDefinedPropertiesAreNameValueLines) {
  CXString date;
  // The expected date text is made by the same formatter and from the same time, so the test does
  // not depend on how dates are written where it runs.
  ASSERT_EQ(1, CStringUtils::formatDateWithoutTime(nullptr, 1234567890, &date));
  // "_PID_GUID" and "_PID_HLINKS" are left out of the lines, but only in exactly this spelling, so
  // "_pid_guid" is kept. A blob is read as UTF-16 text. "abc" has 3 bytes, which is no whole
  // number of units, so "Odd" keeps its name with an empty value. The real number under "Ratio" is
  // also listed without a value.
  const std::string file =
      propertiesFile(summary({}),
                     {documentSummary({}), userDefined({{"Project", ps::string8("Apollo\0"s)},
                                                        {"_PID_GUID", ps::string8("{hidden}\0"s)},
                                                        {"_PID_HLINKS", ps::blob("links")},
                                                        {"_pid_guid", ps::string8("kept\0"s)},
                                                        {"Ratio", real(0.5)},
                                                        {"Due", filetime(filetimeOf(1234567890))},
                                                        {"Approved", boolean(false)},
                                                        {"Checked", boolean(true)},
                                                        {"Note", ps::blob(utf16Bytes(u"H\u00e9"))},
                                                        {"Odd", ps::blob("abc")},
                                                        {"Count", i4(42)}})},
                     kWordClass);
  CDocumentAsset asset(file, "doc");
  // Lines follow the order of the properties and are separated by "\r", with none after the last.
  EXPECT_EQ("Project : Apollo\r_pid_guid : kept\rRatio : \rDue : " + date.getUTF8String() +
                "\rApproved : No\rChecked : Yes\rNote : H\xC3\xA9\rOdd : \rCount : 42",
            textOf(readAs(asset, kWordRow), g_fidCustomDocumentProperties));
}

TEST_F(CompoundDocFilter, TheSummaryBitmapIsTheThumbnailAndThePreview) {
  // The thumbnail is clipboard data: 0xFFFFFFFF says that a Windows clipboard format number
  // follows, and 8 is the one for a device-independent bitmap, which has no file header. This is
  // why dib() builds a bare one.
  CDocumentAsset asset(propertiesFile(summary({{17, ps::clipboard(0xFFFFFFFF, ps::le32(8) + dib(5, 3))}}), {},
                                      kWordClass),
                       "doc");
  const CInterfacePtr<IPixmap> thumbnail = thumbnailOf(readAs(asset, kWordRow));
  const std::string got = picture(thumbnail);
  // Stored blue, green, red: red first in the pixmap.
  EXPECT_EQ(0u, got.find("5x3 c04020 ")) << got;
  void* preview = nullptr;
  // The preview is asked for at 16 x 16 but must equal the 5 x 3 thumbnail, so a smaller picture
  // is not enlarged.
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, kWordRow, IID_IPixmap, 16, 16, &preview));
  const CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
  // getPreview hands over a reference of its own. The smart pointer has taken another, so this one
  // is given back, and `pixmap` keeps the picture alive for the comparison.
  static_cast<IPixmap*>(preview)->Release();
  EXPECT_EQ(got, picture(pixmap));
}

TEST_F(CompoundDocFilter, WithoutABitmapTheThumbnailIsAnIcon) {
  const std::string metafile = ps::clipboard(0xFFFFFFFF, ps::le32(3) + "metafile data"s);
  const std::string pict = ps::clipboard(0xFFFFFFFE, "PICT" + std::string(16, 'p'));
  // Only the first 20 bytes of the bitmap remain, so its 48 bytes of pixel rows are gone
  // altogether.
  const std::string damagedBitmap = ps::clipboard(0xFFFFFFFF, ps::le32(8) + dib(5, 3).substr(0, 20));
  const std::string hugeBitmap = ps::clipboard(0xFFFFFFFF, ps::le32(8) + declaredDib(60000, 60000));
  // An empty `thumbnail` means that the file gets no property 17. `icon` is the description of the
  // expected picture, not a path.
  struct tCase {
    const char* what;
    std::string thumbnail;
    const char* extension;
    const char* type;
    std::string icon;
  };
  // The cases follow the order of the search: an icon for the extension, then one for the Mac
  // type, then the built-in one. An icon file that is empty or damaged counts as not found, so the
  // search goes on to the Mac type. A folder in the place of an icon file is passed over likewise.
  const tCase cases[] = {
      {"metafile", metafile, "doc", "", iconFile("Extensions/DOC.jpg")},
      {"PICT", pict, "xls", "", iconFile("Extensions/XLS.jpg")},
      {"damaged bitmap", damagedBitmap, "ppt", "", iconFile("Extensions/PPT.jpg")},
      {"bitmap larger than its data", hugeBitmap, "vsd", "", iconFile("Extensions/VSD.jpg")},
      {"by Mac type", "", "bin", "W8BN", iconFile("MacFileTypes/W8BN.jpg")},
      {"Mac type with a blank", "", "bin", "ab c", iconFile("Extensions/XLS.jpg")},
      {"empty icon file", "", "empty", "W8BN", iconFile("MacFileTypes/W8BN.jpg")},
      {"damaged icon file", "", "broken", "XLS8", iconFile("MacFileTypes/XLS8.jpg")},
      {"icon folder", "", "folder", "", builtInIcon()},
      {"no icon", "", "bin", "TEXT", builtInIcon()},
      // Names from the file never lead out of the icon folders.
      {"extension leading out", "", "../OUTSIDE", "", builtInIcon()},
      {"type leading out", "", "bin", "../OUTSIDE", builtInIcon()},
      {"backslash", "", "a\\b", "", builtInIcon()},
  };
  for (const tCase& c : cases) {
    std::vector<std::pair<u32, std::string>> properties;
    if (!c.thumbnail.empty()) properties.push_back({17, c.thumbnail});
    CDocumentAsset asset(propertiesFile(summary(properties), {}, kUnknownClass), c.extension, c.type);
    const std::string got = picture(thumbnailOf(readAs(asset, kGenericRow)));
    // Guards the comparison below: if the expected icon could not be read, a missing thumbnail
    // would otherwise match it.
    EXPECT_NE("<none>", c.icon) << c.what;
    EXPECT_EQ(c.icon, got) << c.what;
    void* preview = nullptr;
    // An icon stands in for a thumbnail only. It is not a picture of the document, so asking for a
    // preview fails.
    EXPECT_EQ(kcomFailure, filter->getPreview(&asset, kGenericRow, IID_IPixmap, 0, 0, &preview)) << c.what;
  }
}

TEST_F(CompoundDocFilter, AFileWhoseStorageCannotBeOpenedStillGetsItsFormatAndAnIcon) {
  // The file is first built whole, with a title that could be read, so that the change to its
  // header alone accounts for the missing title below.
  std::string file = propertiesFile(summary({{2, ps::string8("Title\0"s)}}), {}, kWordClass);
  // The allocation table's only sector is said to lie far past the end.
  file.replace(76, 4, ps::le32(0x00FFFFF0));
  CDocumentAsset asset(file, "doc", "W8BN");
  const CReadInformation info = readAs(asset, kWordRow);
  // The format does not depend on the storage being opened, whereas the title does.
  EXPECT_EQ("Word Document", textOf(info, g_fidFileFormat));
  EXPECT_EQ("<unset>", textOf(info, g_fidTitle));
  // Both the extension and the Mac type are given, and the icon for the extension is the one used.
  EXPECT_EQ(iconFile("Extensions/DOC.jpg"), picture(thumbnailOf(info)));
  void* preview = nullptr;
  EXPECT_EQ(kcomFailure, filter->getPreview(&asset, kWordRow, IID_IPixmap, 0, 0, &preview));
}

TEST_F(CompoundDocFilter, AWorkbookOfWriteExcelGivesItsProperties) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  // The workbook comes from an independent writer, so the property sets are not laid out by this
  // test's own builders. Perl and the module Spreadsheet::WriteExcel must be installed.
  folder.writeFile("book.pl",
                   "use strict; use Spreadsheet::WriteExcel;\n"
                   "my $book = Spreadsheet::WriteExcel->new('book.xls') or die;\n"
                   "$book->add_worksheet()->write(0, 0, 'cell');\n"
                   "$book->set_properties(title => 'Quarterly report', subject => 'Sales', author => 'J. Doe',\n"
                   "  keywords => 'figures, north', comments => 'Draft two', company => 'Northwind',\n"
                   "  created => [gmtime(1234567890)]);\n"
                   "$book->close() or die;\n");
  // Each `or die` in the script makes perl end with a nonzero status, so the test stops here
  // rather than reading a workbook that was never finished.
  ASSERT_EQ(0, std::system(("cd '" + folder.root() + "' && perl book.pl").c_str()));
  CDocumentAsset asset(TestFolder::read(folder.root() + "/book.xls"), "xls", "XLS8", "XCEL");
  // The row is looked up instead of being fixed, and the first one that accepts the file is used.
  // The check for an empty list must stop the test, since front() needs an element.
  const std::vector<unsigned> rows = acceptingRows(asset);
  ASSERT_FALSE(rows.empty());
  const CReadInformation info = readAs(asset, rows.front());
  // The company is kept in the document summary information and the other texts in the summary
  // information, so both sets of the workbook must be read.
  const std::pair<const _GUID*, const char*> texts[] = {
      {&g_fidTitle, "Quarterly report"}, {&g_fidSubject, "Sales"},         {&g_fidAuthor, "J. Doe"},
      {&g_fidKeywords, "figures\rnorth"}, {&g_fidComments, "Draft two"}, {&g_fidCompany, "Northwind"}};
  for (const auto& [field, text] : texts) EXPECT_EQ(text, textOf(info, *field)) << CXString(*field).getUTF8String();
  // The script passes the time through gmtime, so it is stored in UTC and comes back as the same
  // second in any time zone.
  EXPECT_EQ(1234567890u, dateOf(info, g_fidDocumentCreationDate));
  // The texts as libgsf reads them.
  for (const auto& [name, field] : {std::pair{"dc:title", &g_fidTitle}, {"dc:subject", &g_fidSubject},
                                    {"dc:creator", &g_fidAuthor}, {"dc:description", &g_fidComments}}) {
    EXPECT_EQ(gsfText(folder, "book.xls", name), textOf(info, *field)) << name;
  }
}
