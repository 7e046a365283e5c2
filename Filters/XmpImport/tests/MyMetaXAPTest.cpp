// CMyMetaXAP over packets written here. The thumbnails decode through the
// components factory of the built OrvanComponents.

#include "MyMetaXAP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPixmap.h"
#include "JPEGTestImages.h"
#include "TestPaths.h"
#include "XmpNamespaces.h"
#include "XmpTestPackets.h"
#include "comRegistry.h"
#include "oiuTime.h"
#include "osFileSpec.h"

namespace {

std::vector<std::string> texts(const CListOf<CXString>& list) {
  std::vector<std::string> out;
  for (u32 i = 0; i < list.count; ++i) out.push_back(list.elements[i].getUTF8String());
  return out;
}

class MyMetaXAP : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const osFileSpec components(ORVANCOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&components));
  }
  void SetUp() override { ASSERT_EQ(1, xap.initialize()); }

  // Parses `properties` as a packet into the wrapper.
  void load(const std::string& properties) {
    stream.bytes = xmpTestPacket(properties);
    ASSERT_EQ(1, xap.parse(&stream));
  }

  CMyMetaXAP xap;
  MemoryStream stream;
};

TEST_F(MyMetaXAP, ReadsRationalsAndDecimalsAsReals) {
  load(
      "<exif:A>1/0</exif:A><exif:B>28/10</exif:B><exif:C>2.8</exif:C><exif:D>-7/2</exif:D>"
      "<exif:E>x/2</exif:E><exif:F>abc</exif:F><exif:G></exif:G>");
  struct {
    const char* name;
    int result;
    double value;
  } const cases[] = {{"A", 0, 9.0}, {"B", 1, 2.8}, {"C", 1, 2.8}, {"D", 1, -3.5},
                     {"E", 0, 9.0}, {"F", 1, 0.0}, {"G", 0, 9.0}, {"Missing", 0, 9.0}};
  for (const auto& c : cases) {
    double value = 9.0;
    EXPECT_EQ(c.result, xap.getFloat(kXmpNsEXIF, c.name, &value)) << c.name;
    EXPECT_DOUBLE_EQ(c.value, value) << c.name;
  }
}

TEST_F(MyMetaXAP, ListsTheItemsOfArraysAndAliases) {
  load(
      "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li><rdf:li></rdf:li><rdf:li>a</rdf:li></rdf:Bag>"
      "</dc:subject><dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Sea</rdf:li><rdf:li xml:lang=\"de\">Meer</rdf:li>"
      "<rdf:li "
      "xml:lang=\"fr\">Mer</rdf:li></rdf:Alt></dc:title><dc:type><rdf:Bag/></dc:type><exif:Empty></"
      "exif:Empty><exif:One>a</exif:One>");
  struct {
    const char* ns;
    const char* path;
    int allowDuplicates;
    std::vector<std::string> expected;
  } const cases[] = {
      {kXmpNsDC, "subject", 0, {"a", "b"}},
      {kXmpNsDC, "subject", 1, {"a", "b", "a"}},
      {kXmpNsPhotoshop, "Author", 0, {"Ann", "Bo"}},  // an alias of one item names the array
      // exempi gives an x-default and a single other language the same
      // text when it parses, so three languages show every one is read.
      {kXmpNsPhotoshop, "Title", 0, {"Sea", "Meer", "Mer"}},
      {kXmpNsDC, "title", 0, {"Sea", "Meer", "Mer"}},
  };
  for (const auto& c : cases) {
    CListOf<CXString> list;
    EXPECT_EQ(1, xap.getStringList(c.ns, c.path, c.allowDuplicates, 1, &list)) << c.path;
    EXPECT_EQ(c.expected, texts(list)) << c.path;
  }

  CListOf<CXString> list;
  list.append(CXString("kept"));
  EXPECT_EQ(0, xap.getStringList(kXmpNsDC, "type", 0, 0, &list));
  EXPECT_EQ(0, xap.getStringList(kXmpNsDC, "missing", 0, 0, &list));
  EXPECT_EQ(1, xap.getStringList(kXmpNsEXIF, "Empty", 0, 0, &list));
  EXPECT_EQ(std::vector<std::string>{"kept"}, texts(list));
  list.append(CXString("a"));
  EXPECT_EQ(1, xap.getStringList(kXmpNsEXIF, "One", 0, 0, &list));
  EXPECT_EQ((std::vector<std::string>{"kept", "a"}), texts(list));
  EXPECT_EQ(1, xap.getStringList(kXmpNsEXIF, "One", 0, 1, &list));
  EXPECT_EQ(std::vector<std::string>{"a"}, texts(list));
}

