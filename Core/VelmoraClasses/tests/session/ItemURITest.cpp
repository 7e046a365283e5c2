// Item URIs: the percent coding of their texts, taking them apart, and the
// address test.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CItem.h"
#include "CUtils.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

typedef CStdMap<CXString, CStdVector<CXString>> tParameters;

std::string encoded(const CXString& text) {
  CXString out("unchanged");
  EXPECT_EQ(1, encodeURLString(text, &out));
  return utf8Of(out);
}

// The decoded text, or "(failed)" with what `decoded` then holds.
std::u16string decoded(std::u16string_view text, const char* before = "") {
  CXString out(before);
  const int ok = decodeURLString(reinterpret_cast<const unsigned short*>(text.data()), u32(text.size()), &out);
  return ok ? unitsOf(out) : u"(failed) " + unitsOf(out);
}

std::map<std::string, std::vector<std::string>> contentOf(const tParameters& parameters) {
  std::map<std::string, std::vector<std::string>> content;
  tParameters::CIterator it;
  parameters.iterator(&it);
  CXString name;
  CStdVector<CXString> values;
  while (it.next(&name, &values)) {
    std::vector<std::string>& list = content[utf8Of(name)];
    for (unsigned i = 0; i < values.size(); ++i) {
      CXString value;
      values.get(i, &value);
      list.push_back(utf8Of(value));
    }
  }
  return content;
}

TEST(URLCoding, KeepsExactlyTheUnreservedBytesOfTheUTF8Form) {
  std::string every;
  for (int byte = 1; byte < 128; ++byte) every.push_back(char(byte));
  std::string expected;
  for (const char c : every) {
    const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
    expected += kept ? std::string(1, c) : std::string(escape);
  }
  std::u16string units(every.begin(), every.end());
  EXPECT_EQ(expected, encoded(textOf(units)));

  EXPECT_EQ("Spring%20Pictures%2F2024", encoded(CXString("Spring Pictures/2024")));
  EXPECT_EQ("caf%C3%A9%E2%82%AC%F0%9F%93%B7", encoded(textOf(u"caf\u00E9\u20AC\U0001F4F7")));
  EXPECT_EQ("%00", encoded(textOf(std::u16string(1, u'\0'))));
  EXPECT_EQ("", encoded(CXString()));
}

TEST(URLCoding, RefusesALoneSurrogate) {
  for (const std::u16string& text : {std::u16string(u"a\xD800"), std::u16string(u"\xDC00z")}) {
    CXString out("unchanged");
    EXPECT_EQ(0, encodeURLString(textOf(text), &out));
    EXPECT_EQ("unchanged", utf8Of(out));
  }
}

TEST(URLCoding, DecodesBytesAsUTF8OrSingleUnits) {
  struct tCase {
    std::u16string_view text;
    std::u16string_view expected;
  };
  const tCase cases[] = {
      {u"caf%C3%A9", u"caf\u00E9"},               // byte mode: UTF-8
      {u"%c3%a9%20x", u"\u00E9 x"},               // either case
      {u"plain-text", u"plain-text"},             //
      {u"%u00E9", u"\u00E9"},                     // unit mode
      {u"%U20ac and %E9", u"\u20AC and \u00E9"},  // "%XX" is one unit there
      {u"%E9%u0041", u"\u00E9A"},                 //
      {u"a%25u0041", u"a%u0041"},                 // "%25" hides the 'u'
      {u"", u""},                                 //
  };
  for (const tCase& c : cases) EXPECT_EQ(c.expected, decoded(c.text)) << utf8Of(textOf(c.text));
  // A unit above 255 gives its low 8 bits as a byte.
  EXPECT_EQ(u"A", decoded(u"\u0141"));
}

TEST(URLCoding, RefusesEscapesCutShortOrNotHexadecimal) {
  // Byte mode leaves the output untouched; unit mode keeps what it decoded.
  EXPECT_EQ(u"(failed) before", decoded(u"abc%", "before"));
  EXPECT_EQ(u"(failed) before", decoded(u"abc%4", "before"));
  EXPECT_EQ(u"(failed) before", decoded(u"abc%4G", "before"));
  EXPECT_EQ(u"(failed) ab", decoded(u"ab%u12", "before"));
  EXPECT_EQ(u"(failed) ab\u00E9", decoded(u"ab%E9%u12X4", "before"));
  EXPECT_EQ(u"(failed) before", decoded(u"%u0041%", "before")) << "a '%' at the end fails at once";
}