TEST_F(MyMetaXAP, WritesLanguageAlternativesAsTheirDefaultOnly) {
  load(
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"de\">Meer</rdf:li><rdf:li xml:lang=\"en\">Sea</rdf:li></rdf:Alt>"
      "</dc:title><xmpRights:UsageTerms>plain</xmpRights:UsageTerms>");
  struct {
    const char* ns;
    const char* path;
    const char* arrayNs;
    const char* arrayName;
  } const cases[] = {{kXmpNsDC, "title", kXmpNsDC, "title"},
                     {kXmpNsXMPRights, "UsageTerms", kXmpNsXMPRights, "UsageTerms"},
                     {kXmpNsPhotoshop, "Copyright", kXmpNsDC, "rights"}};
  for (const auto& c : cases) {
    ASSERT_EQ(1, xap.setString(c.ns, c.path, CXString("Hav \xC3\xA5")));
    unsigned options = 0;
    ASSERT_EQ(1, xap.get(c.arrayNs, c.arrayName, nullptr, &options)) << c.path;
    EXPECT_EQ(kXmpPropArrayIsAltText, options & kXmpPropArrayIsAltText) << c.path;
    EXPECT_EQ(1, xap.countArrayItems(c.arrayNs, c.arrayName)) << c.path;
    std::string item, language;
    ASSERT_EQ(1, xap.get(c.arrayNs, (std::string(c.arrayName) + "[1]").c_str(), &item, nullptr));
    EXPECT_EQ("Hav \xC3\xA5", item);
    ASSERT_EQ(1, xap.get(c.arrayNs, (std::string(c.arrayName) + "[1]/?xml:lang").c_str(), &language, nullptr));
    EXPECT_EQ("x-default", language);
  }
  ASSERT_EQ(1, xap.setString(kXmpNsEXIF, "Plain", CXString("p")));
  unsigned options = 1;
  ASSERT_EQ(1, xap.get(kXmpNsEXIF, "Plain", nullptr, &options));
  EXPECT_EQ(0u, options);
}

TEST_F(MyMetaXAP, ParsesTheStreamInPiecesOf2048Bytes) {
  std::string filler(5000 - xmpTestPacket("<exif:F></exif:F>").size(), 'x');
  load("<exif:F>" + filler + "</exif:F>");
  ASSERT_EQ(5000u, stream.bytes.size());
  EXPECT_EQ((std::vector<unsigned>{2048, 2048, 904}), xap.parsedPieceSizes());
  std::string value;
  EXPECT_EQ(1, xap.get(kXmpNsEXIF, "F", &value, nullptr));
  EXPECT_EQ(filler, value);
}

TEST_F(MyMetaXAP, FailsOnBrokenPacketsAndFailingStreams) {
  MemoryStream broken;
  broken.bytes = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF";
  EXPECT_EQ(0, xap.parse(&broken));
  MemoryStream failing;
  failing.bytes = xmpTestPacket("");
  failing.failAt = 6;  // read
  EXPECT_EQ(0, xap.parse(&failing));
  EXPECT_EQ(0, xap.parse(nullptr));
}