TEST(ItemURIInformation, TakesAURIApartDecodingEachPart) {
  const CXString uri(
      "velmora://server.example%3A9287/Spring%20Pictures%2F2024/AssetRecords/123?a=1&b=%C3%A9&a=2&empty=");
  CXString server;
  CXString catalog;
  CXString table;
  int record = 0;
  tParameters parameters;
  parameters.put(CXString("old"), CStdVector<CXString>());
  ASSERT_EQ(1, CUtils::getItemURIInformation(uri, &server, &catalog, &table, &record, &parameters));
  EXPECT_EQ("server.example:9287", utf8Of(server));
  EXPECT_EQ("Spring Pictures/2024", utf8Of(catalog));
  EXPECT_EQ("AssetRecords", utf8Of(table));
  EXPECT_EQ(123, record);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"a", {"1", "2"}}, {"b", {"\u00E9"}}, {"empty", {""}}};
  EXPECT_EQ(expected, contentOf(parameters));

  // Every out argument may be left out; its part is then not decoded.
  EXPECT_EQ(1,
            CUtils::getItemURIInformation(CXString("velmora://%ZZ/%/x/7"), nullptr, nullptr, &table, &record, nullptr));
  EXPECT_EQ("x", utf8Of(table));
  EXPECT_EQ(7, record);
  EXPECT_EQ(
      0, CUtils::getItemURIInformation(CXString("velmora://%ZZ/%/x/7"), &server, nullptr, nullptr, nullptr, nullptr));
}

TEST(ItemURIInformation, ReadsTheQueryOnlyIntoAGivenMap) {
  tParameters parameters;
  // Characters between the digits and '?' are passed over; a name with '&'
  // before its '=' is taken whole.
  ASSERT_EQ(1, CUtils::getItemURIInformation(CXString("velmora://s/c/t/42#frag?x&y=%u0041&z=3&"), nullptr, nullptr,
                                             nullptr, nullptr, &parameters));
  EXPECT_EQ((std::map<std::string, std::vector<std::string>>{{"x&y", {"A"}}, {"z", {"3"}}}), contentOf(parameters));
  ASSERT_EQ(1, CUtils::getItemURIInformation(CXString("velmora://s/c/t/42"), nullptr, nullptr, nullptr, nullptr,
                                             &parameters));
  EXPECT_TRUE(contentOf(parameters).empty()) << "the map is cleared first";
  int record = 0;
  EXPECT_EQ(1, CUtils::getItemURIInformation(CXString("velmora://s/c/t/42?broken"), nullptr, nullptr, nullptr, &record,
                                             nullptr))
      << "without a map the query is not read";
  EXPECT_EQ(42, record);
}

TEST(ItemURIInformation, RefusesWhatIsNoItemURI) {
  const char* const refused[] = {
      "VELMORA://s/c/t/1",           // the scheme's letter case
      "http://s/c/t/1",              //
      "velmora://s/c/t",             // no third '/'
      "velmora://s/c/t/",            // no digit
      "velmora://s/c/t/x1",          //
      "velmora://s/c/t/-1",          //
      "velmora://s/c/t/4294967296",  // beyond 32 bits: it would name record 0
      "velmora://s/c/t/99999999999999999999",
      "velmora://s/c/t/1?a=1&b",  // a pair without '='
      "velmora://s/c/t/1?a=%4",   // a value that does not decode
  };
  for (const char* uri : refused) {
    tParameters parameters;
    int record = -5;
    EXPECT_EQ(0, CUtils::getItemURIInformation(CXString(uri), nullptr, nullptr, nullptr, &record, &parameters)) << uri;
  }
  int record = 0;
  ASSERT_EQ(1, CUtils::getItemURIInformation(CXString("velmora://s/c/t/4294967295"), nullptr, nullptr, nullptr, &record,
                                             nullptr));
  EXPECT_EQ(-1, record) << "the largest 32-bit value, as the signed ID it stands for";
}

TEST(ItemURI, IPAddressesAreDigitsAndThreeDots) {
  const std::pair<const char*, int> cases[] = {
      {"1.2.3.4", 1}, {"1...", 1}, {"192.168.300.1", 1}, {"1.2.3", 0}, {"1.2.3.4.5", 0},
      {"a.b.c.d", 0}, {"", 0},     {"1.2.3.4 ", 0},      {"::1", 0},   {"server.example", 0},
  };
  for (const auto& [text, expected] : cases) {
    int isAddress = -1;
    EXPECT_EQ(1, CUtils::isIPAddress(text, &isAddress));
    EXPECT_EQ(expected, isAddress) << text;
  }
}

// An item that never had its collection, or lost it, has no URI, and the
// URI is left as it was.
TEST(ItemURI, AnItemWithoutItsCollectionHasNone) {
  class ItemStub : public CItem {
   public:
    ItemStub() : CObjectHeap("Item") {}
    void reset() override {}
  };
  ItemStub* const item = new ItemStub;
  CXString uri("unchanged");
  takeError();
  EXPECT_EQ(0, CUtils::getItemURI(item, tParameters(), &uri));
  EXPECT_EQ(54u, takeError());
  EXPECT_EQ("unchanged", utf8Of(uri));
  item->Release();
}

}  // namespace