TEST_F(MyMetaXAP, ReadsDatesIntoTheSystemsValues) {
  load(
      "<exif:D>2007-03-05T10:20:30.250</exif:D><exif:Z>2007-03-05T10:20:30+05:00</exif:Z>"
      "<exif:Y99>0099-01-02T03:04:05</exif:Y99><exif:Y1850>1850-01-02T00:00:00</exif:Y1850>"
      "<exif:Y2200>2200-01-02T00:00:00</exif:Y2200><exif:Bad>yesterday</exif:Bad>");
  unsigned date = 0, time = 0;
  ASSERT_EQ(1, xap.getDateOnlyTimeOnly(kXmpNsEXIF, "D", &date, &time));
  EXPECT_EQ((2007u + 4000000u) * 512u + 3u * 32u + 5u, date);
  EXPECT_EQ(37230250u, time);

  const auto local = [](int year, int month, int day, int hour, int minute, int second) {
    struct tm broken {};
    broken.tm_year = year - 1900, broken.tm_mon = month - 1, broken.tm_mday = day;
    broken.tm_hour = hour, broken.tm_min = minute, broken.tm_sec = second, broken.tm_isdst = -1;
    return oiuTMToTime(&broken);
  };
  struct {
    const char* name;
    int result;
    unsigned seconds;
  } const cases[] = {{"D", 1, local(2007, 3, 5, 10, 20, 30)},
                     {"Z", 1, local(2007, 3, 5, 10, 20, 30)},
                     {"Y99", 1, local(1999, 1, 2, 3, 4, 5)},
                     {"Y1850", 0, 7},
                     {"Y2200", 0, 7},
                     {"Bad", 0, 7},
                     {"Missing", 0, 7}};
  for (const auto& c : cases) {
    unsigned seconds = 7;
    EXPECT_EQ(c.result, xap.getDate(kXmpNsEXIF, c.name, &seconds)) << c.name;
    EXPECT_EQ(c.seconds, seconds) << c.name;
  }

  ASSERT_EQ(1, xap.setDate(kXmpNsEXIF, "Written", local(2010, 6, 7, 8, 9, 10)));
  unsigned back = 0;
  ASSERT_EQ(1, xap.getDate(kXmpNsEXIF, "Written", &back));
  EXPECT_EQ(local(2010, 6, 7, 8, 9, 10), back);
}

TEST_F(MyMetaXAP, ReadsAndWritesTypedValues) {
  load("<exif:B>True</exif:B><exif:I>-12</exif:I><exif:L>12345678901</exif:L><exif:S>text</exif:S>");
  int flag = 0, integer = 0;
  long long wide = 0;
  EXPECT_EQ(1, xap.getBoolean(kXmpNsEXIF, "B", &flag));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(1, xap.getInteger(kXmpNsEXIF, "I", &integer));
  EXPECT_EQ(-12, integer);
  EXPECT_EQ(1, xap.getInteger64(kXmpNsEXIF, "L", &wide));
  EXPECT_EQ(12345678901LL, wide);
  integer = 5;
  EXPECT_EQ(0, xap.getInteger(kXmpNsEXIF, "S", &integer));
  EXPECT_EQ(5, integer);

  ASSERT_EQ(1, xap.setBoolean(kXmpNsEXIF, "B", 0));
  ASSERT_EQ(1, xap.setInteger(kXmpNsEXIF, "I", 7));
  ASSERT_EQ(1, xap.setInteger64(kXmpNsEXIF, "L", -9876543210LL));
  ASSERT_EQ(1, xap.setFloat(kXmpNsEXIF, "F", 2.5));
  double real = 0;
  EXPECT_EQ(1, xap.getBoolean(kXmpNsEXIF, "B", &flag));
  EXPECT_EQ(0, flag);
  EXPECT_EQ(1, xap.getInteger(kXmpNsEXIF, "I", &integer));
  EXPECT_EQ(7, integer);
  EXPECT_EQ(1, xap.getInteger64(kXmpNsEXIF, "L", &wide));
  EXPECT_EQ(-9876543210LL, wide);
  EXPECT_EQ(1, xap.getFloat(kXmpNsEXIF, "F", &real));
  EXPECT_DOUBLE_EQ(2.5, real);
}

TEST_F(MyMetaXAP, AppendsListsInTheArrayFormFound) {
  load("<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li></rdf:Seq></dc:creator>");
  CListOf<CXString> names;
  names.append(CXString("Bo"));
  names.append(CXString("Cy"));
  ASSERT_EQ(1, xap.setStringList(kXmpNsDC, "creator", names));
  ASSERT_EQ(1, xap.setStringList(kXmpNsDC, "subject", names));
  unsigned options = 0;
  ASSERT_EQ(1, xap.get(kXmpNsDC, "creator", nullptr, &options));
  EXPECT_EQ(kXmpPropArrayIsOrdered, options & kXmpPropArrayIsOrdered);
  ASSERT_EQ(1, xap.get(kXmpNsDC, "subject", nullptr, &options));
  EXPECT_EQ(kXmpPropIsArray, options & (kXmpPropIsArray | kXmpPropArrayIsOrdered));
  CListOf<CXString> read;
  ASSERT_EQ(1, xap.getStringList(kXmpNsDC, "creator", 1, 1, &read));
  EXPECT_EQ((std::vector<std::string>{"Ann", "Bo", "Cy"}), texts(read));
  xap.deleteProperty(kXmpNsDC, "creator");
  EXPECT_EQ(0, xap.countArrayItems(kXmpNsDC, "creator"));
}

TEST_F(MyMetaXAP, ResolvesAliasesToTheActualProperty) {
  load("<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li></rdf:Seq></dc:creator>");
  struct {
    const char* ns;
    const char* path;
    int cut;
    const char* actualNs;
    const char* actualPath;
    unsigned options;
  } const cases[] = {
      {kXmpNsPhotoshop, "Author", 1, kXmpNsDC, "creator", 0x0600},
      {kXmpNsPhotoshop, "Author", 0, kXmpNsDC, "creator[1]", 0},
      {kXmpNsPhotoshop, "Title", 1, kXmpNsDC, "title", 0x1E00},  // missing: the alias's array form
      {kXmpNsTIFF, "DateTime", 1, kXmpNsXMP, "ModifyDate", 0},
      {kXmpNsXMPRights, "UsageTerms", 1, kXmpNsXMPRights, "UsageTerms", 0x1000},
      {kXmpNsEXIF, "FNumber", 1, kXmpNsEXIF, "FNumber", 0},
  };
  for (const auto& c : cases) {
    std::string ns, path;
    unsigned options = 99;
    ASSERT_EQ(1, xap.getRealXMPPath(c.ns, c.path, c.cut, &ns, &path, &options));
    EXPECT_EQ(c.actualNs, ns) << c.path;
    EXPECT_EQ(c.actualPath, path) << c.path;
    EXPECT_EQ(c.options, options & 0x1F00) << c.path;
  }
}

TEST_F(MyMetaXAP, ComposesPathsAndDecodesBase64) {
  std::string path;
  ASSERT_EQ(1, CMyMetaXAP::ComposeArrayItemPath(kXmpNsDC, "creator", 3, &path));
  EXPECT_EQ("creator[3]", path);
  ASSERT_EQ(1, CMyMetaXAP::ComposeArrayItemPath(kXmpNsDC, "creator", -1, &path));
  EXPECT_EQ("creator[last()]", path);
  EXPECT_EQ(0, CMyMetaXAP::ComposeArrayItemPath(kXmpNsDC, "creator", 0, &path));
  ASSERT_EQ(1, CMyMetaXAP::ComposeStructFieldPath(kXmpNsEXIF, "Flash", kXmpNsEXIF, "Fired", &path));
  EXPECT_EQ("Flash/exif:Fired", path);
  EXPECT_EQ(0, CMyMetaXAP::ComposeStructFieldPath(kXmpNsEXIF, "Flash", "urn:unregistered", "Fired", &path));

  struct {
    const char* text;
    int result;
    std::string data;
  } const cases[] = {{"", 1, ""},
                     {"TQ==", 1, "M"},
                     {"TWE=", 1, "Ma"},
                     {"TWFu", 1, "Man"},
                     {"TW\nFu\r\n IA==", 1, "Man "},
                     {"/+8A", 1, std::string("\xFF\xEF\x00", 3)},
                     {"TW*u", 0, "kept"}};
  for (const auto& c : cases) {
    std::string data = "kept";
    EXPECT_EQ(c.result, CMyMetaXAP::DecodeFromBase64(c.text, std::strlen(c.text), &data)) << c.text;
    EXPECT_EQ(c.data, data) << c.text;
  }
  const std::string binary = encodedImage(5, 3, 24);
  std::string decoded;
  const std::string text = xmpTestBase64(binary);
  ASSERT_EQ(1, CMyMetaXAP::DecodeFromBase64(text.data(), text.size(), &decoded));
  EXPECT_EQ(binary, decoded);
}

TEST_F(MyMetaXAP, MakesThePixmapOfTheFirstJPEGThumbnail) {
  load("<xmp:Thumbnails><rdf:Alt>" + xmpTestThumbnail("gif", encodedImage(9, 9, 24)) +
       "<rdf:li rdf:parseType=\"Resource\"><xmpGImg:format>JPEG</xmpGImg:format><xmpGImg:image>not*base64"
       "</xmpGImg:image></rdf:li>" +
       xmpTestThumbnail("jpeg", encodedImage(24, 16, 24)) + "</rdf:Alt></xmp:Thumbnails><xmp:Broken><rdf:Alt>" +
       xmpTestThumbnail("jpeg", "no jpeg") + "</rdf:Alt></xmp:Broken><xmp:Simple>x</xmp:Simple>");
  IPixmap* pixmap = nullptr;
  ASSERT_EQ(1, xap.getPixmap(kXmpNsXMP, "Thumbnails", &pixmap));
  CInterfacePtr<IPixmap> held;
  held = pixmap;
  pixmap->Release();
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(0, held->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, width);
  EXPECT_EQ(16u, height);
  for (const char* name : {"Broken", "Simple", "Missing"}) {
    IPixmap* none = nullptr;
    EXPECT_EQ(0, xap.getPixmap(kXmpNsXMP, name, &none)) << name;
    EXPECT_EQ(nullptr, none) << name;
  }
}

TEST_F(MyMetaXAP, SerializesReadOnlyTextsAndWritablePackets) {
  load("<exif:Make>Velmora</exif:Make>");
  CXString text;
  ASSERT_EQ(1, xap.serializeToString(&text));
  const std::string readOnly = text.getUTF8String();
  EXPECT_NE(std::string::npos, readOnly.find("Velmora"));
  EXPECT_NE(std::string::npos, readOnly.find("end=\"r\""));
  EXPECT_EQ(std::string::npos, readOnly.find("          \n"));

  MemoryStream out;
  out.bytes = std::string(20000, '#');
  ASSERT_EQ(1, xap.serializeToStream(&out));
  const std::string trailer = "<?xpacket end=\"w\"?>";
  ASSERT_GT(out.bytes.size(), trailer.size());
  EXPECT_EQ(0u, out.bytes.find("<?xpacket begin="));
  EXPECT_EQ(out.bytes.size() - trailer.size(), out.bytes.rfind(trailer));
  EXPECT_LT(out.bytes.size(), 20000u);
  EXPECT_GT(out.bytes.size(), 4096u);
  MemoryStream failing;
  failing.failAt = 7;  // write
  EXPECT_EQ(0, xap.serializeToStream(&failing));
}

TEST_F(MyMetaXAP, IllFormedPathsFailWithoutThrowing) {
  load("<exif:Make>x</exif:Make>");
  CListOf<CXString> list;
  std::string value;
  unsigned options = 0;
  double real = 0;
  int integer = 0;
  for (const char* path : {"", "Make[[", "Make/", "nope:Thing", "[1]"}) {
    EXPECT_EQ(0, xap.get(kXmpNsEXIF, path, &value, &options)) << path;
    EXPECT_EQ(0, xap.set(kXmpNsEXIF, path, "v", 0)) << path;
    EXPECT_EQ(0, xap.getFloat(kXmpNsEXIF, path, &real)) << path;
    EXPECT_EQ(0, xap.getInteger(kXmpNsEXIF, path, &integer)) << path;
    EXPECT_EQ(0, xap.getStringList(kXmpNsEXIF, path, 0, 0, &list)) << path;
    EXPECT_EQ(0, xap.setString(kXmpNsEXIF, path, CXString("v"))) << path;
    EXPECT_EQ(0, xap.countArrayItems(kXmpNsEXIF, path)) << path;
    xap.deleteProperty(kXmpNsEXIF, path);
  }
  EXPECT_EQ(0, xap.get("urn:unknown", "Make", &value, &options));
}

TEST(MyMetaXAPLifecycle, OperationsWithoutAPacketFail) {
  CMyMetaXAP xap;
  MemoryStream stream;
  stream.bytes = xmpTestPacket("");
  std::string value;
  std::string ns, path;
  unsigned options = 0;
  CXString text;
  EXPECT_EQ(0, xap.parse(&stream));
  EXPECT_EQ(0, xap.get(kXmpNsEXIF, "Make", &value, &options));
  EXPECT_EQ(0, xap.getRealXMPPath(kXmpNsEXIF, "Make", 1, &ns, &path, &options));
  EXPECT_EQ(0, xap.serializeToString(&text));
  xap.deleteProperty(kXmpNsEXIF, "Make");
  xap.close();
}

TEST(MyMetaXAPLifecycle, ASecondThreadWaitsUntilTheFirstWrapperCloses) {
  CMyMetaXAP first;
  ASSERT_EQ(1, first.initialize());
  std::atomic<bool> started{false}, initialised{false};
  std::thread second([&] {
    CMyMetaXAP other;
    started = true;
    EXPECT_EQ(1, other.initialize());
    initialised = true;
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(initialised);
  first.close();
  second.join();
  EXPECT_TRUE(initialised);
  // The second wrapper closed with its scope: the lock is free again.
  ASSERT_EQ(1, first.initialize());
}

}  // namespace
